// The plant-wide financial constants, kept in machine profile 1.
#include "ui/core/format.hpp"
#include "ui/directories/tab.hpp"
#include "ui/directories/widgets.hpp"

namespace directories {

namespace {

constexpr const char* kManualLabel =
    "Використовувати заданий курс вручну (інакше — актуальний курс НБУ)";

Desk& live(const Desk& desk) {
  return *desk.self().get();
}

// The field shows what was typed, else the held value.
std::string shown(const Finance& f, const char* key, double value) {
  auto it = f.typed.find(key);
  return it != f.typed.end() ? it->second : ui::js_number_text(value);
}

ui::Node number_input(const Desk& desk, const char* key, const std::string& value, const char* step,
                      const char* placeholder, bool required, bool disabled,
                      double Finance::*slot) {
  return ui::el("input")
      .id(std::string("dir-finance-") + key)
      .attr("type", "number")
      .attr("step", step)
      .attr("placeholder", placeholder)
      .flag("required", required)
      .cls(kInputClasses)
      .disabled(disabled)
      .value(value)
      .on_input([&desk, key, slot](const ui::Event& e) {
        live(desk).change([key, slot, v = e.value](State& s) {
          s.finance.typed[key] = v;
          s.finance.*slot = ui::parse_number(v).value_or(0);
        });
      });
}

class FinanceTab final : public Tab {
 public:
  const char* id() const override { return "finance"; }
  const char* label() const override { return "Фінансові константи"; }
  std::string collection(const State&) const override { return "/api/MachineProfiles/1"; }
  bool has_list() const override { return false; }
  bool can_add() const override { return false; }

  ui::Node table(const Desk& desk, const std::vector<const Json*>&) const override {
    const State& s = desk.state();
    const Finance& f = s.finance;
    std::string euro_value = f.manual ? shown(f, "euroRate", f.euro_rate)
                                      : ui::js_number_text(s.rates.eur.value_or(kEurFallback));
    ui::Node euro_label =
        ui::el("div")
            .cls("flex flex-wrap items-center justify-between gap-2 mb-1")
            .child(ui::el("label")
                       .attr("for", "dir-finance-euroRate")
                       .cls(kLabelClasses)
                       .cls("mb-0")
                       .text("Курс євро (₴)"))
            .child(s.rates.eur
                       ? ui::el("span")
                             .cls("px-2 py-0.5 rounded-full text-xs font-semibold bg-emerald-100 "
                                  "text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300")
                             .text("Актуальний курс НБУ: " + ui::fmt_fixed(*s.rates.eur, 2) + " ₴")
                       : ui::none());
    return ui::el("form")
        .cls("max-w-2xl p-6 space-y-5")
        .on_submit([&desk] { live(desk).save_constants(); })
        .child(ui::el("h2").cls("text-xl font-bold").text("Глобальні фінансові константи"))
        .child(ui::el("div")
                   .cls("flex items-center gap-3")
                   .child(ui::el("input")
                              .id("dir-finance-manual")
                              .attr("type", "checkbox")
                              .cls("w-4 h-4 accent-blue-600")
                              .checked(f.manual)
                              .on_change([&desk](const ui::Event& e) {
                                live(desk).change(
                                    [on = e.checked](State& st) { st.finance.manual = on; });
                              }))
                   .child(ui::el("label")
                              .attr("for", "dir-finance-manual")
                              .cls("text-sm text-slate-700 dark:text-slate-200")
                              .text(kManualLabel)))
        .child(ui::el("div")
                   .child(std::move(euro_label))
                   .child(number_input(desk, "euroRate", euro_value, "0.01", "Наприклад: 43.50",
                                       f.manual, !f.manual, &Finance::euro_rate)))
        .child(field("Ціна 1 м² кліше (€)", "dir-finance-cliche",
                     number_input(desk, "cliche", shown(f, "cliche", f.cliche_m2), "0.0001",
                                  "Наприклад: 250.00", true, false, &Finance::cliche_m2)))
        .child(field("Ціна електрики за кВт/год (грн)", "dir-finance-electricity",
                     number_input(desk, "electricity", shown(f, "electricity", f.electricity),
                                  "0.01", "Наприклад: 7.20", true, false, &Finance::electricity)))
        .child(ui::el("button")
                   .attr("type", "submit")
                   .disabled(f.saving)
                   .cls("px-6 py-2.5 rounded-xl bg-blue-600 hover:bg-blue-700 text-white "
                        "font-semibold shadow "
                        "disabled:opacity-60")
                   .text(f.saving ? "Збереження..." : "Зберегти константи"));
  }
};

}  // namespace

std::unique_ptr<Tab> make_finance_tab() {
  return std::make_unique<FinanceTab>();
}

}  // namespace directories
