/*
 * Loads the warehouse lists one after another and keeps what the tabs draw in step with the search
 * text and the opened groups. reload() starts a numbered run of step(); an accepted answer
 * replaces one list, and regroup() then rebuilds the balance lines and the filtered positions,
 * which refer to places in those lists. Searching and toggling end in the same regroup().
 * Write-off, material deletion and reserve release send one request and, once it is accepted, call
 * reload() instead of editing the lists in place.
 */
#include "ui/warehouse/workspace.hpp"

#include "common/numbers.hpp"
#include "ui/core/text.hpp"
#include "ui/warehouse/locations.hpp"

namespace warehouse {

namespace {

// A function-local static, so the code is shared by every Warehouse in the process and outlives
// the workspace that asked for it.
std::string& code_store() {
  static std::string code;
  return code;
}

// Copies the elements, so the list stays usable after the answer is gone. An answer that is not an
// array gives an empty list, not an error.
std::vector<Json> array_of(const frame::Result& r) {
  std::vector<Json> out;
  if (r.json().is_array())
    for (const Json& x : r.json()) out.push_back(x);
  return out;
}

// The needle must already be lower-case, because only the haystack is lowered here. An empty
// needle matches everything.
bool has(const std::string& haystack, const std::string& needle_lower) {
  return ui::lower(haystack).find(needle_lower) != std::string::npos;
}

}  // namespace

const std::string& access_code() {
  return code_store();
}
// Storing the code starts no request; the racks and rolls are fetched with it on the next
// reload().
void set_access_code(std::string code) {
  code_store() = std::move(code);
}

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx) {
  return std::make_unique<Warehouse>(ctx.ports, ctx.server);
}

// The server is held by reference and must outlive the workspace. Loading starts in the
// constructor body, when m_self, which the callbacks are bound to, has already been initialised.
Warehouse::Warehouse(frame::WorkspacePorts ports, frame::Server& server)
    : m_ports(ports), m_server(server), m_notice(ports.timers) {
  reload();
}

Warehouse::~Warehouse() = default;

// Reads the code at the moment of the request, so a code entered later is used without rebuilding
// the workspace.
frame::Server::Headers Warehouse::wms_headers() const {
  return {{"X-WMS-Auth", access_code()}};
}

void Warehouse::reload() {
  // A new number makes any run still in flight outdated: its next answer no longer equals m_seq
  // and is dropped, so two overlapping reloads cannot mix their lists.
  unsigned seq = ++m_seq;
  m_busy = true;
  invalidate();
  step(0, seq);
}

// The lists load one after the other; a refusal keeps that list as it was
// and goes on, a network failure stops the sequence.
void Warehouse::step(int index, unsigned seq) {
  struct Source {
    const char* path;
    bool wms;
  };
  // The position in this table is the index used by the switch below and by the 409 check for 5
  // and 6. Inserting or moving an entry means renumbering those too.
  static const Source kSources[] = {{"/api/Stock/history", false},
                                    {"/api/Materials", false},
                                    {"/api/Stock/suppliers", false},
                                    {"/api/Employees", false},
                                    {"/api/CalculatedOrders/reserved-materials", false},
                                    {"/api/Wms/racks", true},
                                    {"/api/Wms/rolls", true},
                                    {"/api/Stock/expenses", false}};
  // Past the last list, the run is over. This is also where the busy state ends after refusals,
  // since a refused list only moves on to the next index.
  if (index >= static_cast<int>(std::size(kSources))) {
    m_busy = false;
    regroup();
    invalidate();
    return;
  }
  const Source& src = kSources[index];
  // Without a code the racks and rolls can only be refused: they wait until
  // the storekeeper enters it, and opening the warehouse shows no refusal.
  if (src.wms && access_code().empty()) {
    step(index + 1, seq);
    return;
  }
  auto done = m_self.bind([index, seq](Warehouse& w, const frame::Result& r) {
    // An outdated answer returns without clearing m_busy, because the newer run has set it and
    // will clear it itself.
    if (seq != w.m_seq) return;
    if (r.network_failed()) {
      w.m_busy = false;
      w.regroup();
      w.m_notice.error("Помилка з'єднання: " + r.message());
      w.invalidate();
      return;
    }
    // A successful status with unreadable JSON changes nothing and goes on to the next list. Valid
    // JSON of another shape than an array does replace an array_of() list, with an empty one.
    if (r.ok() && r.json_valid()) {
      switch (index) {
        case 0:
          w.m_history = array_of(r);
          break;
        case 1:
          w.m_materials = array_of(r);
          // The rule edits the loaded materials before the categories are collected, so the
          // receipt categories and the balance groups see the same adjusted values.
          for (Json& m : w.m_materials) apply_category_rule(m);
          w.m_categories = receipt_categories(w.m_materials);
          break;
        case 2:
          // Takes the whole JSON instead of array_of(), as the suppliers may arrive wrapped in an
          // object with a "value" array.
          w.m_suppliers = supplier_list(r.json());
          // Cleared first so that a supplier missing from the new answer leaves no name behind.
          // Entries without an integer Id or a string Name get no map entry; with a repeated Id
          // the last name wins.
          w.m_supplier_names.clear();
          for (const Json& s : w.m_suppliers)
            if (const Json* id = ui::jget_exact(s, "Id"); id && id->is_number_integer())
              if (const Json* n = ui::jget_exact(s, "Name"); n && n->is_string())
                w.m_supplier_names[id->get<std::int64_t>()] = n->get<std::string>();
          break;
        case 3:
          w.m_employees = array_of(r);
          break;
        case 4:
          w.m_reservations = read_reservations(r.json());
          break;
        case 5:
          w.m_racks = array_of(r);
          // Only an unset rack gets a default, so a reload keeps the one the storekeeper is
          // looking at.
          if (w.m_rack.empty() && !w.m_racks.empty()) w.m_rack = racks_of(w.m_racks).front();
          break;
        case 6:
          w.m_rolls = array_of(r);
          break;
        case 7:
          w.m_expenses = array_of(r);
          break;
        default:
          break;
      }
      // The groups and filtered rows point into the lists: rebuilt before
      // the next frame draws them.
      w.regroup();
    } else if (r.refused() && (index == 5 || index == 6) && r.status() == 409) {
      // A wrong or missing access code: the server says which.
      w.m_notice.error(r.body().empty() ? "Невірний код доступу складу" : r.body());
    }
    w.step(index + 1, seq);
  });
  if (src.wms)
    m_server.get(src.path, std::move(done), wms_headers());
  else
    m_server.get(src.path, std::move(done));
}

// A refusal shows the server's body, a network failure the transport's message, each after its own
// prefix. Callers use the result to decide whether to reload.
bool Warehouse::told(const frame::Result& r, const char* success, const char* refused_prefix,
                     const char* network_prefix) {
  if (r.ok())
    m_notice.success(success);
  else if (r.network_failed())
    m_notice.error(network_prefix + r.message());
  else
    m_notice.error(refused_prefix + r.body());
  return r.ok();
}

// Flattens the group tree into table lines that hold indexes into m_groups, not copies. With two
// categories of one sub-category and one material each, all closed, there are 2 lines; opening one
// category makes 3, and opening its sub-category makes 4.
void Warehouse::regroup() {
  m_groups = group_balances(m_materials, m_reservations, m_supplier_names, m_search);
  // A search opens everything without touching the sets of opened names, so clearing it brings
  // back the earlier state. Blanks alone do not count as a search here.
  bool all_open = !std::string(ui::trim(m_search)).empty();
  m_lines.clear();
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    m_lines.push_back({Line::Kind::category, g, 0, 0});
    const Group& group = m_groups[g];
    if (!all_open && !m_open_categories.count(group.name)) continue;
    for (std::size_t s = 0; s < group.subs.size(); ++s) {
      m_lines.push_back({Line::Kind::sub, g, s, 0});
      if (!all_open && !m_open_subs.count({group.name, group.subs[s].name})) continue;
      for (std::size_t r = 0; r < group.subs[s].rows.size(); ++r)
        m_lines.push_back({Line::Kind::material, g, s, r});
    }
  }
  refilter();
}

// Stores positions in m_reservations and m_expenses, so it has to run again whenever either list
// or the search changes.
void Warehouse::refilter() {
  // Reservations: not trimmed; expenses: trimmed (as each list is searched).
  std::string raw = ui::lower(m_search);
  m_visible_reservations.clear();
  for (std::size_t i = 0; i < m_reservations.size(); ++i) {
    const Reservation& r = m_reservations[i];
    bool keep = raw.empty() || has(orders::order_number(r.record), raw) ||
                has(orders::order_name(r.record), raw) || has(orders::client_name(r.record), raw) ||
                has(orders::status(r.record), raw);
    // A reservation also stays when one of its materials matches, even if its number, name, client
    // and status do not.
    for (const auto& e : r.materials)
      if (!keep && has(e.material_name, raw)) keep = true;
    if (keep) m_visible_reservations.push_back(i);
  }
  std::string trimmed = ui::lower(ui::trim(m_search));
  m_visible_expenses.clear();
  for (std::size_t i = 0; i < m_expenses.size(); ++i) {
    const Json& e = m_expenses[i];
    bool keep = trimmed.empty();
    for (const char* k : {"MaterialName", "MaterialCategory", "Comment", "Manager", "OrderNumber",
                          "OrderName", "MountingNumbers"}) {
      if (keep) break;
      // Missing fields and values that are not strings are passed over, so a numeric field never
      // matches.
      const Json* v = ui::jget_exact(e, k);
      if (v && v->is_string() && has(v->get<std::string>(), trimmed)) keep = true;
    }
    if (keep) m_visible_expenses.push_back(i);
  }
}

// One text filters the balances, the reservations and the expenses alike, which is why all three
// viewports are reset with it.
void Warehouse::set_search(std::string text) {
  m_search = std::move(text);
  m_balance_port.reset();
  m_reserved_port.reset();
  m_expense_port.reset();
  regroup();
  invalidate();
}

void Warehouse::toggle_category(const std::string& name) {
  // erase() returns 0 when the name was not in the set, meaning the category was closed and has to
  // be opened.
  if (!m_open_categories.erase(name)) m_open_categories.insert(name);
  regroup();
  invalidate();
}

void Warehouse::toggle_sub(const std::string& category, const std::string& sub) {
  // Keyed by both names, as the same sub-category name can occur under two categories.
  auto key = std::make_pair(category, sub);
  if (!m_open_subs.erase(key)) m_open_subs.insert(key);
  regroup();
  invalidate();
}

// Finds the material by id on each call, so the selection survives a reload. The pointer is valid
// only until m_materials is replaced; null means nothing is selected or the material is no longer
// listed.
const Json* Warehouse::selected_material() const {
  if (!m_selected) return nullptr;
  for (const Json& m : m_materials)
    if (ui::jint(m, "id") == *m_selected) return &m;
  return nullptr;
}

void Warehouse::open_write_off() {
  if (!selected_material()) return;
  WriteOff w;
  w.executor = executors(m_employees).front();
  m_write_off = w;
  invalidate();
}

void Warehouse::send_write_off() {
  const Json* m = selected_material();
  // The sending flag stops a second submit from registering the same write-off twice while the
  // first is under way.
  if (!m || !m_write_off || m_write_off->sending) return;
  WriteOff& w = *m_write_off;
  double balance = ui::jnum(*m, "quantity");
  auto q = common::parse_decimal(w.quantity);
  if (!q) {
    w.error = "Кількість для списання: введіть число";
  } else if (*q < 0.001) {
    w.error = "Кількість для списання має бути не менше 0,001";
  } else if (*q > balance + 1e-9) {
    w.error = "Кількість для списання не може перевищувати залишок (" + uk(balance) + " " +
              ui::jtext(*m, "unit") + ")";
  } else if (std::string(ui::trim(w.comment)).empty()) {
    w.error = "Вкажіть коментар або причину списання";
  } else {
    w.error.clear();
  }
  if (!w.error.empty()) {
    invalidate();
    return;
  }
  w.sending = true;
  invalidate();
  Json body = write_off_body(ui::jint(*m, "id"), *q, w.executor, w.comment,
                             utc_today(m_ports.clock.now_ms()));
  m_server.post("/api/Stock/operation", body, m_self.bind([](Warehouse& x, const frame::Result& r) {
    if (!x.m_write_off) return;
    // Cleared whatever the outcome, so after a failure the dialog stays open with its entries and
    // can be submitted again.
    x.m_write_off->sending = false;
    if (r.ok()) {
      x.m_write_off.reset();
      x.m_notice.success("Витрату успішно зареєстровано!");
      x.reload();
    } else if (r.network_failed()) {
      x.m_notice.error("Помилка зв'язку: " + r.message());
    } else {
      x.m_notice.error("Помилка: " + r.body());
    }
    x.invalidate();
  }));
}

void Warehouse::open_history() {
  const Json* m = selected_material();
  if (!m) return;
  std::int64_t id = ui::jint(*m, "id");
  // The dialog opens at once in its loading state and is filled when the answer arrives.
  m_history_dialog = History{id, true, {}};
  invalidate();
  m_server.get("/api/Stock/history" + frame::query({{"materialId", std::to_string(id)}}),
               m_self.bind([id](Warehouse& x, const frame::Result& r) {
                 // Drops the answer if the dialog was closed or now shows another material, so one
                 // material's history never appears under another.
                 if (!x.m_history_dialog || x.m_history_dialog->material_id != id) return;
                 x.m_history_dialog->loading = false;
                 if (r.ok() && r.json().is_array()) {
                   x.m_history_dialog->entries = array_of(r);
                 } else if (r.network_failed()) {
                   x.m_notice.error("Помилка мережі: " + r.message());
                 } else {
                   x.m_notice.error("Не вдалося завантажити історію матеріалу");
                 }
                 x.invalidate();
               }));
}

void Warehouse::delete_material() {
  const Json* m = selected_material();
  if (!m) return;
  std::string question = "Ви впевнені, що хочете видалити матеріал \"" + ui::jtext(*m, "name") +
                         "\" та всю пов'язану історію? Цю дію неможливо скасувати.";
  if (!m_ports.dialogs.confirm(question)) return;
  m_server.del(
      "/api/Stock/materials/" + std::to_string(ui::jint(*m, "id")),
      m_self.bind([](Warehouse& x, const frame::Result& r) {
        if (x.told(r, "Матеріал успішно видалено!", "Помилка видалення: ", "Помилка мережі: ")) {
          // The selection is dropped before reloading because its material no longer exists. After
          // a refusal it stays.
          x.m_selected.reset();
          x.reload();
        }
        x.invalidate();
      }));
}

void Warehouse::cancel_reserve(std::int64_t order_id) {
  if (!m_ports.dialogs.confirm("Ви впевнені, що хочете зняти резерв для цього замовлення?")) return;
  // Posts with an empty body; the order is identified by the path alone.
  m_server.send("POST", "/api/CalculatedOrders/" + std::to_string(order_id) + "/cancel-reserve", "",
                {}, m_self.bind([](Warehouse& x, const frame::Result& r) {
                  if (x.told(r, "Резерв успішно знято!", "Помилка: ", "Помилка зв'язку: ")) {
                    x.reload();
                  }
                  x.invalidate();
                }));
}

void Warehouse::open_expense_order(std::int64_t order_id) {
  m_busy = true;
  invalidate();
  m_server.get("/api/CalculatedOrders/" + std::to_string(order_id),
               m_self.bind([](Warehouse& x, const frame::Result& r) {
                 x.m_busy = false;
                 if (r.ok() && r.json().is_object()) {
                   // The false leaves out the button that releases the reserve: an order opened
                   // from the expense journal is only for reading.
                   x.m_details = Details{r.json(), false};
                 } else if (r.network_failed()) {
                   x.m_notice.error("Помилка зв'язку: " + r.message());
                 } else {
                   x.m_notice.error("Не вдалося завантажити деталі замовлення");
                 }
                 x.invalidate();
               }));
}

}  // namespace warehouse
