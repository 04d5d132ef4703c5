/*
 * Computes each pixel of a label from its coordinates, then wraps the rows as a PNG. Later shapes
 * paint over earlier ones: background, then border and band, then the dark bars. The rows go into
 * one buffer, which becomes the single IDAT chunk.
 */
#include "server/orders/demo_mockup.hpp"

#include <array>
#include <vector>

#include "server/png.hpp"

namespace tevaro::orders {

using png::chunk;
using png::put32;
using png::zlib_stored;

std::string demo_label_png(int width, int height, int hue) {
  static const std::array<std::array<unsigned char, 3>, 6> accents = {{{200, 40, 40},
                                                                       {230, 150, 20},
                                                                       {40, 120, 200},
                                                                       {30, 150, 90},
                                                                       {130, 60, 170},
                                                                       {20, 140, 150}}};
  // The remainder keeps the index inside the table: hue 7 picks entry 1.
  const auto& accent = accents[static_cast<std::size_t>(hue) % accents.size()];
  std::string raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * width));
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      std::array<unsigned char, 3> px = {250, 248, 240};
      bool border = x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
      bool band = y > height * 2 / 5 && y < height * 3 / 5;
      bool title = y > height / 6 && y < height / 6 + 12 && x > width / 8 && x < width * 7 / 8;
      // Bars are 8 pixels high with gaps of 8, and their length cycles through 3/5, 4/5 and 5/5 of
      // three quarters of the width. At width 400 they end before x = 230, 290 or 350.
      bool lines = y > height * 2 / 3 && (y / 8) % 2 == 0 && x > width / 8 &&
                   x < width / 8 + (width * 3 / 4) * (3 + (y / 16) % 3) / 5 && y < height - 16;
      if (border || band) px = accent;
      if (title || lines) px = {60, 60, 60};
      raw += static_cast<char>(px[0]);
      raw += static_cast<char>(px[1]);
      raw += static_cast<char>(px[2]);
    }
  }
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  put32(header, static_cast<std::uint32_t>(width));
  put32(header, static_cast<std::uint32_t>(height));
  // The explicit length is needed because the zero bytes would otherwise end the string after two.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib_stored(raw));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace tevaro::orders
