#include "ui/prepress/approval_rules.hpp"

namespace prepress {

namespace {

bool ends_with(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

const ApprovalRole& technologist_role() {
  static const ApprovalRole role{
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

const ApprovalRole& finance_role() {
  static const ApprovalRole role{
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

bool waits_for(const ApprovalRole& role, const Json& order) {
  if (ui::jbool(order, role.flag)) return false;
  const Json* status = ui::jget_exact(order, "orderStatus");
  if (status && status->is_string()) {
    const auto& s = status->get_ref<const std::string&>();
    if (s == "Відхилено" || s == "Архів") return false;
  }
  return !ends_with(ui::jtext(order, "orderNumber"), "/1");
}

std::string confirm_question(const ApprovalRole& role, std::string_view order_name) {
  return std::string(role.confirm_prefix) + "\"" + std::string(order_name) + "\"?";
}

}  // namespace prepress
