/*
 * Draws the small shared pieces that tell the user how things stand: icon, banner, badge, tabs,
 * spinner, empty state and failure state. Each function builds a node from its arguments and keeps
 * nothing between renders. The last three fill a list's place, and their wording and roles differ
 * so that waiting, finding nothing and failing are not confused.
 */
#include "ui/widgets/states.hpp"

#include "ui/frame/icons.hpp"

namespace widgets {

// Lets the other widgets draw icons through this header without including the frame's own.
ui::Node icon(std::string_view name, std::string_view classes) {
  return frame::icon(name, classes);
}

ui::Node banner_view(const frame::Banner& banner) {
  if (!banner.visible()) return ui::none();
  // One flag picks both the role and the palette, so exactly one set of colours applies. An
  // "alert" is announced by screen readers at once, a "status" when they are next idle.
  bool error = banner.is_error();
  return ui::el("div")
      .attr("role", error ? "alert" : "status")
      .cls("px-4 py-3 rounded-xl border text-sm font-medium")
      .cls_if(error,
              "bg-red-50 dark:bg-red-900/30 border-red-200 dark:border-red-800 text-red-700 "
              "dark:text-red-300")
      .cls_if(!error,
              "bg-emerald-50 dark:bg-emerald-900/30 border-emerald-200 dark:border-emerald-800 "
              "text-emerald-700 dark:text-emerald-300")
      .text(banner.text());
}

// The base classes fix the shape only; text and background colours have to come from the caller.
ui::Node badge(std::string text, std::string_view colour_classes) {
  return ui::el("span")
      .cls("inline-block px-2 py-0.5 rounded-full text-xs font-medium whitespace-nowrap")
      .cls(colour_classes)
      .text(std::move(text));
}

// The selected tab is the one whose id equals `current`; if none matches, no tab is marked. A
// click only reports the id through `chosen`, so the highlight moves when the caller renders again
// with the new `current`.
ui::Node tabs(const std::vector<std::pair<std::string, std::string>>& options,
              const std::string& current, ui::Callback<const std::string&> chosen, TabStyle style) {
  // The style changes only the classes of the row and its buttons; roles and clicks are the same
  // for both.
  bool main = style == TabStyle::main;
  ui::Node row = ui::el("div").attr("role", "tablist");
  if (main)
    row.cls("flex flex-wrap gap-2");
  else
    row.cls("flex flex-wrap gap-2 p-3 border-b border-slate-200 dark:border-slate-700");
  for (const auto& [id, label] : options) {
    bool on = id == current;
    // The handler outlives this loop, so it holds its own copy of the id. `chosen` is copied too,
    // because moving it into the first button would leave nothing for the next.
    ui::Node button = ui::el("button")
                          .attr("type", "button")
                          .attr("role", "tab")
                          .attr("aria-selected", on ? "true" : "false")
                          .on_click([chosen, id = id] { chosen(id); })
                          .text(label);
    if (main)
      button.cls("px-4 py-2 rounded-xl text-sm font-semibold transition-colors")
          .cls_if(on, "bg-blue-600 text-white shadow-md")
          .cls_if(!on,
                  "bg-white dark:bg-slate-900 text-slate-600 dark:text-slate-300 border "
                  "border-slate-200 dark:border-slate-700 hover:bg-slate-100 "
                  "dark:hover:bg-slate-800");
    else
      button.cls("px-4 py-2 rounded-lg text-sm font-medium transition-colors")
          .cls_if(on, "bg-blue-600 text-white shadow")
          .cls_if(!on,
                  "bg-slate-100 dark:bg-slate-800 text-slate-600 dark:text-slate-300 "
                  "hover:bg-slate-200 dark:hover:bg-slate-700");
    row.child(std::move(button));
  }
  return row;
}

// The "status" role lets screen readers announce the waiting text, since the turning icon alone
// says nothing to them.
ui::Node spinner(std::string text) {
  return ui::el("div")
      .attr("role", "status")
      .cls(
          "flex flex-col items-center justify-center gap-3 py-16 text-slate-500 "
          "dark:text-slate-400")
      .child(icon("spinner", "w-8 h-8 animate-spin text-blue-600"))
      .child(ui::el("p").text(std::move(text)));
}

// An empty hint leaves out its paragraph, and with it the margin above.
ui::Node empty_state(std::string title, std::string hint) {
  return ui::el("div")
      .cls("py-16 text-center")
      .child(ui::el("p")
                 .cls("text-lg font-semibold text-slate-700 dark:text-slate-200")
                 .text(std::move(title)))
      .child(hint.empty() ? ui::none()
                          : ui::el("p")
                                .cls("mt-1 text-sm text-slate-500 dark:text-slate-400")
                                .text(std::move(hint)));
}

// The title is fixed and the reason goes under it, so callers pass the bare reason, as list_area()
// does with the loader's failure. The data-state attribute marks the block as failed independently
// of its wording.
ui::Node failure_state(std::string reason) {
  return ui::el("div")
      .attr("role", "alert")
      .attr("data-state", "failed")
      .cls("flex flex-col items-center gap-2 py-16 text-center text-red-700 dark:text-red-300")
      .child(icon("alert", "w-8 h-8"))
      .child(ui::el("p").cls("text-lg font-semibold").text(kFailedTitle))
      .child(ui::el("p").cls("text-sm").text(std::move(reason)));
}

}  // namespace widgets
