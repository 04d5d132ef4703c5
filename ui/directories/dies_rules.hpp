#pragma once
// The die registry's rules: the description text, the metallised width, the
// die calculator, and the values of the die-order sheet.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/json.hpp"
#include "ui/core/ports.hpp"

namespace directories {

using ui::Json;

// Material with metallisation needs 5 mm more than without.
inline constexpr double kMetallisationMm = 5;

// `webWidth` + 5 as text, or "—" when the width is missing or not a number.
std::string metallised_width(const Json& die);
// The twelve-line description of a die, for the clipboard.
std::string die_description(const Json& die);

// A drawing as stored (data URL, bare Base64 of a PDF, else of a PNG) as a
// data URL, and whether that URL is a PDF.
std::string drawing_data_url(std::string_view drawing);
bool is_pdf_url(std::string_view data_url);

// ---------------------------------------------------------------- calculator

struct CalculatorInput {
  std::string length, height, lanes, side_gap;  // as typed
};

struct DieVariant {
  std::int64_t z = 0;
  double repeat_length = 0;
  int around = 0;  // labels around the cylinder
  double gap = 0;  // along the web, 2 decimals
  double width = 0;
};

struct Calculation {
  bool valid = false;  // length and height above 0 and repeats loaded
  double length = 0, height = 0, side_gap = 0;
  int lanes = 1;
  double width = 0;                  // material without metallisation, to 5 mm
  std::vector<DieVariant> variants;  // by z, ties in the repeats' order
};

// The variants for a label on every repeat (`z`, `repeatLength`) with a gap
// along the web of 2 to 15 mm, for 1 to 30 labels around.
Calculation calculate_dies(const CalculatorInput& input, const std::vector<Json>& repeats);
// "z88 46x80" and the note after a space when there is one.
std::string calculated_die_name(std::int64_t z, double length, double height,
                                std::string_view note);

// ---------------------------------------------------------------- order sheet

struct OrderValues {
  std::string date;  // dd.mm.yyyy
  Json die;          // the calculated die
  std::string final_name;
  std::string cut_material;
  std::string label_shape;
  std::string material;
  std::string backing;
  std::string comments;
  std::string delivery;
};

// z × 3.175 with 3 decimals, trailing zeros and point dropped: "279.4".
std::string circumference_text(double z);
// The text a sheet field receives, by its name; nullopt keeps the field.
std::optional<std::string> order_field_value(std::string_view field_name, const OrderValues& v);
// The download name: every character but ASCII letters, digits, "_" and "-"
// becomes "_", then ".pdf".
std::string order_file_name(std::string_view final_name);
// "21.12.2026".
std::string short_date(const ui::LocalDateTime& now);

}  // namespace directories
