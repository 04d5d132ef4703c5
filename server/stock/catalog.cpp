/*
 * Keeps suppliers and ink recipes, both found by a normalised name key instead of the spelling
 * typed. Saving a recipe takes the request body through the name and component checks to the
 * replacement of the stored mix, all inside one `booking` transaction, so a refusal at any step
 * leaves the old recipe in place. Reading goes from the name in the path through the key to the
 * components in their saved order. Supplier errors travel as a `Result`, recipe errors as a thrown
 * `Refusal`.
 */
#include "server/stock/catalog.hpp"

#include <cmath>
#include <set>

#include "common/text.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/reference/family.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

// Names are matched trimmed, with runs of blanks as one and Latin letters in
// any case: "pantone  485 c" finds "Pantone 485 C".
std::string name_key(std::string_view name) {
  std::string out;
  bool blank = false;
  for (char c : http::trim(name)) {
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    // A blank is held back until another character follows, so a run of three becomes one space
    // and none is left at the end.
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
  }
  return common::lower(out);
}

}  // namespace

// The key is looked up first so that a duplicate gets a readable message; otherwise the UNIQUE
// constraint on `name_key` would fail the insert. The name is stored trimmed but in the spelling
// given.
Result<Supplier> add_supplier(store::Tx& tx, const std::string& name, const std::string& when) {
  std::string clean = http::trim(name);
  if (clean.empty()) return Result<Supplier>::failure("Вкажіть назву постачальника");
  auto same = tx.query("SELECT 1 FROM stock_suppliers WHERE name_key = ?", name_key(clean));
  if (same.step()) return Result<Supplier>::failure("Такий постачальник уже є: " + clean);
  auto s = tx.query(
      "INSERT INTO stock_suppliers (name, name_key, created_at) VALUES (?, ?, ?) RETURNING id",
      clean, name_key(clean), when);
  s.step();
  return Supplier{s.integer(0), clean};
}

std::vector<Supplier> suppliers(store::Connection& db) {
  std::vector<Supplier> out;
  auto s = db.query("SELECT id, name FROM stock_suppliers ORDER BY name, id");
  while (s.step()) out.push_back({s.integer(0), s.text(1)});
  return out;
}

http::Response list_suppliers(store::Store& store, http::Request&) {
  return store.read([&](store::Connection& db) {
    json out = json::array();
    for (const auto& s : suppliers(db)) out.push_back({{"Id", s.id}, {"Name", s.name}});
    return http::json(out);
  });
}

// A recipe without components gives the join no rows and is answered 404, like an unknown name.
// The name sent back is the stored spelling, not the one asked for.
http::Response read_recipe(store::Store& store, http::Request& request) {
  std::string key = name_key(request.params["name"]);
  return store.read([&](store::Connection& db) {
    auto s = db.query(
        "SELECT c.material_id, c.grams, r.name FROM stock_recipes r "
        "JOIN stock_recipe_components c ON c.recipe_id = r.id WHERE r.name_key = ? "
        "ORDER BY c.position",
        key);
    json out = json::array();
    while (s.step()) {
      out.push_back(
          {{"materialId", s.integer(0)}, {"totalQuantity", s.real(1)}, {"pantoneName", s.text(2)}});
    }
    if (out.empty()) return http::text(404, "Рецептуру не знайдено");
    return http::json(out);
  });
}

std::vector<RecipeLine> recipe_lines(store::Connection& db, const json& components) {
  std::vector<RecipeLine> lines;
  std::set<std::int64_t> seen;
  for (const auto& c : components) {
    const json* id = c.is_object() ? http::find_key(c, "materialId") : nullptr;
    auto material = id ? reference::integer_value(*id) : std::nullopt;
    if (!material || *material <= 0 || !reference::materials().documents().get(db, *material)) {
      throw Refusal{400, "Компонент рецептури: матеріал не знайдено"};
    }
    // `number_of` gives 0 for a missing, unreadable or infinite weight, so those are refused here
    // too.
    double grams = number_of(c, "quantityGrams");
    if (!(grams > 0) || !std::isfinite(grams)) {
      throw Refusal{400, "Вага компонента має бути більшою за 0"};
    }
    // The insert reports false for an id already seen: materials 5, 7, 5 are refused at the third.
    if (!seen.insert(*material).second) {
      throw Refusal{400, "Базові фарби в рецептурі не можуть повторюватися"};
    }
    lines.push_back({*material, grams});
  }
  return lines;
}

bool is_bare_pantone(std::string_view name) {
  std::string clean = http::trim(name);
  return clean.empty() || http::ascii_lower(clean) == "pantone";
}

// Expects a checked name and checked lines. Each save gives the recipe a new row, so ids from
// earlier saves must not be kept as references.
std::int64_t store_recipe(store::Tx& tx, const std::string& name,
                          const std::vector<RecipeLine>& lines, const std::string& when) {
  // The latest mix of a name is its recipe: it replaces the one stored.
  tx.run(
      "DELETE FROM stock_recipe_components WHERE recipe_id IN "
      "(SELECT id FROM stock_recipes WHERE name_key = ?)",
      name_key(name));
  // Components go first because they refer to this row, and this row goes before the insert
  // because `name_key` is unique.
  tx.run("DELETE FROM stock_recipes WHERE name_key = ?", name_key(name));
  auto s = tx.query(
      "INSERT INTO stock_recipes (name, name_key, updated_at) VALUES (?, ?, ?) RETURNING id", name,
      name_key(name), when);
  s.step();
  std::int64_t recipe = s.integer(0);
  // Positions run from 1 in the order of `lines`; `read_recipe` sorts by them.
  int position = 0;
  for (const auto& line : lines) {
    tx.run(
        "INSERT INTO stock_recipe_components (recipe_id, position, material_id, grams) "
        "VALUES (?, ?, ?, ?)",
        recipe, ++position, line.material_id, line.grams);
  }
  return recipe;
}

http::Response save_recipe(store::Store& store, Clock& clock, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  return booking(store, [&](store::Tx& tx) {
    std::string name = http::trim(text_of(*body, "pantoneName"));
    if (is_bare_pantone(name)) throw Refusal{400, "Вкажіть назву фарби Pantone"};
    const json* components = http::find_key(*body, "components");
    // `recipe_lines` accepts an empty array, so emptiness has to be refused here.
    if (!components || !components->is_array() || components->empty()) {
      throw Refusal{400, "Рецептура має містити хоча б один компонент"};
    }
    auto lines = recipe_lines(tx, *components);
    std::int64_t recipe = store_recipe(tx, name, lines, iso_utc(clock.now()));
    return http::json({{"id", recipe}, {"pantoneName", name}}, 201);
  });
}

}  // namespace tevaro::stock
