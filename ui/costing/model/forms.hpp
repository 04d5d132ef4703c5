#pragma once
// Number forms the cost model writes. The rounding, fixed and uk-UA forms are the
// shared ones of the UI engine; this header adds the two the order card needs
// besides them.
#include <string>

#include "ui/core/format.hpp"

namespace costing {

// How the card writes numbers "as is": JavaScript's shortest form with a point
// (339, 100.5, 0.205).
std::string as_is(double value);

// Digit grouping of the plant's display locale (uk-UA), up to 3 decimals.
std::string grouped(double value);

inline double round_to(double value, int decimals) {
  return ui::round_half_away(value, decimals);
}
inline std::string fixed(double value, int decimals) {
  return ui::fmt_fixed(value, decimals);
}

}  // namespace costing
