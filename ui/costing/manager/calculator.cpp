/*
 * Keeps the state of a costing form and the values derived from it in step. Lists from the server
 * fill m_ref and the client and die lists; the setters and type() write m_in, and changes of size,
 * gaps, streams or repeat refresh the die price and, where it depends on them, the web width. Each
 * calculation ends in calculate_with(), which stores the result and writes the price and web width
 * back into m_in. A net cost above zero means there is a result, and only then do edits
 * recalculate. Messages wait in m_alert, one at a time, for take_alert().
 */
#include "ui/costing/manager/calculator.hpp"

#include <algorithm>
#include <cmath>

#include "ui/core/format.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

constexpr const char* kNeedLabelSize = "Введіть Довжину та Висоту етикетки!";
constexpr const char* kFixFields = "Виправте значення, позначені під полями.";

std::string repeat_text(const Repeat& r) {
  return "Z " + std::to_string(r.z) + " (" + fixed(r.repeat_length, 1) + " мм)";
}

// "2026-12-28" -> "28.12.2026"; other texts as they are.
std::string date_text(const std::string& iso) {
  // Only the length and the two dashes are checked, not the digits; that is enough to keep the
  // substr calls inside the text.
  if (iso.size() == 10 && iso[4] == '-' && iso[7] == '-')
    return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
  return iso;
}

}  // namespace

// An empty list still sets the default machines and puts a press into m_print, so the form works
// before the server has answered.
Calculator::Calculator() {
  set_profiles(Json::array());
}

// --- lists -------------------------------------------------------------------

void Calculator::set_profiles(const Json& list) {
  // from_json() reads all the lists at once, so the others are passed empty and only the profiles
  // are taken over. Assigning the whole parsed reference would wipe the materials, aniloxes and
  // repeats already loaded.
  CostingReference parsed =
      CostingReference::from_json(list, Json::array(), Json::array(), Json::array());
  m_ref.profiles = std::move(parsed.profiles);
  // Loading profiles puts the defaults in place of the machines chosen before.
  m_machines = default_machines(m_ref.profiles);
  m_print = profiles_of_kind(m_ref.profiles, MachineKind::Print);
  // Without a press in the list, the default one is offered, so m_print is never empty after this.
  if (m_print.empty()) m_print.push_back(m_machines.print);
  m_post = profiles_of_kind(m_ref.profiles, MachineKind::PostPress);
  m_slit = profiles_of_kind(m_ref.profiles, MachineKind::Slitting);
  // The press may have changed, so the colour count and its ink rows are fitted to its units
  // again.
  set_colour_count(m_in, m_in.colors, m_machines.print.max_colors);
}

void Calculator::set_nbu_euro_rate(std::optional<double> rate) {
  m_ref.nbu_euro_rate = rate;
}

void Calculator::set_clients(const Json& list) {
  // Cleared before the check, so an answer that is no array leaves no clients rather than the old
  // ones.
  m_clients.clear();
  if (!list.is_array()) return;
  for (const auto& r : list) {
    if (!r.is_object()) continue;
    m_clients.push_back({std::string(trim(text_field(r, "id"))), text_field(r, "name"),
                         number_field(r, "clientCode")});
  }
}

void Calculator::add_client(const Json& r) {
  if (!r.is_object()) return;
  m_clients.push_back({std::string(trim(text_field(r, "id"))), text_field(r, "name"),
                       number_field(r, "clientCode")});
}

// Clients without a code are passed over: codes 3, 7 and none give 8. With no code above zero the
// answer is 1.
int Calculator::next_client_code() const {
  double top = 0;
  for (const auto& c : m_clients)
    if (c.code && *c.code > top) top = *c.code;
  return static_cast<int>(top) + 1;
}

void Calculator::set_raports(const Json& list) {
  m_ref.repeats =
      CostingReference::from_json(Json::array(), Json::array(), Json::array(), list).repeats;
  // The die price is worked out from m_ref, so it is refreshed once the new repeats are in place.
  update_die_price();
}

void Calculator::set_working_dies(const Json& list) {
  m_working = dies_from_json(list);
}
void Calculator::set_calculated_dies(const Json& list) {
  m_calculated = dies_from_json(list);
}

void Calculator::set_materials(const Json& list) {
  m_ref.materials =
      CostingReference::from_json(Json::array(), list, Json::array(), Json::array()).materials;
}

void Calculator::set_aniloxes(const Json& list) {
  m_ref.aniloxes =
      CostingReference::from_json(Json::array(), Json::array(), list, Json::array()).aniloxes;
}

int Calculator::colour_limit() const {
  // The namespace is needed: a plain colour_limit would find this member, which takes no argument.
  return costing::colour_limit(m_machines.print.max_colors);
}

// --- choices -------------------------------------------------------------------

void Calculator::choose_print(int id) {
  // An unknown id leaves the current press, as there is always one; choose_post() and
  // choose_slit() clear their choice first, so there an unknown id means none.
  for (const auto& p : m_print)
    if (p.id == id) m_machines.print = p;
  // A press with fewer units sets the count back; the rows follow.
  set_colour_count(m_in, m_in.colors, m_machines.print.max_colors);
}

void Calculator::choose_post(int id) {
  m_machines.post_press.reset();
  for (const auto& p : m_post)
    if (p.id == id) m_machines.post_press = p;
}

void Calculator::choose_slit(int id) {
  m_machines.slitting.reset();
  for (const auto& p : m_slit)
    if (p.id == id) m_machines.slitting = p;
}

void Calculator::set_client(std::string name) {
  m_in.client = std::move(name);
}
void Calculator::set_order_name(std::string name) {
  m_in.order_name = std::move(name);
}
void Calculator::set_ship_date(std::string iso_date) {
  m_ship_date = std::move(iso_date);
}
void Calculator::set_run_type(std::string type) {
  m_in.run_type = std::move(type);
}

// Gives a reference into m_in, so that set_material() and reset() share one mapping from slot to
// field.
std::string& Calculator::slot_id(Slot slot) {
  switch (slot) {
    case Slot::Material1:
      return m_in.material1_id;
    case Slot::Material2:
      return m_in.material2_id;
    case Slot::ColdFoil:
      return m_in.cold_foil_id;
    case Slot::Foil2:
      return m_in.foil2_id;
    case Slot::Bopp:
      return m_in.bopp_id;
    case Slot::Bopet:
      return m_in.bopet_id;
  }
  // Reached only by a value outside the enum; the function has to return some field.
  return m_in.material1_id;
}

void Calculator::set_material(Slot slot, std::string id) {
  slot_id(slot) = std::move(id);
}

void Calculator::set_ink(size_t row, std::string id) {
  // A row beyond the current colour count is ignored.
  if (row < m_in.ink_rows.size()) m_in.ink_rows[row].ink_id = std::move(id);
}
void Calculator::set_anilox(size_t row, std::string id) {
  if (row < m_in.ink_rows.size()) m_in.ink_rows[row].anilox_id = std::move(id);
}

void Calculator::set_repeat(std::string id) {
  m_in.repeat_id = std::move(id);
  update_die_price();
}

void Calculator::set_slitting(bool on) {
  m_in.slitting_on = on;
}
void Calculator::set_core(std::string core) {
  m_in.core_diameter = std::move(core);
}
void Calculator::set_winding(int scheme) {
  // Schemes run from 1 to 10; any other number leaves the last one.
  if (scheme >= 1 && scheme <= 10) m_in.winding = scheme;
}

void Calculator::set_new_die(bool on) {
  m_in.new_die = on;
  update_die_price();
}

void Calculator::set_congreve(bool on) {
  m_in.congreve = on;
}
void Calculator::set_screen(bool on) {
  m_in.screen = on;
}
void Calculator::set_screen_ink(std::string id) {
  m_in.screen_ink_id = std::move(id);
}
void Calculator::set_hot_foil(bool on) {
  m_in.hot_foil = on;
}
void Calculator::set_hot_foil_material(std::string id) {
  m_in.hot_foil_material_id = std::move(id);
}

void Calculator::set_include(Include which, bool on) {
  IncludeFlags& f = m_in.include;
  switch (which) {
    case Include::Inks:
      f.inks = on;
      break;
    case Include::Die:
      f.die = on;
      break;
    case Include::PostPress:
      f.post_press = on;
      break;
    case Include::Cliche:
      f.cliche = on;
      break;
    case Include::Energy:
      f.energy = on;
      break;
    case Include::Slitting:
      f.slitting = on;
      break;
  }
  // The flags change what the cost includes, so a result on show is calculated again, provided the
  // layout is complete.
  recalculate_after_change(true);
}

void Calculator::set_web_width_typed(std::string_view text) {
  // Unreadable text and values outside 0 to 10000 give 0. The range is checked before the cast,
  // which cuts a fraction: 330.7 becomes 330.
  auto v = parse_typed_number(text);
  // Lasts until the next layout change or calculation, which write their own.
  m_in.web_width = v && *v >= 0 && *v <= 10000 ? static_cast<int>(*v) : 0;
}

// --- typed numbers -------------------------------------------------------------

void Calculator::type(Entry entry, std::string_view text, size_t row) {
  EntryValue v = read_entry(entry, text);
  // The row is part of the key, so each ink row's coverage has its own error; the other fields use
  // row 0 by default.
  auto key = std::make_pair(entry, row);
  // Returning here leaves the last good value in m_in, while the stored error makes calculate()
  // refuse.
  if (v.error) {
    m_errors[key] = *v.error;
    return;
  }
  m_errors.erase(key);
  const double x = v.value;
  const int n = static_cast<int>(x);  // whole entries are in range, so this fits
  switch (entry) {
    case Entry::Quantity:
      m_in.quantity = n;
      recalculate_after_change(false);
      break;
    case Entry::Colours:
      set_colours(n);
      break;
    case Entry::Plates:
      m_in.new_cliches = n;
      break;
    case Entry::LabelsPerRoll:
      m_in.labels_per_roll = n;
      break;
    case Entry::TubePrice:
      m_in.tube_price = x;
      break;
    case Entry::LabelLength:
      m_in.label_length = x;
      // The length does not enter the web width, so only the die price is refreshed; height, gap
      // across and streams go through after_layout_change().
      update_die_price();
      break;
    case Entry::GapAlong:
      m_in.gap_along = x;
      update_die_price();
      break;
    case Entry::LabelHeight:
      m_in.label_height = x;
      after_layout_change();
      break;
    case Entry::GapAcross:
      m_in.gap_across = x;
      after_layout_change();
      break;
    case Entry::Streams:
      m_in.streams = n;
      after_layout_change();
      break;
    case Entry::ScreenCoverage:
      m_in.screen_coverage = n;
      break;
    case Entry::InkCoverage:
      if (row < m_in.ink_rows.size()) m_in.ink_rows[row].coverage = n;
      break;
    case Entry::Margin:
      m_in.margin = x;
      m_in.mode = PricingMode::Margin;
      // Typing a margin recalculates only when an earlier calculation gave a net cost; before that
      // the value and the mode are just kept.
      if (m_net_cost > 0 && m_in.quantity > 0) calculate_with(m_in.quantity, x);
      break;
    case Entry::PricePerLabel:
      m_in.price_per_label = x;
      m_in.mode = PricingMode::Price;
      if (m_net_cost > 0 && m_in.quantity > 0) {
        double margin = margin_for_price(x, m_in.quantity, m_net_cost);
        // The field shows two decimals but the calculation takes the full margin: for 33.3333 the
        // field holds 33.33, and 33.3333 is passed on. Calculating with the rounded one could move
        // the price away from what was typed.
        m_in.margin = round_to(margin, 2);
        calculate_with(m_in.quantity, margin);
      }
      break;
  }
}

const std::string* Calculator::error(Entry entry, size_t row) const {
  auto it = m_errors.find({entry, row});
  return it == m_errors.end() ? nullptr : &it->second;
}

// Too high a count raises an alert but is still handed on, together with the press's maximum, to
// set_colour_count().
void Calculator::set_colours(int count) {
  int limit = colour_limit();
  if (count > limit) alert(too_many_colours_message(limit));
  set_colour_count(m_in, count, m_machines.print.max_colors);
  // Rows cut away take their coverage errors with them.
  for (auto it = m_errors.begin(); it != m_errors.end();) {
    // Going from 6 rows to 4 drops the errors of rows 4 and 5 and keeps that of row 3. An error
    // left for a row that is gone could not be corrected and would block calculate().
    bool gone = it->first.first == Entry::InkCoverage && it->first.second >= m_in.ink_rows.size();
    it = gone ? m_errors.erase(it) : std::next(it);
  }
}

void Calculator::after_layout_change() {
  // Without streams or a height there is no width to work out, so the last one stays.
  if (m_in.streams > 0 && m_in.label_height > 0)
    m_in.web_width = web_width_mm(m_in.label_height, m_in.gap_across, m_in.streams);
  update_die_price();
}

void Calculator::update_die_price() {
  // When no price can be given, the last one stays; reset() therefore sets it to 0 itself.
  if (auto price = die_price_for(m_in, m_ref)) m_die_price = *price;
}

// --- actions -------------------------------------------------------------------

void Calculator::calculate() {
  if (has_errors()) {
    // The map is ordered by entry and then by row, so the alert quotes the first error in that
    // order, not the latest one typed.
    alert(std::string(kFixFields) + "\n" + m_errors.begin()->second);
    return;
  }
  calculate_with(m_in.quantity, m_in.margin);
}

// The single place where a result is stored. Quantity and margin are arguments because the margin
// may be finer than the rounded one in m_in; they are not written back here, so callers set the
// fields themselves.
void Calculator::calculate_with(int quantity, double margin) {
  CalcOutcome outcome = costing::calculate(m_in, m_ref, m_machines, quantity, margin);
  // A failed calculation leaves the previous result, card and net cost as they were, and raises an
  // alert only if it brings a message.
  if (!outcome) {
    if (!outcome.message().empty()) alert(std::string(outcome.message()));
    return;
  }
  m_result = std::move(outcome.result);
  m_card = m_result->calculations_text;
  m_net_cost = m_result->subtotal_cost;
  // Both fields follow the result: a price of 0.12346 is shown as 0.1235, and the width replaces
  // one that was typed.
  m_in.price_per_label = round_to(m_result->price_per_label, 4);
  m_in.web_width = m_result->material_web_width;
}

// Called after a change of quantity or of an include flag. Only the flags ask for the layout
// check, and an incomplete layout then ends it without an alert.
void Calculator::recalculate_after_change(bool needs_layout) {
  if (!(m_net_cost > 0)) return;
  if (needs_layout &&
      (!(m_in.label_length > 0) || !(m_in.label_height > 0) || trim(m_in.repeat_id).empty()))
    return;
  auto margin = margin_after_change(m_in, m_ref, m_machines, m_in.quantity);
  if (!margin) return;
  // In Price mode the margin is what moves, so its field is rewritten, rounded to two decimals;
  // the calculation still gets the full value.
  if (m_in.mode == PricingMode::Price) m_in.margin = round_to(*margin, 2);
  calculate_with(m_in.quantity, *margin);
}

// Takes several defaults from a fresh CalcInputs. The chosen machines, ship date, include flags
// and roll settings are not touched.
void Calculator::reset() {
  CalcInputs d;
  m_in.client.clear();
  m_in.order_name.clear();
  for (Slot s :
       {Slot::Material1, Slot::Material2, Slot::ColdFoil, Slot::Foil2, Slot::Bopp, Slot::Bopet})
    slot_id(s).clear();
  m_in.repeat_id.clear();
  m_in.quantity = d.quantity;
  m_in.colors = 0;
  m_in.new_cliches = 0;
  m_in.ink_rows.clear();
  m_in.label_length = m_in.label_height = m_in.gap_along = 0;
  m_in.gap_across = d.gap_across;
  m_in.streams = 1;
  m_in.new_die = true;
  m_in.die_name.clear();
  m_in.existing_die_picked = false;
  m_in.congreve = m_in.screen = m_in.hot_foil = false;
  m_in.margin = d.margin;
  m_in.price_per_label = 0;
  m_in.mode = PricingMode::Margin;
  m_in.run_type = d.run_type;
  m_die_price = 0;
  m_card = kResultPrompt;
  m_result.reset();
  // With the net cost back at 0, typing into the cleared form does not recalculate until the next
  // calculation succeeds.
  m_net_cost = 0;
  m_errors.clear();
}

void Calculator::load(CalcInputs inputs) {
  m_in = std::move(inputs);
  m_errors.clear();
  m_result.reset();
  m_card = kResultPrompt;
  // The old cost belongs to the replaced inputs; left in place, it would let later edits
  // recalculate even when the loaded form could not be calculated.
  m_net_cost = 0;
  update_die_price();
  // The repeat must be found in the loaded list, so before set_raports() has supplied it the
  // inputs are only stored.
  if (m_in.label_length > 0 && m_in.label_height > 0 && m_in.streams > 0 &&
      m_ref.repeat(m_in.repeat_id)) {
    calculate_with(m_in.quantity, m_in.margin);
    // Loading is not a request to calculate, so an alert raised by a failed calculation is
    // dropped.
    m_alert.reset();
  }
}

std::optional<DiePicks> Calculator::pick_dies() {
  if (!(m_in.label_length > 0) || !(m_in.label_height > 0)) {
    alert(kNeedLabelSize);
    return std::nullopt;
  }
  // Opening the picker already returns the form to a new die and refreshes its price, even if
  // nothing is picked afterwards.
  m_in.existing_die_picked = false;
  m_in.new_die = true;
  update_die_price();
  DiePicks picks;
  // Lists without a match come back empty inside a filled result; nullopt is kept for a missing
  // label size.
  picks.working = match_dies(m_working, m_in.label_length, m_in.label_height);
  picks.calculated = match_dies(m_calculated, m_in.label_length, m_in.label_height);
  picks.gaps = gap_variants(m_ref.repeats, m_in.label_length);
  return picks;
}

// Shared by both kinds of die: an existing one turns new_die off, a calculated one turns it on.
// The name falls back to the given text when the die has none.
void Calculator::take_die(const Die& d, bool existing, const char* unnamed) {
  m_in.existing_die_picked = existing;
  m_in.new_die = !existing;
  m_in.die_name = d.name.empty() ? unnamed : d.name;
  m_in.label_length = d.length;
  m_in.label_height = d.height;
  m_in.gap_along = d.gap_along;
  m_in.gap_across = d.gap_across;
  m_in.streams = d.streams;
  // The first repeat with the die's z is taken; without one, the repeat chosen before stays.
  for (const auto& r : m_ref.repeats)
    if (r.z == d.z) {
      m_in.repeat_id = r.id;
      break;
    }
  // The die's values replace whatever was refused in these fields, so their errors go too, or
  // calculate() would still stop on them.
  for (Entry e :
       {Entry::LabelLength, Entry::LabelHeight, Entry::GapAlong, Entry::GapAcross, Entry::Streams})
    m_errors.erase({e, 0});
  // Runs last because the web width and die price are worked out from the fields set above.
  after_layout_change();
}

void Calculator::choose_working_die(const DieMatch& match) {
  take_die(match.die, true, "Наявний нож");
}

void Calculator::choose_calculated_die(const DieMatch& match) {
  take_die(match.die, false, "Розрахунковий ніж");
}

// A variant changes only the gap along the web and the repeat. The web width depends on neither,
// so refreshing the die price is enough.
void Calculator::choose_gap(const GapVariant& gap) {
  m_in.existing_die_picked = false;
  m_in.new_die = true;
  m_in.die_name.clear();
  m_in.gap_along = gap.gap;
  m_in.repeat_id = gap.repeat_id;
  m_errors.erase({Entry::GapAlong, 0});
  update_die_price();
}

std::vector<MatrixRow> Calculator::open_matrix() {
  auto rows = price_matrix(m_in, m_ref, m_machines);
  if (rows.empty()) alert(std::string(kMatrixNeedsLayout));
  return rows;
}

void Calculator::apply_matrix_row(const MatrixRow& row, bool from_price) {
  m_in.quantity = row.quantity;
  // The row's margin is rounded before it is used, so field and calculation agree here, unlike
  // after a typed price.
  double margin = round_to(from_price ? row.real_margin() : row.margin, 2);
  m_in.margin = margin;
  // A successful calculation below writes the price again from its own result; this value stays
  // only if it fails.
  m_in.price_per_label = round_to(row.price_per_label, 4);
  m_in.mode = from_price ? PricingMode::Price : PricingMode::Margin;
  for (Entry e : {Entry::Quantity, Entry::Margin, Entry::PricePerLabel}) m_errors.erase({e, 0});
  calculate_with(row.quantity, margin);
}

std::optional<std::string> Calculator::take_alert() {
  auto out = std::move(m_alert);
  // Moving from an optional leaves it engaged, so without the reset a second call would return an
  // alert again.
  m_alert.reset();
  return out;
}

// --- summaries -----------------------------------------------------------------

std::string Calculator::summary(int module) const {
  const std::string dot = " • ";
  switch (module) {
    case 1:
      if (m_in.client.empty()) return "Дані клієнта та назва замовлення не вказані";
      return "Клієнт: " + m_in.client + dot +
             "Замовлення: " + (m_in.order_name.empty() ? "—" : m_in.order_name) + dot +
             "Дата: " + (m_ship_date.empty() ? "—" : date_text(m_ship_date));
    case 2: {
      std::string material = "Немає";
      // A blank id means nothing was chosen; an id that is not in the loaded list gets its own
      // text, so the two cases can be told apart.
      if (!trim(m_in.material1_id).empty()) {
        const Material* m = m_ref.material(m_in.material1_id);
        material = m != nullptr ? m->name : "Невідомий матеріал";
      }
      std::string repeat = "Не обрано";
      if (!trim(m_in.repeat_id).empty()) {
        const Repeat* r = m_ref.repeat(m_in.repeat_id);
        repeat = r != nullptr ? repeat_text(*r) : "Невідомий рапорт";
      }
      std::string text = "Матеріал: " + material + dot +
                         "Тираж: " + ui::fmt_grouped(m_in.quantity) + " шт." + dot +
                         "Рапорт: " + repeat;
      if (m_in.colors > 0)
        text += dot + "Кольорів: " + std::to_string(m_in.colors) +
                " (кліше: " + std::to_string(m_in.new_cliches) + ")";
      return text;
    }
    case 3: {
      if (m_in.colors == 0) return "Друкарські секції не використовуються (0 кольорів)";
      int chosen = 0;
      // Counts rows with an ink chosen, where blanks do not count: 4 colours with 3 inks read "3
      // із 4".
      for (const auto& r : m_in.ink_rows) chosen += trim(r.ink_id).empty() ? 0 : 1;
      return "Активно секцій: " + std::to_string(m_in.colors) + dot +
             "Налаштовано фарб: " + std::to_string(chosen) + " із " + std::to_string(m_in.colors);
    }
    case 4:
      if (!m_in.slitting_on) return "Без порізки та перемотки";
      return "Перемотка: " + std::to_string(m_in.labels_per_roll) + " ет/рул" + dot +
             "Втулка: " + m_in.core_diameter + dot + "Схема намотки: №" +
             std::to_string(m_in.winding);
    case 5: {
      std::string die =
          m_in.new_die
              ? "Новий штамп"
              : "Існуючий штамп (" + (m_in.die_name.empty() ? "не обрано" : m_in.die_name) + ")";
      return die + dot + "Розмір етикетки: " + as_is(m_in.label_length) + "x" +
             as_is(m_in.label_height) + " мм" + dot + "Струмків: " + std::to_string(m_in.streams) +
             dot + "Зазор: " + as_is(m_in.gap_across) + " мм";
    }
    case 6: {
      std::vector<std::string> on;
      if (m_in.congreve) on.push_back("Конгрев");
      if (m_in.screen) on.push_back("Трафарет");
      if (m_in.hot_foil) on.push_back("Гаряча фольга");
      if (on.empty()) return "Пост-обробка не вибрана";
      std::string text = "Активовано: ";
      // The comma goes before each item but the first, so the list has none at its end.
      for (size_t i = 0; i < on.size(); ++i) text += (i ? ", " : "") + on[i];
      return text;
    }
    case 7: {
      const IncludeFlags& f = m_in.include;
      std::vector<std::string> on;
      if (f.inks) on.push_back("Фарби");
      if (f.die) on.push_back("Штамп");
      if (f.post_press) on.push_back("Post press");
      if (f.cliche) on.push_back("Кліше");
      if (f.energy) on.push_back("Енергія");
      if (f.slitting) on.push_back("Порізка");
      std::string list;
      for (size_t i = 0; i < on.size(); ++i) list += (i ? ", " : "") + on[i];
      return "Маржа: " + as_is(m_in.margin) + "%" + dot +
             "Враховано: " + (list.empty() ? "Нічого" : list);
    }
  }
  // A module number outside 1 to 7 gives an empty text.
  return {};
}

}  // namespace costing
