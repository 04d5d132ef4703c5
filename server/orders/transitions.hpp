#pragma once
// Which status moves each order operation may make: the one table of the
// order's road. The client enforces nothing; this is the authority.
#include <optional>
#include <string>
#include <string_view>

namespace tevaro::orders {

// The operations that move an order: "status" (the register's and planning's
// moves), "send-to-production", "start-print", "finish-print", ...
// True when `action` may move an order from `from` to `to`.
bool move_allowed(std::string_view action, std::string_view from, std::string_view to);

// The refusal text of a move not allowed, naming both statuses.
std::string move_refusal(std::string_view from, std::string_view to);

}  // namespace tevaro::orders
