/*
 * Serves the analytics endpoints: key figures of a period, a row per order for profitability, plan
 * against fact for one order, and the dashboard. The two period endpoints share a path: the query
 * is checked and turned into a date range, the orders of that range are read with their finish
 * facts, and the handler sums or lists them. The parsed parts of order documents are kept between
 * requests in a cache that the handlers share, so access to it is locked. The routes jointly own
 * the environment that holds the cache, clock and time zone.
 */
#include "server/analytics/family.hpp"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <variant>

#include "common/order_status.hpp"
#include "common/text.hpp"
#include "server/analytics/dashboard.hpp"
#include "server/analytics/figures.hpp"
#include "server/analytics/seed.hpp"
#include "server/http/request_helpers.hpp"
#include "server/orders/order_rows.hpp"
#include "server/orders/plant_time.hpp"
#include "server/stock/ledger.hpp"

namespace tevaro::analytics {

namespace {

namespace st = common::status;

// Periods are read by the order's creation day in the plant's zone; the
// index makes a month of a busy plant one range scan.
constexpr const char* kPeriodIndex = R"sql(
CREATE INDEX analytics_orders_day ON orders (plant_day, is_template);
)sql";

// Both days belong to the period, and once it has been read from a request, `from` is not after
// `to`.
struct Period {
  Date from, to;
};

// Both dates as YYYY-MM-DD (a time part after them is ignored), inclusive.
std::variant<Period, http::Response> period_of(const http::Request& request) {
  auto start = request.query_value("startDate");
  auto end = request.query_value("endDate");
  // A value of blanks alone counts as missing, so it gets the general hint and not the message
  // about an incorrect date.
  if (!start || !end || common::trim(*start).empty() || common::trim(*end).empty()) {
    return http::text(400, "Вкажіть період: startDate і endDate у форматі РРРР-ММ-ДД");
  }
  auto read = [](const std::string& text) -> std::optional<Date> {
    std::string t(common::trim(text));
    // Cuts only where the eleventh character is T or a space: "2026-12-01T00:00:00" becomes
    // "2026-12-01", while "2026-12-011" goes to the date parser whole.
    if (t.size() > 10 && (t[10] == 'T' || t[10] == ' ')) t = t.substr(0, 10);
    return parse_iso_date(t);
  };
  auto from = read(*start), to = read(*end);
  if (!from) return http::text(400, "Некоректна дата початку періоду: " + *start);
  if (!to) return http::text(400, "Некоректна дата кінця періоду: " + *end);
  // Equal dates pass and mean a period of one day.
  if (from->days() > to->days()) {
    return http::text(400, "Дата початку періоду пізніша за дату кінця");
  }
  return Period{*from, *to};
}

// What analytics reads of an order document.
struct Extract {
  // Dates stay as the text found in the document; an empty string means there was none. The status
  // is not kept here, as it is read from the order's row on each request.
  std::string order_number, client, name, order_date, desired_ship, completed;
  double final_price = 0, plan_meters = 0;
};

// Gives 0 for a missing key or a value that is not a number, so such an order adds nothing to the
// sums.
double number(const json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Gives an empty text for a missing key or another type instead of throwing.
std::string text(const json& doc, const char* key) {
  auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A document that cannot be parsed gives an empty extract. Its order stays in the period with zero
// figures, and the request for the other orders still succeeds.
Extract extract(const std::string& stored) {
  json doc = json::parse(stored, nullptr, false);
  Extract e;
  if (!doc.is_object()) return e;
  e.order_number = text(doc, "orderNumber");
  e.client = text(doc, "clientName");
  e.name = text(doc, "orderName");
  e.order_date = text(doc, "orderDate");
  e.desired_ship = text(doc, "desiredShipDate");
  e.completed = text(doc, "completedDate");
  e.final_price = number(doc, "finalPrice");
  e.plan_meters = number(doc, "estimatedPrintMeters");
  return e;
}

// Parsing every document of a long period is most of a request's work;
// documents change seldom, so what was read of each is kept by the hash of
// its text and read again only when the text changed.
class ExtractCache {
 public:
  // Looks the order up under the lock, but parses without it, so a long document does not hold up
  // other requests. Two requests may then parse the same document at once; both arrive at the same
  // result and the second store does no harm. The result is returned as a copy, so nothing refers
  // into the map once the lock is gone.
  Extract get(std::int64_t id, const std::string& stored) {
    std::size_t hash = std::hash<std::string>{}(stored);
    {
      std::lock_guard lock(m_mutex);
      auto it = m_entries.find(id);
      if (it != m_entries.end() && it->second.first == hash) return it->second.second;
    }
    Extract e = extract(stored);
    std::lock_guard lock(m_mutex);
    m_entries[id] = {hash, e};
    return e;
  }

 private:
  std::mutex m_mutex;
  // Keyed by order id with the hash beside the extract. A changed document replaces the entry of
  // its order, so old versions do not pile up.
  std::unordered_map<std::int64_t, std::pair<std::size_t, Extract>> m_entries;
};

struct Run {
  std::int64_t id = 0;
  Extract order;
  std::string status;
  // Empty means that the stage has reported no such figure, which is different from a reported 0.
  std::optional<double> fact_meters, print_net, slit_net;
};

// The orders of a period (templates never ran), with their finish facts.
std::vector<Run> runs(store::Connection& db, ExtractCache& cache, const Period& p) {
  // The left joins keep orders that have no facts yet. They count on one fact row per order and
  // stage, since a second row would list the order twice and double its price in the sums. The
  // days are compared as YYYY-MM-DD text, which sorts like the dates themselves.
  auto s = db.query(
      "SELECT o.id, o.doc, o.status, pf.fact_meters, pf.fact_net_meters, sf.fact_net_meters "
      "FROM orders o "
      "LEFT JOIN order_stage_facts pf ON pf.order_id = o.id AND pf.stage = 'print' "
      "LEFT JOIN order_stage_facts sf ON sf.order_id = o.id AND sf.stage = 'slit' "
      "WHERE o.plant_day >= ? AND o.plant_day <= ? AND o.is_template = 0 "
      "ORDER BY o.plant_day DESC, o.id DESC",
      p.from.iso(), p.to.iso());
  std::vector<Run> out;
  while (s.step()) {
    Run r;
    r.id = s.integer(0);
    r.order = cache.get(r.id, s.text(1));
    r.status = s.text(2);
    // The null check keeps an unreported run from being taken for one of 0 metres; the key figures
    // leave the former out.
    if (!s.is_null(3)) r.fact_meters = s.real(3);
    if (!s.is_null(4)) r.print_net = s.real(4);
    if (!s.is_null(5)) r.slit_net = s.real(5);
    out.push_back(std::move(r));
  }
  return out;
}

double rounded(double v, int decimals) {
  return stock::rounded(v, decimals);
}

// Shared by the handlers for as long as the routes exist. The store and the clock are references
// and must outlive it. It is filled by position below, so the order of the fields matters.
struct Env {
  store::Store& store;
  Clock& clock;
  orders::PlantTime time;
  ExtractCache cache;
};

http::Response kpis(Env& env, http::Request& request) {
  auto period = period_of(request);
  if (auto* refusal = std::get_if<http::Response>(&period)) return std::move(*refusal);
  const Period& p = std::get<Period>(period);
  std::int64_t now =
      std::chrono::duration_cast<std::chrono::seconds>(env.clock.now().time_since_epoch()).count();
  // The plant's current day stands in for the completion day of orders that are still open.
  Date today = env.time.day_at(now);
  return env.store.read([&](store::Connection& db) {
    double revenue = 0, plan_m = 0, fact_m = 0, lead_days = 0;
    int late = 0, completed = 0;
    for (const Run& r : runs(db, env.cache, p)) {
      // Skipped before anything is added, so a rejected order affects neither the revenue nor the
      // late count.
      if (r.status == st::kRejected) continue;
      revenue += r.order.final_price;
      // Waste compares like with like: only runs the press has reported.
      if (r.fact_meters) {
        plan_m += r.order.plan_meters;
        fact_m += *r.fact_meters;
      }
      auto done = unix_seconds(json(r.order.completed));
      // Without a readable due date an order is never late. Otherwise whole plant days are
      // compared: due on the 10th and finished late that evening is on time, still open on the
      // 11th is late.
      if (auto due = parse_iso_date(r.order.desired_ship.substr(0, 10))) {
        Date finished = done ? env.time.day_at(*done) : today;
        if (finished.days() > due->days()) ++late;
      }
      // The lead time needs both dates, and `completed` counts just the orders that have them. It
      // therefore divides the right sum, and at 0 the answer is 0 instead of a division by zero.
      // Parts of a day count: 129600 s are 1.5 days.
      if (done) {
        if (auto created = unix_seconds(json(r.order.order_date))) {
          lead_days += static_cast<double>(*done - *created) / 86400.0;
          ++completed;
        }
      }
    }
    return http::json(
        {{"kpis",
          {{"totalRevenue", rounded(revenue, 2)},
           {"totalPlanMeters", rounded(plan_m, 1)},
           {"totalFactMeters", rounded(fact_m, 1)},
           {"lateOrdersCount", late},
           {"averageLeadTimeDays", completed ? rounded(lead_days / completed, 2) : 0.0}}}});
  });
}

http::Response profitability(Env& env, http::Request& request) {
  auto period = period_of(request);
  if (auto* refusal = std::get_if<http::Response>(&period)) return std::move(*refusal);
  const Period& p = std::get<Period>(period);
  // A missing or blank clientName gives an empty text, which switches the filter off.
  std::string client = common::lower(common::trim(request.query_value("clientName").value_or("")));
  return env.store.read([&](store::Connection& db) {
    json out = json::array();
    for (const Run& r : runs(db, env.cache, p)) {
      if (r.status == st::kRejected) continue;
      const std::string& name = r.order.client;
      // Any part of the name matches, regardless of case: "сирн" finds the client "Сирна".
      if (!client.empty() && common::lower(name).find(client) == std::string::npos) continue;
      // The slitter's net metres take precedence, because slitting comes after printing. With 1200
      // from the press and 1150 from the slitter the row shows 1150; without either it shows 0.
      std::optional<double> net = r.slit_net ? r.slit_net : r.print_net;
      out.push_back({{"id", r.id},
                     {"orderNumber", r.order.order_number},
                     {"clientName", name},
                     {"orderName", r.order.name},
                     {"orderDate", r.order.order_date},
                     {"orderStatus", r.status},
                     {"finalPrice", r.order.final_price},
                     {"estimatedPrintMeters", r.order.plan_meters},
                     {"factTotalMeters", r.fact_meters.value_or(0)},
                     {"factNetMeters", net.value_or(0)}});
    }
    return http::json(out);
  });
}

http::Response costs(Env& env, http::Request& request) {
  auto id = http::path_id(request);
  // An id that cannot be read gets the same answer as an order that does not exist.
  if (!id) return http::text(404, orders::kOrderNotFound);
  return env.store.read([&](store::Connection& db) {
    auto order = orders::load_order(db, *id);
    if (!order) return http::text(404, orders::kOrderNotFound);
    // The plan is worked out first because the fact side takes it as an input. The order, its
    // stage facts and the rates are read within the same read of the store.
    Plan plan = plan_of(*order);
    Fact fact = fact_of(db, *id, *order, plan, stage_facts(db, *id), rates(db));
    return http::json(costs_answer(plan, fact));
  });
}

}  // namespace

Family family() {
  Family f;
  f.name = "analytics";
  f.migrations = {{1, kPeriodIndex}};
  f.install = [](Context& ctx) {
    // If the configured zone cannot be loaded, plant days and shifts are counted in UTC.
    auto time = orders::PlantTime::load(ctx.settings.plant_time_zone);
    // The cache holds a mutex, which can be neither copied nor moved, so Env is built in place.
    // Each handler below captures its own share of the pointer, which keeps Env alive after
    // install returns.
    auto env = std::shared_ptr<Env>(
        new Env{ctx.store, ctx.clock, time ? *time : orders::PlantTime::utc(), {}});
    auto& r = ctx.router;
    r.add("GET", "/api/analytics/kpis", [env](http::Request& q) { return kpis(*env, q); });
    r.add("GET", "/api/analytics/profitability",
          [env](http::Request& q) { return profitability(*env, q); });
    r.add("GET", "/api/analytics/{id}/costs", [env](http::Request& q) { return costs(*env, q); });
    r.add("GET", "/api/analytics/dashboard",
          [env](http::Request& q) { return dashboard(env->store, env->clock, env->time, q); });
  };
  f.seed = seed_demo;
  return f;
}

}  // namespace tevaro::analytics
