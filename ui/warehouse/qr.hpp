#pragma once
// QR Code symbols of location and roll barcodes, drawn in the page: the
// native build encodes with the system's QR generator library, the web build
// with the same generator's script, loaded by the page shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/node.hpp"

namespace warehouse {

struct QrSymbol {
  int size = 0;            // modules per side
  std::vector<char> dark;  // size × size, row by row
  bool at(int x, int y) const { return dark[static_cast<std::size_t>(y * size + x)] != 0; }
};

// The symbol of `text` at error-correction level H, the smallest version
// that holds it. nullopt when the text does not fit a symbol, or (web) while
// the encoder has not loaded yet.
std::optional<QrSymbol> qr_symbol(std::string_view text);

// The SVG path of the dark modules, one unit per module.
std::string qr_path(const QrSymbol& symbol);

// The coded label element: the symbol without quiet zone, black on white,
// in a square of `pixels`, with the text under it in small bold monospace.
ui::Node qr_element(const std::string& text, int pixels);

}  // namespace warehouse
