#pragma once
// Everything the calculator holds that the calculation reads.
#include <optional>
#include <string>
#include <vector>

#include "ui/costing/model/json_read.hpp"

namespace costing {

struct InkRow {
  std::string ink_id;     // empty: the nominal calculation ink
  std::string anilox_id;  // empty: none chosen
  int coverage = 50;      // %
};

// The cost groups a manager may leave out of the net cost.
struct IncludeFlags {
  bool inks = true;
  bool die = true;
  bool post_press = true;
  bool cliche = true;
  bool energy = true;
  bool slitting = true;
};

enum class PricingMode { Margin, Price };

struct CalcInputs {
  // General information
  std::string client;
  std::string order_name;
  std::string run_type = "Новий";
  // Material and print
  int quantity = 10000;
  int colors = 0;
  int new_cliches = 0;
  std::string material1_id;
  std::string material2_id;
  std::string cold_foil_id;
  std::string foil2_id;
  std::string bopp_id;
  std::string bopet_id;
  std::vector<InkRow> ink_rows;
  // Slitting and packing
  bool slitting_on = true;
  int labels_per_roll = 1000;
  std::string core_diameter = "76 мм";
  int winding = 1;  // the client's scheme, 1 to 10
  double tube_price = 70;
  // Die and layout
  std::string repeat_id;
  double label_length = 0;
  double label_height = 0;
  double gap_along = 0;
  double gap_across = 4;
  int streams = 1;
  int web_width = 0;  // the field; the calculation writes its own
  bool new_die = true;
  std::string die_name;
  bool existing_die_picked = false;
  // Post-press
  bool congreve = false;
  bool screen = false;
  std::string screen_ink_id;
  std::string screen_mesh_id;
  int screen_coverage = 20;
  bool hot_foil = false;
  std::string hot_foil_material_id;
  // Finance
  IncludeFlags include;
  double margin = 30;  // markup on cost, %
  double price_per_label = 0;
  PricingMode mode = PricingMode::Margin;
};

// The range a typed number must lie in. Outside it the value is refused with
// `range_message` at its field (and by tevaro-quote with exit 2): never wrapped
// into another number or replaced by a default.
struct InputRange {
  std::string_view key;    // snapshot key
  std::string_view label;  // the field's label
  double min;
  double max;
  bool whole;               // an integer field (a fraction is cut, as typed integers are)
  std::string_view unit;    // shown after the bounds, may be empty
  bool zero_unset = false;  // 0 means "not entered"; otherwise from 1 to `max`
};

// Every ranged input, by snapshot key. Ink-row coverage is under "coverage".
const std::vector<InputRange>& input_ranges();
const InputRange* input_range(std::string_view key);

// "«Тираж (шт)»: допустимо від 0 до 100 000 000 шт" (uk-UA digit groups).
std::string range_message(const InputRange& range);

// The message when `value` lies outside the range (or is not finite); nullopt when it fits.
std::optional<std::string> range_error(const InputRange& range, double value);

// The first ranged field of the inputs that is out of range: {key, message}.
struct RangeRefusal {
  std::string key;
  std::string message;
};
std::optional<RangeRefusal> first_range_error(const CalcInputs& inputs);

// The colour limit of a print profile: its `maxColors`, else 10.
int colour_limit(std::optional<double> max_colors);

// "Кількість фарб не може бути більшою, ніж вказано в профілі машини (<limit>)!"
std::string too_many_colours_message(int limit);

// A new colour count (or a new limit): a count above the limit is set back to
// it; the ink rows grow with {no ink, no anilox, 50 %} or are cut from the end;
// the new-plate count is raised to the colour count, never lowered. Returns
// true when the count had to be set back (the calculator then alerts).
bool set_colour_count(CalcInputs& inputs, int count, std::optional<double> max_colors);

// How a stored 0, false or empty text in a snapshot is read. Drafts, repeat
// orders and templates bring such values back as the defaults (a margin of 0
// comes back as 30); a quote request means them literally.
enum class StoredZero { TakesDefault, Kept };

// Reads the calculation snapshot keys (current form). Keys that are not in the
// snapshot leave `base`'s values; numbers may be numbers or numeric texts, ids
// may be numbers or texts. The new-die flag takes its default only when missing.
CalcInputs inputs_from_snapshot(const Json& snapshot, StoredZero zero, CalcInputs base = {});

// The snapshot (current form) of the inputs, ids as texts.
Json snapshot_of(const CalcInputs& inputs);

// Snapshots in the older form are recognised by a `Client` or `Quantity` key.
bool is_older_snapshot(const Json& snapshot);

}  // namespace costing
