// Cutting dies: the two registries, listed by name. The die form and the
// die calculator come with the die registry's own work.
#include "ui/directories/tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/directories/widgets.hpp"

namespace directories {

namespace {

class DiesTab final : public Tab {
 public:
  const char* id() const override { return "dies"; }
  const char* label() const override { return "Ножі / Штампи"; }
  std::string collection(const State& s) const override {
    return s.die_subtab == "calculated" ? "/api/CalculatedDies" : "/api/WorkingDies";
  }
  bool can_add() const override { return false; }

  ui::Node subtabs(const Desk& desk) const override {
    return subtab_row(
        desk, {{"working", "Робочі штанці (В наявності)"}, {"calculated", "Розрахункові штанці"}},
        desk.state().die_subtab);
  }

  ui::Node table(const Desk& desk, const std::vector<const Json*>& rows) const override {
    std::vector<ui::Node> out;
    for (const Json* r : rows)
      out.push_back(table_row(
          *r,
          {cell(or_dash(ui::jtext(*r, "name")), "font-semibold"), cell(or_dash(ui::jtext(*r, "z"))),
           cell(or_dash(ui::jtext(*r, "orderName"))), actions_cell(desk, *r, false)}));
    return data_table(desk,
                      {{"Найменування", "name"},
                       {"Z", "z"},
                       {"Примітка / Замовлення", "orderName"},
                       {texts::kActions, ""}},
                      std::move(out));
  }
};

}  // namespace

std::unique_ptr<Tab> make_dies_tab() {
  return std::make_unique<DiesTab>();
}

std::vector<std::unique_ptr<Tab>> make_tabs() {
  std::vector<std::unique_ptr<Tab>> tabs;
  tabs.push_back(make_clients_tab());
  tabs.push_back(make_dies_tab());
  tabs.push_back(make_materials_tab());
  tabs.push_back(make_aniloxes_tab());
  tabs.push_back(make_employees_tab());
  tabs.push_back(make_machines_tab());
  tabs.push_back(make_finance_tab());
  return tabs;
}

}  // namespace directories
