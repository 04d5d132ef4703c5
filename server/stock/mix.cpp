/*
 * Checks the component rows, then books the whole mix inside one booking() transaction. Base inks
 * are written off at their average price, and the summed cost over the total weight gives the
 * price per kg of the new ink. That price goes on the ink's card, found by name or created, and on
 * its receipt; the recipe is stored last. The write-offs have to come before the receipt because
 * its price is derived from them. Problems are thrown as Refusal, most of them with the step's
 * text in front.
 */
#include "server/stock/mix.hpp"

#include <cmath>
#include <set>

#include "common/text.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/reference/family.hpp"
#include "server/reference/fields.hpp"
#include "server/stock/catalog.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

// One parsed component; the defaults are what blank fields leave behind.
struct Row {
  std::int64_t material_id = 0;  // 0: no base ink chosen
  double grams = 0;
};

// Id 0 passes as "no base ink", while a negative or non-integer id is refused. A blank weight
// counts as 0 g and is sorted out later by post_mix.
std::vector<Row> rows_of(const json& components) {
  std::vector<Row> rows;
  for (const auto& c : components) {
    if (!c.is_object()) throw Refusal{400, "Компонент рецептури має бути об'єктом"};
    Row r;
    const json* id = http::find_key(c, "materialId");
    if (!reference::is_blank(id)) {
      auto n = reference::integer_value(*id);
      if (!n || *n < 0) throw Refusal{400, "Компонент рецептури: матеріал не знайдено"};
      r.material_id = *n;
    }
    const json* grams = http::find_key(c, "quantityGrams");
    if (!reference::is_blank(grams)) {
      auto g = reference::number_value(*grams);
      // NaN < 0 is false, so without isfinite a NaN would get through and spoil the total.
      if (!g || !std::isfinite(*g) || *g < 0) {
        throw Refusal{400, "Вага компонента має бути числом, не меншим за 0"};
      }
      r.grams = *g;
    }
    rows.push_back(r);
  }
  return rows;
}

// Looks for the stem, so both "Фарба" and "Фарби" count as ink.
bool is_base_ink(const json& material) {
  return common::lower(text_of(material, "category")).find("фарб") != std::string::npos;
}

// Compares names without case or outer spaces; the first card in list order wins. nullopt makes
// post_mix create a card.
std::optional<std::int64_t> material_named(store::Connection& db, const std::string& name) {
  std::string wanted = common::lower(common::trim(name));
  for (const auto& m : reference::materials().documents().list(db)) {
    if (common::lower(common::trim(text_of(m, "name"))) == wanted) {
      return m["id"].get<std::int64_t>();
    }
  }
  return std::nullopt;
}

// Runs one step of the mix; its refusal carries the step's text in front.
template <class F>
auto step(const std::string& prefix, F&& f) {
  // Only a Refusal is reworded and it keeps its status, so a 409 from book() stays a 409. Other
  // exceptions pass through unchanged.
  try {
    return f();
  } catch (const Refusal& r) {
    throw Refusal{r.status, prefix + r.text};
  }
}

}  // namespace

http::Response post_mix(store::Store& store, Clock& clock, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  return booking(store, [&](store::Tx& tx) {
    std::string name = http::trim(text_of(*body, "pantoneName"));
    if (is_bare_pantone(name)) {
      throw Refusal{400, "Введіть коректну назву для нової фарби Pantone!"};
    }
    const json* components = http::find_key(*body, "components");
    if (!components || !components->is_array()) {
      throw Refusal{400, "Додайте хоча б один компонент із вагою більше 0!"};
    }
    std::vector<Row> rows = rows_of(*components);
    // Every row weighs in the mix, also one without a base ink (a solvent
    // poured by hand); only rows of a base ink are stock to write off.
    double total_grams = 0;
    json lines = json::array();
    std::set<std::int64_t> seen;
    bool duplicate = false;
    for (const Row& r : rows) {
      total_grams += r.grams;
      // insert().second is false for an id already seen. Rows of 0 g are checked too, so cyan 10 g
      // plus cyan 0 g is a duplicate although only one line is kept.
      if (r.material_id > 0 && !seen.insert(r.material_id).second) duplicate = true;
      if (r.material_id > 0 && r.grams > 0) {
        lines.push_back({{"materialId", r.material_id}, {"quantityGrams", r.grams}});
      }
    }
    // Comes before the duplicate check, so two empty rows of one ink are answered with the missing
    // weight.
    if (lines.empty()) throw Refusal{400, "Додайте хоча б один компонент із вагою більше 0!"};
    if (duplicate) {
      throw Refusal{400, "Виправте дубльовані базові фарби в компонентах перед змішуванням!"};
    }
    std::vector<RecipeLine> recipe = recipe_lines(tx, lines);
    std::string manager = http::trim(text_of(*body, "manager"));
    if (manager.empty()) manager = kMixManager;
    // One moment for all movements; their ids alone then give their order in the history.
    std::string when = iso_utc(clock.now());

    double cost = 0;
    json write_offs = json::array();
    for (const RecipeLine& line : recipe) {
      json material = material_or_refuse(tx, line.material_id);
      // Other materials stay in the recipe and in the total weight but add no cost.
      if (!is_base_ink(material)) continue;
      Movement m;
      m.type = "OUT";
      m.material_id = line.material_id;
      // Grams to kilograms, the unit of ink cards: 600 g is 0.6.
      m.quantity = line.grams / 1000;
      m.price = figures_of(tx, line.material_id).average_price;
      m.manager = manager;
      m.comment = "Списання на заміс: " + name;
      write_offs.push_back(step("Помилка списання компонента " + text_of(material, "name") + ": ",
                                [&] { return book(tx, m, when); }));
      cost += m.quantity * m.price;
    }
    // A cost of 240 UAH over 900 g gives 240 / 0.9 ≈ 266.67 per kg.
    double per_kg = total_grams > 0 ? cost / (total_grams / 1000) : 0;

    std::optional<std::int64_t> target = material_named(tx, name);
    // An existing card keeps its fields; only the receipt below touches its stock.
    if (!target) {
      json card = {{"name", name},
                   {"category", "Фарба"},
                   {"subCategory", "Pantone"},
                   {"unit", "кг"},
                   {"pricePerUnit", per_kg},
                   {"averagePrice", per_kg},
                   {"minQuantity", 0},
                   {"width", 0},
                   {"thickness", 0},
                   {"currency", "UAH"},
                   {"originalPrice", per_kg}};
      auto created = reference::create_record(tx, reference::materials(), card);
      if (!created) {
        // create_record returns its error instead of throwing, so step() can't add the prefix
        // here.
        throw Refusal{400, "Помилка створення картки Pantone на складі: " + created.error()};
      }
      target = (*created)["id"].get<std::int64_t>();
    }

    Movement receipt;
    receipt.type = "IN";
    receipt.material_id = *target;
    receipt.quantity = total_grams / 1000;
    receipt.price = per_kg;
    receipt.manager = manager;
    // Counts recipe lines, so rows without a base ink are left out.
    receipt.comment = "Заміс з " + std::to_string(recipe.size()) + " компонентів";
    std::int64_t receipt_id =
        step("Помилка зарахування Pantone на склад: ", [&] { return book(tx, receipt, when); });

    std::int64_t recipe_id = step("Помилка збереження рецептури: ", [&] {
      try {
        return store_recipe(tx, name, recipe, when);
      } catch (const store::Error&) {
        // Becomes a Refusal so that step() can prefix it and no database text reaches the client.
        throw Refusal{500, "не вдалося записати рецептуру до бази даних"};
      }
    });

    // Rounding is for the answer only; the receipt was booked with the full values.
    return http::json({{"pantoneName", name},
                       {"materialId", *target},
                       {"quantityKg", rounded(receipt.quantity, 6)},
                       {"pricePerKg", rounded(per_kg, 4)},
                       {"receiptId", receipt_id},
                       {"writeOffIds", write_offs},
                       {"recipeId", recipe_id}},
                      201);
  });
}

}  // namespace tevaro::stock
