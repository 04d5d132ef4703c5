// Cutting dies: the two registries, listed by name. The die form and the
// die calculator come with the die registry's own work.
#include "ui/directories/records_tab.hpp"
#include "ui/directories/texts.hpp"

namespace directories {

namespace {

class DiesTab final : public RecordsTab {
 public:
  explicit DiesTab(TabContext& ctx) : RecordsTab(ctx) {
    m_subtab = "working";
    m_sort = {"name", true};
  }
  const char* id() const override { return "dies"; }

 protected:
  std::string collection() const override {
    return m_subtab == "calculated" ? "/api/CalculatedDies" : "/api/WorkingDies";
  }
  bool can_add() const override { return false; }
  bool subtab_reloads() const override { return true; }

  void loaded() override {
    // The repeats the die forms choose from come with the list.
    m_loader.also("/api/Raports", m_self.bind([](DiesTab& t, const frame::Result& r) {
      if (r.network_failed()) return t.m_loader.fail(r.message());
      if (r.ok() && r.json().is_array()) t.m_repeats = r.json().get<std::vector<Json>>();
    }));
    m_sort = {"name", true};
  }

  ui::Node subtabs() const override {
    return subtab_row(
        {{"working", "Робочі штанці (В наявності)"}, {"calculated", "Розрахункові штанці"}});
  }

  ui::Node table(const std::vector<const Json*>& rows) const override {
    return list_table(
        {{"Найменування", "name"}, {"Z", "z"}, {"Примітка / Замовлення", "orderName"}}, rows,
        [](const Json& r) {
          return std::vector<ui::Node>{cell(ui::jtext(r, "name"), "font-semibold"),
                                       cell(ui::jtext(r, "z")), cell(ui::jtext(r, "orderName"))};
        },
        false);
  }

 private:
  std::vector<Json> m_repeats;
  ui::Handle<DiesTab> m_self = handle(this);
};

}  // namespace

std::unique_ptr<RecordsTab> make_dies_tab(TabContext& ctx) {
  return std::make_unique<DiesTab>(ctx);
}

}  // namespace directories
