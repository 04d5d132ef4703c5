#include "server/orders/demo_mockup.hpp"

#include <array>
#include <vector>

namespace tevaro::orders {

namespace {

std::uint32_t crc32(const std::string& data) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put32(std::string& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((v >> s) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  put32(png, crc32(body));
}

// zlib stream of stored (uncompressed) deflate blocks: small code, and a
// demo picture of a few dozen kilobytes does not need compression.
std::string zlib_stored(const std::string& raw) {
  std::string out = "\x78\x01";
  std::size_t at = 0;
  do {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    out += static_cast<char>(last ? 1 : 0);
    out += static_cast<char>(n & 0xFF);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(~n & 0xFF);
    out += static_cast<char>((~n >> 8) & 0xFF);
    out.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  put32(out, (b << 16) | a);
  return out;
}

}  // namespace

std::string demo_label_png(int width, int height, int hue) {
  static const std::array<std::array<unsigned char, 3>, 6> accents = {{{200, 40, 40},
                                                                       {230, 150, 20},
                                                                       {40, 120, 200},
                                                                       {30, 150, 90},
                                                                       {130, 60, 170},
                                                                       {20, 140, 150}}};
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
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib_stored(raw));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace tevaro::orders
