#pragma once
// How shortages become requests and how stock covers them.
//
// A reservation is a claim on the balance (the warehouse's virtual reserve),
// so a material's free stock falls below 0 when orders claim more than there
// is. A request stands for the part of one order's claim that the balance
// does not back. Hence, for a material:
//   unbacked claims     = max(0, reserved − balance)
//   requested           = the quantities of its open requests
//   stock for requests  = free stock + requested
// and stock covers the open requests oldest first while it lasts.
#include <cstdint>
#include <string>
#include <vector>

#include "server/orders/hooks.hpp"
#include "server/store/store.hpp"

namespace tevaro::procurement {

// After an order's materials list was (re)reserved: raises or updates a
// request for every material its need exceeds the free stock left by the
// other orders; closes the open requests it no longer needs.
void follow_reservation(store::Tx& tx, std::int64_t order_id, const nlohmann::json& order,
                        const std::string& when);
// When the order stops holding its reservation: its open requests close.
void close_for_order(store::Tx& tx, std::int64_t order_id, orders::ReleaseReason reason,
                     const std::string& when);

// Raises the requests of orders that already hold reservations as if they
// had come one after the other in the order given (the demo plant's orders).
void raise_in_turn(store::Tx& tx, const std::vector<std::int64_t>& order_ids,
                   const std::string& when);

// "Резерв матеріалів": answers how many open requests stock now covers.
int cover_from_stock(store::Tx& tx, const std::string& when, const std::string& day_text);
// "Аналіз дефіциту": answers how many requests it raised.
int scan_for_shortages(store::Tx& tx, const std::string& when);

}  // namespace tevaro::procurement
