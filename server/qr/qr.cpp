/*
 * Answers a query with a QR code drawn as PNG or SVG. parse_request checks the raw parameters and
 * fills a Request, or stops at the first fault with its text. draw encodes the data, picks the
 * largest whole number of pixels per module that fits, and centres the code. Both image writers
 * receive that same Layout, so they place the code alike. The route answers 400 with the text when
 * either step fails.
 */
#include "server/qr/qr.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <qrcodegen.hpp>

#include "server/http/message.hpp"
#include "server/png.hpp"

namespace tevaro::qr {

namespace {

// Light margin on each side of the code, which scanners need to find it. It adds 8 modules to both
// dimensions.
constexpr int kQuietModules = 4;

// The whole text must be a number: "120px", an empty text and a value too large for int are
// refused. A negative number parses and is left to the caller's range check.
std::optional<int> parse_int(std::string_view s) {
  int v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

// Takes six hex digits, or three that are doubled, with an optional leading '#': "f0a" is read as
// "ff00aa", giving 0xff00aa.
std::optional<std::uint32_t> parse_colour(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() == 3) {
    std::string wide;
    for (char c : s) wide += std::string(2, c);
    return parse_colour(wide);
  }
  if (s.size() != 6) return std::nullopt;
  std::uint32_t v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

using png::chunk;
using png::put32;

void rgb(std::string& out, std::uint32_t c) {
  out += static_cast<char>((c >> 16) & 0xff);
  out += static_cast<char>((c >> 8) & 0xff);
  out += static_cast<char>(c & 0xff);
}

// Pixels per module, and the pixel offset of the square that includes the quiet margin.
struct Layout {
  int scale, left, top;
};

std::string png_image(const qrcodegen::QrCode& code, const Request& r, Layout l) {
  // One bit per pixel, palette 0 = background, 1 = module colour.
  int row_bytes = (r.width + 7) / 8;
  std::string raw;
  // Each row takes one filter byte plus its packed pixels: at 120 pixels wide that is 1 + 15
  // bytes.
  raw.reserve(static_cast<std::size_t>((row_bytes + 1) * r.height));
  for (int y = 0; y < r.height; ++y) {
    raw += '\0';  // filter: none
    std::string row(static_cast<std::size_t>(row_bytes), '\0');
    // Turns a pixel into a module index, negative inside the margin. With scale 4 and top 2, y =
    // 18 gives 16 / 4 - 4 = 0, the first row of the code.
    int my = (y - l.top) / l.scale - kQuietModules;
    for (int x = 0; x < r.width; ++x) {
      if (y < l.top || x < l.left) continue;
      int mx = (x - l.left) / l.scale - kQuietModules;
      // getModule answers false outside the code, so the margin needs no test of its own. The
      // leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
      if (code.getModule(mx, my))
        row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    raw += row;
  }
  std::string out(png::kSignature);
  std::string header;
  put32(header, static_cast<std::uint32_t>(r.width));
  put32(header, static_cast<std::uint32_t>(r.height));
  // The explicit length is needed because the text contains zero bytes, which would otherwise end
  // it early.
  header += std::string("\x01\x03\x00\x00\x00", 5);  // depth 1, palette
  chunk(out, "IHDR", header);
  std::string palette;
  // The order must match the bits in the rows: entry 0 is the background, entry 1 the modules.
  rgb(palette, r.background);
  rgb(palette, r.colour);
  chunk(out, "PLTE", palette);
  chunk(out, "IDAT", png::zlib_stored(raw));
  chunk(out, "IEND", "");
  return out;
}

std::string hex(std::uint32_t c) {
  static const char* digits = "0123456789abcdef";
  std::string s = "#";
  // Starts at the top four of the 24 bits, so leading zeros are kept and there are six digits.
  for (int shift = 20; shift >= 0; shift -= 4) s += digits[(c >> shift) & 0xf];
  return s;
}

// Draws each dark module as a unit square in module coordinates. The inner viewBox scales them to
// `side` pixels, so the path does not depend on the image size.
std::string svg(const qrcodegen::QrCode& code, const Request& r, Layout l) {
  std::string path;
  for (int y = 0; y < code.getSize(); ++y)
    for (int x = 0; x < code.getSize(); ++x)
      if (code.getModule(x, y))
        path += "M" + std::to_string(x + kQuietModules) + "," + std::to_string(y + kQuietModules) +
                "h1v1h-1z";
  int modules = code.getSize() + 2 * kQuietModules;
  int side = modules * l.scale;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
         "width=\"" +
         std::to_string(r.width) + "\" height=\"" + std::to_string(r.height) + "\">" +
         "<rect width=\"100%\" height=\"100%\" fill=\"" + hex(r.background) + "\"/>" + "<svg x=\"" +
         std::to_string(l.left) + "\" y=\"" + std::to_string(l.top) + "\" width=\"" +
         std::to_string(side) + "\" height=\"" + std::to_string(side) + "\" viewBox=\"0 0 " +
         std::to_string(modules) + " " + std::to_string(modules) +
         "\" shape-rendering=\"crispEdges\"><path fill=\"" + hex(r.colour) + "\" d=\"" + path +
         "\"/></svg></svg>\n";
}

}  // namespace

Parsed parse_request(std::optional<std::string> size, std::optional<std::string> data,
                     std::optional<std::string> format, std::optional<std::string> bgcolor) {
  Parsed p;
  Request r;
  std::string s = size.value_or("200x200");
  auto x = s.find_first_of("xX");
  auto w = parse_int(s.substr(0, x));
  // A single number means a square, so "120" gives 120 by 120.
  auto h = x == std::string::npos ? w : parse_int(s.substr(x + 1));
  if (!w || !h || *w < kMinSize || *h < kMinSize || *w > kMaxSize || *h > kMaxSize) {
    p.error = "Некоректний розмір QR-коду: очікується від " + std::to_string(kMinSize) + "x" +
              std::to_string(kMinSize) + " до " + std::to_string(kMaxSize) + "x" +
              std::to_string(kMaxSize) + " пікселів.";
    return p;
  }
  r.width = *w;
  r.height = *h;
  if (!data || data->empty()) {
    p.error = "Не вказано дані для QR-коду.";
    return p;
  }
  r.data = *data;
  std::string f = http::ascii_lower(format.value_or("png"));
  if (f == "jpeg" || f == "jpg" || f == "png" || f.empty())
    r.format = "png";
  else if (f == "svg")
    r.format = "svg";
  else {
    p.error = "Непідтримуваний формат QR-коду: " + f + ".";
    return p;
  }
  if (bgcolor && !bgcolor->empty()) {
    auto c = parse_colour(*bgcolor);
    if (!c) {
      p.error = "Некоректний колір тла QR-коду.";
      return p;
    }
    r.background = *c;
  }
  // Set only once all checks have passed, so an empty request tells the caller to use the error.
  p.request = std::move(r);
  return p;
}

std::optional<Image> draw(const Request& r, std::string& error) {
  std::optional<qrcodegen::QrCode> code;
  try {
    code = qrcodegen::QrCode::encodeText(r.data.c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
  } catch (const qrcodegen::data_too_long&) {
    error = "Дані задовгі для QR-коду.";
    return std::nullopt;
  }
  int modules = code->getSize() + 2 * kQuietModules;
  // Whole division keeps modules equally large. ROLL-000123 needs 21 + 8 = 29 modules: at 120
  // pixels the scale is 4, using 116 pixels with 2 left on each side; at 20 pixels it is 0 and
  // refused.
  int scale = std::min(r.width, r.height) / modules;
  if (scale < 1) {
    error = "Розмір QR-коду замалий для цих даних: потрібно щонайменше " + std::to_string(modules) +
            "x" + std::to_string(modules) + " пікселів.";
    return std::nullopt;
  }
  Layout l{scale, (r.width - modules * scale) / 2, (r.height - modules * scale) / 2};
  if (r.format == "svg") return Image{"image/svg+xml", svg(*code, r, l)};
  return Image{"image/png", png_image(*code, r, l)};
}

Family family() {
  Family f;
  f.name = "qr";
  f.install = [](Context& ctx) {
    ctx.router.add("GET", "/v1/create-qr-code", [](http::Request& req) {
      Parsed p = parse_request(req.query_value("size"), req.query_value("data"),
                               req.query_value("format"), req.query_value("bgcolor"));
      if (!p.request) return http::text(400, p.error);
      std::string error;
      auto image = draw(*p.request, error);
      if (!image) return http::text(400, error);
      http::Response res;
      res.content_type = image->content_type;
      res.body = std::move(image->bytes);
      // The image depends on nothing but the query, so a client may reuse it for a day.
      res.header("Cache-Control", "private, max-age=86400");
      return res;
    });
  };
  return f;
}

}  // namespace tevaro::qr
