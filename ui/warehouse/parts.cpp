/*
 * Reads fields out of JSON records and builds small nodes that the warehouse screens put together.
 * A missing key and a value of the wrong type give the same empty result, so a caller needs no
 * check of its own but cannot tell an absent number from a real 0. Nothing here keeps state
 * between calls.
 */
#include "ui/warehouse/parts.hpp"

#include "ui/core/encoding.hpp"
#include "ui/core/text.hpp"
#include "ui/widgets/form.hpp"

namespace warehouse {

std::string exact(const ui::Json& record, std::string_view key) {
  const ui::Json* v = ui::jget_exact(record, key);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return ui::js_number_text(v->get<double>());
  return {};
}

// A number stored as text is not converted: for "5" this gives 0, while exact gives "5".
double exact_num(const ui::Json& record, std::string_view key) {
  const ui::Json* v = ui::jget_exact(record, key);
  return v && v->is_number() ? v->get<double>() : 0;
}

std::string capitals(std::string_view text) {
  std::string out;
  // Works on code points, since a Cyrillic letter takes two bytes in UTF-8 and changing single
  // bytes would break it.
  for (char32_t c : ui::utf8_decode(text)) out += ui::utf8_encode(ui::upper_letter(c));
  return out;
}

ui::Node summary_card(const char* label, std::string value) {
  return ui::el("div")
      .cls(
          "rounded-xl border border-slate-200 dark:border-slate-700 bg-white dark:bg-slate-900 "
          "p-4 min-w-0")
      .child(ui::el("div").cls("text-xs text-slate-500 dark:text-slate-400").text(label))
      .child(ui::el("div")
                 .cls("mt-1 text-xl font-bold text-slate-900 dark:text-white truncate")
                 .title(value)
                 .text(std::move(value)));
}

// The submit button has no click handler: its type makes the enclosing form submit, so the row
// must stand inside that form. Busy blocks only submitting; cancel stays usable.
ui::Node form_buttons(ui::Callback<> cancel, const char* cancel_text, const char* submit_text,
                      std::string_view submit_tone, bool busy) {
  return ui::el("div")
      .cls("flex justify-end gap-2")
      .child(ui::el("button")
                 .attr("type", "button")
                 .cls(widgets::kButtonClasses)
                 .cls(widgets::kPlainButtonClasses)
                 .on_click([cancel = std::move(cancel)] { cancel(); })
                 .text(cancel_text))
      .child(ui::el("button")
                 .attr("type", "submit")
                 .cls(widgets::kButtonClasses)
                 .cls(submit_tone)
                 .disabled(busy)
                 .text(submit_text));
}

}  // namespace warehouse
