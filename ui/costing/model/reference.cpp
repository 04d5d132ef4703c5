/*
 * Reads the server's JSON lists into typed records, looks records up by id, name or width, and
 * picks the machines and euro rate for a calculation. from_json fills the lists in their given
 * order, and that order matters afterwards: lookups return the first match and default_machines
 * takes the first profile of a kind. The lookups hand out pointers into the lists, while the
 * machine choice holds copies.
 */
#include "ui/costing/model/reference.hpp"

#include <cmath>
#include <cstdlib>

#include "common/material_mass.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

// Trimmed on reading, as by_id trims the id it is asked for, so blanks on either side cannot
// prevent a match.
std::string id_of(const Json& record) {
  return std::string(trim(text_field(record, "id")));
}

// Elements that are not objects are dropped, so the result can be shorter than the array and
// positions in the two need not agree.
template <class T, class Read>
std::vector<T> list_of(const Json& array, Read read) {
  std::vector<T> out;
  if (!array.is_array()) return out;
  for (const auto& record : array)
    if (record.is_object()) out.push_back(read(record));
  return out;
}

// The pointer refers into the list and is valid only until that list is changed or destroyed. A
// blank id means nothing chosen and is refused before the search; otherwise it would match a
// record whose own id is empty.
template <class T>
const T* by_id(const std::vector<T>& list, std::string_view id) {
  auto wanted = trim(id);
  if (wanted.empty()) return nullptr;
  for (const auto& item : list)
    if (item.id == wanted) return &item;
  return nullptr;
}

}  // namespace

// The category is compared exactly, with no trimming or case folding. An empty or unknown category
// therefore counts as a printing press.
MachineKind MachineProfile::kind() const {
  if (category == kPostPressCategory) return MachineKind::PostPress;
  if (category == kSlittingCategory) return MachineKind::Slitting;
  return MachineKind::Print;
}

// Values are passed on as optionals without defaults, so the code that uses them can still tell a
// missing value from a zero. Only the id has a fallback: it stays 0 when absent, and a fraction is
// cut off by the cast.
MachineProfile machine_profile_from_json(const Json& r) {
  MachineProfile p;
  if (auto id = number_field(r, "id")) p.id = static_cast<int>(*id);
  p.machine_name = text_field(r, "machineName");
  p.category = text_field(r, "category");
  p.max_colors = number_field(r, "maxColors");
  p.print_speed_m_min = number_field(r, "printSpeedMMin");
  p.base_setup_time_min = number_field(r, "baseSetupTimeMin");
  p.setup_time_per_color_min = number_field(r, "setupTimePerColorMin");
  p.setup_meters_per_color = number_field(r, "setupMetersPerColor");
  p.roll_change_meters = number_field(r, "rollChangeMeters");
  p.idle_power_kw = number_field(r, "idlePowerKw");
  p.lamp_power_kw = number_field(r, "lampPowerKw");
  p.orthotec_power_kw = number_field(r, "orthotecPowerKw");
  p.slitter_power_kw = number_field(r, "slitterPowerKw");
  p.congreve_strokes = number_field(r, "orthotecCongreveStrokes");
  p.congreve_setup_min = number_field(r, "orthotecCongreveSetupMin");
  p.screen_strokes = number_field(r, "orthotecScreenStrokes");
  p.screen_setup_min = number_field(r, "orthotecScreenSetupMin");
  p.hot_stamping_strokes = number_field(r, "orthotecHotStampingStrokes");
  p.hot_stamping_setup_min = number_field(r, "orthotecHotStampingSetupMin");
  p.slitter_limit1 = number_field(r, "slitterLimit1");
  p.slitter_speed1 = number_field(r, "slitterSpeed1");
  p.slitter_limit2 = number_field(r, "slitterLimit2");
  p.slitter_speed2 = number_field(r, "slitterSpeed2");
  p.slitter_speed3 = number_field(r, "slitterSpeed3");
  p.slitter_roll_change_min = number_field(r, "slitterRollChangeMin");
  p.euro_rate = number_field(r, "euroRate");
  p.use_manual_euro_rate = flag_field(r, "useManualEuroRate");
  p.cliche_price_cm2 = number_field(r, "clichePriceCm2");
  p.electricity_price_kwh = number_field(r, "electricityPriceKwh");
  return p;
}

// The category stays empty, which makes kind() answer Print. Id 1 is the id financial_source looks
// for first, so this profile can also serve as the source of the financial constants. Fields not
// set here, such as setup_time_per_color_min, remain missing.
MachineProfile builtin_print_profile() {
  MachineProfile p;
  p.id = 1;
  p.machine_name = "Orthotec";
  p.max_colors = 8;
  p.print_speed_m_min = 35;
  p.base_setup_time_min = 60;
  p.setup_meters_per_color = 50;
  p.roll_change_meters = 50;
  p.cliche_price_cm2 = 0.74;
  p.idle_power_kw = 20;
  p.lamp_power_kw = 7;
  p.electricity_price_kwh = 8.5;
  p.slitter_power_kw = 5;
  p.orthotec_power_kw = 15;
  p.euro_rate = 42.5;
  p.use_manual_euro_rate = false;
  return p;
}

Material material_from_json(const Json& r) {
  Material m;
  m.id = id_of(r);
  m.name = text_field(r, "name");
  m.category = text_field(r, "category");
  m.width = number_field(r, "width");
  m.price_per_unit = number_field(r, "pricePerUnit");
  m.thickness = number_field(r, "thickness");
  m.sub_category = text_field(r, "subCategory");
  m.density = number_field(r, "density");
  return m;
}

double Material::mass_per_square_metre() const {
  return common::mass_per_square_metre(thickness, density, name, sub_category, category)
      .value_or(0);
}

Anilox anilox_from_json(const Json& r) {
  Anilox a;
  a.id = id_of(r);
  a.lineature = number_field(r, "lineature");
  a.volume = number_field(r, "volume");
  a.comment = text_field(r, "comment");
  return a;
}

// Unlike the optional numbers of the other records, a missing z or repeat length becomes 0 here,
// so the two cases cannot be told apart later.
Repeat repeat_from_json(const Json& r) {
  Repeat x;
  x.id = id_of(r);
  x.z = static_cast<int>(number_field(r, "z").value_or(0));
  x.repeat_length = number_field(r, "repeatLength").value_or(0);
  return x;
}

// The NBU rate is not part of these lists: nbu_euro_rate stays empty until the caller sets it, and
// effective_euro_rate uses 43 in the meantime.
CostingReference CostingReference::from_json(const Json& profiles, const Json& materials,
                                             const Json& aniloxes, const Json& raports) {
  CostingReference ref;
  ref.profiles = list_of<MachineProfile>(profiles, machine_profile_from_json);
  ref.materials = list_of<Material>(materials, material_from_json);
  ref.aniloxes = list_of<Anilox>(aniloxes, anilox_from_json);
  ref.repeats = list_of<Repeat>(raports, repeat_from_json);
  return ref;
}

const Material* CostingReference::material(std::string_view id) const {
  return by_id(materials, id);
}
const Anilox* CostingReference::anilox(std::string_view id) const {
  return by_id(aniloxes, id);
}
const Repeat* CostingReference::repeat(std::string_view id) const {
  return by_id(repeats, id);
}

const Material* CostingReference::material_named(std::string_view name) const {
  std::string wanted = lower(trim(name));
  for (const auto& m : materials) {
    // Lower-casing keeps the byte length of the letters it folds, so records of
    // another length are passed over without folding them (lists run to hundreds).
    auto candidate = trim(m.name);
    if (candidate.size() == wanted.size() && lower(candidate) == wanted) return &m;
  }
  return nullptr;
}

namespace {

// The width after the last slash of a variant name, in metres; nullopt when the
// name has no slash or no number after it.
std::optional<double> variant_width(std::string_view name, std::string_view* base) {
  // Searching from the end lets the base contain slashes itself: "A / B / 0.33" splits into "A /
  // B" and 0.33.
  auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string number(trim(name.substr(slash + 1)));
  // In the C locale strtod stops at a comma, so "0,330" would be read as 0 with ",330" left over.
  for (char& c : number)
    if (c == ',') c = '.';
  // strtod would also accept a sign, "inf" or "nan"; demanding a leading digit rules these out.
  if (number.empty() || !(number[0] >= '0' && number[0] <= '9')) return std::nullopt;
  char* end = nullptr;
  double width = std::strtod(number.c_str(), &end);
  // The number must use up the whole text, so "0.33 m" is no width. The finite check rejects
  // values that overflow, such as "1e999". The base is written only after both checks pass.
  if (end != number.c_str() + number.size() || !std::isfinite(width)) return std::nullopt;
  *base = trim(name.substr(0, slash));
  return width;
}

}  // namespace

// Two passes: for 0.33 the first looks up the name with the width written to 3 decimals, and only
// if that fails does the second parse each name and compare widths as numbers. An exactly named
// record thus wins over an earlier one spelled differently.
const Material* CostingReference::width_variant(std::string_view base_name, double width_m) const {
  if (const Material* exact =
          material_named(std::string(trim(base_name)) + " / " + fixed(width_m, 3)))
    return exact;
  std::string wanted = lower(trim(base_name));
  for (const auto& m : materials) {
    std::string_view base;
    auto width = variant_width(m.name, &base);
    // The tolerance absorbs floating-point differences between a parsed and a computed width. The
    // cheap comparisons come first so that few names need folding.
    if (width && std::fabs(*width - width_m) < 1e-9 && base.size() == wanted.size() &&
        lower(base) == wanted)
      return &m;
  }
  return nullptr;
}

const MachineProfile* CostingReference::profile(int id) const {
  for (const auto& p : profiles)
    if (p.id == id) return &p;
  return nullptr;
}

// Returns copies in list order, so front() of the result is the first profile of that kind.
std::vector<MachineProfile> profiles_of_kind(const std::vector<MachineProfile>& profiles,
                                             MachineKind kind) {
  std::vector<MachineProfile> out;
  for (const auto& p : profiles)
    if (p.kind() == kind) out.push_back(p);
  return out;
}

// Id 1 is taken whatever its kind, even if it is a slitting machine.
MachineProfile financial_source(const std::vector<MachineProfile>& profiles) {
  for (const auto& p : profiles)
    if (p.id == 1) return p;
  for (const auto& p : profiles)
    if (p.kind() == MachineKind::Print) return p;
  return builtin_print_profile();
}

MachineChoice default_machines(const std::vector<MachineProfile>& profiles) {
  MachineChoice choice;
  if (profiles.empty()) {
    choice.print = builtin_print_profile();
    choice.finance = choice.print;
    return choice;
  }
  auto prints = profiles_of_kind(profiles, MachineKind::Print);
  // With no press listed, any first profile stands in. If the list holds just a slitting machine
  // with id 2, that becomes the print machine, while finance falls through to the built-in
  // profile.
  choice.print = prints.empty() ? profiles.front() : prints.front();
  auto posts = profiles_of_kind(profiles, MachineKind::PostPress);
  if (!posts.empty()) choice.post_press = posts.front();
  auto slits = profiles_of_kind(profiles, MachineKind::Slitting);
  if (!slits.empty()) choice.slitting = slits.front();
  choice.finance = financial_source(profiles);
  return choice;
}

// A set manual flag shuts out the NBU rate completely: a manual rate of 45 gives 45 even when NBU
// says 43, and a manual rate of 0 gives 42.5. A missing flag counts as not set.
double effective_euro_rate(const MachineProfile& finance, std::optional<double> nbu_euro_rate) {
  if (finance.use_manual_euro_rate.value_or(false)) {
    double manual = finance.euro_rate.value_or(0);
    return manual > 0 ? manual : 42.5;
  }
  double nbu = nbu_euro_rate.value_or(43);
  return nbu > 0 ? nbu : 43;
}

}  // namespace costing
