// Employees: names, positions and hourly rates.
#include "ui/directories/records_tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/widgets/states.hpp"

namespace directories {

namespace {

// Supplies the employee side of a records tab: the collection path, the blank record, the list
// table and the edit form. The table reads the raw records passed in, while the form binds its
// inputs to the model in the base's m_form. Both address a record by the same string keys (name,
// position, phone, email, hourlyRate), so a renamed key has to change in both places.
class EmployeesTab final : public RecordsTab {
 public:
  using RecordsTab::RecordsTab;
  const char* id() const override { return "employees"; }

 protected:
  std::string collection() const override { return "/api/Employees"; }
  const char* noun() const override { return "Працівник"; }
  Json new_record() const override { return new_employee(); }

  ui::Node table(const std::vector<const Json*>& rows) const override {
    return list_table(
        {{"ПІБ Співробітника", ""},
         {"Посада", ""},
         {"Телефон", ""},
         {"Email", ""},
         {"Погодинна ставка", ""}},
        rows, [](const Json& r) {
          // An empty position becomes a plain dash, because a badge around no text would show as a
          // bare coloured pill.
          std::string position = ui::jtext(r, "position");
          return std::vector<ui::Node>{
              cell(ui::jtext(r, "name"), "font-semibold"),
              cell(position.empty() ? ui::text(texts::kDash)
                                    : widgets::badge(position,
                                                     "bg-indigo-100 text-indigo-700 "
                                                     "dark:bg-indigo-900/40 dark:text-indigo-300")),
              cell(ui::jtext(r, "phone")), cell(ui::jtext(r, "email")),
              cell(with_unit(r, "hourlyRate", " грн/год"))};
        });
  }

  ui::Node form() const override {
    // Dereferenced without a check, so m_form has to be set before the form is built.
    const widgets::FormModel& f = *m_form;
    using widgets::FieldOptions;
    std::vector<std::pair<std::string, std::string>> positions;
    // Value and label are the same string, so the record stores the very text that the table puts
    // in the badge.
    for (const auto& p : employee_positions()) positions.emplace_back(p, p);
    // Name and rate are marked required; position, phone and email may stay blank.
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
        .child(widgets::text_field(f, "ПІБ Працівника", "name", FieldOptions().require()))
        .child(widgets::select_field(f, "Посада", "position", positions))
        .child(widgets::text_field(f, "Номер телефону", "phone", FieldOptions().as("tel")))
        .child(widgets::text_field(f, "Email", "email", FieldOptions().as("email")))
        .child(widgets::number_field(f, "Погодинна ставка (грн/год)", "hourlyRate",
                                     rule_of("hourlyRate"), FieldOptions().require()));
  }
};

}  // namespace

std::unique_ptr<RecordsTab> make_employees_tab(TabContext& ctx) {
  return std::make_unique<EmployeesTab>(ctx);
}

}  // namespace directories
