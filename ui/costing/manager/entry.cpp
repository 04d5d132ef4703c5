/*
 * Turns what was typed into a number field into a usable value, plus an error text when that value
 * is out of range. read_entry parses the text, hands the result to apply_rule, and then looks up
 * the range by the key from entry_key. The range therefore judges the corrected number, not the
 * typed one: an empty roll size is checked as 1000. Nothing is kept between calls.
 */
#include "ui/costing/manager/entry.hpp"

#include <cmath>
#include <cstdlib>

#include "common/numbers.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/inputs.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

std::optional<double> parse_typed_number(std::string_view text) {
  return common::parse_decimal(text);
}

std::string_view entry_key(Entry e) {
  switch (e) {
    case Entry::Quantity:
      return "quantity";
    case Entry::Colours:
      return "colorsCount";
    case Entry::Plates:
      return "newClichesCount";
    case Entry::LabelsPerRoll:
      return "labelsPerRoll";
    case Entry::TubePrice:
      return "tubePrice";
    case Entry::LabelLength:
      return "lengthRepeat";
    case Entry::LabelHeight:
      return "heightFormat";
    case Entry::GapAlong:
      return "gapRepeat";
    case Entry::GapAcross:
      return "gapFormat";
    case Entry::Streams:
      return "labelsAcross";
    case Entry::ScreenCoverage:
      return "orthotecScreenCov";
    case Entry::InkCoverage:
      return "coverage";
    case Entry::Margin:
      return "marginPercent";
    case Entry::PricePerLabel:
      return "pricePerLabel";
  }
  return {};
}

namespace {

// The field's own rule for empty, invalid and low values.
double apply_rule(Entry e, std::optional<double> typed) {
  // Cuts toward zero instead of rounding: 3.9 gives 3.
  auto whole = [](double v) { return std::trunc(v); };
  switch (e) {
    case Entry::Quantity:
    case Entry::Colours:
    case Entry::Plates:
      return typed && *typed > 0 ? whole(*typed) : 0;
    case Entry::LabelsPerRoll:
      // The test runs before the cut, so 0.9 falls back to 1000 while 1.9 gives 1.
      return typed && *typed >= 1 ? whole(*typed) : 1000;
    case Entry::TubePrice:
      return typed && *typed != 0 ? *typed : 70;
    case Entry::LabelLength:
    case Entry::LabelHeight:
    case Entry::GapAlong:
    case Entry::GapAcross:
      return typed ? round_to(*typed, 2) : 0;
    case Entry::Streams:
      return typed && *typed >= 1 ? whole(*typed) : 1;
    case Entry::ScreenCoverage:
      // Here the cut comes first and the floor of 1 after it: 0.4 gives 1, 35.8 gives 35, and only
      // unreadable text gives 20.
      return typed ? std::max(1.0, whole(*typed)) : 20;
    case Entry::InkCoverage:
      return typed ? std::max(1.0, whole(*typed)) : 50;
    case Entry::Margin:
    case Entry::PricePerLabel:
      return typed.value_or(0);
  }
  return 0;
}

}  // namespace

EntryValue read_entry(Entry e, std::string_view text) {
  EntryValue out;
  out.value = apply_rule(e, parse_typed_number(text));
  // A null pointer here means no range to check, and the error stays empty.
  if (const InputRange* range = input_range(entry_key(e)))
    out.error = range_error(*range, out.value);
  return out;
}

}  // namespace costing
