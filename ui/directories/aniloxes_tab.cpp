// Anilox rollers: lineature, cell volume and the rollers in stock.
#include "ui/directories/records_tab.hpp"
#include "ui/directories/texts.hpp"

namespace directories {

namespace {

// Supplies the anilox-specific parts of a RecordsTab: the collection path, the blank record, the
// table and the form. Both table and form address a record by the keys lineature, volume, quantity
// and comment, so a key must be changed in both. The costing model's anilox_from_json reads the
// same keys except quantity.
class AniloxesTab final : public RecordsTab {
 public:
  using RecordsTab::RecordsTab;
  const char* id() const override { return "aniloxes"; }

 protected:
  std::string collection() const override { return "/api/Aniloxes"; }
  const char* noun() const override { return "Анілокс"; }
  Json new_record() const override { return new_anilox(); }

  ui::Node table(const std::vector<const Json*>& rows) const override {
    return list_table({{"Лініатура (l/cm)", ""},
                       {"Об'єм (cm³/m²)", ""},
                       {"Наявна кількість", ""},
                       {"Коментар", ""}},
                      rows, [](const Json& r) {
                        // Cells belong to the headings above by position, so a new column needs an
                        // entry in both lists at the same place.
                        return std::vector<ui::Node>{
                            cell(with_unit(r, "lineature", " l/cm"), "font-semibold"),
                            cell(with_unit(r, "volume", " cm³/m²")),
                            cell(with_unit(r, "quantity", " шт.")), cell(ui::jtext(r, "comment"))};
                      });
  }

  ui::Node form() const override {
    // Dereferenced without a check, so m_form must be set before form() is called.
    const widgets::FormModel& f = *m_form;
    using widgets::FieldOptions;
    // The three number fields are marked as required and take their rules by key through rule_of;
    // the comment is optional.
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
        .child(widgets::number_field(f, "Лініатура (l/cm)", "lineature", rule_of("lineature"),
                                     FieldOptions().require().hint("Наприклад: 360")))
        .child(widgets::number_field(f, "Краскоперенос / Об'єм (cm³/m²)", "volume",
                                     rule_of("volume"),
                                     FieldOptions().require().hint("Наприклад: 4,5")))
        .child(widgets::number_field(f, "Наявна кількість анілоксів цього типу", "quantity",
                                     rule_of("quantity"), FieldOptions().require()))
        .child(widgets::text_field(f, "Коментар (номер комірки або бренд)", "comment"));
  }
};

}  // namespace

// The class is local to this source, so other code obtains the tab here and handles it through the
// base type.
std::unique_ptr<RecordsTab> make_aniloxes_tab(TabContext& ctx) {
  return std::make_unique<AniloxesTab>(ctx);
}

}  // namespace directories
