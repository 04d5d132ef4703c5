/*
 * Turns a text into a grid of dark and light modules and draws that grid as SVG. Either the page's
 * JavaScript encoder or the C++ library fills the same QrSymbol, and the drawing code does not
 * depend on which one ran. When no symbol can be made, the element keeps its empty square and
 * still shows the text below it.
 */
#include "ui/warehouse/qr.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdlib>
#else
#include <qrcodegen.hpp>
#endif

namespace warehouse {

#ifdef __EMSCRIPTEN__
namespace {
// The modules as "0"/"1" characters row by row, or an empty text; the
// caller frees it. The page shell sets __tevaroQr once its module loads.
// The body is JavaScript, kept out of the formatter.
// clang-format off
EM_JS(char*, tv_qr_modules, (const char* text), {
  var encode = globalThis.__tevaroQr;
  if (typeof encode !== "function") return 0;
  var bits = "";
  try {
    bits = encode(UTF8ToString(text));
  } catch (e) {
    // A script error becomes a null pointer, which qr_symbol reports as nullopt, the same as an
    // encoder that has not loaded.
    return 0;
  }
  var n = lengthBytesUTF8(bits) + 1, p = _malloc(n);
  stringToUTF8(bits, p, n);
  return p;
});
// clang-format on
}  // namespace

std::optional<QrSymbol> qr_symbol(std::string_view text) {
  // The string copy supplies the terminating zero that a string_view may lack, and it lives until
  // the call returns.
  char* bits = tv_qr_modules(std::string(text).c_str());
  if (!bits) return std::nullopt;
  std::string modules(bits);
  // The buffer came from _malloc on the JavaScript side, so it is released with free, after its
  // text has been copied.
  std::free(bits);
  // Finds the side as a whole square root: 625 characters give 25, while 626 stop at 26 and are
  // refused because 676 differs. An empty text stops at 0 and is refused too.
  int size = 0;
  while (static_cast<std::size_t>(size) * size < modules.size()) ++size;
  if (size == 0 || static_cast<std::size_t>(size) * size != modules.size()) return std::nullopt;
  QrSymbol s;
  s.size = size;
  s.dark.reserve(modules.size());
  for (char c : modules) s.dark.push_back(c == '1');
  return s;
}
#else
std::optional<QrSymbol> qr_symbol(std::string_view text) {
  try {
    auto code =
        qrcodegen::QrCode::encodeText(std::string(text).c_str(), qrcodegen::QrCode::Ecc::HIGH);
    QrSymbol s;
    s.size = code.getSize();
    s.dark.reserve(static_cast<std::size_t>(s.size * s.size));
    // Rows form the outer loop because QrSymbol::at looks a module up at y * size + x.
    for (int y = 0; y < s.size; ++y)
      for (int x = 0; x < s.size; ++x) s.dark.push_back(code.getModule(x, y));
    return s;
  } catch (const qrcodegen::data_too_long&) {
    return std::nullopt;
  }
}
#endif

// A row of dark, dark, light, dark at the top gives "M0 0h2v1h-2zM3 0h1v1h-1z".
std::string qr_path(const QrSymbol& symbol) {
  std::string d;
  for (int y = 0; y < symbol.size; ++y)
    for (int x = 0; x < symbol.size; ++x) {
      if (!symbol.at(x, y)) continue;
      // Runs of dark modules in a row become one rectangle.
      int run = 1;
      while (x + run < symbol.size && symbol.at(x + run, y)) ++run;
      d += "M" + std::to_string(x) + " " + std::to_string(y) + "h" + std::to_string(run) + "v1h-" +
           std::to_string(run) + "z";
      // Steps to the last module of the run and the loop moves past it; without this, its modules
      // would be drawn again.
      x += run - 1;
    }
  return d;
}

ui::Node qr_element(const std::string& text, int pixels) {
  std::string px = std::to_string(pixels);
  ui::Node square = ui::svg("svg")
                        .attr("width", px)
                        .attr("height", px)
                        .attr("role", "img")
                        .attr("aria-label", text)
                        .attr("data-qr", text)
                        .attr("shape-rendering", "crispEdges")
                        .cls("wms-qr block bg-white");
  if (auto symbol = qr_symbol(text)) {
    // The viewBox counts modules, the same unit as the path, so the drawing scales to the square:
    // 25 modules in 170 pixels are 6.8 pixels each.
    std::string n = std::to_string(symbol->size);
    square.attr("viewBox", "0 0 " + n + " " + n)
        .child(ui::svg("rect").attr("width", n).attr("height", n).attr("fill", "#ffffff"))
        .child(ui::svg("path").attr("d", qr_path(*symbol)).attr("fill", "#000000"));
  }
  return ui::el("div")
      .cls("wms-qr-box flex flex-col items-center gap-1")
      .child(std::move(square))
      .child(ui::el("div")
                 .cls("wms-qr-text font-mono font-bold text-[10px] text-black break-all")
                 .text(text));
}

}  // namespace warehouse
