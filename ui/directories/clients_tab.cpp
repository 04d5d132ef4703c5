// Clients: the plant's customers and their responsible manager.
#include "ui/core/component.hpp"
#include "ui/directories/tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/directories/widgets.hpp"

namespace directories {

namespace {

constexpr const char* kNoManager = "Не обрано";
constexpr const char* kUnassigned = "Не призначено";

class ClientsTab final : public Tab {
 public:
  const char* id() const override { return "clients"; }
  const char* label() const override { return "Клієнти"; }
  std::string collection(const State&) const override { return "/api/Clients"; }
  const char* noun() const override { return "Клієнт"; }
  Json new_record(const State&) const override { return new_client(); }

  ui::Node table(const Desk& desk, const std::vector<const Json*>& rows) const override {
    std::vector<ui::Node> out;
    for (const Json* r : rows) {
      std::string manager = ui::jtext(*r, "managerName");
      out.push_back(table_row(
          *r,
          {cell(or_dash(ui::jtext(*r, "clientCode")), "font-mono text-slate-500"),
           cell(or_dash(ui::jtext(*r, "name")), "font-semibold"),
           cell(or_dash(ui::jtext(*r, "contactPerson"))), cell(or_dash(ui::jtext(*r, "phone"))),
           cell(or_dash(ui::jtext(*r, "email"))),
           cell(manager.empty() ? kUnassigned : manager, manager.empty() ? "text-slate-400" : ""),
           actions_cell(desk, *r)}));
    }
    return data_table(desk,
                      {{"Код", ""},
                       {"Назва компанії", ""},
                       {"Контактна особа", ""},
                       {"Телефон", ""},
                       {"Email", ""},
                       {"Менеджер", ""},
                       {texts::kActions, ""}},
                      std::move(out));
  }

  ui::Node form(const Desk& desk) const override {
    const State& s = desk.state();
    std::vector<std::pair<std::string, std::string>> managers = {{"", kNoManager}};
    for (const auto& e : s.employees)
      if (ui::jhas(e, "id"))
        managers.emplace_back(ui::jtext(e, "id"),
                              ui::jtext(e, "name") + " (" + ui::jtext(e, "position") + ")");
    std::string chosen = ui::jtext(s.form->record, "managerId");
    Desk& live = *desk.self().get();
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
        .child(text_field(desk, "Назва компанії", "name", FieldOptions().require()))
        .child(text_field(desk, "Код клієнта (ID)", "clientCode",
                          FieldOptions().require().as("number")))
        .child(text_field(desk, "Контактна особа", "contactPerson"))
        .child(text_field(desk, "Телефон", "phone", FieldOptions().as("tel")))
        .child(text_field(desk, "Електронна пошта", "email", FieldOptions().as("email")))
        .child(text_field(desk, "Юридична адреса", "address"))
        .child(field("Відповідальний менеджер", "dir-field-managerId",
                     select_control("dir-field-managerId", managers, chosen,
                                    [&live](const std::string& v) {
                                      live.change([v](State& st) {
                                        if (!st.form) return;
                                        // "Не обрано" is null, never 0.
                                        auto id = ui::parse_number(v);
                                        st.form->record["managerId"] =
                                            id ? Json(static_cast<std::int64_t>(*id))
                                               : Json(nullptr);
                                      });
                                    }),
                     "md:col-span-2"));
  }
};

}  // namespace

std::unique_ptr<Tab> make_clients_tab() {
  return std::make_unique<ClientsTab>();
}

}  // namespace directories
