// Creating orders: numbering, the same order sent twice, forceUpdate.
#include <algorithm>

#include "common/order_status.hpp"
#include "common/text.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/orders/hooks.hpp"
#include "server/orders/numbering.hpp"
#include "server/orders/order_rows.hpp"
#include "server/orders/routes.hpp"

namespace tevaro::orders {

namespace {

namespace st = common::status;

bool is_server_written(std::string_view key) {
  const auto& keys = server_written_keys();
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A missing key, a null and a value of another type all read as "", so callers need only test for
// emptiness.
std::string text_at(const json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A nested list may come as JSON text or as the array itself; it is stored as text.
std::optional<std::string> normalise_list(json& body, const char* key, const char* refusal) {
  // Returns a refusal text, or nullopt when the value may stay. The array [1,2] is replaced in the
  // body by the text "[1,2]"; a string is only checked, so "[1,2]" stays as sent and "{}" is
  // refused. Missing, null and blank values pass.
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return std::nullopt;
  if (it->is_array()) {
    *it = it->dump();
    return std::nullopt;
  }
  if (!it->is_string()) return std::string(refusal);
  std::string text(common::trim(it->get<std::string>()));
  if (text.empty()) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value and is refused like JSON
  // that is not an array.
  json parsed = json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return std::string(refusal);
  return std::nullopt;
}

// The first failed check gives the text that create_order answers with 400. The body is not const
// because the two list checks at the end rewrite arrays as text in place.
std::optional<std::string> check_body(json& body) {
  if (common::trim(text_at(body, "clientName")).empty()) return "Вкажіть клієнта замовлення";
  if (common::trim(text_at(body, "orderName")).empty()) return "Вкажіть назву замовлення";
  if (auto it = body.find("orderStatus"); it != body.end() && !it->is_null()) {
    if (!it->is_string() || !common::is_status(it->get<std::string>()))
      return "Невідомий статус замовлення: " +
             (it->is_string() ? it->get<std::string>() : it->dump());
    if (*it != st::kNew && *it != st::kTemplate)
      return "Нове замовлення може мати статус лише «Новий» або «Шаблон»";
  }
  static const std::pair<const char*, const char*> numbers[] = {
      {"quantity", "Тираж"},
      {"finalPrice", "Ціна"},
      {"estimatedPrintMinutes", "Плановий час друку"},
      {"estimatedPostMinutes", "Плановий час пост-обробки"},
      {"estimatedSlitMinutes", "Плановий час порізки"},
      {"estimatedPrintMeters", "Плановий метраж"},
  };
  for (const auto& [key, label] : numbers) {
    auto it = body.find(key);
    if (it == body.end() || it->is_null()) continue;
    if (!it->is_number()) return std::string(label) + " має бути числом";
    if (it->get<double>() < 0) return std::string(label) + " не може бути від'ємним";
  }
  for (const char* key : {"runType", "manager", "orderDetailsText", "desiredShipDate"}) {
    auto it = body.find(key);
    if (it != body.end() && !it->is_null() && !it->is_string())
      return "Поле " + std::string(key) + " має бути текстом";
  }
  // The costing as launched: what analytics compares the run against.
  if (auto it = body.find("planCosts"); it != body.end() && !it->is_null()) {
    if (!it->is_object()) return std::string("Собівартість замовлення має бути JSON-об'єктом");
    for (const auto& [key, value] : it->items())
      if (!value.is_number()) return "Стаття собівартості " + key + " має бути числом";
  }
  if (auto r = normalise_list(body, "materialsJson", "Список матеріалів має бути JSON-масивом"))
    return r;
  if (auto r =
          normalise_list(body, "colorsJson", "Список друкарських секцій має бути JSON-масивом"))
    return r;
  return std::nullopt;
}

// A missing parameter gives false. "TRUE" and "1" count as yes, "yes" does not.
bool force_update(const http::Request& r) {
  auto v = r.query_value("forceUpdate");
  return v && (common::ascii_iequals(*v, "true") || *v == "1");
}

struct SameOrder {
  std::int64_t id;
  std::string number;
};

// A template never matches an ordinary order, and a rejected order does not stand in the way of a
// new one. Of several matches the one with the highest id is taken.
std::optional<SameOrder> same_order_today(store::Connection& db, const json& body,
                                          const std::string& day, bool is_template) {
  auto s = db.query(
      "SELECT id, order_number FROM orders WHERE client_key = ? AND name_key = ? AND "
      "plant_day = ? AND is_template = ? AND status <> ? ORDER BY id DESC LIMIT 1",
      common::match_key(text_at(body, "clientName")), common::match_key(text_at(body, "orderName")),
      day, is_template, st::kRejected);
  if (!s.step()) return std::nullopt;
  return SameOrder{s.integer(0), s.text(1)};
}

// The row is marked as reserved before the listeners run. A refusal is thrown rather than returned
// so that the whole transaction is abandoned and neither the order change nor the mark stays.
void reserve(const Env& env, store::Tx& tx, std::int64_t id, const json& doc, bool replaced) {
  if (status_of(doc) == st::kTemplate) return;  // a template never enters production
  set_reserved(tx, id, true);
  // OrderEvent keeps only a reference to the document, so the answer form needs a named variable
  // that outlives the event.
  json answered = answer_form(doc);
  OrderEvent e{id, answered};
  e.replaced = replaced;
  if (auto refusal = env.hooks.materials_set(tx, e)) throw Refusal{409, *refusal};
}

// Merges the body over the stored document: a key the body leaves out keeps its old value, while
// one sent as null becomes null.
http::Response overwrite(Env& env, store::Tx& tx, const SameOrder& same, const json& body) {
  json doc = load_or_refuse(tx, same.id);
  for (const auto& [key, value] : body.items()) {
    // The sent status is skipped, so repeating a create request can't set an order that is further
    // along back to new. The only status change here is the one from approved below.
    if (is_server_written(key) || key == "orderStatus") continue;
    doc[key] = value;
  }
  // What was approved has changed.
  for (const char* flag :
       {"isPrepressApproved", "isTechApproved", "isFinApproved", "isSupplyApproved"})
    doc[flag] = false;
  doc.erase("prepressComment");
  // An approved status can't stand once the approvals are cleared, so the order goes back to new;
  // any other status stays.
  if (status_of(doc) == st::kApproved) doc["orderStatus"] = std::string(st::kNew);
  doc["updatedDate"] = env.now_iso();
  save_order(tx, same.id, doc);
  reserve(env, tx, same.id, doc, true);
  return http::json(answer_form(std::move(doc)));
}

http::Response create_order(Env& env, http::Request& request) {
  auto parsed = http::read_json_body(request);
  if (!parsed) return parsed.error();
  json body = std::move(*parsed);
  if (auto refusal = check_body(body)) return http::text(400, *refusal);
  bool force = force_update(request);
  std::string status = text_at(body, "orderStatus");
  if (status.empty()) status = st::kNew;
  bool is_template = status == st::kTemplate;

  // The search for the same order, the taking of a number and the insert share one write
  // transaction, so a refusal on the way also takes back the number.
  return write_or_refuse(env.store, [&](store::Tx& tx) {
    // The clock is read once, so the plant day and orderDate come from the same instant even
    // around midnight.
    std::int64_t now = env.now();
    std::string day = env.time.day_at(now).iso();
    if (auto same = same_order_today(tx, body, day, is_template)) {
      if (!force) {
        throw Refusal{409, "Це замовлення вже створено сьогодні під номером " + same->number};
      }
      return overwrite(env, tx, *same, body);
    }
    std::string number;
    if (auto kept = accepted_split_number(tx, text_at(body, "orderNumber")))
      number = *kept;
    else
      number = take_number(tx, text_at(body, "clientName"));

    json doc = json::object();
    for (const auto& [key, value] : body.items())
      if (!is_server_written(key)) doc[key] = value;
    // These are set after the copied keys so that they win over whatever the body held under the
    // same names.
    doc["orderNumber"] = number;
    doc["orderStatus"] = status;
    doc["orderDate"] = env.time.iso_at(now);
    doc["completedDate"] = nullptr;
    for (const char* flag :
         {"isPrepressApproved", "isTechApproved", "isFinApproved", "isSupplyApproved"})
      doc[flag] = false;
    std::int64_t id = insert_order(tx, doc, RowKeys{day});
    doc["id"] = id;
    reserve(env, tx, id, doc, false);
    return http::json(answer_form(std::move(doc)), 201);
  });
}

// Although it answers a GET, this needs a write transaction because it takes a number. A missing
// clientName is passed on as an empty string.
http::Response generate_number(Env& env, http::Request& request) {
  std::string client = request.query_value("clientName").value_or("");
  return write_or_refuse(env.store, [&](store::Tx& tx) {
    return http::json({{"orderNumber", take_base_number(tx, client)}});
  });
}

}  // namespace

void install_create(http::Router& router, const std::shared_ptr<Env>& env) {
  router.add("POST", "/api/CalculatedOrders",
             [env](http::Request& r) { return create_order(*env, r); });
  router.add("GET", "/api/CalculatedOrders/generate-number",
             [env](http::Request& r) { return generate_number(*env, r); });
}

}  // namespace tevaro::orders
