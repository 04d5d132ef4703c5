#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/clock.hpp"
#include "server/orders/hooks.hpp"
#include "server/store/store.hpp"

namespace tevaro::stock {

// Hooks the warehouse into the order operations: reservations follow an
// order's materials list, and finish-print books the consumed rolls.
void plug_into_orders(orders::Hooks& hooks, Clock& clock);

// Books the consumed rolls of a finish-print body against the order: each
// roll gives up its quantity, its material gets an OUT entry carrying the
// order, and the order's reservation of that material is consumed. All or
// nothing: the first refusal is answered (and the caller rolls back).
std::optional<std::string> book_print_consumption(store::Tx& tx, std::int64_t order_id,
                                                  const nlohmann::json& order,
                                                  const nlohmann::json& body,
                                                  const std::string& operator_name,
                                                  const std::string& when);

}  // namespace tevaro::stock
