/*
 * Draws the manager's costing workspace and turns clicks and typing into calls on one Calculator.
 * The drawing methods are const and read state: m_view picks the start page, the calculator or a
 * kept list, m_module picks the open module, and filled optionals put dialogs on top. Handlers
 * bound through m_self change that state or the calculator, then redraw with invalidate(), or with
 * settle() where an alert may be waiting. Text being typed is kept apart from the calculator's
 * values in m_typed and m_matrix_typed. Saving ends in a handed-in action or in OrderDesk.
 */
#include "ui/costing/manager/workspace.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/format.hpp"
#include "ui/core/handle.hpp"
#include "ui/costing/manager/calculator.hpp"
#include "ui/costing/manager/desk.hpp"
#include "ui/costing/manager/loader.hpp"
#include "ui/costing/manager/orders.hpp"
#include "ui/costing/manager/stored.hpp"
#include "ui/costing/manager/winding.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/states.hpp"

namespace costing {

namespace {

using ui::el;
using ui::Node;

// The first strings are the view ids: m_view holds them, the start preference stores them and the
// tabs report them. Renaming one also means changing the comparisons in view(), stored_kind() and
// enter_stored(). The start page "dashboard" is left out because it has neither a tab nor a tile.
// The hints in dashboard() follow this order.
const std::pair<const char*, const char*> kViews[] = {
    {"calculator", "Новий розрахунок"},
    {"drafts", "Холодні прорахунки"},
    {"repeats", "Повторні замовлення"},
    {"templates", "Шаблони етикеток"},
};

// Read as kModuleTitles[n - 1] for modules 1 to 7, so the order must match the cases in
// module_body(): the fifth title, at index 4, belongs to the module that die() draws.
const char* const kModuleTitles[] = {
    "Загальна інформація",  "Матеріал та Друк",          "Друкарські секції (Фарби та Лаки)",
    "Порізка та пакування", "Параметри висічки (штамп)", "Пост-обробка (Orthotec)",
    "Фінансові параметри"};

// "1 234,56 грн"
std::string money(double v) {
  return ui::fmt_uk(v, 2, 2) + " грн";
}

// A number as a field shows it: decimal comma, no digit groups.
std::string field_number(double v, int decimals = -1) {
  // A negative count, which is the default, leaves the digits to as_is(); otherwise the text gets
  // that many decimals. Each point then becomes a comma, so "1.6" is shown as "1,6".
  std::string t = decimals < 0 ? as_is(v) : fixed(v, decimals);
  for (char& c : t)
    if (c == '.') c = ',';
  return t;
}

Node card_box(std::string_view classes = "") {
  return el("div")
      .cls(
          "bg-white dark:bg-slate-900 rounded-2xl border border-slate-200 dark:border-slate-700 "
          "shadow-sm")
      .cls(classes);
}

Node heading(std::string text) {
  return el("h3")
      .cls("text-sm font-bold uppercase tracking-wide text-slate-500 dark:text-slate-400 mb-3")
      .text(std::move(text));
}

// The handler keeps its own copy of `click`, since the parameter is gone by the time the button is
// pressed. `colour` holds the background classes, which is the only styling that differs between
// these buttons.
Node primary_button(std::string text, std::string_view colour, ui::Callback<> click) {
  return el("button")
      .attr("type", "button")
      .cls("px-4 py-2 rounded-xl text-sm font-bold text-white shadow transition-colors")
      .cls(colour)
      .on_click([click] { click(); })
      .text(std::move(text));
}

using Options = std::vector<std::pair<std::string, std::string>>;

// The first entry has an empty value, so choosing it hands "" to the select's handler, which is
// how a material or an ink is unset. It also gives an empty id in the inputs an entry to match.
Options with_first(std::string first, const std::vector<Option>& options) {
  Options out = {{"", std::move(first)}};
  for (const auto& o : options) out.emplace_back(o.value, o.text);
  return out;
}

// One object holds the state of the whole workspace. view() builds the nodes from that state, so a
// handler must not refer to the locals of the method that drew it: handlers capture indexes, ids
// and rows by value and reach the object through m_self.
class Manager final : public ui::Component {
 public:
  // The loader, the desk and the kept lists all work on the same m_calc and are given callbacks
  // made from m_self, so both members must be built before them. The desk receives three
  // callbacks: clear the form, redraw, and open a view by its id.
  Manager(frame::Context& ctx, SavingActions actions)
      : m_ctx(ctx),
        m_actions(std::move(actions)),
        m_loader(ctx.server, ctx.ports.log, m_calc,
                 m_self.bind([](Manager& m) { m.invalidate(); })),
        m_desk(ctx, m_calc,
               {m_self.bind([](Manager& m) { m.reset(); }),
                m_self.bind([](Manager& m) { m.invalidate(); }),
                m_self.bind([](Manager& m, const std::string& v) { m.show(v); })}),
        m_stored(ctx, m_calc, m_self.bind([](Manager& m) { m.invalidate(); }),
                 m_self.bind([](Manager& m) {
                   // This runs after a kept calculation was loaded. Text typed for the previous
                   // one would hide the loaded values, because shown() prefers typed text, so it
                   // is dropped before the calculator opens at the module grid.
                   m.m_typed.clear();
                   m.m_module = 0;
                   m.show("calculator");
                 })) {
    auto stored = ctx.ports.prefs.get(kStartSubtabKey);
    // A preference that is absent or names no known view falls back to the start page. Without the
    // check, view() would treat an unknown id as a kept list and stored_kind() would answer
    // Templates.
    m_view = stored && is_view(*stored) ? *stored : "dashboard";
    ui::Date today = ui::date_of(ctx.ports.clock.local_now());
    // The wished shipping date starts one week from the local date; the manager can change it in
    // module 1.
    ui::Date ship = ui::add_days(today, 7);
    // "%04d-%02d-%02d" gives ten characters and a terminator for a four-digit year, the form a
    // date input expects as its value.
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", ship.year, ship.month, ship.day);
    m_calc.set_ship_date(iso);
    m_loader.start(today);
    // The start view was set directly and not through show(), so a kept list that opens first has
    // to be requested here. m_view must already have its value, since the call reads it.
    enter_stored();
  }

  // The page comes first and the open dialogs after it. The view bar is drawn on each view except
  // the start page, which offers the same choices as tiles. Nothing here changes state, so the
  // result depends only on the members.
  Node view() const override {
    Node root = el("div").cls("space-y-4").attr("data-workspace", "manager");
    if (m_view == "dashboard")
      root.child(dashboard());
    else
      root.child(view_bar())
          .child(m_view == "calculator" ? calculator_view() : m_stored.view(stored_kind()));
    // The dialog methods dereference their optional without looking, so these conditions are what
    // makes the calls valid. The card needs both its flag and a created order, because the flag
    // alone says nothing about whether the desk still holds one.
    if (m_picks) root.child(picker_dialog());
    if (m_matrix) root.child(matrix_dialog());
    if (m_card_open && m_desk.last_created()) root.child(card_dialog());
    if (m_new_client) root.child(new_client_dialog());
    return root;
  }

 private:
  // "dashboard" is tested on its own because kViews does not list it. The comparison is exact,
  // including case.
  static bool is_view(const std::string& v) {
    if (v == "dashboard") return true;
    for (const auto& [id, _] : kViews)
      if (v == id) return true;
    return false;
  }

  // Shows the alert an action raised, then draws again.
  void settle() {
    // The redraw follows whether or not there was an alert, so a handler that ends in settle()
    // needs no invalidate() of its own.
    if (auto text = m_calc.take_alert()) m_ctx.ports.dialogs.alert(*text);
    invalidate();
  }

  // --- start page and view bar -------------------------------------------------

  Node dashboard() const {
    // The start page is offered as a start view too, and comes first; the other four are taken
    // from kViews, so a view added there appears in this select as well.
    Options starts = {{"dashboard", "Головне меню"}};
    for (const auto& [id, label] : kViews) starts.emplace_back(id, label);
    // Paired with kViews by index in the loop below. A view added there needs a hint at the same
    // position, or the loop reads past the end of this array.
    const char* hints[] = {"Створити калькуляцію з нуля", "Чернетки попередніх розрахунків",
                           "Знайти та повторити попереднє замовлення",
                           "Базові прорахунки для повторних тиражів"};
    Node grid = el("div").cls("grid grid-cols-1 md:grid-cols-2 gap-4");
    for (size_t i = 0; i < std::size(kViews); ++i) {
      // A string of its own for the handler to copy; the tile later passes it to show(), which
      // expects a view id.
      std::string id = kViews[i].first;
      grid.child(
          el("button")
              .attr("type", "button")
              .cls("text-left p-6 rounded-2xl border border-slate-200 dark:border-slate-700 "
                   "bg-white dark:bg-slate-900 hover:border-blue-500 hover:shadow-md "
                   "transition")
              .on_click(m_self.bind([id](Manager& m) { m.show(id); }))
              .child(el("div")
                         .cls("text-lg font-bold text-slate-900 dark:text-slate-100")
                         .text(kViews[i].second))
              .child(
                  el("div").cls("text-sm text-slate-500 dark:text-slate-400 mt-1").text(hints[i])));
    }
    // With no preference stored the select shows the start page, the same choice the constructor
    // makes.
    std::string stored = m_ctx.ports.prefs.get(kStartSubtabKey).value_or("dashboard");
    return card_box("p-6 space-y-6")
        .child(el("div")
                   .child(el("h2")
                              .cls("text-2xl font-bold text-slate-900 dark:text-slate-100")
                              .text("Розрахунок собівартості"))
                   .child(el("p")
                              .cls("text-slate-500 dark:text-slate-400")
                              .text("Оберіть необхідну дію для роботи із замовленнями клієнтів.")))
        .child(el("div")
                   .cls("max-w-xs")
                   .child(widgets::field(
                       "Запуск за замовчуванням:", "mgr-start",
                       widgets::select_control("mgr-start", starts, stored,
                                               m_self.bind([](Manager& m, const std::string& v) {
                                                 // Only the preference changes: the open view stays,
                                                 // and the new choice counts when a workspace is next
                                                 // built. The redraw makes the select show the stored
                                                 // value.
                                                 m.m_ctx.ports.prefs.set(kStartSubtabKey, v);
                                                 m.invalidate();
                                               })))))
        .child(std::move(grid));
  }

  Node view_bar() const {
    Node bar = el("div").cls("flex flex-wrap items-center gap-2");
    bar.child(el("button")
                  .attr("type", "button")
                  .cls("px-4 py-2 rounded-xl text-sm font-semibold bg-slate-100 dark:bg-slate-800 "
                       "text-slate-700 dark:text-slate-200 hover:bg-slate-200 "
                       "dark:hover:bg-slate-700")
                  .on_click(m_self.bind([](Manager& m) {
                    // Set directly instead of through show(): the start page has no rows to
                    // request.
                    m.m_view = "dashboard";
                    m.invalidate();
                  }))
                  .text("← Головне меню"));
    Options views;
    // The tab ids are the view ids, so the id a tab reports can go straight to show().
    for (const auto& [id, label] : kViews) views.emplace_back(id, label);
    bar.child(widgets::tabs(views, m_view,
                            m_self.bind([](Manager& m, const std::string& id) { m.show(id); })));
    return bar;
  }

  // Meaningful only while a kept list is open: any id other than "drafts" and "repeats" answers
  // Templates, "calculator" and "dashboard" included. view() and enter_stored() rule those out
  // before they call it.
  StoredKind stored_kind() const {
    return m_view == "drafts"    ? StoredKind::Drafts
           : m_view == "repeats" ? StoredKind::Repeats
                                 : StoredKind::Templates;
  }
  // The kept lists are asked for again each time their view opens.
  void enter_stored() {
    // The three ids are spelled out as a guard for stored_kind(), so that opening the calculator
    // or the start page does not request the templates.
    if (m_view == "drafts" || m_view == "repeats" || m_view == "templates")
      m_stored.enter(stored_kind());
  }

  // --- calculator ------------------------------------------------------------------

  Node calculator_view() const {
    // The three notices start as empty nodes and are filled only when there is something to say,
    // so the layout below can add them unconditionally. They report lists that failed to load, an
    // unfinished split and the last created order.
    Node failures = ui::none();
    if (!m_loader.failures().empty()) {
      failures =
          el("div")
              .attr("role", "alert")
              .cls(
                  "px-4 py-3 rounded-xl border text-sm font-medium bg-red-50 dark:bg-red-900/30 "
                  "border-red-200 dark:border-red-800 text-red-700 dark:text-red-300 space-y-1");
      for (const auto& f : m_loader.failures()) failures.child(el("div").text(f));
    }
    Node pending = ui::none();
    // Stays as long as the desk reports a pending split. The button only asks the desk to try
    // again; whether the notice goes away is decided by the desk's state at the next redraw.
    if (m_desk.split_pending())
      pending =
          el("div")
              .attr("role", "alert")
              .cls(
                  "px-4 py-3 rounded-xl border text-sm font-medium bg-amber-50 "
                  "dark:bg-amber-900/30 border-amber-200 dark:border-amber-800 text-amber-800 "
                  "dark:text-amber-200 flex flex-wrap items-center gap-3")
              .child(el("span").cls("flex-1").text(m_desk.split_pending_text()))
              .child(primary_button("Повторити створення нарядів",
                                    "bg-amber-600 hover:bg-amber-700",
                                    m_self.bind([](Manager& m) { m.m_desk.retry_split(); })));
    Node created = ui::none();
    // Hidden while the desk is busy, so the number of the previous order is not on show while
    // another saving is under way. `last` refers to the desk's own optional and is used only
    // during this drawing.
    if (const auto& last = m_desk.last_created(); last && !m_desk.busy())
      created =
          el("div")
              .attr("role", "status")
              .cls(
                  "px-4 py-3 rounded-xl border text-sm font-medium bg-emerald-50 "
                  "dark:bg-emerald-900/30 border-emerald-200 dark:border-emerald-800 "
                  "text-emerald-800 dark:text-emerald-200 flex flex-wrap items-center gap-3")
              .child(el("span").cls("flex-1").text("Запущено в роботу: наряд №" + last->number +
                                                   " «" + last->order_name + "»"))
              .child(primary_button("Картка замовлення", "bg-emerald-700 hover:bg-emerald-800",
                                    m_self.bind([](Manager& m) {
                                      // The card dialog is opened by this flag alone; its text is
                                      // read from the desk's last created order when view() draws
                                      // it.
                                      m.m_card_open = true;
                                      m.invalidate();
                                    })));
    return el("div")
        .cls("space-y-4")
        .child(toolbar())
        .child(std::move(failures))
        .child(std::move(pending))
        .child(std::move(created))
        .child(el("div")
                   .cls("grid grid-cols-1 xl:grid-cols-3 gap-4 items-start")
                   .child(el("div")
                              .cls("xl:col-span-2 min-w-0")
                              .child(m_module == 0 ? module_grid() : module_panel()))
                   .child(results()));
  }

  // The six buttons differ only in text, colour and the method they run. The last two, like the
  // two save buttons, end in a saving; the first three only touch the calculator and the state of
  // this page.
  Node toolbar() const {
    // `act` takes a pointer to a member function, and the bound handler captures that pointer by
    // value. `act` itself captures `this`, which is fine because it is used only while the toolbar
    // is being built.
    auto act = [this](const char* text, std::string_view colour, void (Manager::*fn)()) {
      return primary_button(text, colour, m_self.bind([fn](Manager& m) { (m.*fn)(); }));
    };
    return el("div")
        .cls("flex flex-wrap gap-2")
        .child(act("РОЗРАХУВАТИ", "bg-blue-600 hover:bg-blue-700", &Manager::calculate))
        .child(act("МАТРИЦЯ ЦІН", "bg-indigo-600 hover:bg-indigo-700", &Manager::open_matrix))
        .child(act("ОЧИСТИТИ ФОРМУ", "bg-slate-500 hover:bg-slate-600", &Manager::reset))
        .child(act("ЗБЕРЕГТИ ЧЕРНЕТКУ", "bg-amber-600 hover:bg-amber-700", &Manager::save_draft))
        .child(act("ЗБЕРЕГТИ ЯК ШАБЛОН", "bg-teal-600 hover:bg-teal-700", &Manager::save_template))
        .child(act("ЗАПУСТИТИ В РОБОТУ", "bg-emerald-700 hover:bg-emerald-800", &Manager::launch));
  }

  void calculate() {
    // Once the typed text is gone, the fields show what the calculator holds, so the manager sees
    // the numbers the result was made from.
    m_typed.clear();
    m_calc.calculate();
    settle();
  }
  void open_matrix() {
    // An empty answer means there are no rows to show, so no dialog opens and a matrix already
    // open is left alone. settle() then shows the alert if the calculator raised one.
    auto rows = m_calc.open_matrix();
    if (!rows.empty()) {
      m_matrix = std::move(rows);
      // The typed texts are keyed by row and column only, so those from an earlier matrix would
      // otherwise appear over the new rows.
      m_matrix_typed.clear();
    }
    settle();
  }
  void reset() {
    // The pending split belongs to the order that is being cleared from the form, so the desk is
    // told to drop it before the inputs go. This method is also the first callback given to the
    // desk, so the desk can clear the form in the same way as the button.
    m_desk.forget_split();
    m_calc.reset();
    m_typed.clear();
    m_module = 0;
    settle();
  }
  // The one way into a view for tiles, tabs, the desk and a loaded calculation. m_view is set
  // first because enter_stored() reads it to decide which list to request. Opening the tab that is
  // already active requests its list again.
  void show(const std::string& view) {
    m_view = view;
    enter_stored();
    invalidate();
  }
  // A launch and a template need a client and an order name, then a
  // calculation; a failed validation stops them. A handed-in action replaces
  // the built-in server work.
  void saving(const std::function<void(const Calculator&, const CalcResult&)>& action,
              void (OrderDesk::*builtin)(const CalcResult&)) {
    // A second press while the desk is working is dropped without a message; otherwise the same
    // order could be handed over twice.
    if (m_desk.busy()) return;
    m_typed.clear();
    // The client and the name are checked here only for the built-in work. A handed-in action
    // skips this test and gets the calculator itself, so it can read both from the inputs.
    if (!action && (m_calc.inputs().client.empty() || m_calc.inputs().order_name.empty())) {
      m_ctx.ports.dialogs.alert(kNeedClientAndName);
      invalidate();
      return;
    }
    // The calculation is made anew, so what is saved matches the inputs as they are now and not an
    // older result on the screen.
    m_calc.calculate();
    // An alert after calculate() is the sign that validation failed: it is shown and nothing is
    // handed over. If there is neither an alert nor a result, nothing is saved and only the redraw
    // follows.
    if (auto text = m_calc.take_alert()) {
      m_ctx.ports.dialogs.alert(*text);
    } else if (const auto& result = m_calc.result()) {
      // The receiver gets a copy, because the result belongs to m_calc and a receiver that clears
      // or recalculates the form, as the desk can through its reset callback, would change it
      // during the call.
      CalcResult copy = *result;
      if (action)
        action(m_calc, copy);
      else
        (m_desk.*builtin)(copy);
    }
    invalidate();
  }
  // A draft keeps what was typed as it stands: no calculation first.
  void save_draft() {
    m_typed.clear();
    // The built-in draft goes straight to the desk, without the client and name check in saving().
    // With a handed-in action the draft goes through saving(), where the null member pointer is
    // not reached because the action is not empty.
    if (m_actions.save_draft)
      saving(m_actions.save_draft, nullptr);
    else
      m_desk.save_draft();
    invalidate();
  }
  // The member pointer names the desk's own work, used when no template action was handed in.
  // launch() below follows the same pattern, so both obey the rules in saving().
  void save_template() { saving(m_actions.save_template, &OrderDesk::save_template); }
  void launch() { saving(m_actions.launch, &OrderDesk::launch); }

  // --- module grid -----------------------------------------------------------------

  Node module_grid() const {
    Node grid = el("div").cls("grid grid-cols-1 md:grid-cols-2 gap-4");
    // One tile for each title in kModuleTitles. n runs from 1 because 0 in m_module stands for
    // this grid; each handler and key holds its own copy of n.
    for (int n = 1; n <= 7; ++n) {
      grid.child(el("button")
                     .attr("type", "button")
                     .key("module-" + std::to_string(n))
                     .cls("text-left p-5 rounded-2xl border border-slate-200 dark:border-slate-700 "
                          "bg-white dark:bg-slate-900 hover:border-blue-500 hover:shadow-md "
                          "transition min-w-0")
                     .on_click(m_self.bind([n](Manager& m) {
                       // Only the open module changes. Typed text is kept, so a field left with an
                       // error still shows what was typed when its module is opened again.
                       m.m_module = n;
                       m.invalidate();
                     }))
                     .child(el("div")
                                .cls("flex justify-between text-xs font-semibold text-blue-600 "
                                     "dark:text-blue-400")
                                .child(el("span").text("Модуль " + std::to_string(n)))
                                .child(el("span")
                                           .child(el("span").text("Відкрити"))
                                           .child(el("span").cls("ml-1").text("→"))))
                     .child(el("div")
                                .cls("mt-2 font-bold text-slate-900 dark:text-slate-100")
                                .text(kModuleTitles[n - 1]))
                     .child(el("div")
                                .cls("mt-1 text-sm text-slate-500 dark:text-slate-400 truncate")
                                .title(m_calc.summary(n))
                                .text(m_calc.summary(n))));
    }
    return grid;
  }

  // Drawn only while m_module is 1 to 7; calculator_view() shows the grid for 0. The titles are
  // read at n - 1, so a value outside that range must not get here.
  Node module_panel() const {
    const int n = m_module;
    // Makes one round arrow button that leads to module `to`. The label serves both as the tooltip
    // and as the accessible name, since the visible text is just an arrow. The arrows wrap round:
    // from module 1 back leads to 7, and from 7 forward leads to 1.
    auto go = [this](int to, const char* label, const char* text) {
      return el("button")
          .attr("type", "button")
          .attr("aria-label", label)
          .title(label)
          .cls(
              "w-9 h-9 rounded-full bg-slate-100 dark:bg-slate-800 text-slate-700 "
              "dark:text-slate-200 hover:bg-slate-200 dark:hover:bg-slate-700")
          .on_click(m_self.bind([to](Manager& m) {
            m.m_module = to;
            m.invalidate();
          }))
          .text(text);
    };
    return card_box("p-6 space-y-5")
        .child(el("div")
                   .cls("flex flex-wrap items-center justify-between gap-3")
                   .child(el("button")
                              .attr("type", "button")
                              .cls("text-sm font-semibold text-blue-600 dark:text-blue-400")
                              .on_click(m_self.bind([](Manager& m) {
                                m.m_module = 0;
                                m.invalidate();
                              }))
                              .text("Назад до всіх модулів"))
                   .child(el("div")
                              .cls("flex items-center gap-3 text-sm text-slate-600 "
                                   "dark:text-slate-300")
                              .child(go(n == 1 ? 7 : n - 1, "Попередній модуль", "‹"))
                              .child(el("span").text("Модуль " + std::to_string(n) + " із 7"))
                              .child(go(n == 7 ? 1 : n + 1, "Наступний модуль", "›"))))
        .child(el("div")
                   .child(el("h2")
                              .cls("text-xl font-bold text-slate-900 dark:text-slate-100")
                              .text(std::to_string(n) + ". " + kModuleTitles[n - 1]))
                   .child(el("p")
                              .cls("text-sm text-slate-500 dark:text-slate-400")
                              .text("Панель налаштування та редагування параметрів")))
        .child(module_body(n));
  }

  // The numbers are those of the tiles and titles, so a module that moves must move in
  // kModuleTitles too, and also in the handler of the matrix, which opens module 7 by number.
  Node module_body(int n) const {
    switch (n) {
      case 1:
        return general();
      case 2:
        return material_and_print();
      case 3:
        return stations();
      case 4:
        return slitting();
      case 5:
        return die();
      case 6:
        return post_press();
      case 7:
        return finance();
    }
    // Reached only for a number outside 1 to 7; the panel then has its frame but no fields.
    return ui::none();
  }

  // --- inputs --------------------------------------------------------------------

  static std::string entry_id(Entry e, size_t row) {
    // Only ink coverage has several rows, so only its id carries the row: row 0 ends in "-0", row
    // 1 in "-1". The quantity appears in modules 2 and 7 under the same id, which works because
    // one module is drawn at a time.
    return "mgr-" + std::string(entry_key(e)) +
           (e == Entry::InkCoverage ? "-" + std::to_string(row) : "");
  }

  // Decides what a number field displays. Text still being typed wins, so an unfinished entry such
  // as "1," is not rewritten while the calculator already works with its own reading of it.
  // Without typed text the value comes from the calculator's inputs, formatted for each field.
  // `row` matters only for ink coverage; the other fields use 0.
  std::string shown(Entry e, size_t row) const {
    auto it = m_typed.find({static_cast<int>(e), row});
    if (it != m_typed.end()) return it->second;
    const CalcInputs& in = m_calc.inputs();
    // Quantity, margin and price show nothing when they are zero, so the field looks unfilled and
    // not like a zero somebody entered. The other fields show their zeros.
    auto blank_zero = [](double v, int decimals) {
      return v == 0 ? std::string() : field_number(v, decimals);
    };
    switch (e) {
      case Entry::Quantity:
        return blank_zero(in.quantity, -1);
      case Entry::Colours:
        return std::to_string(in.colors);
      case Entry::Plates:
        return std::to_string(in.new_cliches);
      case Entry::LabelsPerRoll:
        return std::to_string(in.labels_per_roll);
      case Entry::TubePrice:
        return field_number(in.tube_price);
      case Entry::LabelLength:
        return field_number(in.label_length);
      case Entry::LabelHeight:
        return field_number(in.label_height);
      case Entry::GapAlong:
        return field_number(in.gap_along);
      case Entry::GapAcross:
        return field_number(in.gap_across);
      case Entry::Streams:
        return std::to_string(in.streams);
      case Entry::ScreenCoverage:
        return std::to_string(in.screen_coverage);
      case Entry::InkCoverage:
        // The number of ink rows can change between drawings, so a row beyond the end gives empty
        // text and not a read past the vector.
        return row < in.ink_rows.size() ? std::to_string(in.ink_rows[row].coverage) : "";
      case Entry::Margin:
        // Rounded to two decimals for display only, since a margin worked out from a price can
        // have a long fraction: 33.3333 shows as "33,33". The calculator's own value is untouched.
        return blank_zero(round_to(in.margin, 2), -1);
      // The price always has four decimals, because the price of one label is often a small part
      // of a hryvnia: 0.125 shows as "0,1250".
      case Entry::PricePerLabel:
        return blank_zero(in.price_per_label, 4);
    }
    return {};
  }

  // Joins one numeric entry to the calculator: shown() supplies its text, type() receives every
  // keystroke, and error() supplies the message under the field. The input is of type text, so a
  // decimal comma can be typed and half-finished numbers are not refused by the browser.
  Node number(Entry e, const std::string& label, size_t row = 0,
              const std::string& placeholder = "") const {
    const std::string id = entry_id(e, row);
    Node input = el("input")
                     .id(id)
                     .attr("type", "text")
                     .attr("inputmode", "decimal")
                     .cls(widgets::kInputClasses)
                     .value(shown(e, row))
                     .on_input(m_self.bind([e, row](Manager& m, const ui::Event& ev) {
                       // The text is stored before the calculator sees it, so the redraw at the
                       // end finds it and leaves the field as it was typed.
                       m.m_typed[{static_cast<int>(e), row}] = ev.value;
                       // The calculator gets the raw text and does its own reading of it; this
                       // class does not parse it. Other fields may change as a result, and those
                       // without typed text of their own show it at the next redraw.
                       m.m_calc.type(e, ev.value, row);
                       // A colour count above the press's limit is set back: show the limit.
                       if (e == Entry::Colours) m.m_typed.erase({static_cast<int>(e), row});
                       m.settle();
                     }))
                     .on_blur(m_self.bind([e, row](Manager& m) {
                       // Leaving a good field shows the value as the calculator holds it.
                       if (m.m_calc.error(e, row) == nullptr)
                         m.m_typed.erase({static_cast<int>(e), row});
                       // The redraw comes in both cases. A field in error keeps its typed text, so
                       // the manager can correct it instead of finding it replaced by a value.
                       m.invalidate();
                     }));
    // The placeholder is set only when there is one, so other fields carry no empty attribute.
    if (!placeholder.empty()) input.attr("placeholder", placeholder);
    return widgets::field(label, id, std::move(input), m_calc.error(e, row));
  }

  // A labelled select. `value` should equal one of the option values, since that is how the
  // current choice is marked, and `chosen` receives the value of the option picked and not its
  // visible text.
  Node choice(const std::string& label, const std::string& id, const Options& options,
              const std::string& value, ui::Callback<const std::string&> chosen) const {
    return widgets::field(label, id, widgets::select_control(id, options, value, chosen));
  }

  // A template, so that each call can pass a small lambda naming the slot to set. The lambda gets
  // the calculator as a parameter and captures nothing, which lets the stored handler keep it by
  // value. The options come from the reference materials, narrowed by `list`, with an empty first
  // entry for no material.
  template <class F>
  Node material_choice(const std::string& label, const std::string& id, MaterialList list,
                       const std::string& value, F set) const {
    return choice(
        label, id,
        with_first("--- Оберіть ---", material_options(m_calc.reference().materials, list)), value,
        m_self.bind([set](Manager& m, const std::string& v) {
          set(m.m_calc, v);
          // settle() and not plain invalidate(), so an alert that the setter raised is shown at
          // once.
          m.settle();
        }));
  }

  // The label points at the checkbox by id, so a click on the text toggles it as well; ids must
  // therefore differ within a module. The handler passes on the new state of the box, not a
  // request to flip it.
  Node check(const std::string& label, const std::string& id, bool on,
             ui::Callback<bool> toggled) const {
    return el("label")
        .attr("for", id)
        .cls(
            "inline-flex items-center gap-2 text-sm text-slate-700 dark:text-slate-200 "
            "cursor-pointer")
        .child(el("input")
                   .id(id)
                   .attr("type", "checkbox")
                   .cls("w-4 h-4 rounded border-slate-300")
                   .checked(on)
                   .on_change([toggled](const ui::Event& e) { toggled(e.checked); }))
        .child(el("span").text(label));
  }

  // A checkbox whose new state goes to a calculator setter, followed by settle(). `on` is read
  // from the inputs at drawing time, so if the setter refuses the change, the redraw shows the box
  // as the calculator holds it.
  template <class F>
  Node flag(const std::string& label, const std::string& id, bool on, F set) const {
    return check(label, id, on, m_self.bind([set](Manager& m, bool v) {
      set(m.m_calc, v);
      m.settle();
    }));
  }

  Node group(std::string title, Node body) const {
    return el("fieldset").cls("space-y-3").child(heading(std::move(title))).child(std::move(body));
  }

  static Node grid2() { return el("div").cls("grid grid-cols-1 md:grid-cols-2 gap-4"); }

  // The values are profile ids as text. When a machine may be missing, "0" comes first with the
  // text for no machine; post_press() and finance() pass the same "0" as the current value when
  // their optional machine is empty, so that entry is the one selected.
  Options machine_options(const std::vector<MachineProfile>& list, bool may_be_none) const {
    Options out;
    if (may_be_none) out.emplace_back("0", kNoMachine);
    for (const auto& p : list) out.emplace_back(std::to_string(p.id), p.machine_name);
    return out;
  }

  // --- the seven modules -----------------------------------------------------------

  Node general() const {
    const CalcInputs& in = m_calc.inputs();
    // Clients are chosen by name, not by code: the name is both value and text, and set_client()
    // receives it. The empty first entry stands for no client, which saving() refuses for the
    // built-in template and launch.
    Options clients = {{"", "--- Оберіть ---"}};
    for (const auto& c : m_calc.clients()) clients.emplace_back(c.name, c.name);
    Options runs = {{"Новий", "Новий"}, {"З виправленням", "З виправленням"}, {"Повтор", "Повтор"}};
    return grid2()
        .child(el("div")
                   .cls("space-y-1")
                   .child(choice("Клієнт", "mgr-client", clients, in.client,
                                 m_self.bind([](Manager& m, const std::string& v) {
                                   // The client, order name, date and run type are plain texts, so
                                   // their handlers only redraw and do not look for an alert.
                                   m.m_calc.set_client(v);
                                   m.invalidate();
                                 })))
                   .child(el("button")
                              .attr("type", "button")
                              .cls("text-xs font-semibold text-blue-600 dark:text-blue-400 "
                                   "hover:underline")
                              .on_click(m_self.bind([](Manager& m) { m.open_new_client(); }))
                              .text("+ Додати нового")))
        .child(widgets::field("Назва замовлення", "mgr-order-name",
                              el("input")
                                  .id("mgr-order-name")
                                  .attr("type", "text")
                                  .attr("placeholder", "наприклад, Етикетка соку 0.5л")
                                  .cls(widgets::kInputClasses)
                                  .value(in.order_name)
                                  .on_input(m_self.bind([](Manager& m, const ui::Event& e) {
                                    // Text fields need no m_typed entry: the calculator takes the
                                    // text on each keystroke and gives it back as order_name.
                                    m.m_calc.set_order_name(e.value);
                                    m.invalidate();
                                  }))))
        .child(widgets::field("Бажана дата відвантаження", "mgr-ship-date",
                              el("input")
                                  .id("mgr-ship-date")
                                  .attr("type", "date")
                                  .cls(widgets::kInputClasses)
                                  .value(m_calc.ship_date())
                                  .on_change(m_self.bind([](Manager& m, const ui::Event& e) {
                                    // Uses on_change and not on_input, so the date is taken when
                                    // the input reports a finished change.
                                    m.m_calc.set_ship_date(e.value);
                                    m.invalidate();
                                  }))))
        .child(choice("Статус тиражу", "mgr-run-type", runs, in.run_type,
                      m_self.bind([](Manager& m, const std::string& v) {
                        m.m_calc.set_run_type(v);
                        m.invalidate();
                      })));
  }

  // Choices that feed the material and printing part of the cost. Each material select writes to a
  // slot of its own, so choosing a second self-adhesive or foil does not replace the first. The
  // lists are filtered by kind, which keeps a foil from being offered as a laminate.
  Node material_and_print() const {
    const CalcInputs& in = m_calc.inputs();
    return el("div")
        .cls("space-y-6")
        .child(group("Друкарська машина",
                     grid2()
                         .child(choice("Друкарська машина", "mgr-print-machine",
                                       machine_options(m_calc.print_profiles(), false),
                                       std::to_string(m_calc.machines().print.id),
                                       m_self.bind([](Manager& m, const std::string& v) {
                                         // The values come from the profile ids, so atoi() reads
                                         // whole numbers. There is no entry for no machine here:
                                         // the print machine is a plain member of machines(),
                                         // while post-press and slitting are optional.
                                         m.m_calc.choose_print(std::atoi(v.c_str()));
                                         m.settle();
                                       })))
                         .child(number(Entry::Quantity, "Тираж (шт)"))
                         .child(number(Entry::Colours, "Фарб"))
                         .child(number(Entry::Plates, "Кліше"))))
        .child(group("Самоклейка",
                     grid2()
                         .child(material_choice("Основна самоклейка", "mgr-material1",
                                                MaterialList::SelfAdhesive, in.material1_id,
                                                [](Calculator& c, const std::string& v) {
                                                  c.set_material(Slot::Material1, v);
                                                }))
                         .child(material_choice("Матеріал 2 (Самоклейка)", "mgr-material2",
                                                MaterialList::SelfAdhesive, in.material2_id,
                                                [](Calculator& c, const std::string& v) {
                                                  c.set_material(Slot::Material2, v);
                                                }))))
        .child(group(
            "Фольга для тиснення",
            grid2()
                .child(material_choice(
                    "Фольга холодна", "mgr-cold-foil", MaterialList::Foil, in.cold_foil_id,
                    [](Calculator& c, const std::string& v) { c.set_material(Slot::ColdFoil, v); }))
                .child(material_choice(
                    "Фольга 2", "mgr-foil2", MaterialList::Foil, in.foil2_id,
                    [](Calculator& c, const std::string& v) { c.set_material(Slot::Foil2, v); }))))
        .child(group(
            "Ламінація",
            grid2()
                .child(material_choice(
                    "Ламінація BOPP", "mgr-bopp", MaterialList::Bopp, in.bopp_id,
                    [](Calculator& c, const std::string& v) { c.set_material(Slot::Bopp, v); }))
                .child(material_choice("Ламінація BOPET", "mgr-bopet", MaterialList::Bopet,
                                       in.bopet_id, [](Calculator& c, const std::string& v) {
                                         c.set_material(Slot::Bopet, v);
                                       }))));
  }

  Node stations() const {
    const CalcInputs& in = m_calc.inputs();
    // Without colours there are no stations to fill in, so the text sends the manager back to
    // module 2, where the colour count is entered.
    if (in.colors == 0)
      return el("p")
          .cls(
              "p-4 rounded-xl bg-amber-50 dark:bg-amber-900/30 text-amber-800 "
              "dark:text-amber-200 text-sm")
          .text(
              "Друкарські секції не активні, оскільки кількість кольорів дорівнює 0. Будь "
              "ласка, вкажіть кольори в Модулі 2.");
    // Built once and shared by all rows, since each station offers the same inks and the same
    // aniloxes.
    Options inks = with_first("Фарба для розрахунку",
                              material_options(m_calc.reference().materials, MaterialList::Ink));
    Options aniloxes = {{"", "--- Оберіть ---"}};
    for (const auto& a : m_calc.reference().aniloxes)
      aniloxes.emplace_back(
          a.id, as_is(a.lineature.value_or(0)) + " L (" + as_is(a.volume.value_or(0)) + "v)");
    Node list = el("div").cls("space-y-3");
    // The rows are numbered from 1 on the screen and in the keys and select ids, while the
    // handlers and the coverage field use the index from 0: the first station is "1" with i = 0.
    for (size_t i = 0; i < in.ink_rows.size(); ++i) {
      const InkRow& row = in.ink_rows[i];
      std::string n = std::to_string(i + 1);
      list.child(el("div")
                     .key("station-" + n)
                     .cls("grid grid-cols-1 md:grid-cols-[7rem_1fr_1fr_8rem] gap-3 items-end p-3 "
                          "rounded-xl bg-slate-50 dark:bg-slate-800/60")
                     .child(el("div")
                                .cls("font-semibold text-slate-700 dark:text-slate-200 pb-2")
                                .text("Секція " + n + ":"))
                     .child(choice("Фарба", "mgr-ink-" + n, inks, row.ink_id,
                                   m_self.bind([i](Manager& m, const std::string& v) {
                                     // `i` is captured by value and names the row in ink_rows, so
                                     // the ink goes to the station whose select was used. The
                                     // anilox below works in the same way.
                                     m.m_calc.set_ink(i, v);
                                     m.invalidate();
                                   })))
                     .child(choice("Анілокс", "mgr-anilox-" + n, aniloxes, row.anilox_id,
                                   m_self.bind([i](Manager& m, const std::string& v) {
                                     m.m_calc.set_anilox(i, v);
                                     m.invalidate();
                                   })))
                     .child(number(Entry::InkCoverage, "% Запеч:", i)));
    }
    return list;
  }

  Node slitting() const {
    const CalcInputs& in = m_calc.inputs();
    Node body = el("div")
                    .cls("space-y-5")
                    .child(flag("Робити порізку / перемотку", "mgr-slitting", in.slitting_on,
                                [](Calculator& c, bool on) { c.set_slitting(on); }));
    // These fields matter only for slitting, so they disappear when it is off. Hiding them changes
    // nothing in the inputs: the values are there again when the box is ticked.
    if (in.slitting_on) {
      Options cores = {{"76 мм", "76 мм"}, {"40 мм", "40 мм"}, {"25 мм", "25 мм"}};
      Options schemes;
      // The scheme number is the option value and comes back through atoi(). The range 1 to 10 is
      // the one winding_picture() can draw.
      for (int s = 1; s <= 10; ++s)
        schemes.emplace_back(std::to_string(s),
                             std::to_string(s) + " - " + std::string(winding_text(s)));
      body.child(grid2()
                     .child(number(Entry::LabelsPerRoll, "Етикеток в рулоні"))
                     .child(choice("Втулка", "mgr-core", cores, in.core_diameter,
                                   m_self.bind([](Manager& m, const std::string& v) {
                                     m.m_calc.set_core(v);
                                     m.invalidate();
                                   })))
                     .child(choice("Орієнтація намотки", "mgr-winding", schemes,
                                   std::to_string(in.winding),
                                   m_self.bind([](Manager& m, const std::string& v) {
                                     m.m_calc.set_winding(std::atoi(v.c_str()));
                                     m.invalidate();
                                   })))
                     .child(number(Entry::TubePrice, "Ціна трубки")));
    }
    // The pictures are drawn even with slitting off, so the winding can be chosen here at any
    // time. The select above and these buttons set the same input, and the redraw after either one
    // marks the new scheme in both.
    Node pictures = el("div").cls("grid grid-cols-2 sm:grid-cols-5 gap-2");
    for (int s = 1; s <= 10; ++s) {
      bool on = s == in.winding;
      std::string text(winding_text(s));
      pictures.child(
          el("button")
              .attr("type", "button")
              .key("scheme-" + std::to_string(s))
              .title("Схема " + std::to_string(s) + ": " + text)
              .attr("aria-pressed", on ? "true" : "false")
              .cls("p-2 rounded-xl border text-center transition")
              .cls_if(on,
                      "border-blue-600 bg-blue-50 dark:bg-blue-900/40 ring-2 "
                      "ring-blue-500")
              .cls_if(!on, "border-slate-200 dark:border-slate-700 hover:border-blue-400")
              .on_click(m_self.bind([s](Manager& m) {
                // `s` is the loop's number copied into the handler, so each button sets its own
                // scheme.
                m.m_calc.set_winding(s);
                m.invalidate();
              }))
              .child(winding_picture(s))
              .child(el("div")
                         .cls("text-xs font-bold text-slate-800 dark:text-slate-100")
                         .text("№" + std::to_string(s)))
              .child(el("div")
                         .cls("text-[10px] leading-tight text-slate-500 "
                              "dark:text-slate-400")
                         .text(text)));
    }
    body.child(group("Схеми розмоток", std::move(pictures)));
    return body;
  }

  // The die can be described by hand through the size, gaps and streams, or filled in from the
  // picker, which searches for the size entered above its button. The repeat is chosen by id and
  // shown by its Z and length.
  Node die() const {
    const CalcInputs& in = m_calc.inputs();
    Options repeats = {{"", "--- Оберіть ---"}};
    for (const auto& r : m_calc.reference().repeats)
      repeats.emplace_back(r.id,
                           "Z " + std::to_string(r.z) + " (" + fixed(r.repeat_length, 1) + " мм)");
    // The name is shown only when the calculator says an existing die is in use and that die has a
    // name. In each other case the heading calls the die new.
    std::string die_name = m_calc.existing_die() && !in.die_name.empty() ? in.die_name : "Новий";
    // The rate comes from the finance settings and the reference rate together, through the shared
    // function, so the price here uses the same rule as other callers of it.
    double rate = effective_euro_rate(m_calc.machines().finance, m_calc.reference().nbu_euro_rate);
    Node price = ui::none();
    // The price is quoted in euros with its hryvnia value, rounded to kopecks. With a die of 200 €
    // and a rate of 43.5 the text ends in 200 € (8 700,00 грн).
    if (in.new_die)
      price = el("div")
                  .cls(
                      "p-3 rounded-xl bg-blue-50 dark:bg-blue-900/30 text-sm text-blue-900 "
                      "dark:text-blue-100")
                  .text("Ціна нового штампа: " + std::to_string(m_calc.die_price_eur()) + " € (" +
                        money(round_to(m_calc.die_price_eur() * rate, 2)) + ")");
    return el("div")
        .cls("space-y-5")
        .child(el("div")
                   .cls("text-lg font-semibold text-slate-800 dark:text-slate-100")
                   .text("Штамп: " + die_name))
        .child(grid2().child(choice("Друкарський рапорт", "mgr-repeat", repeats, in.repeat_id,
                                    m_self.bind([](Manager& m, const std::string& v) {
                                      m.m_calc.set_repeat(v);
                                      m.invalidate();
                                    }))))
        .child(grid2()
                   .child(number(Entry::LabelLength, "Довж. по рапорту"))
                   .child(number(Entry::LabelHeight, "Висота формату")))
        .child(
            el("div").child(primary_button("Підібрати штамп", "bg-violet-600 hover:bg-violet-700",
                                           m_self.bind([](Manager& m) { m.pick_dies(); }))))
        .child(
            grid2()
                .child(number(Entry::GapAlong, "Зазор рапорту"))
                .child(number(Entry::GapAcross, "Зазор між струмками"))
                .child(number(Entry::Streams, "Струмків"))
                .child(widgets::field("Ширина матеріалу (мм)", "mgr-web-width",
                                      el("input")
                                          .id("mgr-web-width")
                                          .attr("type", "text")
                                          .attr("inputmode", "numeric")
                                          .cls(widgets::kInputClasses)
                                          .value(std::to_string(in.web_width))
                                          .on_input(m_self.bind([](Manager& m, const ui::Event& e) {
                                            // The width goes to the calculator as typed and comes
                                            // back through web_width as a whole number. It is not
                                            // an Entry, so it has no typed copy and no error text
                                            // under the field.
                                            m.m_calc.set_web_width_typed(e.value);
                                            m.invalidate();
                                          })))))
        .child(flag("Виготовлення нового штампа", "mgr-new-die", in.new_die,
                    [](Calculator& c, bool on) { c.set_new_die(on); }))
        .child(std::move(price));
  }

  Node post_press() const {
    const CalcInputs& in = m_calc.inputs();
    // The optional machine becomes the text of its id, or "0" when there is none, so the select
    // marks the entry that machine_options() added for no machine.
    std::string post =
        m_calc.machines().post_press ? std::to_string(m_calc.machines().post_press->id) : "0";
    Node body =
        el("div")
            .cls("space-y-5")
            .child(group("Обладнання пост-обробки",
                         grid2().child(choice("Обладнання пост-обробки", "mgr-post-machine",
                                              machine_options(m_calc.post_profiles(), true), post,
                                              m_self.bind([](Manager& m, const std::string& v) {
                                                m.m_calc.choose_post(std::atoi(v.c_str()));
                                                m.invalidate();
                                              })))));
    body.child(flag("Конгрев", "mgr-congreve", in.congreve,
                    [](Calculator& c, bool on) { c.set_congreve(on); }));
    body.child(flag("Трафарет", "mgr-screen", in.screen,
                    [](Calculator& c, bool on) { c.set_screen(on); }));
    // The ink and coverage belong to screen printing and are drawn only while it is ticked. The
    // foil material below depends on hot foil in the same way, while congreve has no further
    // fields.
    if (in.screen)
      body.child(grid2()
                     .child(material_choice(
                         "Фарба", "mgr-screen-ink", MaterialList::Ink, in.screen_ink_id,
                         [](Calculator& c, const std::string& v) { c.set_screen_ink(v); }))
                     .child(number(Entry::ScreenCoverage, "% Запеч")));
    body.child(flag("Гаряча Фольга", "mgr-hot-foil", in.hot_foil,
                    [](Calculator& c, bool on) { c.set_hot_foil(on); }));
    if (in.hot_foil)
      body.child(grid2().child(material_choice(
          "Матеріал фольги", "mgr-hot-foil-material", MaterialList::Foil, in.hot_foil_material_id,
          [](Calculator& c, const std::string& v) { c.set_hot_foil_material(v); })));
    return body;
  }

  // Sets what counts towards the cost and how the price is found. The margin and the price per
  // label are two ends of one calculation: the mode in the inputs says which of them was given and
  // which is worked out, and the line at the bottom tells the manager.
  Node finance() const {
    const CalcInputs& in = m_calc.inputs();
    std::string slit =
        m_calc.machines().slitting ? std::to_string(m_calc.machines().slitting->id) : "0";
    const IncludeFlags& f = in.include;
    // Ties each checkbox label to the setter's enum value and the present state. The position also
    // gives the checkbox id, from "mgr-include-0" for inks to "mgr-include-5" for slitting, so a
    // new entry in the middle renumbers those after it.
    const struct {
      const char* label;
      Include which;
      bool on;
    } flags[] = {{"Фарби", Include::Inks, f.inks},
                 {"Штамп", Include::Die, f.die},
                 {"Post press", Include::PostPress, f.post_press},
                 {"Кліше", Include::Cliche, f.cliche},
                 {"Енергія", Include::Energy, f.energy},
                 {"Порізка", Include::Slitting, f.slitting}};
    Node includes = el("div").cls("flex flex-wrap gap-4");
    int i = 0;
    for (const auto& fl : flags) {
      // A copy for the lambda: `fl` refers to an element of a local array that is gone when the
      // box is clicked.
      Include which = fl.which;
      includes.child(flag(fl.label, "mgr-include-" + std::to_string(i++), fl.on,
                          [which](Calculator& c, bool on) { c.set_include(which, on); }));
    }
    // Used only for the wording of the mode line. The mode itself is changed in the calculator and
    // has no control of its own here.
    bool price_mode = in.mode == PricingMode::Price;
    return el("div")
        .cls("space-y-5")
        .child(group("Обладнання для порізки",
                     grid2().child(choice("Обладнання для порізки", "mgr-slit-machine",
                                          machine_options(m_calc.slit_profiles(), true), slit,
                                          m_self.bind([](Manager& m, const std::string& v) {
                                            m.m_calc.choose_slit(std::atoi(v.c_str()));
                                            m.invalidate();
                                          })))))
        .child(grid2().child(number(Entry::Quantity, "Тираж (шт)")))
        .child(group("Включити в собівартість:", std::move(includes)))
        .child(grid2()
                   .child(number(Entry::Margin, "Націнка / Маржа (%)"))
                   .child(number(Entry::PricePerLabel, "Ціна 1 шт (Автоматичний перерахунок)")))
        .child(el("div")
                   .cls("text-xs text-slate-500 dark:text-slate-400")
                   .text(price_mode ? "Режим: від ціни за 1 шт (маржа рахується автоматично)"
                                    : "Режим: від націнки (ціна рахується автоматично)"));
  }

  // --- results -------------------------------------------------------------------

  Node results() const {
    Node box = card_box("p-5 space-y-4 min-w-0").child(heading("Розрахункові показники"));
    box.child(widgets::field(
        "Картка замовлення", "mgr-card",
        el("textarea")
            .id("mgr-card")
            .attr("readonly", "")
            .attr("aria-label", "Картка замовлення")
            .attr("rows", "16")
            .cls("w-full font-mono text-xs p-3 rounded-xl border border-slate-200 "
                 "dark:border-slate-700 bg-slate-50 dark:bg-slate-950 text-slate-800 "
                 "dark:text-slate-200 whitespace-pre")
            .value(m_calc.card_text())));
    const auto& r = m_calc.result();
    // Written as a negated comparison, so it also turns away a cost that is not a number, since
    // such a value fails every comparison.
    if (!r || !(r->subtotal_cost > 0)) return box;
    auto figure = [](const char* label, std::string value, std::string_view tone) {
      return el("div")
          .cls("flex justify-between items-baseline gap-3")
          .child(el("span").cls("text-sm text-slate-500 dark:text-slate-400").text(label))
          .child(el("span").cls("text-xl font-bold").cls(tone).text(std::move(value)));
    };
    // The cost is rounded to whole hryvnias before the cast, because the cast alone would cut the
    // fraction off: 1234.56 shows as 1 235, not 1 234.
    box.child(
        el("div")
            .cls("space-y-1")
            .child(figure(
                "Собівартість:",
                ui::fmt_grouped(static_cast<std::int64_t>(round_to(r->subtotal_cost, 0))) + " грн.",
                "text-slate-900 dark:text-slate-100"))
            .child(
                figure("Ціна з маржею:",
                       ui::fmt_grouped(static_cast<std::int64_t>(r->final_client_price)) + " грн.",
                       "text-emerald-700 dark:text-emerald-400")));
    auto line = [](std::string label, std::string value) {
      return el("div")
          .cls("flex justify-between gap-3 text-sm")
          .child(el("span").cls("text-slate-500 dark:text-slate-400").text(std::move(label)))
          .child(el("span")
                     .cls("font-semibold text-slate-800 dark:text-slate-100 text-right")
                     .text(std::move(value)));
    };
    // The cost groups show two decimals while the price of one label shows four, since the
    // rounding of a single label is multiplied by the whole run.
    Node groups = el("div").cls("space-y-1 pt-3 border-t border-slate-200 dark:border-slate-700");
    groups.child(line("Матеріали", money(r->total_material_cost)))
        .child(line("Фарби", money(r->total_ink_cost)))
        .child(line("Кліше", money(r->total_cliche_cost)))
        .child(line("Штамп", money(r->total_die_cost)))
        .child(line("Пост-обробка", money(r->orthotec_cost)))
        .child(line("Порізка", money(r->slitter_cost)))
        .child(line("Енергія друку", money(r->total_print_energy_cost)))
        .child(line("Ціна 1 шт", ui::fmt_uk(r->price_per_label, 4, 4) + " грн"));
    // The metres and times are shown as the result holds them. The two lines with slashes put
    // three values in the order their label names them, so a change to one must be made to the
    // other.
    Node metres = el("div").cls("space-y-1 pt-3 border-t border-slate-200 dark:border-slate-700");
    metres.child(line("Ширина матеріалу", std::to_string(r->material_web_width) + " мм"))
        .child(line("Етикеток на рапорт", std::to_string(r->total_labels_per_rev)))
        .child(line("Чистий метраж", as_is(r->clean_meters) + " м"))
        .child(line("Приладка / склейки / відхід", as_is(r->setup_meters) + " / " +
                                                       as_is(r->roll_change_meters) + " / " +
                                                       as_is(r->orthotec_waste_meters) + " м"))
        .child(line("Всього метрів", as_is(r->total_meters) + " м"))
        .child(line("Час: друк / пост-обр. / порізка",
                    std::to_string(r->estimated_print_minutes) + " / " +
                        std::to_string(r->estimated_post_minutes) + " / " +
                        std::to_string(r->estimated_slit_minutes) + " хв"));
    box.child(std::move(groups)).child(std::move(metres));
    // The stations travel inside the result as JSON text. Text that does not parse becomes a null
    // value, which is not an array, so the list is left out and the rest of the results stays. An
    // empty array leaves it out too.
    Json stations = ui::parse_json(r->colors_json).value_or(Json());
    if (stations.is_array() && !stations.empty()) {
      Node list =
          el("ol").cls("space-y-1 pt-3 border-t border-slate-200 dark:border-slate-700 text-sm");
      // A station without a number is shown as 0 and one without an ink has an empty name, so a
      // missing key does not stop the drawing.
      for (const auto& s : stations)
        list.child(el("li")
                       .cls("text-slate-700 dark:text-slate-200")
                       .text("Секція " + std::to_string(s.value("StationNumber", 0)) + ": " +
                             s.value("InkName", std::string())));
      box.child(std::move(list));
    }
    return box;
  }

  // --- die picker ----------------------------------------------------------------

  void pick_dies() {
    // No answer means the search could not be made; the dialog then stays as it was and settle()
    // shows the alert, if there is one. An answer with three empty lists still opens the dialog,
    // which explains that nothing fits.
    auto picks = m_calc.pick_dies();
    if (picks) {
      // Opens on the first list that has something in it: dies in stock, then calculated ones,
      // then gap variants. With no stock die and three calculated ones the dialog starts on
      // "calculated". This has to be read before `picks` is moved away in the next statement.
      m_pick_tab = !picks->working.empty()      ? "working"
                   : !picks->calculated.empty() ? "calculated"
                                                : "gaps";
      m_picks = std::move(picks);
    }
    settle();
  }

  // One die as a button that takes it over. `working` tells the two lists apart: it picks the
  // icon, the badge and the calculator method to call. The key has a prefix for the list, so the
  // first stock die is "w-0" and the first calculated one "c-0".
  Node die_card(const DieMatch& match, bool working, size_t index) const {
    const Die& d = match.die;
    // An exact match wins over the list's own wording, so a calculated die that fits exactly also
    // gets the 100% badge.
    std::string badge = match.exact ? "100% Співпадіння" : working ? "Наявний" : "Розрахунковий";
    auto row = [](const char* label, std::string value) {
      return el("div")
          .cls("flex justify-between text-sm")
          .child(el("span").cls("text-slate-500 dark:text-slate-400").text(label))
          .child(el("span")
                     .cls("font-semibold text-slate-800 dark:text-slate-100")
                     .text(std::move(value)));
    };
    return el("button")
        .attr("type", "button")
        .key((working ? "w-" : "c-") + std::to_string(index))
        .cls(
            "text-left p-4 rounded-xl border border-slate-200 dark:border-slate-700 "
            "hover:border-blue-500 bg-white dark:bg-slate-900 space-y-1")
        .on_click(m_self.bind([match, working](Manager& m) {
          // The match is captured by value. The list it came from lives in m_picks, which this
          // handler empties, so a reference would not outlast the click.
          if (working)
            m.m_calc.choose_working_die(match);
          else
            m.m_calc.choose_calculated_die(match);
          m.m_picks.reset();
          // The die brings its own size, gaps and streams, so text typed earlier in those fields
          // must not cover them.
          m.m_typed.clear();
          m.invalidate();
        }))
        .child(el("div")
                   .cls("flex justify-between gap-2")
                   .child(el("span")
                              .cls("font-bold text-slate-900 dark:text-slate-100")
                              .text((working ? "🔪 " : "📐 ") + d.name))
                   .child(widgets::badge(badge, match.exact ? "bg-emerald-100 text-emerald-700"
                                                            : "bg-slate-100 text-slate-700")))
        .child(row("Розмір:", as_is(d.length) + "x" + as_is(d.height) + " мм"))
        .child(row("Рапорт:", "Z " + std::to_string(d.z)))
        .child(row("Струмків:", std::to_string(d.streams)))
        .child(row("Зазор Z:", as_is(d.gap_along) + " мм"))
        .child(row("Зазор між:", as_is(d.gap_across) + " мм"))
        .child(row("Формат:", as_is(d.web_width) + " мм"));
  }

  // Requires m_picks to be filled, which view() checks. The tabs show the length of each list, so
  // the manager can see where the matches are without opening each one.
  Node picker_dialog() const {
    const DiePicks& p = *m_picks;
    const CalcInputs& in = m_calc.inputs();
    std::string size = as_is(in.label_length) + "x" + as_is(in.label_height);
    Options tabs = {
        {"working", "Штанці в наявності (" + std::to_string(p.working.size()) + ")"},
        {"calculated", "Розрахункові штанці (" + std::to_string(p.calculated.size()) + ")"},
        {"gaps", "Варіанти нового зазору (" + std::to_string(p.gaps.size()) + ")"}};
    Node body = el("div")
                    .cls("space-y-4")
                    .child(widgets::tabs(tabs, m_pick_tab,
                                         m_self.bind([](Manager& m, const std::string& t) {
                                           // Only the tab changes; the three lists were fetched
                                           // together by pick_dies(), so no new search is made.
                                           m.m_pick_tab = t;
                                           m.invalidate();
                                         }),
                                         widgets::TabStyle::sub));
    Node content = el("div").cls("grid grid-cols-1 md:grid-cols-2 gap-3");
    auto empty = [](std::string text) {
      return el("p").cls("text-sm text-slate-500 dark:text-slate-400 p-4").text(std::move(text));
    };
    // Stock and calculated dies share one layout and differ only in the list and the wording.
    // Whatever is not one of these two ids is treated as the gap tab.
    if (m_pick_tab == "working" || m_pick_tab == "calculated") {
      bool working = m_pick_tab == "working";
      const auto& list = working ? p.working : p.calculated;
      if (list.empty())
        body.child(empty(working ? "Немає підходящих штампів у наявності для заданого формату (" +
                                       size + " мм) +/- 15мм."
                                 : "Немає підходящих розрахункових штампів для заданого формату (" +
                                       size + " мм) +/- 15мм."));
      for (size_t i = 0; i < list.size(); ++i) content.child(die_card(list[i], working, i));
    } else if (p.gaps.empty()) {
      body.child(empty("Немає підходящих варіантів зазору для заданого формату."));
    } else {
      body.child(el("div")
                     .cls("text-sm font-semibold text-slate-700 dark:text-slate-200")
                     .text("Оберіть варіант зазору для Z рапорту:"));
      for (size_t i = 0; i < p.gaps.size(); ++i) {
        // A copy for the handler, since p.gaps is destroyed when the handler resets m_picks. A gap
        // variant is handed to choose_gap() and, as with a die, closes the dialog and drops the
        // typed text.
        GapVariant g = p.gaps[i];
        content.child(
            el("button")
                .attr("type", "button")
                .key("g-" + std::to_string(i))
                .cls("p-3 rounded-xl border border-slate-200 dark:border-slate-700 "
                     "hover:border-blue-500 text-left")
                .on_click(m_self.bind([g](Manager& m) {
                  m.m_calc.choose_gap(g);
                  m.m_picks.reset();
                  m.m_typed.clear();
                  m.invalidate();
                }))
                .child(el("div").cls("font-bold").text("Z " + std::to_string(g.z)))
                .child(el("div").cls("text-sm").text(std::to_string(g.count_around) + " шт"))
                .child(
                    el("div")
                        .cls("text-sm")
                        .child(el("span").text("Зазор:"))
                        .child(el("span").cls("ml-1 font-semibold").text(as_is(g.gap) + " мм"))));
      }
    }
    body.child(std::move(content));
    return closing_dialog("mgr-die-picker", "Підбір параметрів висічки (штампа)", std::move(body),
                          m_self.bind([](Manager& m) {
                            m.m_picks.reset();
                            m.invalidate();
                          }),
                          "max-w-4xl");
  }

  // A dialog whose only action is "Закрити" at its foot, doing what the
  // cross and Escape do.
  static ui::Node closing_dialog(std::string id, std::string title, ui::Node body,
                                 ui::Callback<> close, std::string width) {
    // The foot button is added to the body first, with a copy of `close`; the original is then
    // moved into the dialog. Swapping the two steps would leave the button with a moved-from
    // callback.
    body.child(el("div")
                   .cls("flex justify-end")
                   .child(el("button")
                              .attr("type", "button")
                              .cls("px-4 py-2 rounded-xl bg-slate-200 dark:bg-slate-700 "
                                   "text-slate-800 dark:text-slate-100")
                              .on_click(close)
                              .text("Закрити")));
    widgets::Dialog d;
    d.id = std::move(id);
    d.title = std::move(title);
    d.body = std::move(body);
    d.close = std::move(close);
    d.width = std::move(width);
    return widgets::dialog(std::move(d));
  }

  // --- price matrix --------------------------------------------------------------

  // Table 1 edits quantity and margin; table 2 quantity and price. Both show the same rows.
  void matrix_edit(size_t i, int what, const std::string& text) {
    // Applies one edited cell to one row. `what` is 0 for quantity, 1 for margin and 2 for price.
    // m_matrix must be filled and i must be a row in it, which holds for inputs drawn by
    // matrix_table(). The calculator's own inputs do not change until a row is applied.
    auto& rows = *m_matrix;
    m_matrix_typed[std::to_string(i) + ":" + std::to_string(what)] = text;
    // Text that is not a number counts as 0 for the calculation, while the field keeps the text as
    // typed, because it was stored on the line above.
    double v = parse_typed_number(text).value_or(0);
    MatrixRow& row = rows[i];
    if (what == 0) {  // run length
      // Limited before the cast, since a double too large for int has no defined result. Zero,
      // negative numbers and anything over 100 million become 0, and a fraction is cut off: 1500.7
      // gives 1500.
      int q = v > 0 && v <= 100000000 ? static_cast<int>(v) : 0;
      // Another quantity changes the cost itself, so the whole row is calculated again from the
      // inputs; only the margin of the old row is carried over. Editing the margin or the price
      // leaves net_cost as it is.
      row = matrix_row(m_calc.inputs(), m_calc.reference(), m_calc.machines(), q, row.margin);
    } else if (what == 1) {  // margin
      row.margin = v;
      // The price follows the margin from the row's existing cost, so the second table, which
      // draws the same row, shows the new price unless its field holds typed text.
      row.price_per_label = price_for_margin(row.net_cost, v, row.quantity);
    } else {  // entered price
      row = with_entered_price(row, v);
    }
    invalidate();
  }

  std::string matrix_text(size_t i, int what, std::string value) const {
    // The key is row and column, so "2:1" is the margin in the third row. Quantity has column 0 in
    // both tables, which makes text typed in one appear in the other.
    auto it = m_matrix_typed.find(std::to_string(i) + ":" + std::to_string(what));
    return it != m_matrix_typed.end() ? it->second : value;
  }

  // The input holds row and column by value and reports each keystroke to matrix_edit(). `value`
  // is only the fallback for a cell nobody has typed in. The label names the row for screen
  // readers, since the table gives the input no label of its own.
  Node matrix_input(size_t i, int what, std::string value, const std::string& label) const {
    return el("input")
        .attr("type", "text")
        .attr("inputmode", "decimal")
        .attr("aria-label", label)
        .cls(
            "w-28 px-2 py-1 rounded-lg border border-slate-300 dark:border-slate-600 bg-white "
            "dark:bg-slate-800 text-right")
        .value(matrix_text(i, what, std::move(value)))
        .on_input(m_self.bind(
            [i, what](Manager& m, const ui::Event& e) { m.matrix_edit(i, what, e.value); }));
  }

  // Draws either table from the rows in m_matrix. With from_price false the margin is editable and
  // the price is worked out; with true it is the other way round. Quantity is editable in both,
  // and each row can be applied to the calculator.
  Node matrix_table(bool from_price) const {
    // Each heading stands over the cell added at the same position below, so a column added to the
    // list needs a cell in the row loop too.
    const char* heads1[] = {"Тираж (шт)",
                            "Собівартість 1 шт",
                            "Собівартість загальна",
                            "Ціна продажу 1 шт",
                            "Сума реалізації",
                            "Валовий дохід",
                            "Націнка %",
                            "Дія"};
    const char* heads2[] = {"Тираж (шт)",
                            "Собівартість 1 шт",
                            "Собівартість загальна",
                            "Ціна продажу 1 шт (ВВЕДЕНА)",
                            "Сума реалізації",
                            "Валовий дохід",
                            "Реальна Націнка %",
                            "Дія"};
    Node head = el("tr");
    // The conditional picks one of the two arrays as a whole, which works because they have the
    // same length. With different lengths both would turn into pointers, and the loop would not
    // compile.
    for (const char* h : from_price ? heads2 : heads1)
      head.child(el("th")
                     .cls("px-2 py-2 text-left text-xs font-semibold text-slate-500 "
                          "dark:text-slate-400 whitespace-nowrap")
                     .text(h));
    Node body = el("tbody");
    const auto& rows = *m_matrix;
    for (size_t i = 0; i < rows.size(); ++i) {
      const MatrixRow& r = rows[i];
      // The sum to be sold for comes from the entered price or from the margin, depending on the
      // table. The gross income below is this sum less the cost of the run, so it can be negative.
      double sales = from_price ? r.sales_from_price() : r.sales_from_margin();
      // Guards the division, since matrix_edit() stores 0 for a quantity it cannot use. With sales
      // of 5000 and 1000 labels one label is 5; with no labels the cell shows 0.
      double per_label = r.quantity > 0 ? sales / r.quantity : 0;
      auto td = [](std::string text) {
        return el("td").cls("px-2 py-1 text-sm whitespace-nowrap").text(std::move(text));
      };
      Node tr =
          el("tr").key(std::to_string(i)).cls("border-t border-slate-100 dark:border-slate-800");
      tr.child(el("td")
                   .cls("px-2 py-1")
                   .child(matrix_input(i, 0, std::to_string(r.quantity),
                                       "Тираж, рядок " + std::to_string(i + 1))));
      tr.child(td(ui::fmt_uk(r.net_cost_per_label(), 4, 4) + " грн"));
      tr.child(td(money(r.net_cost)));
      if (from_price)
        tr.child(el("td")
                     .cls("px-2 py-1")
                     .child(matrix_input(i, 2, field_number(r.price_per_label, 4),
                                         "Ціна 1 шт, рядок " + std::to_string(i + 1))));
      else
        tr.child(td(ui::fmt_uk(per_label, 4, 4)));
      tr.child(td(money(sales)));
      tr.child(td(money(sales - r.net_cost)));
      if (from_price)
        tr.child(td(ui::fmt_uk(r.real_margin(), 0, 2) + " %"));
      else
        tr.child(el("td")
                     .cls("px-2 py-1")
                     .child(matrix_input(i, 1, field_number(r.margin),
                                         "Націнка, рядок " + std::to_string(i + 1))));
      // The button keeps the row as it was when drawn. Each edit redraws the table, so the copy
      // has the latest numbers, and it outlives m_matrix, which the handler empties.
      MatrixRow copy = r;
      tr.child(
          el("td")
              .cls("px-2 py-1")
              .child(el("button")
                         .attr("type", "button")
                         .cls("px-3 py-1 rounded-lg bg-blue-600 text-white text-xs font-semibold")
                         .on_click(m_self.bind([copy, from_price](Manager& m) {
                           // from_price goes along with the row, so the calculator knows whether
                           // the price or the margin of the row is the one to follow.
                           m.m_calc.apply_matrix_row(copy, from_price);
                           m.m_matrix.reset();
                           m.m_typed.clear();
                           // Module 7 holds the quantity, margin and price, so the manager lands
                           // where the applied numbers can be seen.
                           m.m_module = 7;
                           m.settle();
                         }))
                         .text("Застосувати")));
      body.child(std::move(tr));
    }
    return el("div")
        .cls("overflow-x-auto")
        .child(el("table")
                   .cls("min-w-full")
                   .child(el("thead").child(std::move(head)))
                   .child(std::move(body)));
  }

  // Shows the two tables one under the other over the same rows, so an edit in one is seen in the
  // other at the next redraw. Requires m_matrix to be filled. Closing drops the rows without
  // touching the calculator.
  Node matrix_dialog() const {
    const std::string& name = m_calc.inputs().order_name;
    Node body = el("div").cls("space-y-6");
    body.child(el("section")
                   .cls("space-y-2")
                   .child(el("h3")
                              .cls("font-bold text-slate-900 dark:text-slate-100")
                              .text("1. Стандартний розрахунок (від Націнки)"))
                   .child(el("p")
                              .cls("text-sm text-slate-500 dark:text-slate-400")
                              .text("Вводьте тираж та Націнку %, програма порахує ціну продажу."))
                   .child(matrix_table(false)));
    body.child(
        el("section")
            .cls("space-y-2")
            .child(el("h3")
                       .cls("font-bold text-slate-900 dark:text-slate-100")
                       .text("2. Підбір маржинальності (від Ціни продажу)"))
            .child(el("p")
                       .cls("text-sm text-slate-500 dark:text-slate-400")
                       .text("Вводьте Тираж та бажану Ціну за 1 шт, программа покаже реальну "
                             "Націнку та Валовий Дохід."))
            .child(matrix_table(true)));
    return closing_dialog("mgr-matrix",
                          name.empty() ? "Матриця тиражів" : "Матриця тиражів: " + name,
                          std::move(body), m_self.bind([](Manager& m) {
                            m.m_matrix.reset();
                            m.invalidate();
                          }),
                          "max-w-6xl");
  }

  // The state of the new client form while it is open. The code stays text until it is sent, so
  // anything can be typed; `error` holds the server's refusal, and `sending` is true from the
  // request to its answer.
  struct NewClient {
    std::string name, code, error;
    bool sending = false;
  };
  void open_new_client() {
    // The code is filled in with the calculator's next free suggestion and can be changed. A fresh
    // object is assigned, so nothing remains from a form that was opened before.
    m_new_client = NewClient{"", std::to_string(m_calc.next_client_code()), "", false};
    invalidate();
  }
  void create_client() {
    // The form must be open: its button is drawn only by new_client_dialog(). The reference is
    // used only up to the request, and the answer looks at m_new_client again, because the form
    // may be closed in between.
    NewClient& f = *m_new_client;
    // Spaces around the name are removed before the test, so a name of spaces alone counts as
    // empty. The form itself keeps the text as typed.
    std::string name(trim(f.name));
    auto code = ui::parse_number(f.code);
    if (name.empty()) {
      m_ctx.ports.dialogs.alert("Будь ласка, введіть назву компанії!");
      return;
    }
    if (!code || *code <= 0) {
      m_ctx.ports.dialogs.alert("Будь ласка, введіть код клієнта!");
      return;
    }
    // Marks the form as busy and clears the last error before the request goes out, so the redraw
    // below shows the waiting label and no stale message.
    f.sending = true;
    f.error.clear();
    Json body = {{"name", name},        {"clientCode", static_cast<long long>(*code)},
                 {"contactPerson", ""}, {"phone", ""},
                 {"email", ""},         {"address", ""},
                 {"managerId", nullptr}};
    m_ctx.server.post("/api/Clients", body, m_self.bind([](Manager& m, const frame::Result& r) {
      // The form was closed before the answer came. The answer is then ignored, so the client is
      // neither added to the list here nor chosen.
      if (!m.m_new_client) return;
      // Cleared for success and failure alike; after a failure the button works again, and the
      // name and code are still there for another try.
      m.m_new_client->sending = false;
      if (!r.ok()) {
        // A network failure has a message of its own, while a refusal by the server is explained
        // by the body of its answer.
        m.m_new_client->error =
            r.network_failed() ? "Помилка мережі: " + r.message() : "Помилка: " + r.body();
        m.invalidate();
        return;
      }
      // The client is added before it is chosen, so the select in module 1 has an entry for the
      // name that becomes the current value. Both use the server's answer and not the typed text.
      m.m_calc.add_client(r.json());
      m.m_calc.set_client(r.json().value("name", std::string()));
      m.m_new_client.reset();
      m.invalidate();
    }));
    invalidate();
  }
  // Requires an open form. `close` is used three times, by the cancel button, by the dialog itself
  // and for dropping the whole state, so reopening starts again from an empty name.
  Node new_client_dialog() const {
    const NewClient& f = *m_new_client;
    auto close = m_self.bind([](Manager& m) {
      m.m_new_client.reset();
      m.invalidate();
    });
    Node body =
        el("div")
            .cls("space-y-4")
            .child(widgets::field("Назва компанії", "mgr-new-client-name",
                                  el("input")
                                      .id("mgr-new-client-name")
                                      .attr("type", "text")
                                      .attr("placeholder", "наприклад, ТОВ 'Новий Клієнт'")
                                      .cls(widgets::kInputClasses)
                                      .value(f.name)
                                      .on_input(m_self.bind([](Manager& m, const ui::Event& e) {
                                        // The text is only stored. No redraw is needed, since
                                        // nothing else in the dialog depends on it until the
                                        // button is pressed.
                                        m.m_new_client->name = e.value;
                                      }))))
            .child(widgets::field("Код клієнта (ID)", "mgr-new-client-code",
                                  el("input")
                                      .id("mgr-new-client-code")
                                      .attr("type", "number")
                                      .cls(widgets::kInputClasses)
                                      .value(f.code)
                                      .on_input(m_self.bind([](Manager& m, const ui::Event& e) {
                                        m.m_new_client->code = e.value;
                                      }))))
            .child(el("div")
                       .cls("flex justify-end gap-2")
                       .child(primary_button("Скасувати", "bg-slate-500 hover:bg-slate-600", close))
                       .child(primary_button(f.sending ? "Створення..." : "Створити",
                                             "bg-blue-600 hover:bg-blue-700",
                                             m_self.bind([](Manager& m) {
                                               // While a request is out the button does nothing, so
                                               // a double click does not post the same client
                                               // twice.
                                               if (!m.m_new_client->sending) m.create_client();
                                             }))));
    widgets::Dialog d;
    d.id = "mgr-new-client";
    d.title = "Створити нового клієнта";
    d.body = std::move(body);
    d.error = f.error;
    d.close = close;
    return widgets::dialog(std::move(d));
  }

  // The created order's card: to read, copy, or print on its own page.
  Node card_dialog() const {
    // Requires a created order, which view() checks together with m_card_open. The text was stored
    // with the order, so it stays the card of that order even when the form has changed since.
    const auto& last = *m_desk.last_created();
    auto close = m_self.bind([](Manager& m) {
      m.m_card_open = false;
      m.invalidate();
    });
    Node body =
        el("div")
            .cls("space-y-4")
            .child(el("div")
                       .cls("text-sm text-slate-500 dark:text-slate-400")
                       .text("Замовлення №" + last.number))
            .child(el("pre")
                       .attr("tabindex", "0")
                       .attr("aria-label", "Текст картки")
                       .cls("whitespace-pre-wrap font-mono text-xs bg-slate-50 dark:bg-slate-800 "
                            "p-4 rounded-xl max-h-[60vh] overflow-auto")
                       .text(last.card))
            .child(el("div")
                       .cls("flex flex-wrap justify-end gap-2")
                       .child(primary_button("Копіювати", "bg-slate-600 hover:bg-slate-700",
                                             m_self.bind([](Manager& m) { m.copy_card(); })))
                       .child(primary_button("Друкувати", "bg-blue-600 hover:bg-blue-700",
                                             m_self.bind([](Manager& m) { m.print_card(); })))
                       .child(primary_button("Закрити", "bg-slate-500 hover:bg-slate-600", close)));
    widgets::Dialog d;
    d.id = "mgr-order-card";
    d.title = "Картка розрахунку: " + last.order_name;
    d.body = std::move(body);
    d.close = close;
    d.width = "max-w-3xl";
    return widgets::dialog(std::move(d));
  }
  void copy_card() {
    // Looked up again when the button is pressed, since the desk's last order may differ from the
    // one the dialog was drawn with, or be gone. The outcome arrives in a callback and is reported
    // either way.
    const auto& last = m_desk.last_created();
    if (!last) return;
    m_ctx.ports.platform.copy_to_clipboard(last->card, m_self.bind([](Manager& m, bool ok) {
      m.m_ctx.ports.dialogs.alert(ok ? "Картку скопійовано в буфер обміну!"
                                     : "Не вдалося скопіювати картку в буфер обміну.");
    }));
  }
  // On a page of its own with the print dialog in a browser; in the desktop
  // window as a PDF in the desktop's viewer.
  void print_card() {
    // The same fresh look as in copy_card(). The first argument, with the order number, is the
    // title and the second is the card text.
    const auto& last = m_desk.last_created();
    if (!last) return;
    m_ctx.ports.platform.print_text("Наряд №" + last->number, last->card);
  }

  frame::Context& m_ctx;
  // Actions handed in by the caller; an empty one leaves its saving to m_desk.
  SavingActions m_actions;
  // Declared before the loader, the desk and the kept lists, because their constructor arguments
  // are bound from it. Members are built in the order of declaration, whatever the initializer
  // list says.
  ui::Handle<Manager> m_self = handle(this);
  // The one calculator that the fields, the loader, the desk and the kept lists all work on. It
  // stands before those three, so it is built first and destroyed after them, and their references
  // stay valid throughout.
  Calculator m_calc;
  ListLoader m_loader;
  OrderDesk m_desk;
  StoredViews m_stored;
  // Either "dashboard" or an id from kViews.
  std::string m_view;
  // Set by the button in the notice about the created order and cleared by the dialog's close.
  bool m_card_open = false;
  std::optional<NewClient> m_new_client;
  // 0 shows the module grid, 1 to 7 the panel of that module.
  int m_module = 0;
  // Keyed by entry and row. An entry here hides the calculator's value, so code that changes
  // inputs from elsewhere, such as a reset, a chosen die or a loaded calculation, has to clear it.
  std::map<std::pair<int, size_t>, std::string> m_typed;  // fields as typed, until left
  // Filled while the die picker is open; emptying it closes the dialog.
  std::optional<DiePicks> m_picks;
  std::string m_pick_tab;
  // Filled while the price matrix is open. These are working rows, and the calculator sees one
  // only when it is applied.
  std::optional<std::vector<MatrixRow>> m_matrix;
  // Matrix cells as typed, keyed "row:column". Unlike m_typed it is not cleared on leaving a
  // field, only when a matrix is opened.
  std::map<std::string, std::string> m_matrix_typed;
};

}  // namespace

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx) {
  // With no actions handed in, each saving goes to the built-in work of OrderDesk.
  return make_workspace(ctx, {});
}

// The context is kept by reference, so it must outlive the returned component; the actions are
// moved into it.
std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx, SavingActions actions) {
  return std::make_unique<Manager>(ctx, std::move(actions));
}

}  // namespace costing
