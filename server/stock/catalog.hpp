#pragma once
// Suppliers and ink recipes: the warehouse's own small catalogues.
#include <optional>
#include <string>
#include <vector>

#include "server/clock.hpp"
#include "server/http/message.hpp"
#include "server/result.hpp"
#include "server/store/store.hpp"

namespace tevaro::stock {

struct Supplier {
  std::int64_t id = 0;
  std::string name;
};
// A new supplier; refuses a blank name or one the list already has (any case).
Result<Supplier> add_supplier(store::Tx& tx, const std::string& name, const std::string& when);
std::vector<Supplier> suppliers(store::Connection& db);

http::Response list_suppliers(store::Store& store, http::Request& request);
// GET /api/stock/recipe/{name}, POST /api/stock/recipe.
http::Response read_recipe(store::Store& store, http::Request& request);
http::Response save_recipe(store::Store& store, Clock& clock, http::Request& request);

}  // namespace tevaro::stock
