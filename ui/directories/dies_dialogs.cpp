// The die tab's description dialog and the die calculator.
#include "ui/directories/dies_tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/directories/widgets.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/widgets/dialog.hpp"

namespace directories {

namespace {

ui::Node input_field(const std::string& label, const std::string& id, const std::string& value,
                     std::function<void(const std::string&)> typed, std::string placeholder = {},
                     bool read_only = false, const char* type = "text") {
  ui::Node input =
      ui::el("input")
          .id(id)
          .attr("type", type)
          .cls(kInputClasses)
          .value(value)
          .flag("readonly", read_only)
          .on_input([typed = std::move(typed)](const ui::Event& e) { typed(e.value); });
  if (type == std::string("number")) input.attr("step", "any");
  if (!placeholder.empty()) input.attr("placeholder", placeholder);
  return field(label, id, std::move(input));
}

}  // namespace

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

ui::Node die_button(const std::string& text, std::function<void()> click, bool primary,
                    bool disabled) {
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
      .on_click(std::move(click))
      .text(text);
}

ui::Node DiesTab::overlay(const Desk& desk) const {
  return ui::el("div")
      .child(description_dialog(desk))
      .child(calculator_dialog(desk))
      .child(order_dialog(desk));
}

// ---------------------------------------------------------------- description

ui::Node DiesTab::description_dialog(const Desk& desk) const {
  if (!m_described) return ui::none();
  std::string text = die_description(*m_described);
  auto close = [self = self(), &desk] {
    self->m_described.reset();
    redraw(desk);
  };
  ui::Node body = field("Повний опис штанця (текст):", "die-description",
                        ui::el("textarea")
                            .id("die-description")
                            .attr("rows", "14")
                            .flag("readonly", true)
                            .cls(std::string(kInputClasses) + " font-mono text-sm")
                            .value(text));
  ui::Node footer = ui::el("div").cls("flex gap-3").child(die_button(texts::kClose, close, false));
  footer.child(die_button(
      "Копіювати опис",
      [self = self(), &desk, text] {
        act(desk).ports().platform.copy_to_clipboard(text);
        self->m_described.reset();
        act(desk).notify("Опис штанця скопійовано в буфер обміну!", false);
      },
      true));
  return die_dialog("die-description-dialog", "Опис штанця", std::move(body), std::move(footer),
                    callback(close));
}

// ---------------------------------------------------------------- calculator

void DiesTab::recalculate() {
  DieCalculator& c = *m_calculator;
  c.result = calculate_dies(c.input, m_repeats);
  c.selected = c.result.variants.empty() ? -1 : 0;
  if (c.result.valid) c.width = ui::js_number_text(c.result.width);
  rename();
}

void DiesTab::rename() {
  DieCalculator& c = *m_calculator;
  if (c.selected < 0 || c.selected >= static_cast<int>(c.result.variants.size())) return;
  const DieVariant& v = c.result.variants[static_cast<std::size_t>(c.selected)];
  c.name = calculated_die_name(v.z, c.result.length, c.result.height, c.note);
}

ui::Node DiesTab::calculator_dialog(const Desk& desk) const {
  if (!m_calculator) return ui::none();
  const DieCalculator& c = *m_calculator;
  self()->m_repeats = desk.state().repeats;
  auto close = [self = self(), &desk] {
    self->m_calculator.reset();
    redraw(desk);
  };
  // An input of the label: typed text kept, variants computed again.
  auto label_input = [&](const char* label, const char* id, std::string CalculatorInput::*slot,
                         const char* placeholder) {
    return input_field(
        label, id, c.input.*slot,
        [self = self(), &desk, slot](const std::string& v) {
          if (!self->m_calculator) return;
          self->m_calculator->input.*slot = v;
          self->m_repeats = desk.state().repeats;
          self->recalculate();
          redraw(desk);
        },
        placeholder, false, "number");
  };
  std::string metallised = texts::kDash;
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
          .child(input_field(
              "Формат матеріалу БЕЗ металізації (мм):", "calc-width", c.width,
              [self = self(), &desk](const std::string& v) {
                if (self->m_calculator) self->m_calculator->width = v;
                redraw(desk);
              },
              "", false, "number"))
          .child(input_field(
              "Формат матеріалу С МЕТАЛІЗАЦІЄЮ (мм):", "calc-metallised", metallised,
              [](const std::string&) {}, "", true))
          .child(input_field("Примітка / Замовлення:", "calc-note", c.note,
                             [self = self(), &desk](const std::string& v) {
                               if (!self->m_calculator) return;
                               self->m_calculator->note = v;
                               self->rename();
                               redraw(desk);
                             }))
          .child(input_field("Найменування ножа (редагується):", "calc-name", c.name,
                             [self = self(), &desk](const std::string& v) {
                               if (self->m_calculator) self->m_calculator->name = v;
                               redraw(desk);
                             }));

  const auto& variants = c.result.variants;
  std::string heading = "Варіанти Z (Зубів) ";
  if (!variants.empty()) heading += "(" + std::to_string(variants.size()) + ")";
  ui::Node list = ui::el("div").cls("space-y-2 max-h-96 overflow-y-auto pr-1");
  if (variants.empty()) {
    list.child(ui::el("div")
                   .cls("rounded-xl border border-dashed border-slate-300 dark:border-slate-600 "
                        "p-6 text-center text-sm text-slate-500")
                   .child(ui::el("p").cls("font-semibold").text("Варіанти не знайдено"))
                   .child(ui::el("p").cls("mt-1").text(
                       "Введіть розміри етикетки для автоматичної генерації зазорів (діапазон 2 - "
                       "15 мм)")));
  }
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const DieVariant& v = variants[i];
    bool on = static_cast<int>(i) == c.selected;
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
            .on_click([self = self(), &desk, i] {
              if (!self->m_calculator) return;
              self->m_calculator->selected = static_cast<int>(i);
              self->rename();
              redraw(desk);
            })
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
  bool can_save = c.selected >= 0 && !c.saving;
  ui::Node footer =
      ui::el("div")
          .cls("flex flex-wrap gap-3")
          .child(die_button(texts::kCancel, close, false))
          .child(die_button(
              "Зберегти в Розрахункові штанці",
              [self = self(), &desk] { self->save_calculated(act(desk), false); }, true, !can_save))
          .child(die_button(
              "Зберегти в Робочі штанці",
              [self = self(), &desk] { self->save_calculated(act(desk), true); }, true, !can_save));
  return die_dialog("die-calculator", "Розрахунок нового штанця", std::move(body),
                    std::move(footer), callback(close), "", "max-w-4xl");
}

void DiesTab::save_calculated(Desk& desk, bool working) {
  if (!m_calculator || m_calculator->saving) return;
  DieCalculator& c = *m_calculator;
  if (c.selected < 0 || c.selected >= static_cast<int>(c.result.variants.size())) return;
  const DieVariant& v = c.result.variants[static_cast<std::size_t>(c.selected)];
  auto width = ui::parse_number(c.width);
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
  if (working) body["imageBase64"] = "";
  c.saving = true;
  desk.change([](State&) {});
  desk.server().post(
      working ? "/api/WorkingDies" : "/api/CalculatedDies", body,
      m_life.bind([this, &desk, working](const frame::Result& r) {
        if (m_calculator) m_calculator->saving = false;
        if (!r.ok()) {
          desk.notify(
              frame::failure_text(r, r.refused() ? texts::kSaveError : texts::kNetworkError), true);
          return;
        }
        // Closing and opening again starts from the reset inputs.
        m_calculator.reset();
        desk.notify(working ? "Штанець успішно збережено в Робочі штанці"
                            : "Штанець успішно збережено в Розрахункові штанці",
                    false);
        // The list on screen shows the new die: the working list always
        // reloads, the calculated one when it is the one shown.
        if (working || desk.state().die_subtab == "calculated") desk.reload();
      }));
}

}  // namespace directories
