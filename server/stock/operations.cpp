/*
 * Handles manual stock movements: booking, editing, deleting and listing them. POST and PUT share
 * parse_operation, which checks the body, and receipt_target, which picks the material a receipt
 * of a given width goes to. POST then books a new entry, while PUT and DELETE change an existing
 * one, keep its rolls in step and replay the history of each material concerned. Changes run
 * inside booking(), where a Refusal becomes the answer; the two lists only read.
 */
#include "server/stock/operations.hpp"

#include <cmath>

#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/reference/family.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"
#include "server/stock/variants.hpp"
#include "server/wms/rolls.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

// nullopt means the field is blank, which the caller may allow; a value that is there but is no
// finite number is refused with the given text.
std::optional<double> number_at(const json& body, const char* key, const char* refusal) {
  const json* v = http::find_key(body, key);
  if (reference::is_blank(v)) return std::nullopt;
  auto n = reference::number_value(*v);
  if (!n || !std::isfinite(*n)) throw Refusal{400, refusal};
  return n;
}

// Same split as number_at: blank is nullopt, while 0, negative or non-integer ids are refused.
std::optional<std::int64_t> id_at(const json& body, const char* key, const char* refusal) {
  const json* v = http::find_key(body, key);
  if (reference::is_blank(v)) return std::nullopt;
  auto n = reference::integer_value(*v);
  if (!n || *n <= 0) throw Refusal{400, refusal};
  return n;
}

// Keeps "not given" apart from a text, so the invoice fields can stay empty in the record.
std::optional<std::string> optional_text(const json& body, const char* key) {
  const json* v = http::find_key(body, key);
  if (reference::is_blank(v)) return std::nullopt;
  return http::trim(text_of(body, key));
}

// The StockOperation body as a movement onto the chosen material (before any
// width variant). Refusals are 400 with the field's text.
Movement parse_operation(store::Connection& db, const json& body, const http::Request& request) {
  Movement m;
  m.type = http::trim(text_of(body, "operationType"));
  for (char& c : m.type) {
    // Upper-cases ASCII letters only, enough to take "in" or "Out".
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (m.type != "IN" && m.type != "OUT") {
    throw Refusal{400, "Тип операції має бути IN (прихід) або OUT (витрата)"};
  }
  auto material = id_at(body, "materialId", "Оберіть матеріал");
  if (!material) throw Refusal{400, "Оберіть матеріал"};
  m.material_id = *material;
  // Called only for its refusal when the material doesn't exist; the record is not needed yet.
  material_or_refuse(db, m.material_id);
  auto quantity = number_at(body, "quantity", "Кількість має бути числом");
  if (!quantity || *quantity <= 0) throw Refusal{400, "Кількість має бути більшою за 0"};
  m.quantity = *quantity;
  // A blank price or width becomes 0, so only a negative one is left to refuse.
  m.price = number_at(body, "price", "Ціна має бути числом").value_or(0);
  if (m.price < 0) throw Refusal{400, "Ціна не може бути від'ємною"};
  m.width = number_at(body, "width", "Ширина має бути числом").value_or(0);
  if (m.width < 0) throw Refusal{400, "Ширина не може бути від'ємною"};
  if (m.type == "IN") {
    // Read for receipts only; a supplier sent with a write-off is ignored.
    m.supplier_id = id_at(body, "supplierId", "Постачальника не знайдено");
    if (m.supplier_id) {
      auto s = db.query("SELECT 1 FROM stock_suppliers WHERE id = ?", *m.supplier_id);
      if (!s.step()) throw Refusal{400, "Постачальника не знайдено"};
    }
  } else {
    m.width = 0;  // a write-off takes from the material as it is
  }
  m.manager = http::trim(text_of(body, "manager"));
  // Falls back to the signed-in user, so the entry still names someone.
  if (m.manager.empty() && request.user) m.manager = request.user->name;
  m.comment = text_of(body, "comment");
  m.invoice_number = optional_text(body, "invoiceNumber");
  if (auto date = optional_text(body, "invoiceDate")) {
    m.invoice_date = parse_iso_moment(*date);
    // A date that was given but can't be read is refused, not stored as empty.
    if (!m.invoice_date) throw Refusal{400, "Некоректна дата накладної"};
  }
  return m;
}

json booked_answer(std::int64_t history_id, std::int64_t target) {
  return {{"HistoryId", history_id}, {"TargetMaterialId", target}};
}

}  // namespace

http::Response post_operation(store::Store& store, Clock& clock, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  return booking(store, [&](store::Tx& tx) {
    Movement m = parse_operation(tx, *body, request);
    // Done before book(), so the movement and the TargetMaterialId in the answer both name the
    // variant and not the material that was chosen.
    if (m.type == "IN") m.material_id = receipt_target(tx, m.material_id, m.width);
    std::int64_t id = book(tx, m, iso_utc(clock.now()));
    return http::json(booked_answer(id, m.material_id), 201);
  });
}

http::Response put_history(store::Store& store, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, "Запис історії не знайдено");
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  return booking(store, [&](store::Tx& tx) {
    auto s = tx.query("SELECT material_id FROM stock_history WHERE id = ?", *id);
    if (!s.step()) throw Refusal{404, "Запис історії не знайдено"};
    // Kept because the UPDATE may move the entry to another material, and the old one then needs
    // its replay too.
    std::int64_t before = s.integer(0);
    Movement m = parse_operation(tx, *body, request);
    if (m.type == "IN") m.material_id = receipt_target(tx, m.material_id, m.width);
    // Read again since receipt_target may have changed the id; the name and unit saved with the
    // entry have to be those of the final material.
    json material = material_or_refuse(tx, m.material_id);
    // The registration date stays: an edit corrects the entry in its place
    // in the history, it does not move it.
    tx.run(
        "UPDATE stock_history SET operation_type = ?, material_id = ?, material_name = ?, "
        "quantity = ?, unit = ?, price = ?, width = ?, supplier_id = ?, manager = ?, "
        "comment = ?, invoice_number = ?, invoice_date = ? WHERE id = ?",
        m.type, m.material_id, text_of(material, "name"), m.quantity, unit_of(material), m.price,
        m.width, m.supplier_id, m.manager, m.comment, m.invoice_number, m.invoice_date, *id);
    if (m.type == "OUT") {
      // A receipt turned into a write-off has no rolls to show for it.
      wms::release_invoice_rolls(tx, *id);
    } else if (m.material_id != before) {
      // The rolls received with this entry follow it to the new material.
      wms::retarget_invoice_rolls(tx, *id, m.material_id);
    }
    // The replays come after the UPDATE so that they see the edited history. The material the
    // entry left is replayed as well, since it may have lost a receipt that later write-offs
    // relied on.
    if (m.material_id != before) replay_checked(tx, before);
    replay_checked(tx, m.material_id);
    return http::json(booked_answer(*id, m.material_id));
  });
}

http::Response delete_history(store::Store& store, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, "Запис історії не знайдено");
  return booking(store, [&](store::Tx& tx) {
    auto s = tx.query("SELECT material_id FROM stock_history WHERE id = ?", *id);
    if (!s.step()) throw Refusal{404, "Запис історії не знайдено"};
    // Read before the DELETE; afterwards the row can no longer say which material to replay.
    std::int64_t material = s.integer(0);
    // Rolls are found by the entry's id, so they are released while the entry still exists.
    wms::release_invoice_rolls(tx, *id);
    tx.run("DELETE FROM stock_history WHERE id = ?", *id);
    replay_checked(tx, material);
    return http::no_content();
  });
}

http::Response list_history(store::Store& store, http::Request& request) {
  std::optional<std::int64_t> material;
  if (auto text = request.query_value("materialId")) {
    try {
      std::size_t used = 0;
      // stoll throws on text without a leading number or out of range, and stops at the first odd
      // character: for "12abc" `used` is 2, not 5, so the filter becomes −1 and not 12.
      material = std::stoll(*text, &used);
      if (used != text->size()) material = -1;
    } catch (const std::exception&) {
      material = -1;  // matches nothing
    }
  }
  return store.read([&](store::Connection& db) {
    std::string sql = kHistorySelect;
    if (material) sql += "WHERE h.material_id = ? ";
    // The id breaks ties between entries of one moment, such as the movements of a mix.
    sql += "ORDER BY h.operation_date DESC, h.id DESC";
    auto s = material ? db.query(sql, *material) : db.query(sql);
    json out = json::array();
    while (s.step()) out.push_back(history_entry(s));
    return http::json(out);
  });
}

http::Response list_expenses(store::Store& store, http::Request&) {
  return store.read([&](store::Connection& db) {
    // Prices keyed by history id; they are worked out from the history, so the sums below don't
    // use the price stored in the entry.
    auto prices = write_off_prices(db);
    // Loaded once and looked up by id, so the loop needs no query per row.
    std::map<std::int64_t, json> materials;
    for (auto& m : reference::materials().documents().list(db)) {
      auto id = m["id"].get<std::int64_t>();
      materials[id] = std::move(m);
    }
    auto s = db.query(std::string(kHistorySelect) +
                      "WHERE h.operation_type = 'OUT' ORDER BY h.operation_date DESC, h.id DESC");
    json out = json::array();
    while (s.step()) {
      json e = history_entry(s);
      std::int64_t id = e["Id"].get<std::int64_t>();
      // operator[] adds a null record for an id that is not among the materials.
      const json& material = materials[e["MaterialId"].get<std::int64_t>()];
      double price = prices.count(id) ? prices[id] : 0.0;
      double quantity = e["Quantity"].get<double>();
      // Manual write-offs are stored with width 0, and for those the answer shows the material's
      // own width.
      double width = e["Width"].get<double>();
      // The sum uses the unrounded price: 1000 at 0.33336 shows a price of 0.3334 but a total of
      // 333.36, not 333.40.
      out.push_back({
          {"Id", id},
          {"OperationDate", e["OperationDate"]},
          {"MaterialId", e["MaterialId"]},
          {"MaterialName", e["MaterialName"]},
          {"MaterialCategory", text_of(material, "category")},
          {"Width", width > 0 ? width : number_of(material, "width")},
          {"OrderId", e["OrderId"]},
          {"OrderNumber", e["OrderNumber"]},
          {"OrderName", e["OrderName"]},
          {"MountingNumbers", e["MountingNumbers"]},
          {"Quantity", quantity},
          {"Unit", e["Unit"]},
          {"Price", rounded(price, 4)},
          {"TotalSum", rounded(quantity * price, 2)},
          {"Manager", e["Manager"]},
          {"Comment", e["Comment"]},
      });
    }
    return http::json(out);
  });
}

}  // namespace tevaro::stock
