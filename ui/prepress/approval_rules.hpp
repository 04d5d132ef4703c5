#pragma once
// The technologist's and the finance director's approvals: the two roles'
// texts and which orders wait in each queue.

#include <string>
#include <string_view>

#include "ui/core/json.hpp"
#include "ui/orders/record.hpp"

namespace prepress {

using ui::Json;

struct ApprovalDesk {
  orders::ApprovalRole role;
  const char* tab_id;
  const char* query_role;  // the role value of the approve request
  const char* flag;        // the approval flag the queue watches
  const char* icon;        // shown before the heading; may be empty
  const char* heading;
  const char* subtitle;
  const char* approve_button;
  const char* confirm_prefix;  // the question is prefix + "\"<order name>\"?"
  const char* success_alert;
  const char* failure_text;  // when a refusal carries no text
  const char* empty_list;
};

const ApprovalDesk& technologist_desk();
const ApprovalDesk& finance_desk();

// "Затвердити технологічну частину замовлення "<name>"?"
std::string confirm_question(const ApprovalDesk& role, std::string_view order_name);

}  // namespace prepress
