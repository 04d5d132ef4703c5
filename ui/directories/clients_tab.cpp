// Clients: the plant's customers and their responsible manager.
#include "ui/directories/records_tab.hpp"
#include "ui/directories/texts.hpp"

namespace directories {

namespace {

// Two wordings for a missing manager: the first is the empty choice in the form, the second the
// greyed text in the table.
constexpr const char* kNoManager = "Не обрано";
constexpr const char* kUnassigned = "Не призначено";

// RecordsTab calls these overrides. loaded() fetches the employees that form() then offers as
// managers, while table() needs no employee list, because it reads the manager's name from the
// client record itself.
class ClientsTab final : public RecordsTab {
 public:
  using RecordsTab::RecordsTab;
  const char* id() const override { return "clients"; }

 protected:
  std::string collection() const override { return "/api/Clients"; }
  const char* noun() const override { return "Клієнт"; }
  Json new_record() const override { return new_client(); }

  // The managers to choose from come with the list.
  void loaded() override {
    m_loader.also("/api/Employees", m_self.bind([](ClientsTab& t, const frame::Result& r) {
      if (r.network_failed()) return t.m_loader.fail(r.message());
      // A refusal keeps the managers known so far.
      if (r.ok() && r.json().is_array()) t.m_employees = r.json().get<std::vector<Json>>();
    }));
  }

  ui::Node table(const std::vector<const Json*>& rows) const override {
    // Headings and cells are matched by position, so a column added or moved here needs the same
    // change in the cell list below.
    return list_table({{"Код", ""},
                       {"Назва компанії", ""},
                       {"Контактна особа", ""},
                       {"Телефон", ""},
                       {"Email", ""},
                       {"Менеджер", ""}},
                      rows, [](const Json& r) {
                        std::string manager = ui::jtext(r, "managerName");
                        return std::vector<ui::Node>{
                            cell(ui::jtext(r, "clientCode"), "font-mono text-slate-500"),
                            cell(ui::jtext(r, "name"), "font-semibold"),
                            cell(ui::jtext(r, "contactPerson")),
                            cell(ui::jtext(r, "phone")),
                            cell(ui::jtext(r, "email")),
                            cell(manager.empty() ? kUnassigned : manager,
                                 manager.empty() ? "text-slate-400" : "")};
                      });
  }

  // Reads m_form without a check, so it may be called only while a form is open.
  ui::Node form() const override {
    const widgets::FormModel& f = *m_form;
    // The empty value comes first and stands for no manager; on_form below turns it back into
    // null.
    std::vector<std::pair<std::string, std::string>> managers = {{"", kNoManager}};
    // An employee without an id is left out, because the id is the value the choice stores.
    for (const auto& e : m_employees)
      if (ui::jhas(e, "id"))
        managers.emplace_back(ui::jtext(e, "id"),
                              ui::jtext(e, "name") + " (" + ui::jtext(e, "position") + ")");
    // Taken as text, like the option values above, so that the two can be compared.
    std::string chosen = ui::jtext(f.record, "managerId");
    const std::string manager_id = widgets::field_id("managerId");
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
        .child(widgets::text_field(f, "Назва компанії", "name", widgets::FieldOptions().require()))
        .child(widgets::number_field(f, "Код клієнта (ID)", "clientCode", rule_of("clientCode"),
                                     widgets::FieldOptions().require().as_typed()))
        .child(widgets::text_field(f, "Контактна особа", "contactPerson"))
        .child(widgets::text_field(f, "Телефон", "phone", widgets::FieldOptions().as("tel")))
        .child(widgets::text_field(f, "Електронна пошта", "email",
                                   widgets::FieldOptions().as("email")))
        .child(widgets::text_field(f, "Юридична адреса", "address"))
        .child(widgets::field(
            "Відповідальний менеджер", manager_id,
            widgets::select_control(manager_id, managers, chosen,
                                    on_form([](widgets::FormModel& form, const std::string& v) {
                                      // "Не обрано" is null, never 0.
                                      auto picked = ui::parse_number(v);
                                      // The control hands over text, but the record keeps an
                                      // integer: picking the option "7" stores the number 7.
                                      form.set("managerId",
                                               picked ? Json(static_cast<std::int64_t>(*picked))
                                                      : Json(nullptr));
                                    })),
            nullptr, "md:col-span-2"));
  }

 private:
  // Filled by loaded() and read by form(). Until the employees have arrived, the form offers just
  // the empty choice.
  std::vector<Json> m_employees;
  ui::Handle<ClientsTab> m_self = handle(this);
};

}  // namespace

std::unique_ptr<RecordsTab> make_clients_tab(TabContext& ctx) {
  // ClientsTab is local to this file, so other code gets one through this function and sees it as
  // a RecordsTab.
  return std::make_unique<ClientsTab>(ctx);
}

}  // namespace directories
