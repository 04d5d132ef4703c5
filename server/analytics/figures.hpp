#pragma once
// Plan and fact of orders, computed from what the orders and the warehouse
// keep; no figure is stored twice.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/calendar.hpp"
#include "server/store/store.hpp"

namespace tevaro::analytics {

using nlohmann::json;

// The costing as launched: the snapshot the calculator sent with the order
// (`planCosts`); an order without one plans only its price.
struct Plan {
  double materials = 0, inks = 0, cliche = 0, die = 0, post = 0, slit = 0, electricity = 0;
  double net_cost = 0, markup = 0, final_price = 0;
};
Plan plan_of(const json& order);

// One finished stage as the shop floor reported it.
struct StageFact {
  std::optional<std::int64_t> started, finished;  // Unix seconds
  std::optional<double> meters, net_meters;
  double hours() const;
};
using StageFacts = std::map<std::string, StageFact>;  // "print", "post", "slit"
StageFacts stage_facts(store::Connection& db, std::int64_t order_id);

// What running the plant costs per hour of a stage: energy (kW × tariff)
// and one operator's wage.
struct Rates {
  double tariff = 0;  // UAH per kWh (financial constants, profile 1)
  // print machines by lower-cased name: idle and per-lamp power
  struct Press {
    double idle_kw = 0, lamp_kw = 0;
  };
  std::map<std::string, Press> presses;
  Press default_press;
  double post_kw = 0, slit_kw = 0;
  double print_wage = 0, post_wage = 0, slit_wage = 0;  // UAH per hour
};
Rates rates(store::Connection& db);

struct Fact {
  double materials = 0, inks = 0, cliche = 0, post = 0, slit = 0, electricity = 0, salary = 0;
  double net_cost = 0;
};
Fact fact_of(store::Connection& db, std::int64_t order_id, const json& order, const Plan& plan,
             const StageFacts& stages, const Rates& rates);

// The answer of /api/Analytics/<id>/costs.
json costs_answer(const Plan& plan, const Fact& fact);

// Seconds since the epoch of an ISO date-time ("2026-12-20T09:30:00+02:00").
std::optional<std::int64_t> unix_seconds(const json& value);

}  // namespace tevaro::analytics
