#pragma once
// The order's status values and the three production stages, one table for
// the plant server (its transition rules) and the web UI (badges, columns).
// Statuses are stored and sent as their Ukrainian display texts.
#include <array>
#include <optional>
#include <string_view>

namespace common {

namespace status {
inline constexpr std::string_view kTemplate = "Шаблон";
inline constexpr std::string_view kNew = "Новий";
inline constexpr std::string_view kPrepressPending = "На затвердженні (Препрес)";
inline constexpr std::string_view kApproved = "Затверджено";
inline constexpr std::string_view kAwaitingMaterials = "Очікування матеріалів";
inline constexpr std::string_view kPrintPlan = "План друку";
inline constexpr std::string_view kPrinting = "В друці";
inline constexpr std::string_view kAwaitingPost = "Очікування пост-обробки";
inline constexpr std::string_view kPostPlan = "План пост-обробки";
inline constexpr std::string_view kInPost = "В пост-обробці";
inline constexpr std::string_view kAwaitingSlit = "Очікування порізки";
inline constexpr std::string_view kSlitPlan = "План порізки";
inline constexpr std::string_view kSlitting = "В порізці";
inline constexpr std::string_view kDone = "Готово";
inline constexpr std::string_view kCompleted = "Виконаний";
inline constexpr std::string_view kShipped = "Відвантажений";
inline constexpr std::string_view kRejected = "Відхилено";
inline constexpr std::string_view kArchive = "Архів";
}  // namespace status

// Every value an order's status may take, in the order of the order's road.
inline constexpr std::array<std::string_view, 18> kStatuses = {
    status::kTemplate,          status::kNew,       status::kPrepressPending, status::kApproved,
    status::kAwaitingMaterials, status::kPrintPlan, status::kPrinting,        status::kAwaitingPost,
    status::kPostPlan,          status::kInPost,    status::kAwaitingSlit,    status::kSlitPlan,
    status::kSlitting,          status::kDone,      status::kCompleted,       status::kShipped,
    status::kRejected,          status::kArchive};

bool is_status(std::string_view text);

// The run types costing writes.
namespace run_type {
inline constexpr std::string_view kNew = "Новий";
inline constexpr std::string_view kCorrected = "З виправленням";
inline constexpr std::string_view kRepeat = "Повтор";
}  // namespace run_type

enum class Stage { print, post, slit };

struct StageInfo {
  Stage stage;
  std::string_view name;            // path segment of update-queue: "print"
  std::string_view list_segment;    // production/<segment>: "printing"
  std::string_view start_action;    // "start-print"
  std::string_view finish_action;   // "finish-print"
  std::string_view waiting_status;  // set when a card goes back to the ready column
  std::array<std::string_view, 3> ready_statuses;
  std::string_view plan_status;     // queued
  std::string_view active_status;   // started on the shop floor
  std::string_view queue_key;       // printQueueIndex
  std::string_view estimate_key;    // estimatedPrintMinutes
  std::string_view start_time_key;  // printStartTime
};

inline constexpr std::array<StageInfo, 3> kStages = {{
    {Stage::print,
     "print",
     "printing",
     "start-print",
     "finish-print",
     status::kApproved,
     {status::kNew, status::kApproved, status::kPrepressPending},
     status::kPrintPlan,
     status::kPrinting,
     "printQueueIndex",
     "estimatedPrintMinutes",
     "printStartTime"},
    {Stage::post,
     "post",
     "post-processing",
     "start-post",
     "finish-post",
     status::kAwaitingPost,
     {status::kAwaitingPost, status::kAwaitingPost, status::kAwaitingPost},
     status::kPostPlan,
     status::kInPost,
     "postQueueIndex",
     "estimatedPostMinutes",
     "postStartTime"},
    {Stage::slit,
     "slit",
     "slitting",
     "start-slit",
     "finish-slit",
     status::kAwaitingSlit,
     {status::kAwaitingSlit, status::kAwaitingSlit, status::kAwaitingSlit},
     status::kSlitPlan,
     status::kSlitting,
     "slitQueueIndex",
     "estimatedSlitMinutes",
     "slitStartTime"},
}};

const StageInfo& stage_info(Stage stage);
// By the update-queue segment ("print", "post", "slit"); letter case ignored.
std::optional<Stage> stage_by_name(std::string_view name);
// Whether `status` is one of the stage's ready statuses.
bool is_ready_for(Stage stage, std::string_view status);
// The stage's plan or in-progress status: the members of its queue.
bool is_queued_in(Stage stage, std::string_view status);

// Lamination split: the lamination order carries "<base>/1", the print order "<base>/2".
bool is_lamination_first_part(std::string_view order_number);

}  // namespace common
