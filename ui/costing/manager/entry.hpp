#pragma once
// How the calculator reads what the manager types into its number fields: the
// field's own rule for an empty or invalid text, then the field's range.
#include <optional>
#include <string>
#include <string_view>

namespace costing {

// A decimal number as typed, by the plant's one reading (common/numbers.hpp):
// a decimal comma or point, digit-group spaces; nullopt for anything else.
std::optional<double> parse_typed_number(std::string_view text);

// The typed fields of the calculator, by their snapshot key (or the UI's own).
enum class Entry {
  Quantity,       // non-numbers and negatives become 0
  Colours,        // non-numbers 0, then the profile limit
  Plates,         // non-negative
  LabelsPerRoll,  // at least 1; empty or invalid becomes 1000
  TubePrice,      // empty, 0 or invalid becomes 70
  LabelLength,    // mm, 2 decimals; invalid becomes 0
  LabelHeight,
  GapAlong,
  GapAcross,
  Streams,         // at least 1
  ScreenCoverage,  // below 1 becomes 1, invalid becomes 20
  InkCoverage,     // below 1 becomes 1, invalid becomes 50
  Margin,          // empty becomes 0
  PricePerLabel,   // empty becomes 0
};

// The snapshot key whose range (input_ranges()) the entry obeys.
std::string_view entry_key(Entry entry);

struct EntryValue {
  double value = 0;                  // after the field's rule
  std::optional<std::string> error;  // out of range: the text under the field
};

// Applies the field's rule to the typed text, then checks the range. An
// out-of-range value is not taken: the caller keeps the previous value.
EntryValue read_entry(Entry entry, std::string_view text);

}  // namespace costing
