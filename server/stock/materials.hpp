#pragma once
#include <nlohmann/json.hpp>
#include <vector>

#include "server/clock.hpp"
#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::stock {

// Fills `quantity`, `averagePrice` and `pricePerUnit` (the last receipt's
// price, when there was one) of material records from the history, and
// `reservedQuantity` (what active reservations hold) and `freeQuantity`
// (quantity − reserved, below 0 when orders want more than there is).
void fill_figures(store::Connection& db, std::vector<nlohmann::json>& materials);

// /api/Stock/materials: the same records as /api/Materials.
http::Response list_stock_materials(store::Store& store, http::Request& request);
http::Response create_stock_material(store::Store& store, Clock& clock, http::Request& request);
http::Response delete_stock_material(store::Store& store, http::Request& request);

}  // namespace tevaro::stock
