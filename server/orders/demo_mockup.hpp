#pragma once
// A simple label picture for the demo plant's mockups: a PNG drawn in code
// (a coloured label with a band and text bars), so prepress and the shop
// floor open on orders that have a mockup.
#include <cstdint>
#include <string>

namespace tevaro::orders {

// The PNG file's bytes; `hue` picks the label's colours.
std::string demo_label_png(int width, int height, int hue);

}  // namespace tevaro::orders
