/*
 * Works out the two jobs that replace one finished calculation: laminating a self-adhesive with a
 * BOPET film, then printing on the result. plan_split computes metres, widths, glue, energy and
 * the composite's price per m² once, and the three JSON builders read that plan, so names and
 * prices agree between them. Both order builders need the id of the composite, so it has to be
 * stored from composite_material first. The plan points into the calculator's reference materials
 * and must not outlive them.
 */
#include "ui/costing/manager/split.hpp"

#include <cmath>

#include "ui/core/json.hpp"
#include "ui/costing/manager/orders.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

double positive_or(std::optional<double> v, double fallback) {
  return v && *v > 0 ? *v : fallback;
}

std::string before_slash(std::string_view name) {
  return std::string(trim(name.substr(0, name.find('/'))));
}

// An empty prefix matches nothing; otherwise a material whose name starts with a slash would match
// each used row, and print_order would drop or rename them all.
bool starts_with(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.substr(0, prefix.size()) == prefix;
}

void replace_first(std::string& s, std::string_view what, std::string_view by) {
  if (auto at = s.find(what); at != std::string::npos) s.replace(at, what.size(), by);
}

// A film is weighed: kilograms priced per kilogram.
bool weighed(const Material& m) {
  std::string category = upper_ascii(m.category);
  return contains(category, "BOPP") || contains(category, "BOPET");
}

}  // namespace

double lamination_meters(double total) {
  if (!(total > 0)) return 2000;
  // The tolerance stops floating-point error just above a whole quotient from adding another 2000
  // m. A total of 2001 gives 1.0005, rounded up to 2, so 4000.
  return std::ceil(total / 2000 - 1e-9) * 2000;
}

std::string short_metres(double metres) {
  // The point ends the stripping of zeros, so whole metres are not eaten into: "1.000" becomes
  // "1." and then "1", "0.210" becomes "0.21".
  std::string t = fixed(metres, 3);
  while (!t.empty() && t.back() == '0') t.pop_back();
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

std::string material_base_name(std::string_view name) {
  std::string base = std::string(name.substr(0, name.find('/')));
  replace_first(base, "HERMA ", "");
  return std::string(trim(base));
}

std::string film_base_name(std::string_view name, std::string_view category) {
  std::string base = std::string(name.substr(0, name.find('/')));
  const bool bopp = contains_ci(category, "bopp"), bopet = contains_ci(category, "bopet");
  // A category naming neither film gives BOPET here, but BOPP in the two replacements below.
  replace_first(base, "Поліетиленова плівка МЕТАЛІЗОВАНА", bopp ? "BOPP" : "BOPET");
  replace_first(base, "Поліпропіленова плівка МАТОВА", bopet ? "BOPET Матова" : "BOPP Матова");
  replace_first(base, "Поліпропіленова плівка ПРОЗОРА", bopet ? "BOPET Прозора" : "BOPP Прозора");
  // Must follow the full phrases above: changing the capitals first would leave those phrases
  // unmatched.
  replace_first(base, " МАТОВА", " Матова");
  replace_first(base, " ПРОЗОРА", " Прозора");
  return std::string(trim(base));
}

std::optional<SplitPlan> plan_split(const Calculator& calc, const CalcResult& r) {
  const CalcInputs& in = calc.inputs();
  const CostingReference& ref = calc.reference();
  SplitPlan p;
  p.material1 = ref.material(in.material1_id);
  p.bopet = ref.material(in.bopet_id);
  // The order builders dereference both pointers unchecked, so no plan may leave here without
  // them.
  if (!p.material1 || !p.bopet) return std::nullopt;
  p.total_meters = r.total_meters;
  p.lamination_meters = lamination_meters(r.total_meters);
  p.web_width = in.web_width > 0 ? in.web_width : r.material_web_width;
  // The self-adhesive is taken 5 mm wider than the film: 205 mm gives 0.21 m and 0.205 m.
  p.wide = (p.web_width + 5) / 1000.0;
  p.narrow = p.web_width / 1000.0;
  p.wide_text = short_metres(p.wide);
  p.narrow_text = short_metres(p.narrow);
  // print_order recognises composite rows by this exact string, for example "Напівглянець 62DPS |
  // 0.21 + BOPET 20 мкм | 0.205".
  p.composite_name = material_base_name(p.material1->name) + " | " + p.wide_text + " + " +
                     film_base_name(p.bopet->name, p.bopet->category) + " | " + p.narrow_text;

  const MachineChoice& m = calc.machines();
  const double euro = effective_euro_rate(m.finance, ref.nbu_euro_rate);
  // Defaults, with glue_id left at "0". The first listed material matching both words replaces the
  // name, and also price and id where it has them.
  p.glue_name = "Клей Liofol";
  p.glue_price = 20 * euro;
  for (const Material& g : ref.materials)
    if (contains(g.name, "Клей") && contains(g.name, "Liofol")) {
      if (g.price_per_unit) p.glue_price = *g.price_per_unit;
      if (!g.id.empty()) p.glue_id = g.id;
      p.glue_name = g.name;
      break;
    }
  const double glue_per_m2 = 0.005 * p.glue_price;

  p.run_minutes = p.lamination_meters / positive_or(m.print.print_speed_m_min, 35);
  const double idle = positive_or(m.print.idle_power_kw, 20),
               lamp = positive_or(m.print.lamp_power_kw, 7);
  // Half an hour at idle power, then the run at idle plus lamp power. With the defaults, 2000 m
  // take 57.14 minutes: 10 + 25.71 = 35.71 kWh, which at 8.5 costs 303.57.
  const double kwh = 30.0 / 60 * idle + p.run_minutes / 60 * (idle + lamp);
  p.energy = round_to(kwh * positive_or(m.finance.electricity_price_kwh, 8.5), 2);

  // Measured on the narrow width, the film's: 2000 × 0.205 = 410 m².
  p.area = p.lamination_meters * p.narrow;
  // The film is priced per kilogram: its mass per m² turns that into m².
  double price = p.material1->price_per_unit.value_or(0) +
                 p.bopet->price_per_unit.value_or(0) * p.bopet->mass_per_square_metre() +
                 glue_per_m2 + (p.area > 0 ? p.energy / p.area : 0);
  p.composite_price = round_to(price, 2);
  return p;
}

Json composite_material(const SplitPlan& p) {
  return Json{{"name", p.composite_name},
              {"category", "Самоклейка"},
              {"subCategory", "Власного Виробництва Напівглянець + BOPET"},
              {"unit", "кв.м."},
              {"pricePerUnit", p.composite_price},
              {"minQuantity", 0},
              {"width", p.wide}};
}

Json print_order(const SplitPlan& p, const Calculator& calc, const CalcResult& r,
                 const std::string& base, const std::string& material_id,
                 const std::string& manager) {
  const CostingReference& ref = calc.reference();
  const std::string bopet_prefix = before_slash(p.bopet->name);
  const std::string m1_prefix = before_slash(p.material1->name);
  std::vector<MaterialUse> rewritten;
  for (const MaterialUse& u : r.used_materials) {
    // The film's cost is already inside composite_price, so keeping its row would charge for it
    // twice. This test comes first, so a name matching both prefixes is dropped.
    if (starts_with(u.material_name, bopet_prefix)) continue;
    if (starts_with(u.material_name, m1_prefix)) {
      MaterialUse c = u;
      c.material_id = std::atoi(material_id.c_str());
      c.material_name = p.composite_name;
      rewritten.push_back(std::move(c));
    } else {
      rewritten.push_back(u);
    }
  }
  std::vector<RecostedLine> lines;
  double web_cost = 0;
  for (const MaterialUse& u : rewritten) {
    // Rows without linear metres are left out of the web cost and the card, yet stay in
    // materialsJson below.
    if (!u.linear_meters) continue;
    RecostedLine line;
    line.name = u.material_name;
    if (u.material_name == p.composite_name) {
      line.composite = true;
      line.cost = round_to(u.calculated_quantity * p.composite_price, 2);
      line.details = "(" + fixed(p.wide, 3) + " м) | Площа: " + fixed(u.calculated_quantity, 2) +
                     " м² | " + fixed(p.composite_price, 2) + " грн/м²";
    } else {
      const Material* m = ref.material(std::to_string(u.material_id));
      double unit = m ? m->price_per_unit.value_or(0) : 0;
      // The text after the last slash is read as a width in metres: "X / 0.33" gives 330 mm.
      // Without a positive number there, the web width stands.
      double width = p.web_width;
      if (auto slash = u.material_name.rfind('/'); slash != std::string::npos)
        if (auto w = ui::parse_number(trim(u.material_name.substr(slash + 1))); w && *w > 0)
          width = *w * 1000;
      line.cost = round_to(u.calculated_quantity * unit, 2);
      line.details = "(" + as_is(width) + " мм) | " +
                     (m && weighed(*m) ? "Вага: " + fixed(u.calculated_quantity, 2) + " кг | " +
                                             fixed(unit, 2) + " грн/кг"
                                       : "Площа: " + fixed(u.calculated_quantity, 2) + " м² | " +
                                             fixed(unit, 2) + " грн/м²");
    }
    web_cost += line.cost;
    lines.push_back(std::move(line));
  }
  SplitPrices prices;
  prices.net_cost = web_cost + r.total_ink_cost + r.total_cliche_cost + r.total_die_cost +
                    r.orthotec_cost + r.slitter_cost + r.total_print_energy_cost;
  // The margin is a percentage of cost: 10000 net at 25 gives a markup of 2500 and a client price
  // of 12500.
  prices.markup = r.margin / 100 * prices.net_cost;
  prices.client_price = round_to(prices.net_cost + prices.markup, 0);
  prices.price_per_label = r.quantity > 0 ? (prices.net_cost + prices.markup) / r.quantity : 0;

  Json body = order_body(calc, r, kStatusNew, manager);
  body["orderNumber"] = base + "/2";
  body["finalPrice"] = prices.client_price;
  body["orderDetailsText"] = split_print_card(r, lines, prices);
  body["materialsJson"] = ui::json_text(materials_json(rewritten));
  // A reference into body: four keys change in place and the rest of planCosts stays as order_body
  // wrote it.
  Json& plan = body["planCosts"];
  plan["planMaterials"] = web_cost;
  plan["planNetCost"] = prices.net_cost;
  plan["planMarkup"] = prices.markup;
  plan["planFinalPrice"] = prices.client_price;
  return body;
}

Json lamination_order(const SplitPlan& p, const Calculator& calc, const CalcResult& r,
                      const std::string& base, const std::string& material_id,
                      const std::string& manager) {
  const double lm = p.lamination_meters;
  // The self-adhesive is used over the wide web, film and glue over the narrow area: at 2000 m,
  // 420 m² for a 0.21 m web against 410 m² for 0.205 m.
  const double m1_area = round_to(lm * p.wide, 2);
  const double bopet_kg = round_to(p.area * p.bopet->mass_per_square_metre(), 4);
  const double glue_kg = round_to(p.area * 5 / 1000, 4);
  std::vector<MaterialUse> used = {
      {std::atoi(p.material1->id.c_str()), p.material1->name + " / " + p.wide_text, m1_area, lm},
      {std::atoi(p.bopet->id.c_str()), p.bopet->name + " / " + p.narrow_text, bopet_kg, lm},
      {std::atoi(p.glue_id.c_str()), p.glue_name, glue_kg, std::nullopt}};

  LaminationCard card;
  card.order_name = calc.inputs().order_name;
  card.meters = lm;
  card.material1_name = p.material1->name;
  card.wide = p.wide_text;
  card.material1_area = m1_area;
  card.material1_cost = round_to(m1_area * p.material1->price_per_unit.value_or(0), 2);
  card.bopet_name = p.bopet->name;
  card.narrow = p.narrow_text;
  card.bopet_kg = bopet_kg;
  card.bopet_cost = round_to(bopet_kg * p.bopet->price_per_unit.value_or(0), 2);
  card.glue_name = p.glue_name;
  card.glue_kg = glue_kg;
  card.glue_cost = round_to(glue_kg * p.glue_price, 2);
  card.run_minutes = p.run_minutes;
  card.energy = p.energy;
  // Adds the already rounded lines, so the total agrees with the amounts passed to the card.
  card.total =
      round_to(round_to(card.material1_cost + card.bopet_cost + card.glue_cost, 2) + p.energy, 2);
  card.per_square_metre = p.area > 0 ? round_to(card.total / p.area, 2) : 0;
  card.composite_name = p.composite_name;
  card.material_id = material_id;

  Json body = order_body(calc, r, kStatusNew, manager);
  body["orderNumber"] = base + "/1";
  body["orderName"] = "Металізація для " + calc.inputs().order_name;
  body["quantity"] = 1;
  body["finalPrice"] = 0;
  body["orderDetailsText"] = lamination_card(card);
  body["materialsJson"] = ui::json_text(materials_json(used));
  body["colorsJson"] = ui::json_text(Json::array({Json{
      {"StationNumber", 1}, {"InkName", p.glue_name}, {"AniloxId", 0}, {"ProtocolNumber", ""}}}));
  // 2000 m give 30 + 57 = 87 minutes; the fraction of a minute is dropped.
  body["estimatedPrintMinutes"] = 30 + static_cast<int>(std::floor(lm / 35));
  body["estimatedPostMinutes"] = 0;
  body["estimatedSlitMinutes"] = 0;
  body["estimatedPrintMeters"] = lm;
  // The lamination run costs its materials and energy; it is not sold.
  body["planCosts"] = Json{{"planMaterials", round_to(card.total - p.energy, 2)},
                           {"planInks", 0},
                           {"planCliche", 0},
                           {"planDie", 0},
                           {"planPost", 0},
                           {"planSlit", 0},
                           {"planElectricity", p.energy},
                           {"planNetCost", card.total},
                           {"planMarkup", 0},
                           {"planFinalPrice", 0}};
  return body;
}

}  // namespace costing
