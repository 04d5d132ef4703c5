/*
 * Builds the small controls shared by the completion dialogs: a delete button, a metres input and
 * the footer with cancel and confirm. The functions keep no state; each returns a fresh node from
 * its arguments and passes events to the caller's callbacks. Parsing, limits and the decision when
 * confirming is allowed stay with the dialog.
 */
#include "ui/completion/parts.hpp"

#include "ui/widgets/form.hpp"

namespace completion::parts {

// The sign alone says little, so the title and aria-label carry the meaning.
ui::Node remove_button(ui::Callback<> click) {
  return ui::el("button")
      .attr("type", "button")
      .title("Видалити")
      .attr("aria-label", "Видалити")
      .cls("px-2 py-1 rounded-lg text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30")
      .on_click(std::move(click))
      .text("✕");
}

// Shows the caller's text unchanged, so a half-typed number is not reformatted on redraw. The
// input sits inside the label, which ties the caption to it.
ui::Node metres_field(const std::string& label, const std::string& text,
                      ui::Callback<const ui::Event&> typed) {
  return ui::el("label")
      .cls("flex flex-col gap-1")
      .child(ui::el("span").cls(widgets::kLabelClasses).text(label))
      .child(ui::el("input")
                 .attr("type", "number")
                 .attr("min", "0")
                 .attr("step", "0.1")
                 .attr("inputmode", "decimal")
                 .cls(widgets::kInputClasses)
                 .value(text)
                 .on_input(std::move(typed)));
}

// `sending` only adds the spinner; a caller that wants to block a second click must also pass
// `disabled`. Cancel stays usable throughout.
ui::Node buttons(const std::string& confirm_text, bool sending, bool disabled,
                 ui::Callback<> confirm, ui::Callback<> cancel) {
  ui::Node ok = ui::el("button")
                    .attr("type", "button")
                    .cls(
                        "flex items-center gap-2 px-5 py-2 rounded-lg bg-green-700 text-white "
                        "font-semibold hover:bg-green-800 disabled:opacity-40 "
                        "disabled:cursor-not-allowed")
                    .disabled(disabled)
                    .on_click(std::move(confirm));
  if (sending)
    ok.child(ui::el("span")
                 .attr("data-part", "spinner")
                 .cls("w-4 h-4 rounded-full border-2 border-white border-t-transparent "
                      "animate-spin"));
  ok.child(ui::el("span").text(confirm_text));
  return ui::el("div")
      .cls("flex justify-end gap-3 px-6 py-4 border-t border-slate-200 dark:border-slate-700")
      .child(ui::el("button")
                 .attr("type", "button")
                 .cls("px-5 py-2 rounded-lg border border-slate-300 dark:border-slate-600 "
                      "dark:text-slate-100")
                 .on_click(std::move(cancel))
                 .text("Скасувати"))
      .child(std::move(ok));
}

}  // namespace completion::parts
