/*
 * Turns server answers into plain structs and derives the percentages, tints and signed texts
 * shown from them. The readers go through num, so a missing figure becomes 0 rather than an error.
 * The rest are pure functions of their arguments, with amount as the shared money format.
 */
#include "ui/analytics/figures.hpp"

#include "ui/core/format.hpp"

namespace analytics {

using ui::Json;

namespace {

// The lower-case key when present, else the PascalCase one, else 0.
double num(const Json& o, std::string_view key) {
  return ui::jnum(o, key);
}

}  // namespace

// Without a kpis object the result is all zeros.
Kpis read_kpis(const Json& answer) {
  const Json* k = ui::jget(answer, "kpis");
  Kpis out;
  if (!k || !k->is_object()) return out;
  out.total_revenue = num(*k, "totalRevenue");
  out.total_plan_meters = num(*k, "totalPlanMeters");
  out.total_fact_meters = num(*k, "totalFactMeters");
  out.late_orders = num(*k, "lateOrdersCount");
  out.average_lead_days = num(*k, "averageLeadTimeDays");
  return out;
}

double waste_percent(double plan, double fact) {
  return plan > 0 ? (fact - plan) / plan * 100 : 0;
}

Run read_run(const Json& row) {
  Run r;
  r.id = ui::jint(row, "id");
  r.order_number = ui::jtext(row, "orderNumber");
  r.client_name = ui::jtext(row, "clientName");
  r.order_name = ui::jtext(row, "orderName");
  r.order_date = ui::jtext(row, "orderDate");
  r.order_status = ui::jtext(row, "orderStatus");
  r.final_price = num(row, "finalPrice");
  r.plan_meters = num(row, "estimatedPrintMeters");
  r.fact_meters = num(row, "factTotalMeters");
  r.net_meters = num(row, "factNetMeters");
  return r;
}

// Both limits are exclusive: exactly 5 and exactly 0 stay neutral.
Tint run_tint(double waste) {
  if (waste > 5) return Tint::red;
  if (waste < 0) return Tint::green;
  return Tint::neutral;
}

// With plan 100, fact 110 gives a red "+10,00 (+10.0%)". For a negative difference the formatter
// supplies the minus, so only the plus is added here.
Deviation deviation(double fact, double plan) {
  double d = fact - plan;
  Deviation out{"0.00", fact > plan};
  if (d == 0) return out;
  // No percentage exists against a plan of 0; a sign with $ stands in its place and the division
  // is avoided.
  if (plan == 0) {
    out.text = d > 0 ? "+" + ui::fmt_fixed(d, 2) + " (+$)" : ui::fmt_fixed(d, 2) + " (-$)";
    return out;
  }
  std::string p = ui::fmt_fixed(d / plan * 100, 1);
  out.text = d > 0 ? "+" + amount(d) + " (+" + p + "%)" : amount(d) + " (" + p + "%)";
  return out;
}

Costs read_costs(const Json& a) {
  Costs c;
  c.plan_materials = num(a, "planMaterials");
  c.plan_inks = num(a, "planInks");
  c.plan_cliche = num(a, "planCliche");
  c.plan_post = num(a, "planPost");
  c.plan_slit = num(a, "planSlit");
  c.plan_electricity = num(a, "planElectricity");
  c.plan_net_cost = num(a, "planNetCost");
  c.plan_markup = num(a, "planMarkup");
  c.plan_final_price = num(a, "planFinalPrice");
  c.fact_materials = num(a, "factMaterials");
  c.fact_inks = num(a, "factInks");
  c.fact_cliche = num(a, "factCliche");
  c.fact_post = num(a, "factPost");
  c.fact_slit = num(a, "factSlit");
  c.fact_electricity = num(a, "factElectricity");
  c.fact_net_cost = num(a, "factNetCost");
  c.fact_salary = num(a, "factSalary");
  return c;
}

std::string amount(double v) {
  return ui::fmt_uk(v, 2, 3);
}

// From 1000 to 1200 gives "+200,00 ₴ (20.0%)": only the amount gets a plus. A planned profit of 0
// shows 0.0% instead of dividing by zero.
std::string profit_change(double plan_profit, double fact_profit) {
  double d = fact_profit - plan_profit;
  double pct = plan_profit == 0 ? 0 : d / plan_profit * 100;
  return (d > 0 ? "+" : "") + amount(d) + " ₴ (" + ui::fmt_fixed(pct, 1) + "%)";
}

}  // namespace analytics
