#include "server/orders/transitions.hpp"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "common/order_status.hpp"

namespace tevaro::orders {

namespace {

namespace st = common::status;

struct Move {
  std::string_view action;
  std::vector<std::string_view> from;  // empty: from any status
  std::string_view to;
};

// The print columns of planning: everything it may take into the print
// queue or set back to "Затверджено".
const std::vector<std::string_view> kPrintColumns = {st::kNew, st::kApproved, st::kPrepressPending,
                                                     st::kPrintPlan, st::kPrinting};
const std::vector<std::string_view> kPostColumns = {st::kAwaitingPost, st::kPostPlan, st::kInPost};
const std::vector<std::string_view> kSlitColumns = {st::kAwaitingSlit, st::kSlitPlan,
                                                    st::kSlitting};

const std::vector<Move>& moves() {
  static const std::vector<Move> table = {
      // The register: approve, mark as completed, reject.
      {"status",
       {st::kNew, st::kApproved, st::kPrepressPending, st::kPrintPlan, st::kPrinting},
       st::kApproved},
      {"status", {st::kPrintPlan, st::kPrinting, st::kDone, st::kCompleted}, st::kCompleted},
      {"status", {}, st::kRejected},
      // Shipping and archiving of finished work.
      {"status", {st::kDone, st::kCompleted, st::kShipped}, st::kShipped},
      {"status", {st::kCompleted, st::kShipped, st::kRejected, st::kArchive}, st::kArchive},
      // Planning: a drop on a stage's ready column or queue.
      {"status", kPrintColumns, st::kPrintPlan},
      {"status", kPostColumns, st::kAwaitingPost},
      {"status", kPostColumns, st::kPostPlan},
      {"status", kSlitColumns, st::kAwaitingSlit},
      {"status", kSlitColumns, st::kSlitPlan},
      // The register's send to production.
      {"send-to-production", {st::kApproved}, st::kPrintPlan},
      // The shop floor.
      {"start-print", {st::kPrintPlan}, st::kPrinting},
      {"start-post", {st::kPostPlan}, st::kInPost},
      {"start-slit", {st::kSlitPlan}, st::kSlitting},
      {"finish-print", {st::kPrinting}, st::kAwaitingPost},
      {"finish-print", {st::kPrinting}, st::kAwaitingSlit},
      {"finish-print", {st::kPrinting}, st::kDone},
      {"finish-post", {st::kInPost}, st::kAwaitingSlit},
      {"finish-slit", {st::kSlitting}, st::kDone},
  };
  return table;
}

}  // namespace

bool move_allowed(std::string_view action, std::string_view from, std::string_view to) {
  return std::any_of(moves().begin(), moves().end(), [&](const Move& m) {
    return m.action == action && m.to == to &&
           (m.from.empty() || std::find(m.from.begin(), m.from.end(), from) != m.from.end());
  });
}

std::string move_refusal(std::string_view from, std::string_view to) {
  return "Неможливо перевести замовлення зі статусу «" + std::string(from) + "» у статус «" +
         std::string(to) + "»";
}

}  // namespace tevaro::orders
