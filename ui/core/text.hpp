#pragma once
// Letter case and blanks, shared with the plant server (common/text.hpp).
#include "common/text.hpp"

namespace ui {

using common::first_letter_upper;
using common::lower;
using common::lower_letter;
using common::trim;
using common::upper_letter;

}  // namespace ui
