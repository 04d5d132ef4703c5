#pragma once
// Numbers as people at the plant type them, read the same way by the web UI
// (at the field) and by the server (in bodies and tools).

#include <optional>
#include <string>
#include <string_view>

namespace common {

// Reads a whole text as a decimal number: a comma or a point as the decimal
// mark ("7,5", "7.5"), an optional sign, an optional exponent ("1e3"),
// spaces (also no-break ones) as digit-group separators ("1 500,25"),
// surrounding white space. Anything else — letters, two marks, hex, "inf",
// "nan", a number too large for a double — is not a number.
std::optional<double> parse_decimal(std::string_view text);

// The values a number field accepts. Integers are truncated toward zero
// before the range check, as the stored value is.
struct NumberRule {
  double min = 0;
  double max = 1e9;
  bool integer = false;
};

struct NumberReading {
  enum class Status { ok, empty, not_a_number, below, above };
  Status status = Status::empty;
  double value = 0;   // when ok: the value to store (truncated for integers)
  std::string error;  // Ukrainian text for the field; empty when ok or empty
  bool ok() const { return status == Status::ok; }
};

// Reads a typed text against a rule. The texts: "Введіть число",
// "Значення має бути не менше <min>", "Значення має бути не більше <max>".
NumberReading read_number(std::string_view text, const NumberRule& rule);

// A bound as the error texts write it: "100000", "0,5", "-40".
std::string bound_text(double value);

}  // namespace common
