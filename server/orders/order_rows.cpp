/*
 * Keeps each order as a JSON text in the orders table, with a few of its fields copied into
 * columns that queries can select by. Loads go through parse_doc and writes through stored_text,
 * so the id lives in the row alone and is put back at each load. Inserting and saving derive the
 * status, match keys and template flag from the document, while the reserved flag has its own
 * setter. Missing keys are filled in only for answers, by answer_form for one order and by
 * kept_order_list for the full list, both from the same table.
 */
#include "server/orders/order_rows.hpp"

#include "common/order_status.hpp"
#include "common/text.hpp"
#include "server/store/documents.hpp"

namespace tevaro::orders {

namespace {

// A text that is not a JSON object becomes an empty one, so one unreadable row does not fail a
// whole list. The id column wins over an id in the text.
json parse_doc(const std::string& text, std::int64_t id) {
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) doc = json::object();
  doc["id"] = id;
  return doc;
}

std::string text_of(const json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string stored_text(const json& doc) {
  json copy = doc;
  copy.erase("id");
  // Invalid UTF-8 is replaced while writing; the default handler would throw and fail the save.
  return copy.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Keys every answered order has, with what a missing one is answered as.
enum class AnswerKind { text, nullable, flag, number };
// Both answer_form and kept_order_list walk this table, so a key added here appears in single
// orders and in the list alike.
const std::pair<const char*, AnswerKind> kAnswerKeys[] = {
    {"orderNumber", AnswerKind::text},
    {"orderDate", AnswerKind::nullable},
    {"clientName", AnswerKind::text},
    {"orderName", AnswerKind::text},
    {"quantity", AnswerKind::number},
    {"finalPrice", AnswerKind::number},
    {"orderStatus", AnswerKind::text},
    {"runType", AnswerKind::text},
    {"orderDetailsText", AnswerKind::text},
    {"manager", AnswerKind::text},
    {"desiredShipDate", AnswerKind::nullable},
    {"completedDate", AnswerKind::nullable},
    {"materialsJson", AnswerKind::text},
    {"colorsJson", AnswerKind::text},
    {"estimatedPrintMinutes", AnswerKind::number},
    {"estimatedPostMinutes", AnswerKind::number},
    {"estimatedSlitMinutes", AnswerKind::number},
    {"estimatedPrintMeters", AnswerKind::number},
    {"isPrepressApproved", AnswerKind::flag},
    {"isTechApproved", AnswerKind::flag},
    {"isFinApproved", AnswerKind::flag},
    {"isSupplyApproved", AnswerKind::flag},
    {"mountingNumbers", AnswerKind::text},
    {"clicheEnvelope", AnswerKind::text},
    {"fileAddressDie", AnswerKind::text},
    {"fileAddressLabel", AnswerKind::text},
    {"fileAddressScreen", AnswerKind::text},
    {"fileAddressEmboss", AnswerKind::text},
    {"fileAddressProtocol", AnswerKind::text},
    {"printMachine", AnswerKind::nullable},
    {"printQueueIndex", AnswerKind::nullable},
    {"postQueueIndex", AnswerKind::nullable},
    {"slitQueueIndex", AnswerKind::nullable},
    {"printStartTime", AnswerKind::nullable},
    {"postStartTime", AnswerKind::nullable},
    {"slitStartTime", AnswerKind::nullable},
};

// Expects the id in column 0 and the document in column 1, so the queries passed here must select
// them in that order.
std::vector<json> collect(store::Statement& s) {
  std::vector<json> out;
  while (s.step()) out.push_back(parse_doc(s.text(1), s.integer(0)));
  return out;
}

}  // namespace

// Server-side edits are not all listed: orderStatus, the queue indexes and printMachine are
// absent, although the order operations write them too.
const std::vector<std::string_view>& server_written_keys() {
  static const std::vector<std::string_view> keys = {
      "id",
      "orderNumber",
      "orderDate",
      "completedDate",
      "isPrepressApproved",
      "isTechApproved",
      "isFinApproved",
      "isSupplyApproved",
      "prepressComment",
      "printStartTime",
      "postStartTime",
      "slitStartTime",
      "printFinishTime",
      "postFinishTime",
      "slitFinishTime",
      "printFacts",
      "postFacts",
      "slitFacts",
      "printStartedBy",
      "postStartedBy",
      "slitStartedBy",
      "updatedDate",
  };
  return keys;
}

// Missing, non-text or blank statuses count as new. Any other text is returned as stored, without
// trimming.
std::string status_of(const json& doc) {
  std::string s = text_of(doc, "orderStatus");
  return std::string(common::trim(s)).empty() ? std::string(common::status::kNew) : s;
}

std::optional<json> load_order(store::Connection& db, std::int64_t id) {
  auto s = db.query("SELECT id, doc FROM orders WHERE id = ?", id);
  if (!s.step()) return std::nullopt;
  return parse_doc(s.text(1), s.integer(0));
}

json load_or_refuse(store::Connection& db, std::int64_t id) {
  auto doc = load_order(db, id);
  if (!doc) throw Refusal{404, kOrderNotFound};
  return std::move(*doc);
}

std::vector<json> load_orders(store::Connection& db) {
  auto s = db.query("SELECT id, doc FROM orders ORDER BY id");
  return collect(s);
}

// The result is grouped by status in the order given, and by id only within a group. A status
// passed twice returns its orders twice.
std::vector<json> load_orders_in(store::Connection& db,
                                 const std::vector<std::string_view>& statuses) {
  std::vector<json> out;
  // One query per status keeps the SQL constant; the lists are short.
  for (std::string_view st : statuses) {
    auto s = db.query("SELECT id, doc FROM orders WHERE status = ? ORDER BY id", st);
    for (auto& d : collect(s)) out.push_back(std::move(d));
  }
  return out;
}

// The status column gets the new status even when the document has none, so queries by status find
// the order while its text stays as given. The reservation starts at 0.
std::int64_t insert_order(store::Tx& tx, const json& doc, const RowKeys& keys) {
  auto s = tx.query(
      "INSERT INTO orders (doc, updated_at, order_number, status, client_key, name_key, "
      "plant_day, is_template, reserved) VALUES (?, CURRENT_TIMESTAMP, ?, ?, ?, ?, ?, ?, 0) "
      "RETURNING id",
      stored_text(doc), text_of(doc, "orderNumber"), status_of(doc),
      common::match_key(text_of(doc, "clientName")), common::match_key(text_of(doc, "orderName")),
      keys.plant_day, status_of(doc) == common::status::kTemplate);
  s.step();
  auto id = s.integer(0);
  // Runs the RETURNING statement to its end before the id is handed back.
  while (s.step()) {
  }
  return id;
}

// The order_number and plant_day columns are left as inserted, even if the document's own
// orderNumber differs. The reserved flag is left alone too, so saving after a release does not
// bring it back.
void save_order(store::Tx& tx, std::int64_t id, const json& doc) {
  tx.run(
      "UPDATE orders SET doc = ?, updated_at = CURRENT_TIMESTAMP, status = ?, client_key = ?, "
      "name_key = ?, is_template = ? WHERE id = ?",
      stored_text(doc), status_of(doc), common::match_key(text_of(doc, "clientName")),
      common::match_key(text_of(doc, "orderName")), status_of(doc) == common::status::kTemplate,
      id);
}

void set_reserved(store::Tx& tx, std::int64_t id, bool reserved) {
  tx.run("UPDATE orders SET reserved = ? WHERE id = ?", reserved, id);
}

bool is_reserved(store::Connection& db, std::int64_t id) {
  auto s = db.query("SELECT reserved FROM orders WHERE id = ?", id);
  // An order without a row counts as not reserved.
  return s.step() && s.integer(0) != 0;
}

json answer_form(json doc) {
  if (!doc.is_object()) doc = json::object();
  for (const auto& [key, kind] : kAnswerKeys) {
    // Only absent keys are filled: a stored null stays null, even where the default is a text or a
    // number.
    if (doc.contains(key)) continue;
    switch (kind) {
      case AnswerKind::text:
        doc[key] = "";
        break;
      case AnswerKind::nullable:
        doc[key] = nullptr;
        break;
      case AnswerKind::flag:
        doc[key] = false;
        break;
      case AnswerKind::number:
        doc[key] = 0;
        break;
    }
  }
  // The loop skips keys that are present, so a stored empty status has to be replaced here.
  if (doc["orderStatus"] == "") doc["orderStatus"] = std::string(common::status::kNew);
  return doc;
}

const http::RowList& kept_order_list() {
  // answer_form's defaults as members, spliced into each stored text.
  static const std::string new_status = json(std::string(common::status::kNew)).dump();
  // Built once, after new_status, which it uses. The row callback reads it without a capture
  // because it is static.
  static const std::vector<store::Member> defaults = [] {
    std::vector<store::Member> out;
    for (const auto& [key, kind] : kAnswerKeys) {
      std::string_view value = kind == AnswerKind::text       ? "\"\""
                               : kind == AnswerKind::nullable ? "null"
                               : kind == AnswerKind::flag     ? "false"
                                                              : "0";
      // The one key whose empty value is replaced as well, to match the last step of answer_form.
      if (std::string_view(key) == "orderStatus") {
        out.push_back({key, new_status, store::Member::Put::if_missing_or_empty});
      } else {
        out.push_back({key, value, store::Member::Put::if_missing});
      }
    }
    store::sort_members(out);
    return out;
  }();
  static const http::RowList list{
      "orders", false,
      [](std::int64_t, const store::DocumentText&, std::vector<store::Member>& members) {
        members.insert(members.end(), defaults.begin(), defaults.end());
      }};
  return list;
}

std::string answer_list_text(store::Connection& db) {
  return http::row_list_text(db, kept_order_list());
}

}  // namespace tevaro::orders
