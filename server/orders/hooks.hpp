#pragma once
// What other families hook into the order operations. Every listener runs
// inside the order operation's own write transaction, after the order row
// was written and before it commits, so the listener's rows and the order
// change land together or not at all.
//
// Register from your family's install, on the hooks of that server's context
// (one listener per name: a later registration under the same name replaces
// the earlier one):
//
//   ctx.order_hooks.on_materials_set("stock",
//       [](store::Tx& tx, const orders::OrderEvent& e) -> std::optional<std::string> {
//         ... reserve e.order's materialsJson for e.order_id ...
//         return std::nullopt;          // or a Ukrainian text to refuse
//       });
//
// A listener that returns a text refuses the whole operation: the
// transaction rolls back (the order is not created, not finished, ...) and
// the client gets 409 with that text. A thrown exception rolls back too and
// answers 500. Listeners must not open transactions of their own (the
// store's transactions do not nest); use the `tx` they are given.
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.hpp"

namespace tevaro::orders {

enum class ReleaseReason {
  rejected,   // status "Відхилено"
  deleted,    // DELETE of the order (the listener runs before the row goes)
  completed,  // status "Виконаний"
  cancelled,  // cancel-reserve from the warehouse
  printed,    // finish-print: the material was consumed, not held any more
};

struct OrderEvent {
  std::int64_t order_id = 0;
  // The order as it is answered (lower-case keys), after the change.
  const nlohmann::json& order;
  // materials_set: true when a forceUpdate replaced an existing order's list.
  bool replaced = false;
  ReleaseReason reason = ReleaseReason::cancelled;
  // print_finished: the body of finish-print as sent (keys as sent:
  // FactNetMeters, FactMeters, ConsumedRolls[]).
  const nlohmann::json* body = nullptr;
  // print_finished: the logged-in user who asked for the operation ("" when none).
  std::string user_name = {};
};

using Listener = std::function<std::optional<std::string>(store::Tx&, const OrderEvent&)>;

class Hooks {
 public:
  // After a create or a forceUpdate of an order that is not a template:
  // the order's materials list is what it should hold in reserve.
  void on_materials_set(const std::string& name, Listener listener);
  // When an order stops holding reserved material (see ReleaseReason).
  void on_reservations_released(const std::string& name, Listener listener);
  // At finish-print, with its body: book the consumed rolls.
  void on_print_finished(const std::string& name, Listener listener);

  // For the orders family: runs the listeners in name order; the first text wins.
  std::optional<std::string> materials_set(store::Tx& tx, const OrderEvent& e) const;
  std::optional<std::string> reservations_released(store::Tx& tx, const OrderEvent& e) const;
  std::optional<std::string> print_finished(store::Tx& tx, const OrderEvent& e) const;

 private:
  using Table = std::map<std::string, Listener>;
  std::optional<std::string> run(const Table& table, store::Tx& tx, const OrderEvent& e) const;
  mutable std::mutex m_mutex;
  Table m_materials_set, m_released, m_print_finished;
};

}  // namespace tevaro::orders
