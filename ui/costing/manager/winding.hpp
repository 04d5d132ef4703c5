#pragma once
// The pictogram of a winding scheme: the roll, the web leaving it to the
// right, the unwinding arrow and the labels' letter in its orientation.
#include "ui/core/node.hpp"

namespace costing {

// Scheme 1 to 10; an empty node for any other number.
ui::Node winding_picture(int scheme);

}  // namespace costing
