/*
 * Joins material cards with figures taken from the ledger and the reservations, and creates and
 * deletes cards without letting the two drift apart. Creation stores the card, books any opening
 * quantity as a receipt and answers with the figures computed back from history. Deletion first
 * refuses while stock, reservations or recipes still use the material, then removes the dependent
 * rows and finally the card. Both run inside `booking`, so a refusal part-way undoes the steps
 * before it.
 */
#include "server/stock/materials.hpp"

#include <map>

#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/reference/family.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"
#include "server/stock/reservations.hpp"
#include "server/wms/rolls.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

}  // namespace

void fill_figures(store::Connection& db, std::vector<json>& materials) {
  // One card (a read, a create, an edit) replays its own history only.
  std::map<std::int64_t, Figures> figures;
  // Up to eight cards cost one history query each; a longer list is cheaper to serve with one pass
  // over everything.
  if (materials.size() <= 8) {
    for (const auto& m : materials) {
      auto id = m["id"].get<std::int64_t>();
      figures[id] = figures_of(db, id);
    }
  } else {
    figures = all_figures(db);
  }
  auto reserved = reserved_by_material(db);
  for (auto& m : materials) {
    auto id = m["id"].get<std::int64_t>();
    auto it = figures.find(id);
    Figures f = it == figures.end() ? Figures{} : it->second;
    double held = reserved.count(id) ? reserved[id] : 0.0;
    m["quantity"] = rounded(f.quantity, 6);
    m["reservedQuantity"] = rounded(held, 6);
    // Taken from the unrounded values and not held at zero, so it turns negative when more is
    // reserved than is in stock.
    m["freeQuantity"] = rounded(f.quantity - held, 6);
    m["averagePrice"] = rounded(f.average_price, 4);
    // Without a receipt the price on the card stays as it is.
    if (f.last_price) m["pricePerUnit"] = rounded(*f.last_price, 4);
  }
}

http::Response list_stock_materials(store::Store& store, http::Request& request) {
  return reference::list_records(store, reference::materials(), request);
}

http::Response create_stock_material(store::Store& store, Clock& clock, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  return booking(store, [&](store::Tx& tx) {
    auto created = reference::create_record(tx, reference::materials(), *body);
    if (!created) throw Refusal{400, created.error()};
    auto id = (*created)["id"].get<std::int64_t>();
    // Stock comes only from the history: a starting quantity in the card is
    // booked as its first receipt, at the card's price.
    double opening = number_of(*body, "quantity");
    // A missing, unreadable or negative quantity books nothing, and the card starts with an empty
    // history.
    if (opening > 0) {
      Movement m;
      m.type = "IN";
      m.material_id = id;
      m.quantity = opening;
      m.price = number_of(*body, "averagePrice");
      // The average price goes first and the unit price is the fallback. A card with 12 and 10 is
      // booked at 12, and the answer then shows 12 as `pricePerUnit` as well.
      if (m.price <= 0) m.price = number_of(*body, "pricePerUnit");
      m.manager = request.user ? request.user->name : "";
      m.comment = "Початковий залишок";
      book(tx, m, iso_utc(clock.now()));
    }
    auto stored = reference::materials().documents().get(tx, id);
    std::vector<json> one{*stored};
    fill_figures(tx, one);
    return http::json(one.front(), 201);
  });
}

http::Response delete_stock_material(store::Store& store, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, reference::kNotFound);
  return booking(store, [&](store::Tx& tx) {
    if (!reference::materials().documents().get(tx, *id)) {
      throw Refusal{404, reference::kNotFound};
    }
    if (figures_of(tx, *id).quantity > kQuantityEps) {
      throw Refusal{409, "Матеріал має залишок на складі і не може бути видалений"};
    }
    if (reserved_quantity(tx, *id) > kQuantityEps) {
      throw Refusal{409, "Матеріал зарезервовано під замовлення; спочатку зніміть резерв"};
    }
    // The foreign key would block the deletion too, but this check can name the recipes to change.
    auto recipes = tx.query(
        "SELECT r.name FROM stock_recipes r JOIN stock_recipe_components c ON c.recipe_id = r.id "
        "WHERE c.material_id = ? ORDER BY r.name",
        *id);
    std::string names;
    while (recipes.step()) names += (names.empty() ? "" : ", ") + recipes.text(0);
    if (!names.empty()) {
      throw Refusal{
          409, "Матеріал входить до рецептур фарб (" + names + "); спочатку змініть рецептури"};
    }
    // The warehouse deletes a material together with its history, once
    // nothing of it is left in stock.
    wms::remove_material_rolls(tx, *id);
    // Reservations and history both refer to the material, so their rows must go before it does.
    tx.run("DELETE FROM stock_reservations WHERE material_id = ?", *id);
    tx.run("DELETE FROM stock_history WHERE material_id = ?", *id);
    try {
      reference::materials().documents().remove(tx, *id);
    } catch (const store::Error& e) {
      // A constraint error means another table still refers to the material. Throwing a `Refusal`
      // gives a 409 and also restores the rolls, reservations and history deleted above; other
      // errors pass through unchanged.
      if (!e.is_constraint()) throw;
      throw Refusal{409, reference::materials().in_use_message};
    }
    return http::no_content();
  });
}

}  // namespace tevaro::stock
