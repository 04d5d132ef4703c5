#include "ui/warehouse/parts.hpp"

#include "ui/core/encoding.hpp"
#include "ui/core/text.hpp"

namespace warehouse {

std::string exact(const ui::Json& record, std::string_view key) {
  const ui::Json* v = ui::jget_exact(record, key);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return ui::js_number_text(v->get<double>());
  return {};
}

double exact_num(const ui::Json& record, std::string_view key) {
  const ui::Json* v = ui::jget_exact(record, key);
  return v && v->is_number() ? v->get<double>() : 0;
}

std::string capitals(std::string_view text) {
  std::string out;
  for (char32_t c : ui::utf8_decode(text)) out += ui::utf8_encode(ui::upper_letter(c));
  return out;
}

ui::Node heading(const std::string& title, const std::string& line) {
  return ui::el("div")
      .child(ui::el("h2").cls("text-2xl font-bold text-slate-900 dark:text-white").text(title))
      .child(ui::el("p").cls("mt-1 text-sm text-slate-500 dark:text-slate-400").text(line));
}

ui::Node form_buttons(ui::Callback<> cancel, const char* cancel_text, const char* submit_text,
                      std::string_view submit_tone, bool busy) {
  return ui::el("div")
      .cls("flex justify-end gap-2")
      .child(ui::el("button")
                 .attr("type", "button")
                 .cls(std::string(kButton) + " " + kPlain)
                 .on_click([cancel = std::move(cancel)] { cancel(); })
                 .text(cancel_text))
      .child(ui::el("button")
                 .attr("type", "submit")
                 .cls(std::string(kButton) + " " + std::string(submit_tone))
                 .disabled(busy)
                 .text(submit_text));
}

}  // namespace warehouse
