/*
 * Pins down which orders wait in each approval queue and how the confirmation question reads. A
 * table of sample orders goes through orders::in_approval_queue() once per desk, with both
 * expected answers side by side. The role is taken from the desk itself, so a desk paired with the
 * wrong role fails here too.
 */
#include "ui/prepress/approval_rules.hpp"

#include <gtest/gtest.h>

namespace prepress {
namespace {

TEST(ApprovalQueues, Membership) {
  struct Case {
    const char* name;
    Json order;
    bool technologist, finance;
  };
  // The number's suffix counts as a whole: "12-7/1" is in neither queue, while "12-7/2" and
  // "12-7/10" are in both. The flag and the number are also read under capitalised keys, and an
  // order with no fields at all still waits for both roles.
  const Case cases[] = {
      {"new, unapproved", {{"orderStatus", "Новий"}, {"orderNumber", "5-1"}}, true, true},
      {"tech approved waits only for finance",
       {{"orderStatus", "Новий"}, {"isTechApproved", true}},
       false,
       true},
      {"finance approved waits only for tech",
       {{"orderStatus", "Затверджено"}, {"isFinApproved", true}},
       true,
       false},
      {"both approved", {{"isTechApproved", true}, {"isFinApproved", true}}, false, false},
      {"upper-case flag", {{"IsTechApproved", true}}, false, true},
      {"archived", {{"orderStatus", "Архів"}}, false, false},
      {"rejected", {{"orderStatus", "Відхилено"}}, false, false},
      {"in print stays", {{"orderStatus", "В друці"}}, true, true},
      {"lamination first part", {{"orderNumber", "12-7/1"}}, false, false},
      {"lamination first part, upper-case key", {{"OrderNumber", "12-7/1"}}, false, false},
      {"print part of a split", {{"orderNumber", "12-7/2"}}, true, true},
      {"number merely containing /1", {{"orderNumber", "12-7/10"}}, true, true},
      {"no status", Json::object(), true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(orders::in_approval_queue(c.order, technologist_desk().role), c.technologist)
        << c.name;
    EXPECT_EQ(orders::in_approval_queue(c.order, finance_desk().role), c.finance) << c.name;
  }
}

TEST(ApprovalQueues, ConfirmationNamesTheOrder) {
  EXPECT_EQ(confirm_question(technologist_desk(), "Кефір"),
            "Затвердити технологічну частину замовлення \"Кефір\"?");
  EXPECT_EQ(confirm_question(finance_desk(), "Мед"),
            "Затвердити фінансовий стан замовлення \"Мед\"?");
}

}  // namespace
}  // namespace prepress
