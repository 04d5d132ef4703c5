#pragma once
// Suppliers and ink recipes: the warehouse's own small catalogues.
#include <nlohmann/json.hpp>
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

struct RecipeLine {
  std::int64_t material_id = 0;
  double grams = 0;
};
// The components of a recipe body, checked: each an existing material, once,
// with grams above 0 (a 400 Refusal otherwise).
std::vector<RecipeLine> recipe_lines(store::Connection& db, const nlohmann::json& components);
// A name that is empty or nothing but "Pantone" names no ink.
bool is_bare_pantone(std::string_view name);
// Stores the recipe of `name`, replacing the one stored under the same name
// (compared trimmed, in any letter case); answers its id.
std::int64_t store_recipe(store::Tx& tx, const std::string& name,
                          const std::vector<RecipeLine>& lines, const std::string& when);

}  // namespace tevaro::stock
