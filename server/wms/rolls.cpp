/*
 * Keeps the individual rolls of material: creates them in bulk, lists and looks them up, places
 * them on racks, takes quantities from them and removes them. Answers that describe a roll come
 * from one shared query and one function that joins the row with its material document. Functions
 * that take a transaction work inside the caller's and throw a Refusal to stop it, while the
 * request handlers open their own. Bulk creation also books a receipt for rolls without an
 * invoice, and can keep its answer for a repeated request.
 */
#include "server/wms/rolls.hpp"

#include <sodium.h>

#include <cmath>
#include <map>
#include <set>

#include "common/keys.hpp"
#include "common/material_mass.hpp"
#include "common/stock_units.hpp"
#include "server/auth/users.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/reference/family.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"
#include "server/stock/variants.hpp"

namespace tevaro::wms {

namespace {

using nlohmann::json;
using stock::Refusal;

// roll_record reads these columns by position, 0 to 9, so a change of order must be made in both.
// The left join keeps rolls without a rack, and the trailing space lets callers append WHERE or
// ORDER BY.
constexpr const char* kRollSelect =
    "SELECT r.id, r.barcode, r.material_id, r.initial_quantity, r.current_quantity, r.status, "
    "r.rack_id, k.name, r.date_added, r.invoice_id FROM wms_rolls r "
    "LEFT JOIN wms_racks k ON k.id = r.rack_id ";

// Largest bulk creation in one request.
constexpr std::size_t kMaxBulk = 10000;

using Materials = std::map<std::int64_t, json>;

Materials materials_of(store::Connection& db) {
  Materials out;
  for (auto& m : reference::materials().documents().list(db)) {
    // The id is read first, because the next step moves the document out of m.
    auto id = m["id"].get<std::int64_t>();
    out[id] = std::move(m);
  }
  return out;
}

// The materials of a few rolls, each read by its id: a write or a look-up of
// one roll does not read the whole catalogue.
Materials materials_of(store::Connection& db, const std::set<std::int64_t>& ids) {
  Materials out;
  for (std::int64_t id : ids) {
    if (auto m = reference::materials().documents().get(db, id)) out[id] = std::move(*m);
  }
  return out;
}

// The statement must already stand on a row of kRollSelect. A material missing from the map does
// not stop the record: its fields are then worked out from an empty object.
json roll_record(store::Statement& s, const Materials& materials) {
  std::int64_t material_id = s.integer(2);
  auto it = materials.find(material_id);
  json material = it == materials.end() ? json::object() : it->second;
  std::string name = stock::text_of(material, "name");
  double width = stock::number_of(material, "width");
  // A material without a positive width of its own takes the width split out of its name, or 0
  // when the name has none.
  if (width <= 0) width = stock::split_variant_name(name).width.value_or(0);
  const json* density = http::find_key(material, "density");
  auto mass =
      common::mass_per_square_metre(stock::number_of(material, "thickness"),
                                    density ? reference::number_value(*density) : std::nullopt,
                                    name, stock::text_of(material, "subCategory"));
  // MaterialThickness carries the mass per square metre worked out above, not the thickness, and 0
  // when there is no result.
  return {
      {"Id", s.integer(0)},
      {"Barcode", s.text(1)},
      {"MaterialId", material_id},
      {"MaterialName", name},
      {"MaterialUnit", common::roll_unit_text(stock::unit_of(material))},
      {"MaterialWidth", width},
      {"MaterialThickness", mass.value_or(0)},
      {"InitialQuantity", s.real(3)},
      {"CurrentQuantity", s.real(4)},
      {"Status", s.text(5)},
      {"RackId", s.is_null(6) ? json(nullptr) : json(s.integer(6))},
      {"RackName", s.is_null(7) ? json(nullptr) : json(s.text(7))},
      {"DateAdded", s.text(8)},
      {"InvoiceId", s.is_null(9) ? json(nullptr) : json(s.integer(9))},
  };
}

bool barcode_taken(store::Connection& db, const std::string& barcode) {
  auto s = db.query("SELECT 1 FROM wms_rolls WHERE barcode = ?", barcode);
  return s.step();
}

bool known_status(const std::string& status) {
  return status == kInStock || status == kInProduction || status == kWrittenOff;
}

// A roll counts as used once its status is no longer in stock or its quantity has dropped: one
// roll with 480 left of 500 refuses the whole receipt.
void refuse_used_rolls(store::Tx& tx, std::int64_t invoice_id) {
  auto s = tx.query(
      "SELECT COUNT(*) FROM wms_rolls WHERE invoice_id = ? AND "
      "(status <> ? OR current_quantity < initial_quantity)",
      invoice_id, std::string(kInStock));
  if (s.step() && s.integer(0) > 0) {
    throw Refusal{409,
                  "Рулони цієї накладної вже використано у виробництві; накладну не можна "
                  "змінити чи видалити"};
  }
}

// Tells an absent id from a bad one: blank gives nullopt, while a value that is no integer or is
// below 1 throws a 400 with the caller's text.
std::optional<std::int64_t> optional_id(const json& entry, const char* key, const char* refusal) {
  const json* v = http::find_key(entry, key);
  if (reference::is_blank(v)) return std::nullopt;
  auto id = reference::integer_value(*v);
  if (!id || *id <= 0) throw Refusal{400, refusal};
  return id;
}

}  // namespace

// Five random bytes give the ten digits, high half first: 0x3F becomes "3F". A repeat is not ruled
// out here; create_rolls checks for one.
std::string new_roll_barcode() {
  unsigned char raw[5];
  randombytes_buf(raw, sizeof raw);
  static const char* hex = "0123456789ABCDEF";
  std::string out = "ROLL-";
  for (unsigned char b : raw) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

std::optional<json> roll_by_barcode(store::Connection& db, const std::string& barcode) {
  auto s = db.query(std::string(kRollSelect) + "WHERE r.barcode = ?", barcode);
  if (!s.step()) return std::nullopt;
  return roll_record(s, materials_of(db, {s.integer(2)}));
}

void release_invoice_rolls(store::Tx& tx, std::int64_t invoice_id) {
  // The check throws before the delete, so a receipt with one used roll keeps all its rolls.
  refuse_used_rolls(tx, invoice_id);
  tx.run("DELETE FROM wms_rolls WHERE invoice_id = ?", invoice_id);
}

void retarget_invoice_rolls(store::Tx& tx, std::int64_t invoice_id, std::int64_t material_id) {
  refuse_used_rolls(tx, invoice_id);
  tx.run("UPDATE wms_rolls SET material_id = ? WHERE invoice_id = ?", material_id, invoice_id);
}

// Rolls that are written off or stand at 0 do not block the removal and are deleted with the rest;
// a roll in production that still holds something does block it.
void remove_material_rolls(store::Tx& tx, std::int64_t material_id) {
  auto s = tx.query(
      "SELECT COUNT(*) FROM wms_rolls WHERE material_id = ? AND status <> ? AND "
      "current_quantity > 0",
      material_id, std::string(kWrittenOff));
  if (s.step() && s.integer(0) > 0) {
    throw Refusal{409, "На складі є рулони цього матеріалу; спочатку видаліть їх"};
  }
  tx.run("DELETE FROM wms_rolls WHERE material_id = ?", material_id);
}

// Changes just the roll's row and books no stock movement. From a roll of 120, taking 50 leaves 70
// in stock, and taking 120 leaves 0 and writes the roll off. A roll that was in production goes
// back to stock if anything is left.
std::int64_t take_from_roll(store::Tx& tx, const std::string& barcode, double quantity) {
  auto s = tx.query(
      "SELECT id, material_id, current_quantity, status FROM wms_rolls WHERE barcode = ?", barcode);
  if (!s.step()) throw Refusal{409, "Рулон " + barcode + " не знайдено на складі"};
  std::int64_t id = s.integer(0), material = s.integer(1);
  double current = s.real(2);
  std::string status = s.text(3);
  if (status != kInStock && status != kInProduction) {
    throw Refusal{409, "Рулон " + barcode + " має статус «" + status + "» і не може бути списаний"};
  }
  if (quantity > current + stock::kQuantityEps) {
    throw Refusal{409, "Рулон " + barcode + " містить лише " + stock::quantity_text(current) +
                           ", списується " + stock::quantity_text(quantity)};
  }
  double left = current - quantity;
  // A remainder within the tolerance, even a slightly negative one, becomes exactly 0, so rounding
  // leaves neither a negative quantity nor a crumb in stock.
  if (left <= stock::kQuantityEps) left = 0;
  tx.run("UPDATE wms_rolls SET current_quantity = ?, status = ? WHERE id = ?", left,
         std::string(left > 0 ? kInStock : kWrittenOff), id);
  return material;
}

http::Response list_rolls(store::Store& store, http::Request& request) {
  std::optional<std::int64_t> invoice;
  if (auto text = request.query_value("invoiceId")) {
    auto id = reference::integer_value(json(*text));
    // An unreadable invoiceId filters by -1, an id create_rolls never stores, so the list comes
    // out empty instead of showing every roll.
    invoice = id.value_or(-1);
  }
  return store.read([&](store::Connection& db) {
    Materials materials = materials_of(db);
    std::string sql = kRollSelect;
    if (invoice) sql += "WHERE r.invoice_id = ? ";
    sql += "ORDER BY r.id";
    auto s = invoice ? db.query(sql, *invoice) : db.query(sql);
    json out = json::array();
    while (s.step()) out.push_back(roll_record(s, materials));
    return http::json(out);
  });
}

// Checks and inserts the rolls one by one in a single transaction, then books returned quantities,
// reads the new rolls back and saves the answer under the request's key. The order matters: the
// answer can be built only after all ids are known.
http::Response create_rolls(store::Store& store, Clock& clock, http::Request& request) {
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return http::text(400, "Некоректний JSON у тілі запиту");
  if (!body.is_array()) return http::text(400, "Очікується масив рулонів");
  // An empty array must end here: ids.front() and ids.back() below need at least one roll.
  if (body.empty()) return http::json(json::array(), 201);
  if (body.size() > kMaxBulk) {
    return http::text(
        400, "Забагато рулонів в одному запиті (не більше " + std::to_string(kMaxBulk) + ")");
  }
  std::string key = http::trim(request.header("Idempotency-Key"));
  if (key.size() > 200) return http::text(400, "Ключ повтору запиту задовгий");
  std::string user_key = request.user ? auth::name_key(request.user->name) : "";
  return stock::booking(store, [&](store::Tx& tx) {
    if (!key.empty()) {
      auto seen =
          tx.query("SELECT answer FROM wms_bulk_keys WHERE user_key = ? AND idempotency_key = ?",
                   user_key, key);
      // A repeat gets the saved text of the first answer, not the rolls' present state, and
      // inserts and books nothing.
      if (seen.step()) return http::json(json::parse(seen.text(0)), 201);
    }
    std::string when = stock::iso_utc(clock.now());
    std::set<std::string> issued;
    // Rolls that come back from the shop floor (no receipt behind them) are
    // material returning to stock: booked as a receipt at the average price.
    std::map<std::int64_t, double> returned;
    std::vector<std::int64_t> ids;
    std::set<std::int64_t> used;
    for (const auto& raw : body) {
      if (!raw.is_object()) throw Refusal{400, "Кожен рулон має бути JSON-об'єктом"};
      json entry = common::normalise_keys(raw);
      auto material = optional_id(entry, "materialId", "Оберіть матеріал рулону");
      if (!material) throw Refusal{400, "Оберіть матеріал рулону"};
      stock::material_or_refuse(tx, *material);
      used.insert(*material);
      double initial = stock::number_of(entry, "initialQuantity");
      // Written as a negation so that NaN is refused too.
      if (!(initial > 0)) throw Refusal{400, "Кількість у рулоні має бути більшою за 0"};
      const json* current_v = http::find_key(entry, "currentQuantity");
      double current =
          reference::is_blank(current_v) ? initial : stock::number_of(entry, "currentQuantity");
      if (current < 0 || current > initial + stock::kQuantityEps) {
        throw Refusal{400, "Поточна кількість рулону має бути від 0 до початкової"};
      }
      std::string status = http::trim(stock::text_of(entry, "status"));
      if (status.empty()) status = kInStock;
      if (!known_status(status)) throw Refusal{400, "Невідомий статус рулону: " + status};
      auto rack = optional_id(entry, "rackId", "Локацію не знайдено");
      if (rack) {
        auto s = tx.query("SELECT 1 FROM wms_racks WHERE id = ?", *rack);
        if (!s.step()) throw Refusal{400, "Локацію не знайдено"};
      }
      auto invoice = optional_id(entry, "invoiceId", "Накладну не знайдено");
      if (invoice) {
        auto s = tx.query("SELECT 1 FROM stock_history WHERE id = ? AND operation_type = 'IN'",
                          *invoice);
        if (!s.step()) throw Refusal{400, "Накладну не знайдено"};
      } else if (status != kWrittenOff && current > 0) {
        // Adds up what the rolls hold now, not their initial quantity: two rolls of one material
        // with 30 and 20 left become one movement of 50.
        returned[*material] += current;
      }
      std::string barcode;
      // Draws again until the code is new both to this request and to the table.
      do {
        barcode = new_roll_barcode();
      } while (issued.count(barcode) || barcode_taken(tx, barcode));
      issued.insert(barcode);
      auto s = tx.query(
          "INSERT INTO wms_rolls (barcode, material_id, initial_quantity, current_quantity, "
          "status, rack_id, date_added, invoice_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
          barcode, *material, initial, current, status, rack, when, invoice);
      s.step();
      ids.push_back(s.integer(0));
    }
    for (const auto& [material, quantity] : returned) {
      stock::Movement m;
      m.type = "IN";
      m.material_id = material;
      m.quantity = quantity;
      m.price = stock::figures_of(tx, material).average_price;
      m.manager = request.user ? request.user->name : "";
      m.comment = "Повернення залишків на склад (рулони WMS)";
      stock::book(tx, m, when);
    }
    Materials materials = materials_of(tx, used);
    json out = json::array();
    // The range holds exactly the new rolls provided ids rise with each insert and no other writer
    // adds rolls in between.
    auto s = tx.query(std::string(kRollSelect) + "WHERE r.id >= ? AND r.id <= ? ORDER BY r.id",
                      ids.front(), ids.back());
    while (s.step()) out.push_back(roll_record(s, materials));
    // The key is saved last and in the same transaction as the rolls, so a request refused earlier
    // never reaches this point and leaves no answer to repeat.
    if (!key.empty()) {
      tx.run(
          "INSERT INTO wms_bulk_keys (user_key, idempotency_key, answer, created_at) "
          "VALUES (?, ?, ?, ?)",
          user_key, key, out.dump(), when);
    }
    return http::json(out, 201);
  });
}

http::Response delete_roll(store::Store& store, http::Request& request) {
  std::string barcode = http::trim(request.params["barcode"]);
  return store.write([&](store::Tx& tx) {
    // The number of deleted rows tells a missing roll from a removed one. The status is not looked
    // at, and no stock movement is booked.
    if (tx.run("DELETE FROM wms_rolls WHERE barcode = ?", barcode) == 0) {
      return http::text(404, "Рулон не знайдено");
    }
    return http::no_content();
  });
}

http::Response place_roll(store::Store& store, http::Request& request) {
  std::string barcode = http::trim(request.params["barcode"]);
  json body = json::parse(request.body, nullptr, false);
  if (body.is_discarded()) return http::text(400, "Некоректний JSON у тілі запиту");
  if (!body.is_object()) return http::text(400, "Очікується JSON-об'єкт у тілі запиту");
  json entry = common::normalise_keys(body);
  // The key must be present even to clear the location: a missing rackId is refused, while null is
  // accepted below.
  if (!http::find_key(entry, "rackId")) return http::text(400, "Вкажіть локацію рулону");
  return stock::booking(store, [&](store::Tx& tx) {
    // A null location takes the roll off its shelf.
    auto rack = optional_id(entry, "rackId", "Локацію не знайдено");
    if (rack) {
      auto s = tx.query("SELECT 1 FROM wms_racks WHERE id = ?", *rack);
      if (!s.step()) throw Refusal{404, "Локацію не знайдено"};
    }
    auto s = tx.query("SELECT status FROM wms_rolls WHERE barcode = ?", barcode);
    if (!s.step()) throw Refusal{404, "Рулон " + barcode + " не знайдено на складі"};
    std::string status = s.text(0);
    if (status == kWrittenOff) {
      throw Refusal{409, "Рулон " + barcode + " списано, його не можна розмістити"};
    }
    tx.run("UPDATE wms_rolls SET rack_id = ? WHERE barcode = ?", rack, barcode);
    // The result can be dereferenced because the roll was found above in this transaction and the
    // update leaves its barcode alone.
    return http::json(*roll_by_barcode(tx, barcode));
  });
}

http::Response roll_info(store::Store& store, http::Request& request) {
  std::string barcode = http::trim(request.params["barcode"]);
  return store.read([&](store::Connection& db) {
    auto roll = roll_by_barcode(db, barcode);
    if (!roll) return http::text(404, "Штрихкод рулону не знайдено на складі");
    return http::json(*roll);
  });
}

}  // namespace tevaro::wms
