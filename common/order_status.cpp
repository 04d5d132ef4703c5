/*
 * Answers questions about order statuses and stages from the constant tables in the header. The
 * readiness and queue checks fetch the stage's row through stage_info, so a changed row changes
 * their answers without edits here. No state is kept, and statuses compare byte for byte.
 */
#include "common/order_status.hpp"

#include <algorithm>
#include <cctype>

namespace common {

bool is_status(std::string_view text) {
  return std::find(kStatuses.begin(), kStatuses.end(), text) != kStatuses.end();
}

const StageInfo& stage_info(Stage stage) {
  // Indexes by enum value, so the rows of kStages must stay in the order of the Stage enumerators.
  return kStages[static_cast<std::size_t>(stage)];
}

std::optional<Stage> stage_by_name(std::string_view name) {
  for (const StageInfo& s : kStages) {
    if (s.name.size() != name.size()) continue;
    bool same = true;
    // Only the argument is lowered, so the table's names must stay lower case.
    for (std::size_t i = 0; i < name.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(name[i])) == s.name[i];
    if (same) return s.stage;
  }
  return std::nullopt;
}

bool is_ready_for(Stage stage, std::string_view status) {
  const auto& ready = stage_info(stage).ready_statuses;
  return std::find(ready.begin(), ready.end(), status) != ready.end();
}

bool is_queued_in(Stage stage, std::string_view status) {
  const StageInfo& s = stage_info(stage);
  return status == s.plan_status || status == s.active_status;
}

bool is_lamination_first_part(std::string_view order_number) {
  // Trailing blanks are not part of a number a person would read.
  while (!order_number.empty() && std::isspace(static_cast<unsigned char>(order_number.back())))
    order_number.remove_suffix(1);
  return order_number.size() >= 2 && order_number.substr(order_number.size() - 2) == "/1";
}

}  // namespace common
