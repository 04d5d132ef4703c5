#pragma once
// The figures analytics derives for display from what the server answers.

#include <string>

#include "ui/core/json.hpp"

namespace analytics {

struct Kpis {
  double total_revenue = 0, total_plan_meters = 0, total_fact_meters = 0;
  double late_orders = 0, average_lead_days = 0;
};
// Inside `kpis`; a lower-case key wins, then PascalCase, then 0.
Kpis read_kpis(const ui::Json& answer);

// Over-run in percent of plan; 0 without a plan.
double waste_percent(double plan, double fact);

struct Run {
  std::int64_t id = 0;
  std::string order_number, client_name, order_name, order_date, order_status;
  double final_price = 0, plan_meters = 0, fact_meters = 0, net_meters = 0;
  double over() const { return fact_meters - plan_meters; }
  double waste() const { return waste_percent(plan_meters, fact_meters); }
};
Run read_run(const ui::Json& row);

enum class Tint { neutral, red, green };
// A run over 5 % waste is red, one under plan green.
Tint run_tint(double waste);

struct Deviation {
  std::string text;
  bool red = false;
};
// fact against plan, as the cost table shows it.
Deviation deviation(double fact, double plan);

struct Costs {
  double plan_materials = 0, plan_inks = 0, plan_cliche = 0, plan_post = 0, plan_slit = 0,
         plan_electricity = 0, plan_net_cost = 0, plan_markup = 0, plan_final_price = 0;
  double fact_materials = 0, fact_inks = 0, fact_cliche = 0, fact_post = 0, fact_slit = 0,
         fact_electricity = 0, fact_net_cost = 0, fact_salary = 0;
  double plan_profit() const { return plan_final_price - plan_net_cost; }
  double fact_profit() const { return plan_final_price - fact_net_cost; }
};
Costs read_costs(const ui::Json& answer);

// Amounts of the cost table: uk-UA, at least two decimals.
std::string amount(double v);
// The change of profit: "+1 234,50 ₴ (12.5%)".
std::string profit_change(double plan_profit, double fact_profit);

}  // namespace analytics
