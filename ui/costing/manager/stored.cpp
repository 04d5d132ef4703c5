/*
 * Lists stored drafts, repeat orders and templates, and puts a chosen one back into the
 * calculator. enter fetches the rows of one kind, view draws them, and load takes the snapshot
 * text from the row or asks the server for it. That text goes through load_text to apply_snapshot,
 * which checks it before the calculator is touched. The kinds keep separate lists, reached through
 * list(kind), and rows stay raw JSON read by tolerant helpers. A selection is an index into the
 * rows, so it is cleared when they are replaced or one is removed.
 */
#include "ui/costing/manager/stored.hpp"

#include "ui/core/format.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/states.hpp"

namespace costing {

namespace {

using ui::el;
using ui::Node;

// The list's address and the screen texts of one stored kind.
struct KindText {
  const char* path;
  const char* heading;
  const char* search;
  const char* empty;
};

// Indexed by StoredKind cast to int, so the rows must keep the order of the enum's values: drafts,
// repeat orders, templates.
const KindText kKinds[] = {
    {"/api/ColdCalculations", "Холодні прорахунки (Чернетки)", "Пошук чернеток...",
     "Немає збережених чернеток розрахунків."},
    {"/api/RepeatOrders", "Повторні замовлення", "Пошук замовлень...",
     "Історія виконаних нарядів порожня."},
    {"/api/RepeatOrders/templates", "Шаблони етикеток", "Пошук шаблонів...",
     "Немає збережених шаблонів етикеток."},
};

// The four key lists drive wrong_type: a snapshot key left out of them, other than inkRows, is
// loaded without a type check. Numbers here may also come as text that parses as a number.
const char* const kNumberKeys[] = {
    "quantity",           "colorsCount", "newClichesCount", "lengthRepeat",      "gapRepeat",
    "heightFormat",       "gapFormat",   "labelsAcross",    "orthotecScreenCov", "marginPercent",
    "windingOrientation", "tubePrice",   "labelsPerRoll",   "materialWebWidth"};
const char* const kTextKeys[] = {"selectedClient", "orderName", "coreDiameter", "runType",
                                 "selectedExistingDieName"};
// Flags must be real booleans; 0, 1 or "true" make the whole snapshot unreadable.
const char* const kFlagKeys[] = {"chkNewDie", "chkOrthotecCongreve", "chkOrthotecScreen",
                                 "chkOrthotecHotFoil"};
// Ids pass as text or as numbers.
const char* const kIdKeys[] = {"material1Id",
                               "material2Id",
                               "selectedRaportId",
                               "coldFoilId",
                               "foil2Id",
                               "boppId",
                               "bopetId",
                               "orthotecScreenInkId",
                               "orthotecScreenMeshId",
                               "orthotecHotFoilMatId"};

// Gives text for a string or a number, so a numeric id and a textual one can be handled alike. A
// missing key, null, a boolean, or a row that is not an object gives an empty string.
std::string text_of(const Json& row, const char* key) {
  if (!row.is_object() || !row.contains(key)) return "";
  const Json& v = row[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return as_is(v.get<double>());
  return "";
}
// A number stored as text counts as 0 here, unlike in wrong_type.
double number_of(const Json& row, const char* key) {
  if (!row.is_object() || !row.contains(key) || !row[key].is_number()) return 0;
  return row[key].get<double>();
}

// Why a key of the snapshot cannot be read; nullopt when every key fits.
std::optional<std::string> wrong_type(const Json& s) {
  // Null counts as absent and is accepted for any key. The lists below test this first, so a key
  // that is absent is not indexed.
  auto present = [&](const char* key) { return s.contains(key) && !s[key].is_null(); };
  for (const char* key : kNumberKeys)
    if (present(key) && !s[key].is_number() &&
        !(s[key].is_string() && ui::parse_number(s[key].get<std::string>())))
      return std::string(key);
  for (const char* key : kTextKeys)
    if (present(key) && !s[key].is_string()) return std::string(key);
  for (const char* key : kFlagKeys)
    if (present(key) && !s[key].is_boolean()) return std::string(key);
  for (const char* key : kIdKeys)
    if (present(key) && !s[key].is_string() && !s[key].is_number()) return std::string(key);
  // Only the outer type is checked here; the rows inside the array are not looked at.
  if (present("inkRows") && !s["inkRows"].is_array()) return std::string("inkRows");
  return std::nullopt;
}

}  // namespace

// Reports in two ways. An error means the text was refused and the calculator is unchanged, since
// calc.load comes last. Entries in missing mean the snapshot was loaded, but with those references
// emptied because the reference data no longer lists them.
SnapshotLoad apply_snapshot(Calculator& calc, std::string_view text,
                            std::optional<std::string> run_type) {
  SnapshotLoad out;
  auto parsed = ui::parse_json(text);
  if (!parsed || !parsed->is_object()) {
    out.error = "дані розрахунку пошкоджені (не JSON-об'єкт)";
    return out;
  }
  // Tested before the key types, so a snapshot in the older form gets its own message instead of a
  // complaint about one field.
  if (is_older_snapshot(*parsed)) {
    out.error = "розрахунок збережено у старій формі, яку калькулятор більше не читає";
    return out;
  }
  if (auto key = wrong_type(*parsed)) {
    out.error = "поле «" + *key + "» має неправильний тип";
    return out;
  }
  CalcInputs in = inputs_from_snapshot(*parsed, StoredZero::TakesDefault, calc.inputs());
  // A run type from the caller replaces the saved one; nullopt keeps what the snapshot gave.
  if (run_type) in.run_type = *run_type;
  const CostingReference& ref = calc.reference();
  // Takes the id by reference and empties it when unknown, so the calculator does not receive an
  // id it cannot look up. An id that is already empty means nothing was chosen and is not
  // reported.
  auto check_material = [&](std::string& id, const char* what) {
    if (!id.empty() && !ref.material(id)) {
      out.missing.push_back(std::string(what) + " (id " + id + ")");
      id.clear();
    }
  };
  check_material(in.material1_id, "матеріал 1");
  check_material(in.material2_id, "матеріал 2");
  check_material(in.cold_foil_id, "холодна фольга");
  check_material(in.foil2_id, "фольга 2");
  check_material(in.bopp_id, "BOPP");
  check_material(in.bopet_id, "BOPET");
  check_material(in.screen_ink_id, "фарба трафарету");
  check_material(in.hot_foil_material_id, "гаряча фольга");
  for (size_t i = 0; i < in.ink_rows.size(); ++i) {
    // Sections are numbered from 1 in the message, while the rows count from 0.
    std::string label = "фарба секції " + std::to_string(i + 1);
    check_material(in.ink_rows[i].ink_id, label.c_str());
    std::string& anilox = in.ink_rows[i].anilox_id;
    if (!anilox.empty() && !ref.anilox(anilox)) {
      out.missing.push_back("анілокс секції " + std::to_string(i + 1) + " (id " + anilox + ")");
      anilox.clear();
    }
  }
  // The screen mesh is looked up among the aniloxes, not among the materials.
  if (!in.screen_mesh_id.empty() && !ref.anilox(in.screen_mesh_id)) {
    out.missing.push_back("сітка трафарету (id " + in.screen_mesh_id + ")");
    in.screen_mesh_id.clear();
  }
  if (!in.repeat_id.empty() && !ref.repeat(in.repeat_id)) {
    out.missing.push_back("рапорт (id " + in.repeat_id + ")");
    in.repeat_id.clear();
  }
  // Leaves one ink row per colour: 4 colours with 2 saved rows add two default rows, 2 colours
  // with 4 rows drop the last two. A negative count becomes 0 before the cast, which would
  // otherwise turn it into a huge size.
  if (in.colors != static_cast<int>(in.ink_rows.size()))
    in.ink_rows.resize(static_cast<size_t>(std::max(in.colors, 0)));
  calc.load(std::move(in));
  return out;
}

// The callback changed runs when a list or its search or selection changes, and also after a
// refused snapshot; loaded runs only once a snapshot has gone into the calculator.
StoredViews::StoredViews(frame::Context& ctx, Calculator& calc, std::function<void()> changed,
                         std::function<void()> loaded)
    : m_ctx(ctx), m_calc(calc), m_changed(std::move(changed)), m_loaded(std::move(loaded)) {}

// Marks the list as loading and clears the old failure before the request, so view shows the
// spinner until the reply. The search text is kept across a reload.
void StoredViews::enter(StoredKind kind) {
  List& l = list(kind);
  l.loading = true;
  l.failure.clear();
  m_ctx.server.get(kKinds[static_cast<int>(kind)].path,
                   m_life.bind([this, kind](const frame::Result& r) {
                     List& l = list(kind);
                     l.loading = false;
                     // The index could point at a different row once the new list is in.
                     l.selected.reset();
                     if (auto failure = frame::list_failure(r)) {
                       // The previous rows are kept on failure, but view shows the failure in
                       // their place.
                       l.failure = "Не вдалося завантажити список: " + *failure;
                     } else {
                       l.rows.clear();
                       // A reply that is not an array gives an empty list. Elements that are not
                       // objects are skipped, so load can call contains on a row without checking
                       // its type.
                       if (r.json().is_array())
                         for (const auto& row : r.json())
                           if (row.is_object()) l.rows.push_back(row);
                     }
                     m_changed();
                   }));
}

// A case-insensitive search for the text inside the row's fields; one matching field is enough,
// and an empty search keeps every row.
bool StoredViews::matches(StoredKind kind, const Json& row, const std::string& search) const {
  if (search.empty()) return true;
  std::vector<const char*> keys = {"clientName", "orderName", "formatName"};
  // Drafts are not searched by order number; templates add materials and processes to the fields.
  if (kind != StoredKind::Drafts) keys.push_back("orderNumber");
  if (kind == StoredKind::Templates) {
    keys.push_back("usedMaterials");
    keys.push_back("processes");
  }
  for (const char* key : keys)
    if (contains_ci(text_of(row, key), search)) return true;
  return false;
}

void StoredViews::load_text(StoredKind kind, const Json& row, const std::string& text) {
  std::optional<std::string> run_type;
  // Repeat orders and templates get a fixed run type whatever the snapshot says; a draft keeps its
  // own.
  if (kind == StoredKind::Repeats) run_type = "Повтор";
  if (kind == StoredKind::Templates) run_type = "З виправленням";
  SnapshotLoad outcome = apply_snapshot(m_calc, text, run_type);
  auto& dialogs = m_ctx.ports.dialogs;
  // The calculator still holds its former inputs here, so the screen is refreshed but m_loaded is
  // not called.
  if (outcome.error) {
    dialogs.alert(kind == StoredKind::Drafts ? "Не вдалося завантажити чернетку: " + *outcome.error
                                             : "Не вдалося завантажити шаблон: " + *outcome.error);
    m_changed();
    return;
  }
  std::string message = kind == StoredKind::Drafts
                            ? "Чернетку \"" + text_of(row, "orderName") + "\" завантажено!"
                            : "Шаблон \"" + text_of(row, "orderName") + "\" завантажено!";
  // Missing references do not stop the load; they are listed one a line, so the user knows which
  // fields to fill again.
  if (!outcome.missing.empty()) {
    message += "\nБільше немає в довідниках (поля залишено порожніми):";
    for (const auto& m : outcome.missing) message += "\n– " + m;
  }
  dialogs.alert(message);
  m_loaded();
}

void StoredViews::load(StoredKind kind, size_t index) {
  const List& l = list(kind);
  // The index comes from a click on an earlier drawing, so it may lie past the end of the present
  // list.
  if (index >= l.rows.size()) return;
  // A copy, because the reply below may arrive after a reload has replaced the rows.
  Json row = l.rows[index];
  // Only repeat orders ask first; drafts and templates replace the calculator's inputs at once.
  if (kind == StoredKind::Repeats &&
      !m_ctx.ports.dialogs.confirm("Завантажити замовлення \"" + text_of(row, "orderName") +
                                   "\" в калькулятор для редагування?"))
    return;
  // A snapshot carried by the row itself saves the second request.
  if (row.contains("jsonData") && row["jsonData"].is_string()) {
    load_text(kind, row, row["jsonData"].get<std::string>());
    return;
  }
  std::string path = std::string(kKinds[static_cast<int>(kind)].path);
  // Templates have a list address of their own, but a single one is fetched from the repeat orders
  // by id.
  if (kind == StoredKind::Templates) path = "/api/RepeatOrders";
  path += "/" + frame::encode(text_of(row, "id"));
  m_ctx.server.get(path, m_life.bind([this, kind, row](const frame::Result& r) {
    const Json& j = r.json();
    // A reply without a textual jsonData is treated like a failed request, so load_text is given
    // nothing but a string.
    if (!r.ok() || !j.is_object() || !j.contains("jsonData") || !j["jsonData"].is_string()) {
      m_ctx.ports.dialogs.alert(kind == StoredKind::Drafts
                                    ? "Не вдалося завантажити чернетку"
                                    : "Не вдалося завантажити шаблон: Не вдалося завантажити "
                                      "дані з сервера");
      return;
    }
    load_text(kind, row, j["jsonData"].get<std::string>());
  }));
}

void StoredViews::remove(StoredKind kind, size_t index) {
  const List& l = list(kind);
  if (index >= l.rows.size()) return;
  const Json& row = l.rows[index];
  bool draft = kind == StoredKind::Drafts;
  std::string question =
      draft ? std::string("Видалити цю чернетку?")
            : "Ви дійсно бажаєте видалити шаблон \"" + text_of(row, "orderName") + "\"?";
  if (!m_ctx.ports.dialogs.confirm(question)) return;
  // Copied out of the row before the request, since the callback needs the id after the list may
  // have changed.
  std::string id = text_of(row, "id");
  std::string path =
      std::string(draft ? "/api/ColdCalculations/" : "/api/RepeatOrders/") + frame::encode(id);
  m_ctx.server.del(path, m_life.bind([this, kind, id, draft](const frame::Result& r) {
    if (!r.ok()) {
      // Drafts show the failure's own text, and so does a network failure for the other kinds;
      // otherwise a fixed message is shown.
      m_ctx.ports.dialogs.alert(r.network_failed() || draft ? frame::failure_text(r)
                                                            : "Помилка при видаленні шаблону");
      return;
    }
    List& l = list(kind);
    // Removes by id, not by index: a reload during the request could have put another row at that
    // position.
    std::erase_if(l.rows, [&](const Json& row) { return text_of(row, "id") == id; });
    l.selected.reset();
    m_changed();
  }));
}

Node StoredViews::view(StoredKind kind) const {
  // The screen's callbacks act on the lists; the view itself only reads them.
  StoredViews* self = m_self.get();
  const KindText& t = kKinds[static_cast<int>(kind)];
  const List& l = list(kind);
  Node box = el("div").cls(
      "bg-white dark:bg-slate-900 rounded-2xl border border-slate-200 dark:border-slate-700 "
      "shadow-sm p-6 space-y-4");
  Node head = el("div").cls("flex flex-wrap items-center gap-3 justify-between");
  head.child(el("h2").cls("text-xl font-bold text-slate-900 dark:text-slate-100").text(t.heading));
  // The kind's number keeps the ids of the three search boxes apart.
  std::string search_id = std::string("mgr-search-") + std::to_string(static_cast<int>(kind));
  head.child(el("input")
                 .id(search_id)
                 .attr("type", "search")
                 .attr("aria-label", t.search)
                 .attr("placeholder", t.search)
                 .cls(widgets::kInputClasses)
                 .cls("max-w-xs")
                 .value(l.search)
                 .on_input(m_life.bind([self, kind](const ui::Event& e) {
                   self->list(kind).search = e.value;
                   self->m_changed();
                 })));
  if (kind == StoredKind::Templates) {
    Node buttons = el("div").cls("flex gap-2");
    auto button = [&](const char* text, bool enabled, std::function<void()> fn) {
      Node b = el("button")
                   .attr("type", "button")
                   .cls(
                       "px-3 py-2 rounded-xl text-sm font-semibold bg-slate-100 "
                       "dark:bg-slate-800 disabled:opacity-50")
                   .on_click(m_life.bind([fn] { fn(); }))
                   .text(text);
      if (!enabled) b.attr("disabled", "");
      return b;
    };
    // Loading and deleting a template need a selected row; the handlers look at the selection
    // again when clicked instead of relying on the value drawn here.
    bool chosen = l.selected.has_value();
    buttons.child(button("Оновити", true, [self] { self->enter(StoredKind::Templates); }));
    buttons.child(button("Завантажити", chosen, [self] {
      if (auto i = self->list(StoredKind::Templates).selected)
        self->load(StoredKind::Templates, *i);
    }));
    buttons.child(button("Видалити", chosen, [self] {
      if (auto i = self->list(StoredKind::Templates).selected)
        self->remove(StoredKind::Templates, *i);
    }));
    head.child(std::move(buttons));
  }
  box.child(std::move(head));
  // The spinner comes before the failure, and both come after the heading, so the search box and
  // buttons stay in place in either state.
  if (l.loading) return box.child(widgets::spinner("Завантаження..."));
  if (!l.failure.empty()) return box.child(widgets::failure_state(l.failure));

  // Holds indices into l.rows, not positions in the filtered table, because load, remove and
  // selected all count in l.rows. If only the third row matches, its button passes 2.
  std::vector<size_t> shown;
  for (size_t i = 0; i < l.rows.size(); ++i)
    if (matches(kind, l.rows[i], l.search)) shown.push_back(i);
  // For drafts and repeat orders a search without matches shows the empty text too; templates keep
  // their table header as long as the list has rows.
  if (l.rows.empty() || (kind != StoredKind::Templates && shown.empty()))
    return box.child(widgets::empty_state(t.empty));

  std::vector<std::string> columns;
  if (kind == StoredKind::Drafts)
    columns = {"Дата", "Клієнт", "Назва замовлення", "Формат", "Тираж", "Ціна", "Дії"};
  else if (kind == StoredKind::Repeats)
    columns = {"Наряд #", "Монтаж", "Клієнт", "Замовлення", "Формат", "Тираж", "Сума", "Повторити"};
  else
    columns = {"№ Замовле...", "Дата",          "Клієнт",  "Назва",    "Монтаж",     "Розмір",
               "Тираж",        "Всі матеріали", "Процеси", "Менеджер", "Сума (грн)", "Ціна 1 шт"};
  Node header = el("tr");
  for (const auto& c : columns)
    header.child(el("th").cls("px-3 py-2 text-left font-semibold").text(c));
  Node body = el("tbody");
  auto or_dash = [](std::string s) { return s.empty() ? std::string("—") : s; };
  for (size_t i : shown) {
    const Json& row = l.rows[i];
    double qty = number_of(row, "quantity");
    double price = number_of(row, "finalPrice");
    Node tr =
        el("tr").key(text_of(row, "id")).cls("border-t border-slate-100 dark:border-slate-800");
    auto cell = [&](std::string text) {
      tr.child(el("td").cls("px-3 py-2").text(std::move(text)));
    };
    auto load_button = [&] {
      return el("button")
          .attr("type", "button")
          .cls("px-3 py-1 rounded-lg bg-blue-600 text-white text-xs font-bold")
          .on_click(m_life.bind([self, kind, i] { self->load(kind, i); }))
          .text("Завантажити");
    };
    if (kind == StoredKind::Drafts) {
      cell(ui::iso_to_dmy(text_of(row, "creationDate")));
      cell(text_of(row, "clientName"));
      cell(text_of(row, "orderName"));
      cell(text_of(row, "formatName"));
      cell(grouped(qty) + " шт.");
      cell(grouped(price) + " грн");
      tr.child(
          el("td")
              .cls("px-3 py-2 flex gap-2")
              .child(load_button())
              .child(el("button")
                         .attr("type", "button")
                         .attr("aria-label", "Видалити чернетку")
                         .title("Видалити")
                         .cls("px-2 py-1 rounded-lg text-red-600 hover:bg-red-50")
                         .on_click(m_life.bind([self, i] { self->remove(StoredKind::Drafts, i); }))
                         .child(widgets::icon("trash", "w-4 h-4"))));
    } else if (kind == StoredKind::Repeats) {
      cell(text_of(row, "orderNumber"));
      cell(or_dash(text_of(row, "mountingNumbers")));
      cell(text_of(row, "clientName"));
      cell(text_of(row, "orderName"));
      cell(text_of(row, "formatName"));
      cell(grouped(qty) + " шт.");
      cell(grouped(price) + " грн");
      tr.child(el("td").cls("px-3 py-2").child(load_button()));
    } else {
      // One click selects a template for the buttons above; a double click loads it directly.
      tr.cls_if(l.selected == i, "bg-blue-50 dark:bg-blue-900/30")
          .attr("aria-selected", l.selected == i ? "true" : "false")
          .on_click(m_life.bind([self, i] {
            self->list(StoredKind::Templates).selected = i;
            self->m_changed();
          }))
          .on_dblclick(m_life.bind([self, i] { self->load(StoredKind::Templates, i); }));
      std::string die;
      // The die name comes from the snapshot, with the key DieName preferred to dieName. Absent or
      // unreadable jsonData leaves it empty, which is shown as a dash.
      if (auto snap = ui::parse_json(text_of(row, "jsonData")); snap && snap->is_object())
        die = !text_of(*snap, "DieName").empty() ? text_of(*snap, "DieName")
                                                 : text_of(*snap, "dieName");
      std::string date = text_of(row, "creationDate");
      // A date that does not parse is shown as stored.
      if (auto when = ui::parse_iso(date)) date = ui::fmt_datetime(*when);
      cell(text_of(row, "orderNumber"));
      cell(date);
      cell(text_of(row, "clientName"));
      cell(text_of(row, "orderName"));
      cell(or_dash(text_of(row, "mountingNumbers")));
      cell(or_dash(die));
      cell(text_of(row, "formatName"));
      cell(ui::fmt_uk(qty, 0, 0));
      cell(or_dash(text_of(row, "usedMaterials")));
      cell(or_dash(text_of(row, "processes")));
      cell(or_dash(text_of(row, "manager")));
      cell(ui::fmt_uk(round_to(price, 0), 0, 0) + " грн");
      // The price of one label: 1500 for 10000 pieces gives 0.1500. A quantity of 0 gives 0
      // instead of dividing by it.
      cell(fixed(qty > 0 ? price / qty : 0, 4));
    }
    body.child(std::move(tr));
  }
  return box.child(el("div")
                       .cls("overflow-x-auto")
                       .child(el("table")
                                  .cls("w-full text-sm text-slate-700 dark:text-slate-200")
                                  .child(el("thead").child(std::move(header)))
                                  .child(std::move(body))));
}

}  // namespace costing
