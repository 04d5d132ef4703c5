/*
 * Builds the parts of a list screen as plain nodes: title, header, search, refresh button, error
 * box and table box, which list_screen() stacks in a column. The functions keep no state: the
 * current text, count, error and loading flag come in as arguments, and user actions go back
 * through the callbacks.
 */
#include "ui/widgets/screen.hpp"

#include "ui/widgets/form.hpp"
#include "ui/widgets/states.hpp"

namespace widgets {

ui::Node screen_title(std::string text) {
  return ui::el("h2")
      .cls("text-2xl font-bold text-slate-900 dark:text-white")
      .text(std::move(text));
}

ui::Node screen_header(ui::Node title, std::string line, std::vector<ui::Node> buttons) {
  ui::Node head = ui::el("div")
                      .cls("flex flex-wrap items-start justify-between gap-4")
                      .child(ui::el("div")
                                 .child(std::move(title))
                                 .child(ui::el("p")
                                            .cls("mt-1 text-sm text-slate-500 dark:text-slate-400")
                                            .text(std::move(line))));
  // The wrapper is added only when it has something to hold, so a header without buttons gets no
  // empty flex item.
  if (!buttons.empty())
    head.child(ui::el("div").cls("flex flex-wrap items-center gap-2").children(std::move(buttons)));
  return head;
}

// There is no visible label, so the placeholder also serves as the accessible name. Each input
// event hands the field's text to `typed`; the caller has to pass it back as `value` on the next
// render.
ui::Node search_field(std::string placeholder, std::string value,
                      ui::Callback<const std::string&> typed, std::string_view width) {
  return ui::el("input")
      .attr("type", "search")
      .attr("aria-label", placeholder)
      .attr("placeholder", placeholder)
      .cls(width)
      .cls(
          "max-w-full px-3 py-2 rounded-lg border border-slate-300 bg-white text-sm "
          "dark:bg-slate-800 dark:border-slate-600 dark:text-slate-100 "
          "focus:outline-none focus:ring-2 focus:ring-blue-500")
      .value(std::move(value))
      .on_input([typed = std::move(typed)](const ui::Event& e) { typed(e.value); });
}

// Uses the search field's default width. An empty count leaves the field alone in the row.
ui::Node search_row(std::string placeholder, std::string value,
                    ui::Callback<const std::string&> typed, std::string count) {
  return ui::el("div")
      .cls("flex flex-wrap items-center justify-between gap-3")
      .child(search_field(std::move(placeholder), std::move(value), std::move(typed)))
      .child(count.empty() ? ui::none()
                           : ui::el("span")
                                 .cls("text-sm text-slate-500 dark:text-slate-400")
                                 .text(std::move(count)));
}

// `loading` changes only the icon: the button still takes presses meanwhile, so `pressed` has to
// cope with a call during a running load.
ui::Node refresh_button(bool loading, ui::Callback<> pressed, std::string text) {
  return ui::el("button")
      .attr("type", "button")
      .cls(kButtonClasses)
      .cls(kPlainButtonClasses)
      .on_click([pressed = std::move(pressed)] { pressed(); })
      .child(icon("refresh", loading ? "w-4 h-4 animate-spin" : "w-4 h-4"))
      .child(ui::el("span").text(std::move(text)));
}

// Callers can pass their error text without testing it first, as list_screen() does.
ui::Node error_box(const std::string& text) {
  if (text.empty()) return ui::none();
  return ui::el("div")
      .attr("role", "alert")
      .cls(
          "px-4 py-3 rounded-lg bg-red-50 text-red-700 border border-red-200 dark:bg-red-900/30 "
          "dark:text-red-300 dark:border-red-800 text-sm")
      .text(text);
}

// overflow-hidden clips the table's corners to the rounded border, and min-h-0 lets the box shrink
// below its content's height inside a flex column.
ui::Node boxed(ui::Node table) {
  return ui::el("div")
      .cls(
          "rounded-xl border border-slate-200 dark:border-slate-700 overflow-hidden bg-white "
          "dark:bg-slate-900 min-h-0 flex flex-col")
      .child(std::move(table));
}

// Takes the struct by value so that its nodes can be moved into the column. The dialog goes last,
// after the list in document order.
ui::Node list_screen(ListScreen screen) {
  return ui::el("div")
      .cls("flex flex-col gap-4 h-full min-h-0")
      .child(std::move(screen.head))
      .child(std::move(screen.search))
      .child(error_box(screen.error))
      .child(std::move(screen.list))
      .child(std::move(screen.dialog));
}

}  // namespace widgets
