// Drafts (cold calculations that never became orders) and repeat orders: the
// history of launched orders and the templates, each with the calculation
// snapshot it was priced from.
#include "common/order_status.hpp"
#include "server/http/json_body.hpp"
#include "server/http/list_cache.hpp"
#include "server/http/request_helpers.hpp"
#include "server/orders/order_rows.hpp"
#include "server/orders/routes.hpp"
#include "server/store/documents.hpp"

namespace tevaro::orders {

namespace {

// Built on first use and then shared. The create, read and delete handlers serve drafts and repeat
// orders alike, depending on which collection they are given.
const store::DocumentCollection& drafts() {
  static const store::DocumentCollection c("cold_calculations");
  return c;
}
const store::DocumentCollection& repeats() {
  static const store::DocumentCollection c("repeat_orders");
  return c;
}

inline constexpr const char* kRecordNotFound = "Запис не знайдено";

// Absent and null values pass. The snapshot must be text, but its content is not parsed here.
std::optional<std::string> check_record(const json& body) {
  for (const char* key : {"quantity", "finalPrice"}) {
    auto it = body.find(key);
    if (it != body.end() && !it->is_null() && !it->is_number())
      return std::string(key == std::string("quantity") ? "Тираж" : "Ціна") + " має бути числом";
  }
  auto data = body.find("jsonData");
  if (data != body.end() && !data->is_null() && !data->is_string())
    return "Дані розрахунку (jsonData) мають бути текстом";
  return std::nullopt;
}

// Stores the record as sent except for what the server decides: a sent id is dropped, and
// creationDate is overwritten with the server's time.
http::Response create_in(Env& env, const store::DocumentCollection& c, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  if (auto refusal = check_record(*body)) return http::text(400, *refusal);
  json doc = std::move(*body);
  doc.erase("id");
  doc.erase("mountingNumbers");  // the order's, filled in answers
  doc["creationDate"] = env.now_iso();
  return env.store.write([&](store::Tx& tx) { return http::json(c.create(tx, doc), 201); });
}

http::Response read_in(Env& env, const store::DocumentCollection& c, http::Request& request) {
  auto id = http::path_id(request);
  // An id that can't be read from the path answers the same 404 as one with no record, so the
  // client has one case to handle.
  if (!id) return http::text(404, kRecordNotFound);
  return env.store.read([&](store::Connection& db) {
    auto doc = c.get(db, *id);
    if (!doc) return http::text(404, kRecordNotFound);
    return http::json(*doc);
  });
}

http::Response delete_in(Env& env, const store::DocumentCollection& c, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kRecordNotFound);
  return env.store.write([&](store::Tx& tx) {
    // The result tells whether there was a record to remove, so deleting the same id twice answers
    // 404 the second time.
    if (!c.remove(tx, *id)) return http::text(404, kRecordNotFound);
    return http::no_content();
  });
}

http::Response list_drafts(Env& env, http::Request& request) {
  static const http::KeptList list{"/api/ColdCalculations", {"cold_calculations"}};
  // Newest first; the snapshot is fetched with the one draft being loaded.
  static const http::RowList rows{
      drafts().table(), true,
      [](std::int64_t, const store::DocumentText&, std::vector<store::Member>& members) {
        members.push_back({"jsonData", {}, store::Member::Put::erase});
      }};
  return env.store.read(
      [&](store::Connection& db) { return http::list_answer(db, request, list, rows); });
}

// The order a repeat record belongs to: its number, or the print order
// "<base>/2" of a lamination split.
struct OrderInfo {
  // The defaults also describe a record whose order can't be found: not a template, with empty
  // mounting numbers.
  bool found = false;
  bool is_template = false;
  std::string mounting;
};

OrderInfo order_of(store::Connection& db, const json& record) {
  auto it = record.find("orderNumber");
  if (it == record.end() || !it->is_string() || it->get<std::string>().empty()) return {};
  std::string number = it->get<std::string>();
  // Both forms are asked for at once. For 125 the candidates are 125 and 125/2, and as the shorter
  // text sorts first, the plain number wins when both exist.
  auto s = db.query(
      "SELECT status, doc FROM orders WHERE order_number IN (?, ?) ORDER BY order_number LIMIT 1",
      number, number + "/2");
  if (!s.step()) return {};
  OrderInfo info{true, s.text(0) == common::status::kTemplate, ""};
  // A document that doesn't parse, or has no text under mountingNumbers, leaves the field empty
  // instead of failing the request.
  json doc = json::parse(s.text(1), nullptr, false);
  if (doc.is_object() && doc.contains("mountingNumbers") && doc["mountingNumbers"].is_string())
    info.mounting = doc["mountingNumbers"].get<std::string>();
  return info;
}

http::Response list_repeats(Env& env, http::Request& request, bool templates) {
  // Both lists name the orders table too, because the template split and the mounting numbers come
  // from order rows: a change there can alter a list though no repeat record was written.
  static const http::KeptList history{"/api/RepeatOrders", {"repeat_orders", "orders"}};
  static const http::KeptList kept{"/api/RepeatOrders/templates", {"repeat_orders", "orders"}};
  return env.store.read([&](store::Connection& db) {
    return http::list_answer(db, request, templates ? kept : history, [&](store::Connection& db) {
      json out = json::array();
      auto all = repeats().list(db);
      // Walks backwards, so the records that list() gave last come first in the answer.
      for (auto it = all.rbegin(); it != all.rend(); ++it) {
        OrderInfo info = order_of(db, *it);
        // A record whose order is missing counts as not a template, so it shows in the history and
        // not among the templates.
        if (info.is_template != templates) continue;
        (*it)["mountingNumbers"] = info.mounting;
        out.push_back(std::move(*it));
      }
      // Invalid UTF-8 is replaced with U+FFFD; the default handler would throw, and one bad record
      // would cost the whole list.
      return out.dump(-1, ' ', false, json::error_handler_t::replace);
    });
  });
}

// Mounting numbers are looked up at each read and not taken from the record, so they follow the
// order's current document.
http::Response read_repeat(Env& env, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kRecordNotFound);
  return env.store.read([&](store::Connection& db) {
    auto doc = repeats().get(db, *id);
    if (!doc) return http::text(404, kRecordNotFound);
    (*doc)["mountingNumbers"] = order_of(db, *doc).mounting;
    return http::json(*doc);
  });
}

}  // namespace

// Each handler holds its own shared_ptr to env, so env lives at least as long as the handlers do.
void install_drafts(http::Router& router, const std::shared_ptr<Env>& env) {
  const std::string cold = "/api/ColdCalculations";
  router.add("GET", cold, [env](http::Request& r) { return list_drafts(*env, r); });
  router.add("GET", cold + "/{id}", [env](http::Request& r) { return read_in(*env, drafts(), r); });
  router.add("POST", cold, [env](http::Request& r) { return create_in(*env, drafts(), r); });
  router.add("DELETE", cold + "/{id}",
             [env](http::Request& r) { return delete_in(*env, drafts(), r); });

  const std::string rep = "/api/RepeatOrders";
  router.add("GET", rep, [env](http::Request& r) { return list_repeats(*env, r, false); });
  router.add("GET", rep + "/templates",
             [env](http::Request& r) { return list_repeats(*env, r, true); });
  router.add("GET", rep + "/{id}", [env](http::Request& r) { return read_repeat(*env, r); });
  router.add("POST", rep, [env](http::Request& r) { return create_in(*env, repeats(), r); });
  router.add("DELETE", rep + "/{id}",
             [env](http::Request& r) { return delete_in(*env, repeats(), r); });
}

}  // namespace tevaro::orders
