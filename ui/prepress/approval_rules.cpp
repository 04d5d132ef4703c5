/*
 * Supplies the two approval roles as constant data, so that one workspace class can serve both.
 * Each desk is a function-local static, built on the first call and kept until the program ends,
 * which is why callers may hold on to the returned reference. The confirmation question is put
 * together from the desk's prefix and the order's name.
 */
#include "ui/prepress/approval_rules.hpp"

namespace prepress {

const ApprovalDesk& technologist_desk() {
  static const ApprovalDesk role{
      orders::ApprovalRole::tech,
      "technologist",
      "tech",
      "isTechApproved",
      "",
      "Затвердження (Технолог)",
      "Перевірка параметрів виробництва та затвердження технології замовлення",
      "Затвердити технологію",
      "Затвердити технологічну частину замовлення ",
      "Технологічну частину замовлення успішно затверджено!",
      "Помилка при затвердженні технології.",
      "Немає замовлень, що очікують затвердження технології.",
  };
  return role;
}

const ApprovalDesk& finance_desk() {
  static const ApprovalDesk role{
      orders::ApprovalRole::fin,
      "finance",
      "fin",
      "isFinApproved",
      "💳",
      "Затвердження (Фін. Директор)",
      "Перевірка та фінансове затвердження замовлень перед виробництвом",
      "Затвердити фінанси",
      "Затвердити фінансовий стан замовлення ",
      "Замовлення фінансово затверджено!",
      "Помилка при затвердженні фінансів.",
      "Немає замовлень, що очікують фінансового затвердження.",
  };
  return role;
}

// The space before the opening quote comes from the end of confirm_prefix, so a new desk's prefix
// must end with one.
std::string confirm_question(const ApprovalDesk& role, std::string_view order_name) {
  return std::string(role.confirm_prefix) + "\"" + std::string(order_name) + "\"?";
}

}  // namespace prepress
