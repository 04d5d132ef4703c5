/*
 * Turns the calculator's inputs, the reference lists and the chosen machines into a full job
 * costing. Inputs are validated first, then one pass fills a working Costing record: layout and
 * metres, web materials, inks, plates, die, finishing, slitting, energy, and last the totals and
 * price. The cost helpers read the web width and metres set earlier in that pass, so the order of
 * steps matters. calculate() copies the record into a result and renders its text sections, while
 * net_cost_for_quantity() runs the same pass and keeps just the cost and metres. Amounts are
 * rounded step by step, so moving a rounding changes the totals.
 */
#include "ui/costing/model/calculation.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ui/core/json.hpp"
#include "ui/costing/model/costing_detail.hpp"
#include "ui/costing/model/die_price.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

using detail::Costing;

// Fixed constants of the model.
constexpr double kBopetExtraWidthMm = 5;
constexpr double kInkTransfer = 0.35;
constexpr double kDefaultAniloxVolume = 5;
constexpr double kDefaultInkEurPerKg = 20;
// Splice waste is added per full 2000 m of clean run; 339 m therefore adds none.
constexpr double kSpliceEveryMeters = 2000;
constexpr double kPlateLengthMm = 230;
// Stored stroke counts are per shift of 720 minutes; 6000 strokes become 8.33 per minute.
constexpr double kShiftMinutes = 720;
constexpr double kDefaultMeshVolume = 15;
constexpr double kTubeLengthMm = 1200;
// A plate price up to and including this value is read as euros per cm² and converted; anything
// above it is taken as hryvnias already.
constexpr double kPlatePriceEuroThreshold = 0.1;
constexpr const char* kCalculationInk = "Фарба для розрахунку";

// Absent, zero and negative values alike give the fallback, so a stored 0 cannot switch a setting
// off here.
double positive_or(const std::optional<double>& v, double fallback) {
  return v && *v > 0 ? *v : fallback;
}

// The first of `a`, `b` that is > 0, else the default.
double positive_of(const std::optional<double>& a, const std::optional<double>& b,
                   double fallback) {
  if (a && *a > 0) return *a;
  return positive_or(b, fallback);
}

// A stored stroke count of 0 (or less) would stop the machine for ever: such an
// operation runs at its usual output instead.
double strokes_or(const std::optional<double>& v, double fallback) {
  return v && *v > 0 ? *v : fallback;
}

// Reads the leading number of an id and ignores what follows it, so "12a" gives 12. Text without a
// number, or a number too large to fit an int with certainty, gives 0, the same id used for an ink
// that has no record.
int id_number(std::string_view id) {
  std::string text(trim(id));
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  return end != text.c_str() && std::labs(v) < 2000000000L ? static_cast<int>(v) : 0;
}

bool is_film(const Material& m) {
  std::string category = upper_ascii(m.category);
  return contains(category, "BOPP") || contains(category, "BOPET");
}

bool bopet_chosen(const CalcInputs& in) {
  auto id = trim(in.bopet_id);
  return !id.empty() && id != "0";
}

// The order of the checks decides which error is reported when several apply. On None, *repeat
// points to an entry of ref, and there is at least one label around and one stream, which the
// divisions in compute rely on. The negated comparisons also reject NaN sizes.
CalcError validate(const CalcInputs& in, const CostingReference& ref, const Repeat** repeat) {
  if (!(in.label_length > 0) || !(in.label_height > 0) || trim(in.repeat_id).empty())
    return CalcError::MissingSizeOrRepeat;
  *repeat = ref.repeat(in.repeat_id);
  if (*repeat == nullptr) return CalcError::RepeatNotFound;
  if (in.streams <= 0) return CalcError::NoStreams;
  if (labels_around((*repeat)->repeat_length, in.label_length + in.gap_along) == 0)
    return CalcError::LabelTooLarge;
  return CalcError::None;
}

void cost_web_materials(Costing& c, const CostingReference& ref) {
  const CalcInputs& in = *c.in;
  // With a BOPET chosen, both base materials are costed 5 mm wider than the web, while the foils
  // and films keep the web width.
  const double wide = c.web_width + (bopet_chosen(in) ? kBopetExtraWidthMm : 0);
  const struct {
    const std::string& id;
    const char* label;
    double width;
  } slots[] = {{in.material1_id, "Матеріал 1", wide},
               {in.material2_id, "Матеріал 2", wide},
               {in.cold_foil_id, "Фольга ХОЛОДНА", 1.0 * c.web_width},
               {in.foil2_id, "Фольга 2", 1.0 * c.web_width},
               {in.bopp_id, "BOPP", 1.0 * c.web_width},
               {in.bopet_id, "BOPET", 1.0 * c.web_width}};
  for (const auto& slot : slots) {
    const Material* chosen = ref.material(slot.id);
    // An empty slot or an id that is not in the list adds no line and no cost.
    if (chosen == nullptr) continue;
    detail::MaterialLine line;
    line.slot_label = slot.label;
    line.width = slot.width;
    double area = slot.width / 1000 * c.total_meters;
    line.name = chosen->name + " / " + fixed(slot.width / 1000, 3);
    int id = id_number(chosen->id);
    line.price = chosen->price_per_unit.value_or(0);
    // A record of the same name in the needed width replaces the id that is reported, and the
    // price too if it has one above zero; otherwise the chosen record's price stays.
    if (const Material* specific = ref.width_variant(chosen->name, slot.width / 1000)) {
      id = id_number(specific->id);
      if (specific->price_per_unit.value_or(0) > 0) line.price = *specific->price_per_unit;
    }
    line.film = is_film(*chosen);
    // A film is weighed (kilograms priced per kilogram) by the chosen record's
    // thickness and density; the variant only brings its id and price.
    line.quantity = line.film ? area * chosen->mass_per_square_metre() : round_to(area, 2);
    // Area is rounded before pricing and the cost again after it: 0.205 m x 539 m is taken as
    // 110.49 m², and x 25 gives 2762.25. A film's weight stays unrounded until the cost.
    line.cost = round_to(line.quantity * line.price, 2);
    c.materials_sum += line.cost;
    c.used.push_back({id, line.name, line.quantity, c.total_meters});
    c.materials.push_back(std::move(line));
  }
}

void cost_inks(Costing& c, const CostingReference& ref) {
  const CalcInputs& in = *c.in;
  // With a quantity of 0 no inks are costed, even though setup metres are still counted.
  c.inks_section = !in.ink_rows.empty() && c.quantity > 0;
  if (!c.inks_section) return;
  const double print_area = c.web_width / 1000.0 * c.total_meters;
  for (const auto& row : in.ink_rows) {
    const Material* ink = ref.material(row.ink_id);
    const Anilox* anilox = ref.anilox(row.anilox_id);
    // A row without an ink record is priced at 20 euros per kg at the current rate. A record
    // without a price costs 0 instead of falling back to that.
    double price =
        ink != nullptr ? ink->price_per_unit.value_or(0) : kDefaultInkEurPerKg * c.euro_rate;
    double volume = anilox != nullptr ? positive_or(anilox->volume, kDefaultAniloxVolume)
                                      : kDefaultAniloxVolume;
    detail::InkLine line;
    line.name = ink != nullptr ? ink->name : kCalculationInk;
    // Coverage is a percentage and the last 1000 turns grams into kilograms. At 50 % coverage,
    // 110.495 m² x 5 x 0.35 x 0.5 / 1000 = 0.097 kg.
    line.kg = print_area * volume * kInkTransfer * row.coverage / 100 / 1000;
    line.cost = round_to(line.kg * price, 2);
    c.inks_sum += line.cost;
    c.used.push_back({ink != nullptr ? id_number(ink->id) : 0, line.name, line.kg, std::nullopt});
    c.inks.push_back(std::move(line));
  }
}

// Costs the finishing operations as separate passes on one machine. All of them share the setup
// total and the slowest speed; ink and foil are added when their material is found.
void cost_post_press(Costing& c, const CostingReference& ref, const MachineChoice& m,
                     double electricity) {
  const CalcInputs& in = *c.in;
  if (c.finishing_operations == 0) return;
  const MachineProfile* post = m.post_press ? &*m.post_press : nullptr;
  // A stored setup time of 0 is honoured here, whereas the stroke counts below replace 0, because
  // the run time is divided by the speed they give.
  auto present = [&](std::optional<double> MachineProfile::*key, double fallback) {
    return post != nullptr && (post->*key).has_value() ? *(post->*key) : fallback;
  };
  auto strokes = [&](std::optional<double> MachineProfile::*key, double fallback) {
    return post != nullptr ? strokes_or(post->*key, fallback) : fallback;
  };
  const double pitch = c.layout.pitch;
  // A pitch longer than the plate still counts as one label per stroke. For a 53 mm pitch, 230 /
  // 53 gives 4 labels.
  c.labels_per_plate = std::max(1, static_cast<int>(std::floor(kPlateLengthMm / pitch)));
  // Part strokes are rounded up: 20000 labels / (4 x 2 streams) = 2500 strokes.
  c.strokes = std::ceil(static_cast<double>(c.quantity) / (c.labels_per_plate * in.streams));
  if (in.congreve)
    c.operations.push_back({"Конгрев", strokes(&MachineProfile::congreve_strokes, 40000),
                            present(&MachineProfile::congreve_setup_min, 30)});
  if (in.screen)
    c.operations.push_back({"Трафарет", strokes(&MachineProfile::screen_strokes, 20000),
                            present(&MachineProfile::screen_setup_min, 45)});
  if (in.hot_foil)
    c.operations.push_back({"Гаряча фольга", strokes(&MachineProfile::hot_stamping_strokes, 6000),
                            present(&MachineProfile::hot_stamping_setup_min, 30)});
  // 0 stands for "no speed yet"; real speeds are above zero and at least one operation exists
  // here, so the division below has a valid divisor.
  c.slowest_speed = 0;
  for (const auto& op : c.operations) {
    c.post_setup_min += op.setup_min;
    double speed = op.strokes_per_shift / kShiftMinutes;
    if (c.slowest_speed == 0 || speed < c.slowest_speed) c.slowest_speed = speed;
  }
  // Each operation is its own pass, all at the slowest operation's speed.
  c.post_run_min = c.strokes / c.slowest_speed * c.finishing_operations;
  // The finishing machine's own power comes first, then the figure kept in the press profile, then
  // 15 kW.
  double power = positive_of(post != nullptr ? post->orthotec_power_kw : std::nullopt,
                             m.print.orthotec_power_kw, 15);
  c.post_energy = round_to((c.post_setup_min + c.post_run_min) / 60 * power * electricity, 2);

  const double print_area = c.web_width / 1000.0 * c.total_meters;
  if (in.screen) {
    if (const Material* ink = ref.material(in.screen_ink_id)) {
      const Anilox* mesh = ref.anilox(in.screen_mesh_id);
      double volume =
          mesh != nullptr ? positive_or(mesh->volume, kDefaultMeshVolume) : kDefaultMeshVolume;
      c.has_screen_ink = true;
      c.screen_ink_name = ink->name;
      c.screen_ink_kg = in.screen_coverage / 100.0 * print_area * volume / 1000;
      c.screen_ink_cost = round_to(c.screen_ink_kg * ink->price_per_unit.value_or(0), 2);
    }
  }
  if (in.hot_foil) {
    if (const Material* foil = ref.material(in.hot_foil_material_id)) {
      c.has_foil = true;
      c.foil_name = foil->name;
      // Foil is used by the stamped length per stroke, not by the metres printed: 4 x 53 = 212 mm,
      // x 0.18 m x 2500 strokes = 95.4 m².
      c.foil_area =
          round_to(c.labels_per_plate * pitch, 1) / 1000 * (c.web_width / 1000.0 * c.strokes);
      c.foil_cost = round_to(c.foil_area * foil->price_per_unit.value_or(0), 2);
    }
  }
  c.post_group = c.post_energy + c.screen_ink_cost + c.foil_cost;
}

void cost_slitting(Costing& c, const MachineChoice& m, double electricity) {
  const CalcInputs& in = *c.in;
  if (!in.slitting_on) return;
  // Without a separate slitting machine, the slitter settings are read from the press profile.
  const MachineProfile& s = m.slitting ? *m.slitting : m.print;
  const double per_roll = in.labels_per_roll;
  const double streams = in.streams;
  // Rolls are rounded up per stream, so the streams end with equal counts: 10000 / 3 / 1000 = 3.33
  // becomes 4, and 4 x 3 = 12 rolls.
  c.rolls = std::ceil(c.quantity / streams / per_roll) * streams;
  // A 1200 mm tube yields 20 cores for a 60 mm label. A label taller than the tube still counts as
  // one core, which keeps the divisor above zero.
  double cores_per_tube = std::max(1.0, std::floor(kTubeLengthMm / in.label_height));
  c.core_cost = round_to(c.rolls * in.tube_price / cores_per_tube, 2);
  double limit1 = positive_or(s.slitter_limit1, 650), limit2 = positive_or(s.slitter_limit2, 1500);
  // Both limits belong to the lower band: with the defaults, 650 labels per roll run at 60 m/min,
  // 651 to 1500 at 90, and more at 120.
  if (per_roll <= limit1)
    c.slit_speed = positive_or(s.slitter_speed1, 60);
  else if (per_roll <= limit2)
    c.slit_speed = positive_or(s.slitter_speed2, 90);
  else
    c.slit_speed = positive_or(s.slitter_speed3, 120);
  c.roll_change_min = positive_or(s.slitter_roll_change_min, 3);
  c.slit_setup_min = positive_or(s.base_setup_time_min, 30);
  c.roll_length = c.layout.pitch * per_roll / 1000;
  c.cycle_min = c.roll_length / c.slit_speed + c.roll_change_min;
  // Cycles stay fractional although the rolls were rounded up, so time follows the labels actually
  // cut: 10000 / 3000 = 3.33 cycles of 4.13 min make about 14 min.
  c.cycles = c.quantity / (per_roll * streams);
  c.slit_minutes = c.cycle_min * c.cycles;
  double power = positive_of(m.slitting ? m.slitting->slitter_power_kw : std::nullopt,
                             m.print.slitter_power_kw, 5);
  c.slit_energy = round_to((c.slit_setup_min + c.slit_minutes) / 60 * power * electricity, 2);
  c.slit_group = c.core_cost + c.slit_energy;
}

// Steps 1 to 11 (and the price of step 12) on validated inputs.
Costing compute(const CalcInputs& in, const CostingReference& ref, const MachineChoice& m,
                const Repeat& repeat, int quantity, double margin) {
  Costing c;
  // Costing keeps a pointer to the inputs, so it must not outlive them. The helpers read the other
  // inputs through it but take the quantity from c, since the quantity passed in may differ from
  // in.quantity.
  c.in = &in;
  c.quantity = quantity;
  c.margin = margin;
  c.repeat = repeat;
  c.euro_rate = effective_euro_rate(m.finance, ref.nbu_euro_rate);
  const double electricity = positive_or(m.finance.electricity_price_kwh, 8.5);
  c.plate_price = positive_or(m.finance.cliche_price_cm2, 0.015);
  c.layout = label_layout(repeat.repeat_length, in.label_length, in.gap_along, in.label_height,
                          in.gap_across, in.streams);
  c.web_width = c.layout.web_width;

  const MachineProfile& print = m.print;
  const int colours = in.colors;
  c.clean_meters = round_to(
      static_cast<double>(quantity) / c.layout.labels_per_repeat * repeat.repeat_length / 1000, 0);
  const double per_colour = positive_or(print.setup_meters_per_color, 50);
  // A job without colours is still charged one colour's worth of setup metres.
  c.setup_meters = colours == 0 ? per_colour : colours * per_colour;
  c.splice_meters = colours == 0 ? 0
                                 : std::floor(c.clean_meters / kSpliceEveryMeters) *
                                       positive_or(print.roll_change_meters, 50);
  c.finishing_operations = (in.congreve ? 1 : 0) + (in.screen ? 1 : 0) + (in.hot_foil ? 1 : 0);
  // The first finishing operation wastes 100 m and each further one 50 m, so three waste 200 m.
  c.waste_meters = c.finishing_operations == 0 ? 0 : 100 + 50 * (c.finishing_operations - 1);
  c.total_meters = c.clean_meters + c.setup_meters + c.splice_meters + c.waste_meters;

  // From here on the steps need the final web width and total metres, so anything that changes
  // these has to come above.
  cost_web_materials(c, ref);
  cost_inks(c, ref);

  if (in.new_cliches > 0) {
    c.plate_area_cm2 = c.web_width / 10.0 * repeat.repeat_length / 10 * in.new_cliches;
    // With 2499.36 cm² of plates, a price of 0.74 is above the threshold and gives 1849.53 грн
    // without conversion.
    double cost = c.plate_area_cm2 * c.plate_price;
    if (c.plate_price <= kPlatePriceEuroThreshold) cost *= c.euro_rate;
    c.plates_cost = round_to(cost, 2);
  }

  if (in.new_die) {
    c.die_price_eur = die_price_eur(
        c.layout.labels_per_repeat,
        die_perimeter_cm(in.label_length, in.label_height, c.layout.labels_per_repeat));
    c.die_cost = round_to(c.die_price_eur * c.euro_rate, 2);
  }

  cost_post_press(c, ref, m, electricity);
  cost_slitting(c, m, electricity);
  c.printer_winding = printer_winding(in.winding, c.finishing_operations, in.slitting_on);

  // Up to 5 colours take 60 minutes to set up, 6 or more take 90.
  c.print_setup_min = colours <= 5 ? 60 : 90;
  c.print_minutes = c.total_meters / positive_or(print.print_speed_m_min, 35);
  const double idle = positive_or(print.idle_power_kw, 20),
               lamp = positive_or(print.lamp_power_kw, 7);
  // Setup draws idle power alone, and the lamps count per colour during the run: 20 kWh + 15.4 /
  // 60 x (20 + 4 x 7) = 32.32 kWh, which at 8.5 is 274.72 грн.
  double kwh = c.print_setup_min / 60 * idle + c.print_minutes / 60 * (idle + colours * lamp);
  c.print_energy = round_to(kwh * electricity, 2);

  // The flags decide what enters the net cost. The groups themselves are computed either way, and
  // the web materials have no flag.
  const IncludeFlags& inc = in.include;
  c.g_materials = c.materials_sum;
  c.g_inks = inc.inks ? c.inks_sum : 0;
  c.g_plates = inc.cliche ? c.plates_cost : 0;
  c.g_die = inc.die ? c.die_cost : 0;
  c.g_post = inc.post_press ? c.post_group : 0;
  c.g_slit = inc.slitting ? c.slit_group : 0;
  c.g_energy = inc.energy ? c.print_energy : 0;
  c.net_cost = c.g_materials + c.g_inks + c.g_plates + c.g_die + c.g_post + c.g_slit + c.g_energy;

  // The margin is a markup on cost, not a share of the price: 30 % of 11075.35 is 3322.605.
  c.markup = margin / 100 * c.net_cost;
  c.gross = c.net_cost + c.markup;
  // Only the client price is rounded to whole hryvnias. The price per label is taken from the
  // unrounded gross, and a quantity of 0 gives 0 instead of a division by zero.
  c.client_price = round_to(c.gross, 0);
  c.price_per_label = quantity > 0 ? c.gross / quantity : 0;
  return c;
}

// The stations carry the chosen inks whatever the quantity: the list is what
// prepress and the press set up, priced or not.
std::string colors_json_of(const CalcInputs& in, const CostingReference& ref) {
  // Ordered JSON keeps the keys in the sequence written below. Stations are numbered from 1 in the
  // order of the ink rows.
  nlohmann::ordered_json stations = nlohmann::ordered_json::array();
  for (size_t i = 0; i < in.ink_rows.size(); ++i) {
    const Material* ink = ref.material(in.ink_rows[i].ink_id);
    stations.push_back({{"StationNumber", i + 1},
                        {"InkName", ink != nullptr ? ink->name : std::string(kCalculationInk)},
                        {"AniloxId", id_number(in.ink_rows[i].anilox_id)},
                        {"ProtocolNumber", ""}});
  }
  return ui::json_text(stations);
}

}  // namespace

// An empty text comes back for None and also for RepeatNotFound, so a caller cannot tell failure
// from an empty message and has to look at the error itself.
std::string_view message_of(CalcError error) {
  switch (error) {
    case CalcError::MissingSizeOrRepeat:
      return "Будь ласка, введіть розміри та рапорт!";
    case CalcError::NoStreams:
      return "Введіть кількість струмків!";
    case CalcError::LabelTooLarge:
      return "Етикетка занадто велика для цього рапорта!";
    case CalcError::None:
    case CalcError::RepeatNotFound:
      break;
  }
  return {};
}

CalcOutcome calculate(const CalcInputs& inputs, const CostingReference& ref,
                      const MachineChoice& machines) {
  return calculate(inputs, ref, machines, inputs.quantity, inputs.margin);
}

// Quantity and margin override those in the inputs; everything else is taken from them. A negative
// quantity is costed as 0, and a failed validation returns the error without a result.
CalcOutcome calculate(const CalcInputs& in, const CostingReference& ref,
                      const MachineChoice& machines, int quantity, double margin) {
  const Repeat* repeat = nullptr;
  if (CalcError error = validate(in, ref, &repeat); error != CalcError::None)
    return {std::nullopt, error};
  quantity = std::max(quantity, 0);
  Costing c = compute(in, ref, machines, *repeat, quantity, margin);

  CalcResult r;
  r.subtotal_cost = c.net_cost;
  r.final_client_price = c.client_price;
  r.used_materials = c.used;
  r.total_meters = r.estimated_print_meters = c.total_meters;
  r.material_web_width = c.web_width;
  // Setup plus the rounded run time, never below one minute: 60 + 15 = 75.
  r.estimated_print_minutes =
      std::max(1, static_cast<int>(c.print_setup_min + round_half_up(c.print_minutes)));
  r.estimated_post_minutes =
      c.finishing_operations == 0
          ? 0
          : std::max(0, static_cast<int>(c.post_setup_min + round_half_up(c.post_run_min)));
  r.estimated_slit_minutes =
      in.slitting_on
          ? std::max(0, static_cast<int>(c.slit_setup_min + round_half_up(c.slit_minutes)))
          : 0;
  r.colors_json = colors_json_of(in, ref);
  r.total_material_cost = c.g_materials;
  r.total_ink_cost = c.g_inks;
  r.total_cliche_cost = c.g_plates;
  r.total_die_cost = c.g_die;
  r.orthotec_cost = c.g_post;
  r.slitter_cost = c.g_slit;
  r.total_print_energy_cost = c.g_energy;
  r.inks_breakdown = detail::inks_section(c);
  r.cliche_breakdown = detail::plates_section(c);
  r.die_breakdown = detail::die_section(c);
  r.orthotec_breakdown = detail::post_press_section(c);
  r.slitter_breakdown = detail::slitting_section(c);
  r.time_breakdown = detail::time_section(c);
  // The order card is built from the sections above, so they have to be rendered first.
  r.calculations_text =
      detail::order_card(c, {r.inks_breakdown, r.cliche_breakdown, r.die_breakdown,
                             r.orthotec_breakdown, r.slitter_breakdown, r.time_breakdown});
  r.z = repeat->z;
  r.repeat = repeat->repeat_length;
  r.total_labels_per_rev = c.layout.labels_per_repeat;
  r.clean_meters = c.clean_meters;
  r.setup_meters = c.setup_meters;
  r.roll_change_meters = c.splice_meters;
  r.orthotec_waste_meters = c.waste_meters;
  r.quantity = quantity;
  r.margin = margin;
  r.markup = c.markup;
  r.price_per_label = c.price_per_label;
  r.die_price_eur = c.die_price_eur;
  r.printer_winding = c.printer_winding;
  return {std::move(r), CalcError::None};
}

// Runs the same computation without rendering any text. Invalid inputs give a default NetCost and
// no error, and the margin passed on has no effect on the two figures returned.
NetCost net_cost_for_quantity(const CalcInputs& in, const CostingReference& ref,
                              const MachineChoice& machines, int quantity) {
  const Repeat* repeat = nullptr;
  if (validate(in, ref, &repeat) != CalcError::None) return {};
  Costing c = compute(in, ref, machines, *repeat, std::max(quantity, 0), in.margin);
  return {c.net_cost, c.total_meters};
}

// Prices the die without the full validation, so it works before the rest of the form is complete.
// 0 means no new die is wanted; nullopt means the price cannot be worked out yet, for example with
// no repeat chosen or no streams.
std::optional<int> die_price_for(const CalcInputs& in, const CostingReference& ref) {
  if (!in.new_die) return 0;
  const Repeat* repeat = ref.repeat(in.repeat_id);
  if (repeat == nullptr || in.label_length == 0 || in.label_height == 0) return std::nullopt;
  int n = labels_around(repeat->repeat_length, in.label_length + in.gap_along) * in.streams;
  if (n <= 0) return std::nullopt;
  return die_price_eur(n, die_perimeter_cm(in.label_length, in.label_height, n));
}

// An odd number of rewinds keeps the client's scheme; an even number, zero included, swaps 1-4
// with 5-8. With slitting alone scheme 1 stays 1, with neither slitting nor finishing it becomes
// 5. Schemes 9 and 10 are left as they are.
int printer_winding(int client_scheme, int finishing_operations, bool slitting_on) {
  int rewinds = finishing_operations + (slitting_on ? 1 : 0);
  if (rewinds % 2 != 0) return client_scheme;
  if (client_scheme >= 1 && client_scheme <= 4) return client_scheme + 4;
  if (client_scheme >= 5 && client_scheme <= 8) return client_scheme - 4;
  return client_scheme;
}

// The order of the texts must match the swap by 4 in printer_winding: entries 5 to 8 are the
// inside counterparts of 1 to 4. A scheme outside 1 to 10 gives an empty text.
std::string_view winding_text(int scheme) {
  static constexpr std::string_view texts[] = {"Головою вперед (Зовні)",
                                               "Ногами вперед (Зовні)",
                                               "Читається (Зовні)",
                                               "Не читається (Зовні)",
                                               "Головою вперед (Всередині)",
                                               "Ногами вперед (Всередині)",
                                               "Читається (Всередині)",
                                               "Не читається (Всередині)",
                                               "Не має значення",
                                               "Спеціальна"};
  return scheme >= 1 && scheme <= 10 ? texts[scheme - 1] : std::string_view{};
}

}  // namespace costing
