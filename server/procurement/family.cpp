/*
 * Serves the purchase-request endpoints and ties the requests to the life of orders. The installer
 * builds one shared Env, hooks into the orders' reservation events and binds the routes to
 * handlers. Plain reads go through store.read; changes go through stock::booking, inside which a
 * handler refuses by throwing stock::Refusal with the HTTP status and text. Input is checked
 * before the transaction opens, and whatever depends on stored rows is checked inside it. Demo
 * data takes a separate path through raise_in_turn.
 */
#include "server/procurement/family.hpp"

#include <cmath>

#include "common/text.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/orders/hooks.hpp"
#include "server/orders/plant_time.hpp"
#include "server/procurement/coverage.hpp"
#include "server/procurement/requests.hpp"
#include "server/procurement/substitutes.hpp"
#include "server/stock/ledger.hpp"

namespace tevaro::procurement {

namespace {

// The partial unique index allows one open request per order and material, while closed ones may
// pile up beside it. is_open repeats what the status implies, so both columns must change in the
// same statement.
constexpr const char* kSchema = R"sql(
CREATE TABLE procurement_requests (
  id INTEGER PRIMARY KEY,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  order_id INTEGER NOT NULL,
  order_number TEXT NOT NULL DEFAULT '',
  order_name TEXT NOT NULL DEFAULT '',
  client_name TEXT NOT NULL DEFAULT '',
  material_id INTEGER NOT NULL,
  material_name TEXT NOT NULL,
  required_quantity DOUBLE PRECISION NOT NULL CHECK (required_quantity >= 0),
  unit TEXT NOT NULL,
  status TEXT NOT NULL,
  is_open INTEGER NOT NULL CHECK (is_open IN (0, 1)),
  notes TEXT NOT NULL DEFAULT '');
CREATE UNIQUE INDEX procurement_open_once ON procurement_requests (order_id, material_id)
  WHERE is_open = 1;
CREATE INDEX procurement_open ON procurement_requests (is_open, material_id);
)sql";

// Every order written looks up its own open requests: by the order, not by
// scanning every open request of the plant.
constexpr const char* kOrderIndex = R"sql(
CREATE INDEX procurement_of_order ON procurement_requests (order_id, is_open);
)sql";

constexpr const char* kNotFound = "Заявку не знайдено";
// Upper bound on one booking's list: 200 entries pass, 201 are answered with 400.
constexpr std::size_t kMaxSubstitutions = 200;

// What the handlers share: the store and the plant's wall clock.
struct Env {
  // Store and clock are held by reference and must outlive the hooks and routes, which keep the
  // Env alive.
  store::Store& store;
  Clock& clock;
  orders::PlantTime time;

  std::string now() const { return time.iso_at(clock.unix_seconds()); }
  // The day is taken in the plant's zone, so near midnight it may differ from the UTC day. 5 March
  // 2026 gives "05.03.2026".
  std::string today_text() const {
    Date d = time.day_at(clock.unix_seconds());
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d.day, d.month, d.year);
    return buf;
  }
};

// Closed requests are listed too, newest first.
http::Response list(Env& env, http::Request&) {
  return env.store.read([&](store::Connection& db) {
    json out = json::array();
    for (const Request& r : all_requests(db)) out.push_back(answer(r));
    return http::json(out);
  });
}

http::Response put_status(Env& env, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kNotFound);
  // A missing parameter becomes empty text, which the buyer-status check below turns into a 400.
  std::string to(common::trim(request.query_value("status").value_or("")));
  // is_buyer_status would refuse this status as well; the separate test only gives the buyer a
  // clearer reason.
  if (to == status::kSubstituted)
    return http::text(400, "Статус «Виконано (Заміна)» ставить лише проведена заміна");
  if (!is_buyer_status(to)) return http::text(400, "Невідомий статус заявки: " + to);
  return stock::booking(env.store, [&](store::Tx& tx) {
    auto r = find_request(tx, *id);
    if (!r) throw stock::Refusal{404, kNotFound};
    // These two statuses are final. A received request is closed too, but it may still be
    // reopened.
    if (r->status == status::kSubstituted || r->status == status::kCancelled)
      throw stock::Refusal{
          409, "Заявку закрито (статус «" + r->status + "»): її статус більше не змінюється"};
    // Only a closed request that reopens is checked. One that is already open would find itself
    // here and be refused. Without the check, reopening beside another open request would break
    // the unique index.
    if (is_open_status(to) && !is_open_status(r->status)) {
      if (auto other = open_request_for(tx, r->order_id, r->material_id))
        throw stock::Refusal{409, "Для цього замовлення й матеріалу вже є відкрита заявка #" +
                                      std::to_string(other->id)};
    }
    set_status(tx, r->id, to, env.now());
    // Read again, because r still holds the status from before the update.
    return http::json(answer(*find_request(tx, r->id)));
  });
}

http::Response auto_resolve(Env& env, http::Request&) {
  return stock::booking(env.store, [&](store::Tx& tx) {
    int covered = cover_from_stock(tx, env.now(), env.today_text());
    return http::json({{"resolvedCount", covered}});
  });
}

http::Response predictive_scan(Env& env, http::Request&) {
  return stock::booking(env.store, [&](store::Tx& tx) {
    int created = scan_for_shortages(tx, env.now());
    return http::json({{"CreatedRequests", created}});
  });
}

http::Response substitutes(Env& env, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kNotFound);
  // This read runs outside stock::booking, so a refusal thrown by the lookup or by the offer has
  // to become a response here.
  try {
    return env.store.read([&](store::Connection& db) {
      auto r = find_request(db, *id);
      if (!r) throw stock::Refusal{404, kNotFound};
      return http::json(offer_answer(offer_for(db, *r)));
    });
  } catch (const stock::Refusal& refusal) {
    return http::text(refusal.status, refusal.text);
  }
}

// Takes the list whole or not at all: the first bad entry fails the request. A material named
// twice stays as two entries, in the order sent.
Result<std::vector<Allocation>, http::Response> read_allocations(const json& body) {
  using Read = Result<std::vector<Allocation>, http::Response>;
  auto fail = [](std::string text) { return Read::failure(http::text(400, std::move(text))); };
  const json* list = http::find_key(body, "substitutions");
  if (!list || !list->is_array() || list->empty())
    return fail("Вкажіть хоча б одну заміну (substitutions)");
  if (list->size() > kMaxSubstitutions) return fail("Забагато замін в одному запиті");
  std::vector<Allocation> out;
  for (const json& s : *list) {
    if (!s.is_object()) return fail("Кожна заміна має бути JSON-об'єктом");
    const json* m = http::find_key(s, "materialId");
    // The type is tested before the value is read. A number written as 7.0 counts as a float in
    // the JSON library and is refused.
    if (!m || !m->is_number_integer() || m->get<std::int64_t>() < 1)
      return fail("Вкажіть матеріал заміни (materialId)");
    const json* metres = http::find_key(s, "allocatedMeters");
    if (!metres || !metres->is_number() || !std::isfinite(metres->get<double>()) ||
        metres->get<double>() <= 0)
      return fail("Кількість метрів заміни має бути більшою за 0");
    out.push_back({m->get<std::int64_t>(), metres->get<double>()});
  }
  return out;
}

// rid points into the parsed body, so body has to stay alive until the booking has run. The
// request is read in the same transaction that books the substitutes.
http::Response substitute(Env& env, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  const json* rid = http::find_key(*body, "requestId");
  if (!rid || !rid->is_number_integer() || rid->get<std::int64_t>() < 1)
    return http::text(400, "Вкажіть заявку (requestId)");
  auto allocations = read_allocations(*body);
  if (!allocations) return allocations.error();
  return stock::booking(env.store, [&](store::Tx& tx) {
    auto r = find_request(tx, rid->get<std::int64_t>());
    if (!r) throw stock::Refusal{404, kNotFound};
    return http::json(book_substitutes(tx, *r, *allocations, env.now()));
  });
}

// Both hooks work in the transaction they are handed, so changes to requests stand or fall with
// the order's own change. Each hook keeps a shared pointer to the Env.
void plug_into_orders(orders::Hooks& hooks, const std::shared_ptr<Env>& env) {
  hooks.on_materials_set("procurement", [env](store::Tx& tx, const orders::OrderEvent& e) {
    follow_reservation(tx, e.order_id, e.order, env->now());
    return std::optional<std::string>();
  });
  hooks.on_reservations_released("procurement", [env](store::Tx& tx, const orders::OrderEvent& e) {
    close_for_order(tx, e.order_id, e.reason, env->now());
    return std::optional<std::string>();
  });
}

// The demo orders were seeded before procurement listened to them: the
// requests of those short of material are raised here, in the order they came.
void seed_demo(SeedContext& seed) {
  // The ids are gathered first, and the inner scope ends the query before raise_in_turn starts
  // writing. Their order matters, since earlier orders claim the stock first.
  std::vector<std::int64_t> ids;
  {
    auto held = seed.tx.query("SELECT id FROM orders WHERE reserved = 1 ORDER BY id");
    while (held.step()) ids.push_back(held.integer(0));
  }
  char when[32];
  // All seeded requests share one timestamp, 08:30 on the seed day.
  std::snprintf(when, sizeof when, "%04d-%02d-%02dT08:30:00", seed.today.year, seed.today.month,
                seed.today.day);
  raise_in_turn(seed.tx, ids, when);
}

}  // namespace

Family family() {
  Family f;
  f.name = "procurement";
  // The second step indexes the table that the first creates, so they must run in this order.
  f.migrations = {{1, kSchema}, {2, kOrderIndex}};
  f.install = [](Context& ctx) {
    auto time = orders::PlantTime::load(ctx.settings.plant_time_zone);
    // If the configured zone cannot be loaded, timestamps and day texts follow UTC instead of
    // stopping the server.
    auto env =
        std::make_shared<Env>(Env{ctx.store, ctx.clock, time ? *time : orders::PlantTime::utc()});
    plug_into_orders(ctx.order_hooks, env);
    auto& r = ctx.router;
    auto add = [&](const char* method, const char* path,
                   http::Response (*handler)(Env&, http::Request&)) {
      // Each route holds its own shared pointer, so the Env lives on after install returns.
      r.add(method, path, [env, handler](http::Request& q) { return handler(*env, q); });
    };
    add("GET", "/api/Procurement", list);
    add("PUT", "/api/Procurement/{id}/status", put_status);
    add("POST", "/api/Procurement/auto-resolve", auto_resolve);
    add("POST", "/api/Procurement/predictive-scan", predictive_scan);
    add("GET", "/api/Procurement/substitutes/{id}", substitutes);
    add("POST", "/api/Procurement/substitute", substitute);
  };
  f.seed = seed_demo;
  return f;
}

}  // namespace tevaro::procurement
