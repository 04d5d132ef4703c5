// Anilox rollers: screen ruling, cell volume and how many are on hand.
#include "ui/directories/tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/directories/widgets.hpp"

namespace directories {

namespace {

class AniloxesTab final : public Tab {
 public:
  const char* id() const override { return "aniloxes"; }
  const char* label() const override { return "Анілокси"; }
  std::string collection(const State&) const override { return "/api/Aniloxes"; }
  const char* noun() const override { return "Анілокс"; }
  Json new_record(const State&) const override { return new_anilox(); }

  ui::Node table(const Desk& desk, const std::vector<const Json*>& rows) const override {
    std::vector<ui::Node> out;
    for (const Json* r : rows)
      out.push_back(table_row(
          *r, {cell(with_unit(*r, "lineature", " l/cm"), "font-semibold"),
               cell(with_unit(*r, "volume", " cm³/m²")), cell(with_unit(*r, "quantity", " шт.")),
               cell(or_dash(ui::jtext(*r, "comment"))), actions_cell(desk, *r)}));
    return data_table(desk,
                      {{"Лініатура (l/cm)", ""},
                       {"Об'єм (cm³/m²)", ""},
                       {"Наявна кількість", ""},
                       {"Коментар", ""},
                       {texts::kActions, ""}},
                      std::move(out));
  }

  ui::Node form(const Desk& desk) const override {
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
        .child(number_field(desk, "Лініатура (l/cm)", "lineature", NumberKind::integer,
                            FieldOptions().require().hint("Наприклад: 360")))
        .child(number_field(desk, "Краскоперенос / Об'єм (cm³/m²)", "volume", NumberKind::decimal,
                            FieldOptions().require().hint("Наприклад: 4.5")))
        .child(number_field(desk, "Наявна кількість анілоксів цього типу", "quantity",
                            NumberKind::integer, FieldOptions().require()))
        .child(text_field(desk, "Коментар (номер комірки або бренд)", "comment"));
  }
};

}  // namespace

std::unique_ptr<Tab> make_aniloxes_tab() {
  return std::make_unique<AniloxesTab>();
}

}  // namespace directories
