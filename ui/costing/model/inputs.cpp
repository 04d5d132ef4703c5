/*
 * Turns a stored JSON snapshot into calculator inputs and back, checks the numbers against one
 * table of ranges, and keeps ink rows and plates in step with the colour count. Reading is
 * lenient: it fills in defaults and lifts some low values but applies few upper bounds, so
 * `first_range_error` has to run on the result to refuse the rest. The snapshot keys tie the parts
 * together: the reader, the writer and the range table spell them separately, so a renamed key has
 * to change in each of them.
 */
#include "ui/costing/model/inputs.hpp"

#include <algorithm>
#include <cmath>

#include "ui/core/format.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

// Reads one snapshot key with the loading rules: a missing or unreadable value
// takes the default, and so does a stored zero when `zero` says so.
struct SnapshotReader {
  // Held by reference, so the reader must not outlive the snapshot it was built on.
  const Json& snap;
  StoredZero zero;

  bool zero_defaults() const { return zero == StoredZero::TakesDefault; }

  // With `gapFormat` stored as 0 and a fallback of 4, this gives 4 under `TakesDefault` and 0
  // under `Kept`. An unreadable text such as "abc" gives 4 in both modes.
  double number(std::string_view key, double fallback) const {
    auto v = number_field(snap, key);
    if (!v || (*v == 0 && zero_defaults())) return fallback;
    return *v;
  }
  // The zero rule runs inside `number`, before the fraction is cut: a stored 0.4 is not zero
  // there, so it comes out as 0 and not as the fallback.
  int whole(std::string_view key, int fallback) const {
    double v = number(key, fallback);
    // Casting a double that does not fit an int is undefined, so the size is tested first; 2e9
    // lies just under the int maximum of 2147483647. A larger figure takes the fallback.
    return std::fabs(v) < 2e9 ? static_cast<int>(std::trunc(v)) : fallback;
  }
  std::string text(std::string_view key, std::string fallback = {}) const {
    const Json* v = field(snap, key);
    // Null is caught before the text is read, so it counts as missing and not as some written form
    // of null.
    if (v == nullptr || v->is_null()) return fallback;
    std::string t = text_field(snap, key);
    return t.empty() ? fallback : t;
  }
  bool flag(std::string_view key, bool fallback) const {
    return flag_field(snap, key).value_or(fallback);
  }
};

int at_least(int value, int minimum) {
  return value < minimum ? minimum : value;
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references and
// pointers into it stay valid.
const std::vector<InputRange>& input_ranges() {
  // Bounds a roll-label plant can run: beyond them a figure is a typing slip,
  // and some would overflow the label counts.
  static const std::vector<InputRange> ranges = {
      {"quantity", "Тираж (шт)", 0, 100000000, true, "шт"},
      {"colorsCount", "Фарб", 0, 20, true, ""},
      {"newClichesCount", "Кліше", 0, 50, true, ""},
      {"labelsPerRoll", "Етикеток в рулоні", 1, 1000000, true, ""},
      {"tubePrice", "Ціна трубки", 0, 10000, false, "грн"},
      {"lengthRepeat", "Довж. по рапорту", 0, 1000, false, "мм", true},
      {"heightFormat", "Висота формату", 0, 1000, false, "мм", true},
      {"gapRepeat", "Зазор рапорту", 0, 100, false, "мм"},
      {"gapFormat", "Зазор між струмками", 0, 100, false, "мм"},
      {"labelsAcross", "Струмків", 1, 100, true, ""},
      {"orthotecScreenCov", "% Запеч", 1, 100, true, "%"},
      {"coverage", "% Запеч", 1, 100, true, "%"},
      {"windingOrientation", "Орієнтація намотки", 1, 10, true, ""},
      {"marginPercent", "Націнка / Маржа (%)", -100, 10000, false, "%"},
      {"pricePerLabel", "Ціна 1 шт", 0, 100000, false, "грн"},
  };
  return ranges;
}

// Gives a pointer into the static table, or nullptr for a key that has no range; the caller does
// not own it.
const InputRange* input_range(std::string_view key) {
  for (const auto& r : input_ranges())
    if (r.key == key) return &r;
  return nullptr;
}

// For a `zero_unset` range the text names 1 as the lower bound, whatever `min` holds, to match the
// test in `range_error`. That branch also adds the unit without checking it, so such a range needs
// a unit or the message ends in a space.
std::string range_message(const InputRange& r) {
  if (r.zero_unset)
    return "«" + std::string(r.label) + "»: 0 (не вказано) або від 1 до " +
           ui::fmt_uk(r.max, 0, 3) + " " + std::string(r.unit);
  std::string text = "«" + std::string(r.label) + "»: допустимо від " + ui::fmt_uk(r.min, 0, 3) +
                     " до " + ui::fmt_uk(r.max, 0, 3);
  if (!r.unit.empty()) text += " " + std::string(r.unit);
  return text;
}

// For `lengthRepeat` 0 fits, 0.5 is refused, 1 and 1000 fit, and 1000.5 is refused. The `whole`
// mark plays no part here: a fraction between the bounds passes.
std::optional<std::string> range_error(const InputRange& r, double value) {
  // A label of a fraction of a millimetre is no label (and would overflow the counts).
  bool fits = std::isfinite(value) && value >= r.min && value <= r.max &&
              !(r.zero_unset && value > 0 && value < 1);
  if (fits) return std::nullopt;
  return range_message(r);
}

std::optional<RangeRefusal> first_range_error(const CalcInputs& in) {
  // The integers are multiplied by 1.0 because a braced initialiser does not allow an int variable
  // to narrow to double.
  const struct {
    std::string_view key;
    double value;
  } values[] = {{"quantity", 1.0 * in.quantity},
                {"colorsCount", 1.0 * in.colors},
                {"newClichesCount", 1.0 * in.new_cliches},
                {"labelsPerRoll", 1.0 * in.labels_per_roll},
                {"tubePrice", in.tube_price},
                {"lengthRepeat", in.label_length},
                {"heightFormat", in.label_height},
                {"gapRepeat", in.gap_along},
                {"gapFormat", in.gap_across},
                {"labelsAcross", 1.0 * in.streams},
                {"orthotecScreenCov", 1.0 * in.screen_coverage},
                {"windingOrientation", 1.0 * in.winding},
                {"marginPercent", in.margin},
                {"pricePerLabel", in.price_per_label}};
  // The order of this list decides which refusal is reported when several fields are out of range.
  for (const auto& v : values) {
    const InputRange* r = input_range(v.key);
    // The lookup result is dereferenced without a test, so every key listed above must also stand
    // in `input_ranges()`.
    if (auto error = range_error(*r, v.value)) return RangeRefusal{std::string(v.key), *error};
  }
  // Ink rows are checked last, and each of them reports the same key, without saying which row was
  // refused.
  for (const auto& row : in.ink_rows)
    if (auto error = range_error(*input_range("coverage"), row.coverage))
      return RangeRefusal{"coverage", *error};
  return std::nullopt;
}

// No value, 0, a negative number and NaN give 10, since none of them passes the `> 0` test. A
// figure of 8.9 gives 8 and 250 gives 100; the minimum is taken before the cast, so the cast
// always fits an int.
int colour_limit(std::optional<double> max_colors) {
  // A profile's figure is outside input: a value past any press's stations
  // (or not a number at all) must not become a list of that many ink rows.
  constexpr double kMostStations = 100;
  return max_colors && *max_colors > 0 ? static_cast<int>(std::min(*max_colors, kMostStations))
                                       : 10;
}

std::string too_many_colours_message(int limit) {
  return "Кількість фарб не може бути більшою, ніж вказано в профілі машини (" +
         std::to_string(limit) + ")!";
}

// Only a count above the limit is reported as set back; a negative count becomes 0 and still
// returns false.
bool set_colour_count(CalcInputs& in, int count, std::optional<double> max_colors) {
  const int limit = colour_limit(max_colors);
  const bool clamped = count > limit;
  // `std::clamp` needs its upper bound to be no lower than 0, which `colour_limit` guarantees.
  in.colors = std::clamp(count, 0, limit);
  // The clamp has already removed negatives, which would turn into a huge size here. Rows that
  // stay keep their ink and anilox.
  in.ink_rows.resize(static_cast<size_t>(in.colors));
  // This uses the clamped count: with a limit of 8 and 4 plates, asking for 9 colours gives 8
  // plates, and going down to 2 colours afterwards leaves 8.
  if (in.new_cliches < in.colors) in.new_cliches = in.colors;
  return clamped;
}

// A key that is missing here falls back to the defaults in `d`, not to the value in `base`. What
// survives from `base` are the fields no line below assigns, such as `slitting_on`, `include`,
// `mode` and `price_per_label`.
CalcInputs inputs_from_snapshot(const Json& snapshot, StoredZero zero, CalcInputs base) {
  const CalcInputs d;  // the defaults
  CalcInputs in = std::move(base);
  SnapshotReader r{snapshot, zero};

  in.client = r.text("selectedClient");
  in.order_name = r.text("orderName");
  in.run_type = r.text("runType", d.run_type);
  // Negative counts are lifted to 0, but a figure that is too high stays as it is for the range
  // check to refuse.
  in.quantity = at_least(r.whole("quantity", d.quantity), 0);
  in.material1_id = r.text("material1Id");
  in.material2_id = r.text("material2Id");
  in.repeat_id = r.text("selectedRaportId");
  in.cold_foil_id = r.text("coldFoilId");
  in.colors = at_least(r.whole("colorsCount", d.colors), 0);
  in.new_cliches = at_least(r.whole("newClichesCount", d.new_cliches), 0);
  in.foil2_id = r.text("foil2Id");
  in.bopp_id = r.text("boppId");
  in.bopet_id = r.text("bopetId");
  in.label_length = r.number("lengthRepeat", d.label_length);
  in.gap_along = r.number("gapRepeat", d.gap_along);
  in.label_height = r.number("heightFormat", d.label_height);
  in.gap_across = r.number("gapFormat", d.gap_across);
  // Not lifted to 1: a kept 0 stays 0, so that the range check can refuse it.
  in.streams = r.whole("labelsAcross", d.streams);
  // The new-die flag is the one flag that is on by default: only a missing key
  // turns it on, a stored false stays false.
  in.new_die = flag_field(snapshot, "chkNewDie").value_or(true);
  in.die_name = r.text("selectedExistingDieName");
  in.congreve = r.flag("chkOrthotecCongreve", false);
  in.screen = r.flag("chkOrthotecScreen", false);
  in.screen_ink_id = r.text("orthotecScreenInkId");
  in.screen_mesh_id = r.text("orthotecScreenMeshId");
  // The default is chosen before the lift: a stored 0 gives 20 under `TakesDefault` and 1 under
  // `Kept`.
  in.screen_coverage = at_least(r.whole("orthotecScreenCov", d.screen_coverage), 1);
  in.hot_foil = r.flag("chkOrthotecHotFoil", false);
  in.hot_foil_material_id = r.text("orthotecHotFoilMatId");
  in.margin = r.number("marginPercent", d.margin);
  int winding = r.whole("windingOrientation", d.winding);
  // A scheme outside 1 to 10 takes the default and not the nearest bound, so 12 becomes 1.
  in.winding = winding >= 1 && winding <= 10 ? winding : d.winding;
  in.core_diameter = r.text("coreDiameter", d.core_diameter);
  // A roll of 0 labels or a free tube cannot be meant: both take their defaults.
  double tube = number_field(snapshot, "tubePrice").value_or(0);
  in.tube_price = tube > 0 ? tube : d.tube_price;
  double per_roll_stored = number_field(snapshot, "labelsPerRoll").value_or(0);
  // A fraction is cut before the test below, so 0.5 becomes 0 and ends as the default of 1000.
  int per_roll = std::fabs(per_roll_stored) < 2e9 ? static_cast<int>(per_roll_stored) : 0;
  in.labels_per_roll = per_roll >= 1 ? per_roll : d.labels_per_roll;
  in.web_width = r.whole("materialWebWidth", d.web_width);

  // Rows from `base` are dropped even when the snapshot has no `inkRows`.
  in.ink_rows.clear();
  if (const Json* rows = field(snapshot, "inkRows"); rows != nullptr && rows->is_array()) {
    for (const auto& row : *rows) {
      // Entries that are not objects are skipped. The number of rows is not matched to
      // `colorsCount` here, so the two may differ.
      if (!row.is_object()) continue;
      InkRow ink;
      ink.ink_id = text_field(row, "inkId");
      ink.anilox_id = text_field(row, "aniloxId");
      auto cov = number_field(row, "coverage");
      // The zero mode does not count here: a stored 0 becomes 1 in both modes, 12.7 becomes 12,
      // and an unreadable value becomes 50.
      ink.coverage = cov ? at_least(static_cast<int>(std::trunc(*cov)), 1) : 50;
      in.ink_rows.push_back(std::move(ink));
    }
  }
  return in;
}

// Leaves out `slitting_on`, `include`, `mode`, `price_per_label` and `existing_die_picked`; a
// caller who needs them back has to pass them through `base` when reading.
Json snapshot_of(const CalcInputs& in) {
  // Starting from an explicit array makes an empty list come out as `[]` and not as null.
  Json rows = Json::array();
  for (const auto& r : in.ink_rows)
    rows.push_back({{"inkId", r.ink_id}, {"aniloxId", r.anilox_id}, {"coverage", r.coverage}});
  // Zeros are written as they are, so a margin of 0 comes back as 0 only when read with `Kept`.
  return Json{{"selectedClient", in.client},
              {"orderName", in.order_name},
              {"quantity", in.quantity},
              {"material1Id", in.material1_id},
              {"material2Id", in.material2_id},
              {"selectedRaportId", in.repeat_id},
              {"coldFoilId", in.cold_foil_id},
              {"colorsCount", in.colors},
              {"newClichesCount", in.new_cliches},
              {"foil2Id", in.foil2_id},
              {"boppId", in.bopp_id},
              {"bopetId", in.bopet_id},
              {"lengthRepeat", in.label_length},
              {"gapRepeat", in.gap_along},
              {"heightFormat", in.label_height},
              {"gapFormat", in.gap_across},
              {"labelsAcross", in.streams},
              {"chkNewDie", in.new_die},
              {"selectedExistingDieName", in.die_name},
              {"chkOrthotecCongreve", in.congreve},
              {"chkOrthotecScreen", in.screen},
              {"orthotecScreenInkId", in.screen_ink_id},
              {"orthotecScreenMeshId", in.screen_mesh_id},
              {"orthotecScreenCov", in.screen_coverage},
              {"chkOrthotecHotFoil", in.hot_foil},
              {"orthotecHotFoilMatId", in.hot_foil_material_id},
              {"marginPercent", in.margin},
              {"windingOrientation", in.winding},
              {"coreDiameter", in.core_diameter},
              {"tubePrice", in.tube_price},
              {"labelsPerRoll", in.labels_per_roll},
              {"inkRows", rows},
              {"materialWebWidth", in.web_width},
              {"runType", in.run_type}};
}

// Key matching is case-sensitive, which is what tells the forms apart: the current one writes
// `quantity`, not `Quantity`.
bool is_older_snapshot(const Json& snapshot) {
  return snapshot.is_object() && (snapshot.contains("Client") || snapshot.contains("Quantity"));
}

}  // namespace costing
