/*
 * Turns the loose JSON of an order into typed values and answers which badge, group or queue it
 * belongs to. Plain fields go through the ui readers; the print machine, queue positions,
 * estimates and two of the station fields go through planning_value, which treats a null
 * differently. The queue tests build on the field readers here, combining status, approval flags
 * and order number, while the stage questions are passed on to common. Nothing is cached, so each
 * call reads the order afresh.
 */
#include "ui/orders/record.hpp"

#include <cmath>

#include "ui/core/text.hpp"

namespace orders {

namespace st = common::status;

namespace {

// Planning's rule: the lower-case key decides whenever it is present.
const Json* planning_value(const Json& order, std::string_view key) {
  // find is only meaningful on an object, so any other kind of value counts as having no key.
  if (!order.is_object()) return nullptr;
  auto it = order.find(key);
  // A null here ends the search: {"printMachine": null, "PrintMachine": "A"} gives no machine. A
  // present value is returned as a pointer into the order, so it must not be used after the order
  // is changed or destroyed.
  if (it != order.end()) return it->is_null() ? nullptr : &*it;
  return ui::jget(order, key);
}

// Accepts a JSON number or a string that ui::parse_number can read. A bool, null, list or object
// gives nullopt, which lets callers tell "no number" from 0.
std::optional<double> number_of(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return ui::parse_number(v.get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<double> optional_number(const Json& rec, std::string_view key) {
  const Json* v = ui::jget(rec, key);
  if (!v) return std::nullopt;
  return number_of(*v);
}

// Compares the exact text, with no trimming or case folding, so a status with a stray space
// matches no group.
bool one_of(std::string_view status, std::initializer_list<std::string_view> values) {
  for (std::string_view v : values)
    if (status == v) return true;
  return false;
}

}  // namespace

std::int64_t id(const Json& order) {
  return ui::jint(order, "id");
}
std::string order_number(const Json& order) {
  return ui::jtext(order, "orderNumber");
}
std::string client_name(const Json& order) {
  return ui::jtext(order, "clientName");
}
std::string order_name(const Json& order) {
  return ui::jtext(order, "orderName");
}
std::string status(const Json& order) {
  return ui::jtext(order, "orderStatus");
}

std::string status_or_new(const Json& order) {
  std::string s = status(order);
  // Trimming only decides whether the text is blank; a status that is not blank is returned with
  // its spaces.
  return ui::trim(s).empty() ? std::string(st::kNew) : s;
}

std::string run_type(const Json& order) {
  return ui::jtext(order, "runType");
}

std::string manager_or_default(const Json& order) {
  std::string m = ui::jtext(order, "manager");
  return ui::trim(m).empty() ? std::string("Адміністратор") : m;
}

std::string mounting_numbers_or_dash(const Json& order) {
  std::string m = ui::jtext(order, "mountingNumbers");
  return ui::trim(m).empty() ? std::string("—") : m;
}

bool is_prepress_approved(const Json& order) {
  return ui::jbool(order, "isPrepressApproved");
}
bool is_tech_approved(const Json& order) {
  return ui::jbool(order, "isTechApproved");
}
bool is_fin_approved(const Json& order) {
  return ui::jbool(order, "isFinApproved");
}
bool is_supply_approved(const Json& order) {
  return ui::jbool(order, "isSupplyApproved");
}

std::optional<std::string> print_machine(const Json& order) {
  const Json* v = planning_value(order, "printMachine");
  // A machine stored as anything but a string counts as none. Only the empty string is refused: a
  // string of spaces is returned as it is.
  if (!v || !v->is_string() || v->get_ref<const std::string&>().empty()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<std::int64_t> queue_index(const Json& order, Stage stage) {
  const Json* v = planning_value(order, common::stage_info(stage).queue_key);
  if (!v) return std::nullopt;
  auto d = number_of(*v);
  // Infinity and NaN have no integer value, and casting them would be undefined behaviour, so they
  // count as no position.
  if (!d || !std::isfinite(*d)) return std::nullopt;
  // Cuts towards zero: 3.9 becomes 3 and -0.5 becomes 0.
  return static_cast<std::int64_t>(std::trunc(*d));
}

// Follows the same steps as queue_index but returns 0 where that gives nullopt, so a caller cannot
// tell a missing estimate from one of zero minutes.
std::int64_t estimate_minutes(const Json& order, Stage stage) {
  const Json* v = planning_value(order, common::stage_info(stage).estimate_key);
  if (!v) return 0;
  auto d = number_of(*v);
  if (!d || !std::isfinite(*d)) return 0;
  return static_cast<std::int64_t>(std::trunc(*d));
}

// Read with jtext and not planning_value, so the rule that a lower-case null decides is not
// applied here.
std::string start_time(const Json& order, Stage stage) {
  return ui::jtext(order, common::stage_info(stage).start_time_key);
}

bool is_lamination_first_part(const Json& order) {
  return common::is_lamination_first_part(order_number(order));
}

std::vector<MaterialEntry> materials(const Json& order) {
  std::vector<MaterialEntry> out;
  for (const Json& e : ui::jnested_list(order, "materialsJson")) {
    // Elements that are not objects are dropped, so an entry's index here can differ from its
    // index in the stored list.
    if (!e.is_object()) continue;
    MaterialEntry m;
    m.material_id = ui::jint(e, "materialId");
    m.material_name = ui::jtext(e, "materialName");
    m.calculated_quantity = ui::jnum(e, "calculatedQuantity");
    // Stays unset when missing or not a number. This matters because is_web() tests for presence:
    // a stored 0 still makes the entry a web material.
    m.linear_meters = optional_number(e, "linearMeters");
    m.unit = ui::jtext(e, "unit");
    m.substituted_material_name = ui::jtext(e, "substitutedMaterialName");
    m.substituted_calculated_quantity = optional_number(e, "substitutedCalculatedQuantity");
    out.push_back(std::move(m));
  }
  return out;
}

std::vector<PrintStation> stations(const Json& order) {
  std::vector<PrintStation> out;
  for (const Json& e : ui::jnested_list(order, "colorsJson")) {
    if (!e.is_object()) continue;
    PrintStation s;
    // An entry without a number is read as station 1, so several such entries share that number.
    s.station_number = ui::jint(e, "stationNumber", 1);
    s.ink_name = ui::jtext(e, "inkName");
    // A lower-case key that is present wins, as the station editors read them.
    if (const Json* a = planning_value(e, "aniloxId"))
      s.anilox_id = static_cast<std::int64_t>(number_of(*a).value_or(0));
    s.protocol_number = ui::jtext(e, "protocolNumber");
    // A null or unreadable percentage leaves the field unset, and to_json then leaves the key out.
    if (const Json* c = planning_value(e, "coveragePercent")) s.coverage_percent = number_of(*c);
    out.push_back(std::move(s));
  }
  return out;
}

Json to_json(const PrintStation& s) {
  Json j = {{"StationNumber", s.station_number},
            {"InkName", s.ink_name},
            {"AniloxId", s.anilox_id},
            {"ProtocolNumber", s.protocol_number}};
  // Tests for presence, not for a value above zero, so a coverage of 0 is still written.
  if (s.coverage_percent) j["CoveragePercent"] = *s.coverage_percent;
  return j;
}

// Takes the exact status text. Only kPrintPlan and kPrinting pulse; statuses with no line here,
// such as kInPost, kSlitting, kDone and kArchive, end up grey.
Badge status_badge(std::string_view s) {
  if (s == st::kNew) return {BadgeColour::sky, false};
  if (s == st::kApproved) return {BadgeColour::indigo, false};
  if (s == st::kAwaitingMaterials) return {BadgeColour::amber, false};
  if (s == st::kPrintPlan) return {BadgeColour::blue, true};
  if (s == st::kPrinting) return {BadgeColour::green, true};
  if (s == st::kCompleted) return {BadgeColour::teal, false};
  if (s == st::kShipped) return {BadgeColour::slate, false};
  if (s == st::kRejected) return {BadgeColour::red, false};
  return {BadgeColour::grey, false};
}

BadgeColour run_type_badge(std::string_view r) {
  if (r == common::run_type::kNew) return BadgeColour::blue;
  if (r == common::run_type::kCorrected) return BadgeColour::amber;
  // Any other text lands here, including the empty run type of an order that has none.
  return BadgeColour::purple;
}

// Class names are spelt out whole because Tailwind finds them by scanning source text; names
// joined at run time would get no styles. The views point at string literals, so they stay valid
// for the whole run.
std::string_view badge_classes(BadgeColour colour) {
  switch (colour) {
    case BadgeColour::sky:
      return "bg-sky-100 text-sky-700 dark:bg-sky-900/40 dark:text-sky-300";
    case BadgeColour::indigo:
      return "bg-indigo-100 text-indigo-700 dark:bg-indigo-900/40 dark:text-indigo-300";
    case BadgeColour::amber:
      return "bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300";
    case BadgeColour::blue:
      return "bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300";
    case BadgeColour::green:
      return "bg-green-100 text-green-700 dark:bg-green-900/40 dark:text-green-300";
    case BadgeColour::teal:
      return "bg-teal-100 text-teal-700 dark:bg-teal-900/40 dark:text-teal-300";
    case BadgeColour::slate:
      return "bg-slate-200 text-slate-700 dark:bg-slate-700/60 dark:text-slate-200";
    case BadgeColour::red:
      return "bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300";
    case BadgeColour::purple:
      return "bg-purple-100 text-purple-700 dark:bg-purple-900/40 dark:text-purple-300";
    case BadgeColour::grey:
      // Grey shares the return after the switch, which also covers a value outside the enum. With
      // no default label, compilers can warn when a new colour has no case.
      break;
  }
  return "bg-gray-100 text-gray-700 dark:bg-gray-800 dark:text-gray-300";
}

// Not the opposite of is_register_completed: kRejected, kDone, kInPost and kSlitting are in
// neither list. An order without a status counts as active only if the caller passes
// status_or_new, which turns it into kNew.
bool is_register_active(std::string_view s) {
  return one_of(s,
                {st::kNew, st::kApproved, st::kAwaitingMaterials, st::kPrintPlan, st::kPrinting});
}

bool is_register_completed(std::string_view s) {
  return one_of(s, {st::kCompleted, st::kShipped, st::kArchive});
}

// An order without a status stays in the queue, since only the listed statuses remove it.
bool in_prepress_queue(const Json& order) {
  return !one_of(status(order), {st::kDone, st::kRejected, st::kArchive}) &&
         !is_prepress_approved(order) && !is_lamination_first_part(order);
}

bool in_approval_queue(const Json& order, ApprovalRole role) {
  // Each role looks at its own flag alone: an order approved by tech but not by fin leaves the
  // first queue and stays in the second. Unlike the prepress queue, kDone does not remove an order
  // here.
  bool approved = role == ApprovalRole::tech ? is_tech_approved(order) : is_fin_approved(order);
  return !approved && !one_of(status(order), {st::kRejected, st::kArchive}) &&
         !is_lamination_first_part(order);
}

// Passes the raw status, so a missing one reaches common as empty text and not as kNew.
bool is_ready_for_plan(const Json& order, Stage stage) {
  return common::is_ready_for(stage, status(order));
}

bool is_in_queue(const Json& order, Stage stage) {
  return common::is_queued_in(stage, status(order));
}

bool is_in_progress(std::string_view s) {
  return one_of(s, {st::kPrinting, st::kInPost, st::kSlitting});
}

}  // namespace orders
