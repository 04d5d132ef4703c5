/*
 * Builds the shared nodes of the directories' screens: sortable tables, row actions, sub-tab
 * buttons and the labelled controls of the edit dialog. Each builder reads the desk's current
 * state once, while rendering. User events go the other way, through act() to a Desk action or to
 * Desk::change, which edits the state and brings a new render. Field builders that read the record
 * need an open form, and their handlers write back to that same record under the field's key.
 */
#include "ui/directories/widgets.hpp"

#include <cmath>
#include <initializer_list>

#include "ui/core/component.hpp"
#include "ui/directories/texts.hpp"

namespace directories {

namespace {

// Views receive a const desk, but its actions are not const, so handlers reach the mutable desk
// through its own handle. The handle is resolved when the event arrives, not when the node is
// built.
Desk& act(const Desk& desk) {
  return *desk.self().get();
}  // handlers run later, on a live desk

// Links a label to its control. The id depends on the record key alone, so a key may appear just
// once in a dialog.
std::string field_id(const std::string& key) {
  return "dir-field-" + key;
}

}  // namespace

// A line icon on a 24 x 24 grid, stroked in the text colour.
ui::Node line_icon(std::initializer_list<const char*> paths) {
  // Stroking with currentColor lets the button's text colour class paint the icon too. The drawing
  // is hidden from screen readers, so a button that uses it needs a title or text of its own.
  ui::Node icon = ui::svg("svg")
                      .attr("viewBox", "0 0 24 24")
                      .attr("fill", "none")
                      .attr("stroke", "currentColor")
                      .attr("stroke-width", "2")
                      .attr("stroke-linecap", "round")
                      .attr("stroke-linejoin", "round")
                      .attr("aria-hidden", "true")
                      .cls("w-4 h-4");
  for (const char* d : paths) icon.child(ui::svg("path").attr("d", d));
  return icon;
}

// ---------------------------------------------------------------- table

ui::Node data_table(const Desk& desk, const std::vector<Column>& columns,
                    std::vector<ui::Node> rows) {
  const State& s = desk.state();
  ui::Node head = ui::el("tr");
  for (const auto& c : columns) {
    // Sticky positioning keeps the header in view while the rows scroll beneath it; the background
    // and the z-index stop them showing through.
    ui::Node th = ui::el("th").cls(
        "sticky top-0 z-10 bg-slate-100 dark:bg-slate-800 px-4 py-3 text-left text-xs "
        "font-semibold "
        "uppercase tracking-wide text-slate-600 dark:text-slate-300 whitespace-nowrap");
    if (c.sort_key.empty()) {
      th.text(c.title);
    } else {
      // The sorted column shows its direction all the time, for instance ↓ when descending. Other
      // sortable columns show ↕ faintly, and only under the pointer.
      bool active = s.sort_key == c.sort_key;
      std::string arrow = active ? (s.sort_descending ? " ↓" : " ↑") : " ↕";
      // The key is copied into the handler because the column list may be gone by the time of the
      // click. What a second click on the same column does is left to sort_by.
      th.cls("cursor-pointer select-none group hover:text-blue-600")
          .on_click([&desk, key = c.sort_key] { act(desk).sort_by(key); })
          .child(ui::el("span").text(c.title))
          .child(ui::el("span")
                     .cls_if(active, "text-blue-600")
                     .cls_if(!active, "opacity-0 group-hover:opacity-40")
                     .text(arrow));
    }
    head.child(std::move(th));
  }
  // This box limits the height and does the scrolling; the sticky header cells hold to its top
  // edge, so the overflow class must stay here.
  return ui::el("div")
      .cls("overflow-auto max-h-[70vh]")
      .child(ui::el("table")
                 .cls("min-w-full text-sm text-slate-800 dark:text-slate-200")
                 .child(ui::el("thead").child(std::move(head)))
                 .child(ui::el("tbody")
                            .cls("divide-y divide-slate-200 dark:divide-slate-700")
                            .children(std::move(rows))));
}

ui::Node table_row(const Json& rec, std::vector<ui::Node> cells) {
  // The key comes from the record's id and not from its position, so it stays with the record when
  // sorting or searching moves the row. Ids must therefore differ within a table.
  return ui::el("tr")
      .key("row-" + ui::jtext(rec, "id"))
      .cls("hover:bg-slate-50 dark:hover:bg-slate-800/60")
      .children(std::move(cells));
}

ui::Node cell(std::string text, std::string_view classes) {
  return ui::el("td").cls("px-4 py-3 align-top").cls(classes).text(std::move(text));
}

ui::Node cell(ui::Node content) {
  return ui::el("td").cls("px-4 py-3 align-top").child(std::move(content));
}

// Both handlers hold their own copy of the record, so a list reload between render and click
// cannot change what they act on. open_edit gets the address of that copy. When the row is not
// editable the pencil is simply dropped and delete remains.
ui::Node actions_cell(const Desk& desk, const Json& rec, bool editable) {
  auto button = [](const char* title, ui::Node icon, const char* colour) {
    return ui::el("button")
        .attr("type", "button")
        .title(title)
        .cls("p-2 rounded-lg transition-colors")
        .cls(colour)
        .child(std::move(icon));
  };
  ui::Node pencil = line_icon({"M12 20h9", "M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4Z"});
  ui::Node bin = line_icon({"M3 6h18", "M8 6V4h8v2", "M19 6l-1 14H6L5 6", "M10 11v6", "M14 11v6"});
  return ui::el("td")
      .cls("px-4 py-3 whitespace-nowrap text-right")
      .child(ui::el("div")
                 .cls("flex justify-end gap-1")
                 .child(editable
                            ? button(texts::kEdit, std::move(pencil),
                                     "text-blue-600 hover:bg-blue-50 dark:hover:bg-blue-900/30")
                                  .on_click([&desk, rec] { act(desk).open_edit(&rec); })
                            : ui::none())
                 .child(button(texts::kDelete, std::move(bin),
                               "text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30")
                            .on_click([&desk, rec] { act(desk).remove(rec); })));
}

ui::Node badge(std::string text, std::string_view colour_classes) {
  return ui::el("span")
      .cls("inline-block px-2 py-0.5 rounded-full text-xs font-medium whitespace-nowrap")
      .cls(colour_classes)
      .text(std::move(text));
}

// Tests for the empty text only; a text of spaces is returned as it is.
std::string or_dash(std::string text) {
  return text.empty() ? texts::kDash : text;
}

// The unit is joined without a separator, so the caller includes any space: "12" with " мм" gives
// "12 мм". An empty value gives the dash alone, without the unit.
std::string with_unit(const Json& rec, std::string_view key, std::string_view unit) {
  std::string v = ui::jtext(rec, key);
  return v.empty() ? texts::kDash : v + std::string(unit);
}

ui::Node subtab_row(const Desk& desk,
                    const std::vector<std::pair<std::string, std::string>>& options,
                    const std::string& current) {
  ui::Node row =
      ui::el("div").cls("flex flex-wrap gap-2 p-3 border-b border-slate-200 dark:border-slate-700");
  // The id is copied into the handler by name, since a structured binding could not be captured
  // plainly before C++20.
  for (const auto& [id, label] : options) {
    // If the current id is not among the options, no button is highlighted.
    bool on = id == current;
    row.child(ui::el("button")
                  .attr("type", "button")
                  .cls("px-4 py-2 rounded-lg text-sm font-medium transition-colors")
                  .cls_if(on, "bg-blue-600 text-white shadow")
                  .cls_if(!on,
                          "bg-slate-100 dark:bg-slate-800 text-slate-600 dark:text-slate-300 "
                          "hover:bg-slate-200 dark:hover:bg-slate-700")
                  .on_click([&desk, id = id] { act(desk).select_subtab(id); })
                  .text(label));
  }
  return row;
}

// ---------------------------------------------------------------- dialog fields

ui::Node field(const std::string& label, const std::string& control_id, ui::Node control,
               std::string_view classes) {
  // The control must carry the same id as given here, otherwise clicking the label does not focus
  // it.
  return ui::el("div")
      .cls(classes)
      .child(ui::el("label").attr("for", control_id).cls(kLabelClasses).text(label))
      .child(std::move(control));
}

ui::Node text_field(const Desk& desk, const std::string& label, const std::string& key,
                    FieldOptions options) {
  // The form is dereferenced without a test, so this may be called only while the dialog is open.
  // The same holds for the number and select fields below.
  const Form& form = *desk.state().form;
  std::string id = field_id(key);
  ui::Node input = ui::el("input")
                       .id(id)
                       .attr("type", options.type)
                       .cls(kInputClasses)
                       .flag("required", options.required)
                       .value(ui::jtext(form.record, key))
                       .disabled(options.disabled)
                       .on_input([&desk, key](const ui::Event& e) {
                         // Key and text are captured by value because the change function may
                         // outlive this event. The form is tested again inside it, as the dialog
                         // can be closed by then.
                         act(desk).change([key, v = e.value](State& s) {
                           if (s.form) s.form->record[key] = v;
                         });
                       });
  if (!options.placeholder.empty()) input.attr("placeholder", options.placeholder);
  return field(label, id, std::move(input));
}

// Typed text comes first, even when empty. A field the user has just cleared thus stays blank
// instead of jumping back to the record's value or the fallback.
std::string number_text(const Form& form, const std::string& key, std::optional<double> fallback) {
  if (auto it = form.typed.find(key); it != form.typed.end()) return it->second;
  if (ui::jhas(form.record, key)) return ui::jtext(form.record, key);
  return fallback ? ui::js_number_text(*fallback) : std::string();
}

Json stored_number(const std::string& typed, NumberKind kind) {
  auto v = ui::parse_number(typed);
  // Empty, unreadable and infinite input is stored as the empty text. The check must come before
  // the integer cast, which is undefined for a value that is not finite.
  if (!v || !std::isfinite(*v)) return "";
  // Truncation goes towards zero: "4.7" is stored as 4 and "-4.7" as -4. The decimal kind keeps
  // 4.7.
  if (kind == NumberKind::integer) return static_cast<std::int64_t>(std::trunc(*v));
  return *v;
}

// A step given by the caller wins. Otherwise integers step by 1, and decimals use "any" so that
// the browser accepts every fraction.
ui::Node number_field(const Desk& desk, const std::string& label, const std::string& key,
                      NumberKind kind, FieldOptions options) {
  const Form& form = *desk.state().form;
  std::string id = field_id(key);
  ui::Node input =
      ui::el("input")
          .id(id)
          .attr("type", "number")
          .attr("step",
                options.step.empty() ? (kind == NumberKind::integer ? "1" : "any") : options.step)
          .cls(kInputClasses)
          .flag("required", options.required)
          .disabled(options.disabled)
          .value(number_text(form, key, options.fallback))
          .on_input([&desk, key, kind](const ui::Event& e) {
            // Both copies change together: the typed text feeds the next render, the converted
            // number feeds the save. Updating only the record would turn a half-typed "4." into
            // "4" under the user's cursor.
            act(desk).change([key, kind, v = e.value](State& s) {
              if (!s.form) return;
              s.form->typed[key] = v;
              s.form->record[key] = stored_number(v, kind);
            });
          });
  if (!options.placeholder.empty()) input.attr("placeholder", options.placeholder);
  return field(label, id, std::move(input));
}

ui::Node select_control(const std::string& id,
                        const std::vector<std::pair<std::string, std::string>>& options,
                        const std::string& value, std::function<void(const std::string&)> chosen,
                        bool required) {
  ui::Node select = ui::el("select").id(id).cls(kInputClasses).flag("required", required);
  // A current value that is not among the options marks none of them as selected, so a caller with
  // open lists has to include it.
  for (const auto& [v, text] : options)
    select.child(ui::el("option").attr("value", v).selected(v == value).text(text));
  // The callback receives the option's value, not its visible text.
  return std::move(select).value(value).on_change(
      [chosen = std::move(chosen)](const ui::Event& e) { chosen(e.value); });
}

ui::Node select_field(const Desk& desk, const std::string& label, const std::string& key,
                      const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> options;
  // The stored value and the shown text are the same string here; use select_control where they
  // differ.
  for (const auto& v : values) options.emplace_back(v, v);
  std::string id = field_id(key);
  return field(label, id,
               select_control(id, options, ui::jtext(desk.state().form->record, key),
                              [&desk, key](const std::string& v) {
                                // Writes the choice as text, with the same test for a closed
                                // dialog as the text field.
                                act(desk).change([key, v](State& s) {
                                  if (s.form) s.form->record[key] = v;
                                });
                              }));
}

}  // namespace directories
