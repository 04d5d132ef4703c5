// Employees: names, positions and hourly rates.
#include "ui/directories/tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/directories/widgets.hpp"

namespace directories {

namespace {

class EmployeesTab final : public Tab {
 public:
  const char* id() const override { return "employees"; }
  const char* label() const override { return "Співробітники"; }
  std::string collection(const State&) const override { return "/api/Employees"; }
  const char* noun() const override { return "Працівник"; }
  Json new_record(const State&) const override { return new_employee(); }

  ui::Node table(const Desk& desk, const std::vector<const Json*>& rows) const override {
    std::vector<ui::Node> out;
    for (const Json* r : rows) {
      std::string position = ui::jtext(*r, "position");
      out.push_back(table_row(
          *r, {cell(or_dash(ui::jtext(*r, "name")), "font-semibold"),
               cell(position.empty() ? ui::text(texts::kDash)
                                     : badge(position,
                                             "bg-indigo-100 text-indigo-700 dark:bg-indigo-900/40 "
                                             "dark:text-indigo-300")),
               cell(or_dash(ui::jtext(*r, "phone"))), cell(or_dash(ui::jtext(*r, "email"))),
               cell(with_unit(*r, "hourlyRate", " грн/год")), actions_cell(desk, *r)}));
    }
    return data_table(desk,
                      {{"ПІБ Співробітника", ""},
                       {"Посада", ""},
                       {"Телефон", ""},
                       {"Email", ""},
                       {"Погодинна ставка", ""},
                       {texts::kActions, ""}},
                      std::move(out));
  }

  ui::Node form(const Desk& desk) const override {
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
        .child(text_field(desk, "ПІБ Працівника", "name", FieldOptions().require()))
        .child(select_field(desk, "Посада", "position", employee_positions()))
        .child(text_field(desk, "Номер телефону", "phone", FieldOptions().as("tel")))
        .child(text_field(desk, "Email", "email", FieldOptions().as("email")))
        .child(number_field(desk, "Погодинна ставка (грн/год)", "hourlyRate", NumberKind::decimal,
                            FieldOptions().require()));
  }
};

}  // namespace

std::unique_ptr<Tab> make_employees_tab() {
  return std::make_unique<EmployeesTab>();
}

}  // namespace directories
