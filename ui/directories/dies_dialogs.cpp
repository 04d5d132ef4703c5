// The die tab's description dialog and the die calculator.
#include "ui/directories/dies_tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/states.hpp"

namespace directories {

// Lays out the common frame of the die dialogs: padded body above, a ruled row of buttons below,
// both packed into the one body that widgets::dialog takes. The nodes are moved in, so a caller
// cannot use them afterwards.
ui::Node die_dialog(const std::string& id, const std::string& title, ui::Node body, ui::Node footer,
                    ui::Callback<> close, std::string error, std::string_view width) {
  widgets::Dialog d;
  d.id = id;
  d.title = title;
  d.error = std::move(error);
  d.close = std::move(close);
  d.width = std::string(width);
  d.body = ui::el("div")
               .child(ui::el("div").cls("px-6 py-5 space-y-4").child(std::move(body)))
               .child(ui::el("div")
                          .cls("flex flex-wrap justify-end gap-3 px-6 py-4 border-t "
                               "border-slate-200 dark:border-slate-700")
                          .child(std::move(footer)));
  return widgets::dialog(std::move(d));
}

// Exactly one of the two styles applies, depending on primary. A disabled button keeps its style
// and is dimmed by the disabled: classes.
ui::Node die_button(const std::string& text, ui::Callback<> click, bool primary, bool disabled) {
  // Without an explicit type, a button inside an HTML form would submit it.
  return ui::el("button")
      .attr("type", "button")
      .disabled(disabled)
      .cls(
          "px-4 py-2 rounded-xl text-sm font-semibold disabled:opacity-50 "
          "disabled:cursor-not-allowed")
      .cls_if(primary, "bg-blue-600 hover:bg-blue-700 text-white shadow")
      .cls_if(!primary,
              "border border-slate-300 dark:border-slate-600 hover:bg-slate-100 "
              "dark:hover:bg-slate-800")
      .on_click([click = std::move(click)] { click(); })
      .text(text);
}

// Builds a labelled input. The same id goes to the input and to the field around it, which ties
// the label to its control, so ids have to differ within a dialog.
ui::Node die_input(const std::string& label, const std::string& id, const std::string& value,
                   ui::Callback<const std::string&> typed, const std::string& placeholder,
                   bool read_only, const char* type) {
  ui::Node input =
      ui::el("input")
          .id(id)
          .attr("type", type)
          .cls(widgets::kInputClasses)
          .value(value)
          .flag("readonly", read_only)
          .on_input([typed = std::move(typed)](const ui::Event& e) { typed(e.value); });
  // A browser's number input accepts whole steps by default, so 46.5 would count as invalid; "any"
  // lifts that. The string_view makes this a comparison of characters, not of pointers.
  if (std::string_view(type) == "number") input.attr("step", "any");
  if (!placeholder.empty()) input.attr("placeholder", placeholder);
  return widgets::field(label, id, std::move(input));
}

// ---------------------------------------------------------------- description

ui::Node DiesTab::description_dialog() const {
  // m_described doubles as the open flag: set, the dialog shows that die; reset, it disappears at
  // the next drawing.
  if (!m_described) return ui::none();
  // Made once per drawing and captured by the copy button, so the clipboard receives exactly the
  // text on screen.
  std::string text = die_description(*m_described);
  // Used twice, by the footer button and by the dialog's own close, hence a named callback.
  auto close = m_self.bind([](DiesTab& t) {
    t.m_described.reset();
    t.invalidate();
  });
  ui::Node body =
      widgets::field("Повний опис штанця (текст):", "die-description",
                     ui::el("textarea")
                         .id("die-description")
                         .attr("rows", "14")
                         .flag("readonly", true)
                         .cls(std::string(widgets::kInputClasses) + " font-mono text-sm")
                         .value(text));
  ui::Node footer = ui::el("div")
                        .cls("flex gap-3")
                        .child(die_button(texts::kClose, close, false))
                        .child(die_button("Копіювати опис", m_self.bind([text](DiesTab& t) {
                          // Copies first, then closes the dialog by resetting m_described; the
                          // banner is what remains to confirm it.
                          t.m_ctx.ports.platform.copy_to_clipboard(text);
                          t.m_described.reset();
                          t.m_ctx.banner.success("Опис штанця скопійовано в буфер обміну!");
                          t.invalidate();
                        }),
                                          true));
  return die_dialog("die-description-dialog", "Опис штанця", std::move(body), std::move(footer),
                    close);
}

// ---------------------------------------------------------------- calculator

void DiesTab::recalculate() {
  // Needs an open calculator: the pointer is used unchecked, so callers test m_calculator first.
  DieCalculator& c = *m_calculator;
  c.result = calculate_dies(c.input, m_repeats);
  // Each new calculation drops the earlier choice and selects the first variant, which has the
  // lowest Z because the list is sorted by it. -1 means nothing is selected.
  c.selected = c.result.variants.empty() ? -1 : 0;
  // A valid result overwrites the width field, including a width typed by hand. While the label
  // size is incomplete, the old text stays.
  if (c.result.valid) c.width = ui::js_number_text(c.result.width);
  rename();
}

// Rebuilds the name from the selected variant, the label size and the note, replacing a name typed
// by hand. With Z 94, a 46 by 80 label and the note "PG" it gives "z94 46x80 PG".
void DiesTab::rename() {
  DieCalculator& c = *m_calculator;
  // With no variant selected the name stays as it is. The upper bound guards the index below.
  if (c.selected < 0 || c.selected >= static_cast<int>(c.result.variants.size())) return;
  const DieVariant& v = c.result.variants[static_cast<std::size_t>(c.selected)];
  c.name = calculated_die_name(v.z, c.result.length, c.result.height, c.note);
}

// Draws the whole calculator from m_calculator. The callbacks change that state and invalidate,
// and the next drawing picks up the new values; no input is updated directly.
ui::Node DiesTab::calculator_dialog() const {
  if (!m_calculator) return ui::none();
  const DieCalculator& c = *m_calculator;
  auto close = m_self.bind([](DiesTab& t) {
    t.m_calculator.reset();
    t.invalidate();
  });
  // An input of the label: the typed text kept, the variants computed again.
  auto label_input = [&](const char* label, const char* id, std::string CalculatorInput::*slot,
                         const char* placeholder) {
    // The member pointer lets one lambda serve all four label inputs. It is captured by value,
    // because the callback runs long after this function and its local references are gone.
    return die_input(label, id, c.input.*slot,
                     m_self.bind([slot](DiesTab& t, const std::string& v) {
                       // Covers an input event that arrives after the calculator was closed.
                       if (!t.m_calculator) return;
                       t.m_calculator->input.*slot = v;
                       t.recalculate();
                       t.invalidate();
                     }),
                     placeholder, false, "number");
  };
  // For the fields that do not affect the variants. Only the note passes renames as true, since it
  // is part of the name; an edited width or name therefore stands until something recalculates or
  // renames.
  auto text_of = [&](std::string DieCalculator::*slot, bool renames) {
    return m_self.bind([slot, renames](DiesTab& t, const std::string& v) {
      if (!t.m_calculator) return;
      (*t.m_calculator).*slot = v;
      if (renames) t.rename();
      t.invalidate();
    });
  };
  std::string metallised = texts::kDash;
  // Follows the width in the field, edited or not, and falls back to a dash while that text is not
  // a number. The input showing it is read-only and its callback does nothing.
  if (auto w = ui::parse_number(c.width)) metallised = ui::js_number_text(*w + kMetallisationMm);

  ui::Node inputs =
      ui::el("div")
          .cls("space-y-3")
          .child(ui::el("h4").cls("text-sm font-bold").text("Вхідні параметри етикетки"))
          .child(ui::el("div")
                     .cls("grid grid-cols-2 gap-3")
                     .child(label_input("Довжина етикетки (рапорт, мм):", "calc-length",
                                        &CalculatorInput::length, "напр. 46"))
                     .child(label_input("Висота етикетки (формат, мм):", "calc-height",
                                        &CalculatorInput::height, "напр. 80"))
                     .child(label_input("Кількість струмків:", "calc-lanes",
                                        &CalculatorInput::lanes, ""))
                     .child(label_input("Зазор форми (бічний, мм):", "calc-gap",
                                        &CalculatorInput::side_gap, "")))
          .child(die_input("Формат матеріалу БЕЗ металізації (мм):", "calc-width", c.width,
                           text_of(&DieCalculator::width, false), "", false, "number"))
          .child(die_input("Формат матеріалу С МЕТАЛІЗАЦІЄЮ (мм):", "calc-metallised", metallised,
                           m_self.bind([](DiesTab&, const std::string&) {}), "", true))
          .child(die_input("Примітка / Замовлення:", "calc-note", c.note,
                           text_of(&DieCalculator::note, true)))
          .child(die_input("Найменування ножа (редагується):", "calc-name", c.name,
                           text_of(&DieCalculator::name, false)));

  const auto& variants = c.result.variants;
  std::string heading = "Варіанти Z (Зубів) ";
  // The count is appended only when there is something to count, so an empty list has no "(0)" in
  // its heading.
  if (!variants.empty()) heading += "(" + std::to_string(variants.size()) + ")";
  ui::Node list = ui::el("div").cls("space-y-2 max-h-96 overflow-y-auto pr-1");
  // Shown both before a size is entered and when no gap falls within the range.
  if (variants.empty())
    list.child(widgets::empty_state(
        "Варіанти не знайдено",
        "Введіть розміри етикетки для автоматичної генерації зазорів (діапазон 2 - 15 мм)"));
  for (std::size_t i = 0; i < variants.size(); ++i) {
    // The widths on these buttons are the calculated ones. Editing the width field does not change
    // them, though the edited value is what gets saved.
    const DieVariant& v = variants[i];
    // The index is converted to int rather than selected to unsigned, since -1 would turn into a
    // huge number.
    bool on = static_cast<int>(i) == c.selected;
    // Keyed by position because Z alone is not unique: one Z can appear several times with
    // different label counts around.
    list.child(
        ui::el("button")
            .attr("type", "button")
            .key("variant-" + std::to_string(i))
            .attr("aria-pressed", on ? "true" : "false")
            .cls("w-full text-left rounded-xl border px-4 py-2 text-sm transition-colors")
            .cls_if(on, "border-blue-500 bg-blue-50 dark:bg-blue-900/30")
            .cls_if(!on,
                    "border-slate-200 dark:border-slate-700 hover:bg-slate-50 "
                    "dark:hover:bg-slate-800")
            .on_click(m_self.bind([i](DiesTab& t) {
              if (!t.m_calculator) return;
              // Choosing a variant changes the index and the name; the width and the inputs stay
              // as they are. The selection lasts until the next recalculation.
              t.m_calculator->selected = static_cast<int>(i);
              t.rename();
              t.invalidate();
            }))
            .child(ui::el("div")
                       .cls("flex justify-between font-semibold")
                       .child(ui::el("span").text("Z " + std::to_string(v.z)))
                       .child(ui::el("span")
                                  .cls("text-slate-500")
                                  .text("(" + ui::js_number_text(v.repeat_length) + " мм)")))
            .child(ui::el("div").text("Кількість по колу: " + std::to_string(v.around) + " шт."))
            .child(ui::el("div").text("Зазор: " + ui::js_number_text(v.gap) + " мм"))
            .child(ui::el("div")
                       .cls("text-xs text-slate-500")
                       .text("Ширина мат. БЕЗ мет.: " + ui::js_number_text(v.width) +
                             " мм (З мет.: " + ui::js_number_text(v.width + kMetallisationMm) +
                             " мм)")));
  }
  ui::Node body = ui::el("div")
                      .cls("grid grid-cols-1 md:grid-cols-2 gap-6")
                      .child(std::move(inputs))
                      .child(ui::el("div")
                                 .cls("space-y-3")
                                 .child(ui::el("h4").cls("text-sm font-bold").text(heading))
                                 .child(std::move(list)));
  // The buttons are disabled without a variant or during a save. save_calculated() tests the same
  // conditions again, as a click may already be on its way.
  bool can_save = c.selected >= 0 && !c.saving;
  ui::Node footer = ui::el("div")
                        .cls("flex flex-wrap gap-3")
                        .child(die_button(texts::kCancel, close, false))
                        .child(die_button("Зберегти в Розрахункові штанці",
                                          m_self.bind([](DiesTab& t) { t.save_calculated(false); }),
                                          true, !can_save))
                        .child(die_button("Зберегти в Робочі штанці",
                                          m_self.bind([](DiesTab& t) { t.save_calculated(true); }),
                                          true, !can_save));
  // The error text is left empty because this dialog reports failures through the banner.
  return die_dialog("die-calculator", "Розрахунок нового штанця", std::move(body),
                    std::move(footer), close, "", "max-w-4xl");
}

// Posts the selected variant to the working or the calculated dies. The dialog stays open until
// the server accepts it, so after a failure the entries are still there for another try.
void DiesTab::save_calculated(bool into_working) {
  // The saving flag stops a second click from posting the same die twice.
  if (!m_calculator || m_calculator->saving) return;
  DieCalculator& c = *m_calculator;
  if (c.selected < 0 || c.selected >= static_cast<int>(c.result.variants.size())) return;
  const DieVariant& v = c.result.variants[static_cast<std::size_t>(c.selected)];
  auto width = ui::parse_number(c.width);
  // Sizes, lanes and side gap come from the result, not from the input texts, so they are the very
  // values the variant was computed from. Name and note are sent as typed. The width prefers the
  // edited field: with 345 calculated and 350 typed, 350 is sent; text that is not a number falls
  // back to 345.
  Json body = {{"name", c.name},
               {"z", v.z},
               {"lengthRepeat", c.result.length},
               {"heightFormat", c.result.height},
               {"labelsAround", v.around},
               {"labelsAcross", c.result.lanes},
               {"gapRepeat", v.gap},
               {"gapFormat", c.result.side_gap},
               {"webWidth", width ? *width : v.width},
               {"orderName", c.note}};
  if (into_working) body["imageBase64"] = "";
  // Set before the request and drawn at once, so both save buttons are already disabled while the
  // answer is awaited.
  c.saving = true;
  invalidate();
  m_ctx.server.post(
      into_working ? "/api/WorkingDies" : "/api/CalculatedDies", body,
      m_self.bind([into_working](DiesTab& t, const frame::Result& r) {
        // Cleared on success and failure alike, otherwise a failed save would leave the buttons
        // disabled. The check is needed because the dialog can be closed while the request runs.
        if (t.m_calculator) t.m_calculator->saving = false;
        if (!r.ok()) {
          // A refusal by the server and a failed connection get different wording.
          t.m_ctx.banner.error(
              frame::failure_text(r, r.refused() ? texts::kSaveError : texts::kNetworkError));
          return t.invalidate();
        }
        // Closing and opening again starts from the reset inputs.
        t.m_calculator.reset();
        t.m_ctx.banner.success(into_working ? "Штанець успішно збережено в Робочі штанці"
                                            : "Штанець успішно збережено в Розрахункові штанці");
        // The list on screen shows the new die: the working list always
        // reloads, the calculated one when it is the one shown.
        if (into_working || !t.working()) t.load();
        t.invalidate();
      }));
}

}  // namespace directories
