/*
 * Works out what an order was planned to cost and what it did cost, and puts both into one JSON
 * answer. The plan is read from the costing snapshot in the order document. The fact is built from
 * stock write-offs at their ledger prices and from stage hours multiplied by hourly rates for
 * power and wages. Plates and die have no booked cost, so the fact borrows them from the plan, and
 * plan_of has to run before fact_of. Numbers that are missing or unusable count as 0 and do not
 * stop the calculation.
 */
#include "server/analytics/figures.hpp"

#include <cmath>

#include "common/text.hpp"
#include "server/http/json_body.hpp"
#include "server/reference/family.hpp"
#include "server/reference/fields.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"

namespace tevaro::analytics {

namespace {

// A missing key, a value that is not a number, NaN and infinity all come back as 0, which keeps
// the sums finite. The caller cannot tell an absent key from a real zero and has to look the key
// up itself where that matters.
double number_at(const json& o, const char* key) {
  if (!o.is_object()) return 0;
  const json* v = http::find_key(o, key);
  if (!v) return 0;
  auto n = reference::number_value(*v);
  return n && std::isfinite(*n) ? *n : 0;
}

// Rounds to two decimals, halves away from zero: 10.126 becomes 1012.6, then 1013, then 10.13.
double money(double v) {
  return std::round(v * 100) / 100;
}

// Substring match on the lower-cased text. The words themselves are not lowered, so they must be
// passed in lower case.
bool contains(const std::string& text, std::initializer_list<const char*> words) {
  std::string lower = common::lower(text);
  for (const char* w : words)
    if (lower.find(w) != std::string::npos) return true;
  return false;
}

}  // namespace

std::optional<std::int64_t> unix_seconds(const json& value) {
  if (!value.is_string()) return std::nullopt;
  auto utc = stock::parse_iso_moment(value.get<std::string>());  // "YYYY-MM-DDTHH:MM:SSZ"
  // The size check keeps the fixed offsets below inside the string, since substr throws when it
  // starts past the end.
  if (!utc || utc->size() < 19) return std::nullopt;
  auto day = parse_iso_date(std::string_view(*utc).substr(0, 10));
  if (!day) return std::nullopt;
  // The moment is already in UTC here: "2026-12-20T09:30:00+02:00" arrives as
  // "2026-12-20T07:30:00Z", which adds 7 * 3600 + 30 * 60 = 27000 seconds to the day's start.
  int h = std::stoi(utc->substr(11, 2)), m = std::stoi(utc->substr(14, 2)),
      s = std::stoi(utc->substr(17, 2));
  return day->days() * 86400 + h * 3600 + m * 60 + s;
}

Plan plan_of(const json& order) {
  Plan p;
  p.final_price = number_at(order, "finalPrice");
  const json* snap = order.is_object() ? http::find_key(order, "planCosts") : nullptr;
  // Without a snapshot all the cost parts stay 0 and just the order's own price is filled in.
  if (!snap || !snap->is_object()) return p;
  p.materials = number_at(*snap, "planMaterials");
  p.inks = number_at(*snap, "planInks");
  p.cliche = number_at(*snap, "planCliche");
  p.die = number_at(*snap, "planDie");
  p.post = number_at(*snap, "planPost");
  p.slit = number_at(*snap, "planSlit");
  p.electricity = number_at(*snap, "planElectricity");
  p.net_cost = number_at(*snap, "planNetCost");
  p.markup = number_at(*snap, "planMarkup");
  // The key is tested, not the number, so a snapshot price of 0 still replaces the order's
  // finalPrice.
  if (http::find_key(*snap, "planFinalPrice")) p.final_price = number_at(*snap, "planFinalPrice");
  return p;
}

// A stage lacking either end, or ending no later than it began, counts as 0 hours, so it can never
// produce a negative cost. 5400 seconds give 1.5.
double StageFact::hours() const {
  if (!started || !finished || *finished <= *started) return 0;
  return static_cast<double>(*finished - *started) / 3600.0;
}

StageFacts stage_facts(store::Connection& db, std::int64_t order_id) {
  StageFacts out;
  auto s = db.query(
      "SELECT stage, started_at, finished_at, fact_meters, fact_net_meters "
      "FROM order_stage_facts WHERE order_id = ?",
      order_id);
  while (s.step()) {
    StageFact f;
    // A stage without a start keeps its metres but yields 0 hours.
    if (!s.is_null(1)) f.started = unix_seconds(json(s.text(1)));
    f.finished = unix_seconds(json(s.text(2)));
    if (!s.is_null(3)) f.meters = s.real(3);
    if (!s.is_null(4)) f.net_meters = s.real(4);
    out[s.text(0)] = f;
  }
  return out;
}

// An operator's hour costs the average rate of the employees whose position
// names the stage's trade; the plant's average rate when nobody's does.
Rates rates(store::Connection& db) {
  Rates r;
  auto profiles = reference::machine_profiles().documents().list(db);
  for (const auto& p : profiles) {
    if (p.value("id", std::int64_t{0}) == 1) r.tariff = number_at(p, "electricityPriceKwh");
    Rates::Press press{number_at(p, "idlePowerKw"), number_at(p, "lampPowerKw")};
    std::string name = common::lower(common::trim(stock::text_of(p, "machineName")));
    // A profile with no power figures is not registered, so fact_of charges its machine at the
    // default press.
    if (press.idle_kw > 0 || press.lamp_kw > 0) {
      r.presses[name] = press;
      // Profile 1 becomes the default wherever it stands in the list. If it has no power figures,
      // the first profile that has some keeps the place.
      if (p.value("id", std::int64_t{0}) == 1 ||
          (r.default_press.idle_kw == 0 && r.default_press.lamp_kw == 0))
        r.default_press = press;
    }
    // The first profile with a non-zero figure decides the power of these two machines.
    if (r.post_kw == 0) r.post_kw = number_at(p, "orthotecPowerKw");
    if (r.slit_kw == 0) r.slit_kw = number_at(p, "slitterPowerKw");
  }
  double all = 0, printers = 0, cutters = 0;
  int n_all = 0, n_printers = 0, n_cutters = 0;
  for (const auto& e : reference::employees().documents().list(db)) {
    double rate = number_at(e, "hourlyRate");
    // Employees without a positive rate are left out of the count as well as the sum, so they do
    // not pull the averages down.
    if (!(rate > 0)) continue;
    std::string position = stock::text_of(e, "position");
    all += rate, ++n_all;
    // An "оператор" counts for both trades. With a printer at 200 and an operator at 100, printing
    // costs (200 + 100) / 2 = 150 an hour and slitting 100.
    if (contains(position, {"друкар", "оператор"})) printers += rate, ++n_printers;
    if (contains(position, {"різчик", "порізк", "оператор"})) cutters += rate, ++n_cutters;
  }
  double plant = n_all ? all / n_all : 0;
  r.print_wage = r.post_wage = n_printers ? printers / n_printers : plant;
  r.slit_wage = n_cutters ? cutters / n_cutters : plant;
  return r;
}

// Expects the order document, plan and stages to belong to order_id; nothing here checks that they
// match.
Fact fact_of(store::Connection& db, std::int64_t order_id, const json& order, const Plan& plan,
             const StageFacts& stages, const Rates& rates) {
  Fact f;
  // What the warehouse wrote off for the order, at the average price in
  // force at each write-off.
  auto prices = stock::write_off_prices(db);
  auto s = db.query(
      "SELECT id, material_id, quantity FROM stock_history "
      "WHERE order_id = ? AND operation_type = 'OUT'",
      order_id);
  std::map<std::int64_t, bool> is_ink;
  while (s.step()) {
    std::int64_t entry = s.integer(0), material = s.integer(1);
    // A write-off the ledger has no price for adds nothing to the cost.
    double cost = s.real(2) * (prices.count(entry) ? prices[entry] : 0.0);
    // The category is looked up once per material, however many write-offs it has. A material that
    // is not found is booked under materials, not inks.
    if (!is_ink.count(material)) {
      auto m = reference::materials().documents().get(db, material);
      is_ink[material] = m && contains(stock::text_of(*m, "category"), {"фарб"});
    }
    (is_ink[material] ? f.inks : f.materials) += cost;
  }
  // Rounding waits until the sum is complete: three write-offs of 0.334 make 1.00, where rounding
  // each would make 0.99.
  f.materials = money(f.materials);
  f.inks = money(f.inks);
  f.cliche = plan.cliche;  // plates are made once, as priced

  auto hours = [&](const char* stage) {
    auto it = stages.find(stage);
    return it == stages.end() ? 0.0 : it->second.hours();
  };
  Rates::Press press = rates.default_press;
  // The name is trimmed and lowered just as rates() does for its keys; otherwise the lookup would
  // miss and fall back to the default press.
  std::string machine = common::lower(common::trim(stock::text_of(order, "printMachine")));
  if (auto it = rates.presses.find(machine); it != rates.presses.end()) press = it->second;
  double lamps = 0;
  // Exceptions are turned off, so broken JSON gives a value that is not an array and the lamp
  // count stays 0.
  json stations = json::parse(stock::text_of(order, "colorsJson"), nullptr, false);
  if (stations.is_array()) lamps = static_cast<double>(stations.size());
  double print_h = hours("print"), post_h = hours("post"), slit_h = hours("slit");
  // For 2 hours, 5 kW idle, 4 lamps of 3 kW and a tariff of 10: 2 * (5 + 12) * 10 = 340.
  f.electricity = money(print_h * (press.idle_kw + lamps * press.lamp_kw) * rates.tariff);
  f.salary = money(print_h * rates.print_wage);
  // Finishing and slitting carry power and wage in one figure, while printing splits them into
  // electricity and salary. The salary figure is therefore the printing wage alone.
  f.post = money(post_h * (rates.post_kw * rates.tariff + rates.post_wage));
  f.slit = money(slit_h * (rates.slit_kw * rates.tariff + rates.slit_wage));
  // The die is bought once, as priced, like the plates.
  f.net_cost = money(f.materials + f.inks + f.cliche + plan.die + f.electricity + f.salary +
                     f.post + f.slit);
  return f;
}

// There is no fact key for the die, so factNetCost equals the listed fact parts plus planDie, up
// to rounding.
json costs_answer(const Plan& p, const Fact& f) {
  return {{"planMaterials", p.materials},
          {"planInks", p.inks},
          {"planCliche", p.cliche},
          {"planDie", p.die},
          {"planPost", p.post},
          {"planSlit", p.slit},
          {"planElectricity", p.electricity},
          {"planNetCost", p.net_cost},
          {"planMarkup", p.markup},
          {"planFinalPrice", p.final_price},
          {"factMaterials", f.materials},
          {"factInks", f.inks},
          {"factCliche", f.cliche},
          {"factPost", f.post},
          {"factSlit", f.slit},
          {"factElectricity", f.electricity},
          {"factNetCost", f.net_cost},
          {"factSalary", f.salary}};
}

}  // namespace tevaro::analytics
