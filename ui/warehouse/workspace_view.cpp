// The warehouse's screens: the frame with its tabs, the balances, the
// reservations, the expense journal and the dialogs of a material.
#include <cmath>

#include "common/stock_units.hpp"
#include "ui/core/encoding.hpp"
#include "ui/core/text.hpp"
#include "ui/warehouse/order_details.hpp"
#include "ui/warehouse/parts.hpp"
#include "ui/warehouse/workspace.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/screen.hpp"
#include "ui/widgets/states.hpp"

namespace warehouse {

namespace {

// Turns the state held in Warehouse into a tree of UI nodes. view() picks the body for the current
// tab and then adds a dialog for each piece of dialog state that is set. The drawing methods are
// const and change nothing; handlers bound through m_self change the state later and either call
// invalidate() for a redraw or hand the work to another Warehouse method. Long tables are drawn
// through windowed_parts, which asks for rows by index, so the index lists, the records they point
// into and the column headings must stay in step. One search text and one reload() serve several
// tabs.
const char* kTabs[][2] = {{"balances", "Складські залишки"},
                          {"invoices", "Прихідні накладні (Журнал)"},
                          {"management", "Управління складом (WMS)"},
                          {"reserved", "Зарезервовані матеріали"},
                          {"expenses", "Історія витрат"}};

// Replaces only a truly empty string; text made of spaces is shown as it is.
std::string or_dash(std::string t) {
  return t.empty() ? "—" : t;
}
// Zero and negative amounts give the dash too, so a price of 0 looks the same as a missing one.
// The expense journal avoids this helper because it prints zero sums as 0.00.
std::string money_or_dash(double v) {
  return v > 0 ? with_decimals(v, 2) + " ₴" : "—";
}

// A short list inside a material's dialog, as a plain scrolling table.
ui::Node plain_table(std::initializer_list<const char*> heads, ui::Node tbody) {
  // Headings appear in the order given. Each row in tbody must bring the same number of cells in
  // the same order, because nothing here ties the two together.
  ui::Node head = ui::el("tr");
  for (const char* t : heads)
    head.child(
        ui::el("th").attr("scope", "col").cls("px-4 py-2 text-left text-xs font-semibold").text(t));
  // The height limit sits on the wrapper, so a long list scrolls inside the dialog instead of
  // stretching it past the screen.
  return ui::el("div")
      .cls("max-h-[60vh] overflow-auto")
      .child(ui::el("table")
                 .cls("w-full text-sm")
                 .child(ui::el("thead").cls("bg-slate-50 dark:bg-slate-800").child(std::move(head)))
                 .child(std::move(tbody)));
}

// A dialog about one material: its name over the content.
ui::Node material_dialog(const char* id, const char* title, const std::string& name,
                         ui::Node content, ui::Callback<> close, const char* width) {
  // The content has no error line or footer buttons of its own, so the dialog's error is left
  // empty and closing goes through the callback alone.
  return widgets::dialog({.id = id,
                          .title = title,
                          .body = ui::el("div")
                                      .cls("flex flex-col gap-3 p-6")
                                      .child(ui::el("p").cls("text-sm text-slate-500").text(name))
                                      .child(std::move(content)),
                          .error = "",
                          .close = std::move(close),
                          .width = width});
}

// The colour is looked up from the status, while the badge shows the status text unchanged. An
// empty status gets a dash instead of a badge with nothing in it.
ui::Node status_badge(const std::string& status) {
  if (status.empty()) return widgets::node_cell(ui::text("—"));
  return widgets::node_cell(
      widgets::badge(status, orders::badge_classes(orders::status_badge(status).colour)));
}

}  // namespace

// The balances, reservations and expenses tabs all use this box with the same m_search. Switching
// tabs does not clear it, so text typed on one tab is still in the box on the next.
ui::Node Warehouse::search_box(const char* placeholder) const {
  return widgets::search_field(
      placeholder, m_search,
      m_self.bind([](Warehouse& w, const std::string& text) { w.set_search(text); }), "w-96");
}

// Draws the whole workspace: the tab body first, then the open dialogs as later children of the
// same root.
ui::Node Warehouse::view() const {
  std::vector<std::pair<std::string, std::string>> tabs;
  for (auto& t : kTabs) tabs.emplace_back(t[0], t[1]);
  ui::Node content;
  // The ids compared here must match those in kTabs. Invoices is the fallback, so an id that
  // matches no other branch also lands there.
  if (m_tab == "balances")
    content = balances_view();
  else if (m_tab == "reserved")
    content = reserved_view();
  else if (m_tab == "expenses")
    content = expenses_view();
  else if (m_tab == "management")
    content = management_view();
  else
    content = invoices_view();
  // A tabindex of -1 lets the root take focus from code without joining the Tab order. Key presses
  // in its children bubble up to the handler here.
  ui::Node root =
      ui::el("div")
          .attr("tabindex", "-1")
          .cls("relative flex flex-col gap-4 h-full min-h-0 outline-none")
          .on_keydown(m_self.bind([](Warehouse& w, const ui::Event& e) {
            // Only the reservations tab takes over F5, as its refresh button says. On the other
            // tabs the event is left alone and the browser reloads the page as usual.
            if (e.key == "F5" && w.m_tab == "reserved") {
              e.prevent_default();
              w.reload();
            }
          }))
          .child(ui::el("div")
                     .cls("flex flex-wrap items-center justify-between gap-3")
                     .child(widgets::tabs(tabs, m_tab,
                                          m_self.bind([](Warehouse& w, const std::string& id) {
                                            // Switching a tab only redraws from data already held;
                                            // it requests no reload and leaves the dialog state
                                            // untouched.
                                            w.m_tab = id;
                                            w.invalidate();
                                          })))
                     .child(code_view()))
          .child(ui::el("div")
                     .cls("fixed top-20 right-6 z-40 max-w-md")
                     .child(widgets::banner_view(m_notice)))
          .child(std::move(content));
  // Each dialog hangs on its own field rather than on one shared mode, so more than one can be
  // present at once. They are added in this fixed order after the tab body.
  if (m_write_off) root.child(write_off_view());
  if (m_history_dialog) root.child(history_view());
  if (m_reserve_dialog) root.child(reservations_dialog());
  if (m_create) root.child(create_view());
  if (m_placing) root.child(place_view());
  if (m_receipt) root.child(receipt_view());
  if (m_print) root.child(print_view());
  // Order details can be opened from more than one place, and with_cancel decides whether this
  // opening also offers to lift the reservation.
  if (m_details) {
    auto close = m_self.bind([](Warehouse& w) {
      w.m_details.reset();
      w.invalidate();
    });
    // Stays null when cancelling is not offered, which is how the details dialog is told to do
    // without that action.
    ui::Callback<std::int64_t> cancel = nullptr;
    if (m_details->with_cancel)
      cancel = m_self.bind([](Warehouse& w, std::int64_t id) {
        // The details are dropped before the cancellation starts, so the dialog is already closed
        // while cancel_reserve works. The id arrives by value and therefore survives the reset.
        w.m_details.reset();
        w.invalidate();
        w.cancel_reserve(id);
      });
    root.child(order_details_dialog(m_details->order, close, cancel));
  }
  return root;
}

// A small form for the five-digit code, present above every tab. The typed text lives in
// m_code_input until it is submitted; the accepted value goes to set_access_code.
ui::Node Warehouse::code_view() const {
  // Means only that some code is stored, not that it has been accepted. It changes the label and
  // the button text, and the stored code itself is never put in the input.
  bool known = !access_code().empty();
  return ui::el("form")
      .cls("flex items-center gap-2 text-sm")
      .on_submit(m_self.bind([](Warehouse& w, const ui::Event& e) {
        // Without this the browser would submit the form itself and leave the page.
        e.prevent_default();
        std::string code(ui::trim(w.m_code_input));
        // Both tests are needed: "1234" fails on length, "12a45" has the right length but fails on
        // the letter, and "01234" passes. The code stays a string, so its leading zero is kept. On
        // failure the stored code and the typed text are left as they were.
        if (code.size() != 5 || code.find_first_not_of("0123456789") != std::string::npos) {
          w.m_notice.error("Код доступу складу — п'ять цифр");
          return;
        }
        // The new code is stored before reload() so that the reload runs with it and not with the
        // previous one.
        set_access_code(code);
        w.m_code_input.clear();
        w.m_notice.clear_error();  // a refusal of the old code no longer holds
        w.reload();
      }))
      .child(ui::el("label")
                 .attr("for", "wms-code")
                 .cls("text-slate-500 dark:text-slate-400")
                 .text(known ? "Код складу введено" : "Код доступу складу"))
      .child(ui::el("input")
                 .id("wms-code")
                 .attr("type", "password")
                 .attr("inputmode", "numeric")
                 .attr("autocomplete", "off")
                 .attr("maxlength", "5")
                 .attr("placeholder", "•••••")
                 .cls("w-24 px-2 py-1 rounded-lg border border-slate-300 bg-white "
                      "dark:bg-slate-800 dark:border-slate-600 dark:text-slate-100")
                 .value(m_code_input)
                 .on_input(m_self.bind(
                     [](Warehouse& w, const ui::Event& e) { w.m_code_input = e.value; })))
      .child(ui::el("button")
                 .attr("type", "submit")
                 .cls(widgets::kButtonClasses)
                 .cls(widgets::kPlainButtonClasses)
                 .text(known ? "Змінити" : "Увійти до складу"));
}

// ---------------------------------------------------------------- balances

ui::Node Warehouse::balances_view() const {
  // The cards sum up the full m_materials, not the rows left by the search, so typing in the
  // search box does not change the totals.
  StockSummary sum = summarise(m_materials);
  // Asks for the material itself and not just for a selected id, so an id that finds no material
  // leaves the actions disabled.
  bool chosen = selected_material() != nullptr;
  // Every action here works on the selected material, so the disabled rule is kept in one place.
  // The handler parameter is auto because each lambda has a type of its own.
  auto button = [&](const char* text, const char* tone, auto fn) {
    return ui::el("button")
        .attr("type", "button")
        .cls(widgets::kButtonClasses)
        .cls(tone)
        .disabled(!chosen)
        .on_click(m_self.bind(fn))
        .text(text);
  };
  std::vector<ui::Node> actions;
  actions.push_back(
      button("- Витрата", widgets::kOrangeTone, [](Warehouse& w) { w.open_write_off(); }));
  actions.push_back(
      button("Історія", widgets::kPlainButtonClasses, [](Warehouse& w) { w.open_history(); }));
  actions.push_back(
      button("Видалити", widgets::kRedTone, [](Warehouse& w) { w.delete_material(); }));
  // This dialog needs only a flag: it is drawn from the reservations already in m_reservations,
  // while the other actions go through methods of their own.
  actions.push_back(button("Резерв", widgets::kIndigoTone, [](Warehouse& w) {
    w.m_reserve_dialog = true;
    w.invalidate();
  }));

  ui::Node table;
  // The spinner appears only while there is nothing to show. During a later reload the old rows
  // stay on screen instead of flashing away.
  if (m_busy && m_materials.empty())
    table = widgets::spinner("Завантаження залишків матеріалів...");
  else if (m_groups.empty())
    table = widgets::empty_state("Матеріалів на складі не знайдено");
  else {
    // Thirteen headings, and each kind of row made by balance_line must fill thirteen columns. The
    // length given to the window and to follow_scroll is that of m_lines, since categories,
    // subgroups and materials each take a line.
    table = widgets::boxed(widgets::table_frame(widgets::windowed_parts(
        {{"Назва матеріалу"},
         {"Категорія"},
         {"Формат"},
         {"Загал. залишок"},
         {"Резерв"},
         {"Вільний"},
         {"Од."},
         {"Пог. метри"},
         {"Товщина"},
         {"Ост. ціна"},
         {"Сер. ціна"},
         {"СУМА (грн)"},
         {"Постачальник"}},
        m_balance_port, m_lines.size(),
        widgets::follow_scroll(m_self, &Warehouse::m_balance_port, m_lines.size()),
        [this](std::size_t i) { return balance_line(m_lines[i]); })));
  }
  // The volume is rounded to a whole number before formatting, so 1234.6 is shown as 1235 units.
  // The value is formatted without that step.
  return ui::el("div")
      .cls("flex flex-col gap-4 min-h-0")
      .child(widgets::screen_header(widgets::screen_title("Складські залишки"),
                                    "Поточний стан залишків та резервів на WMS складі",
                                    std::move(actions)))
      .child(
          ui::el("div")
              .cls("grid grid-cols-1 md:grid-cols-3 gap-4")
              .child(summary_card("Найменувань в наявності",
                                  std::to_string(sum.in_stock) + " матеріалів"))
              .child(summary_card("Вартість залишків", uk(sum.value) + " ₴"))
              .child(summary_card("Загальний об'єм залишків", uk(std::round(sum.volume)) + " од.")))
      .child(search_box("Шукати за назвою матеріалу чи постачальником..."))
      .child(std::move(table));
}

// Draws one flattened line of the tree. The line carries only positions into m_groups, its subs
// and their rows, so m_lines has to be rebuilt whenever m_groups changes. The sub and row
// positions are read only for the kinds that use them.
ui::Node Warehouse::balance_line(const Line& line) const {
  const Group& g = m_groups[line.group];
  // A search shows every group as open so that matches are not hidden. The stored open sets are
  // not changed, so the earlier folding returns once the text is cleared. Text of spaces alone
  // does not count as a search.
  bool searching = !std::string(ui::trim(m_search)).empty();
  if (line.kind == Line::Kind::category) {
    bool open = searching || m_open_categories.count(g.name);
    // The handler runs after this call has returned, so it keeps its own copy of the name instead
    // of a reference into m_groups.
    std::string name = g.name;
    // The prefixes c:, s: and m: keep the keys of the three kinds of row apart, even if a category
    // and a subgroup share a name.
    return ui::el("tr")
        .key("c:" + g.name)
        .cls(
            "cursor-pointer bg-slate-100 dark:bg-slate-800 font-bold text-slate-900 "
            "dark:text-white")
        .on_click(m_self.bind([name](Warehouse& w) { w.toggle_category(name); }))
        .child(widgets::row_button_cell((open ? "— " : "+ ") + capitals(g.name), "aria-expanded",
                                        open))
        .children([&] {
          // One name cell, ten blanks, the value and one more blank make thirteen, which puts the
          // group's value under the sum column, the twelfth.
          std::vector<ui::Node> cells;
          for (int i = 0; i < 10; ++i) cells.push_back(ui::el("td"));
          cells.push_back(widgets::text_cell(uk(g.value, 2, 2)));
          cells.push_back(ui::el("td"));
          return cells;
        }());
  }
  const SubGroup& s = g.subs[line.sub];
  if (line.kind == Line::Kind::sub) {
    // Open subgroups are remembered by category and name together, so subgroups with the same name
    // in two categories fold separately.
    bool open = searching || m_open_subs.count({g.name, s.name});
    std::string cat = g.name, sub = s.name;
    // The separator character keeps joined names distinct: without it "ab" with "c" and "a" with
    // "bc" would give the same key.
    return ui::el("tr")
        .key("s:" + g.name + "\x1f" + s.name)
        .cls(
            "cursor-pointer bg-slate-50 dark:bg-slate-800/50 font-semibold text-slate-700 "
            "dark:text-slate-200")
        .on_click(m_self.bind([cat, sub](Warehouse& w) { w.toggle_sub(cat, sub); }))
        .child(widgets::row_button_cell((open ? "    — " : "    + ") + s.name, "aria-expanded",
                                        open, "pl-8"))
        .children([&] {
          // The same ten blanks as in a category row, so subgroup values line up under the sum
          // column too.
          std::vector<ui::Node> cells;
          for (int i = 0; i < 10; ++i) cells.push_back(ui::el("td"));
          cells.push_back(widgets::text_cell(uk(s.value, 2, 2)));
          cells.push_back(ui::el("td"));
          return cells;
        }());
  }
  // Reserved, free and value come from the prepared row, and the other cells from the material it
  // points to. That material must outlive the row.
  const BalanceRow& r = s.rows[line.row];
  const Json& m = *r.material;
  std::int64_t id = ui::jint(m, "id");
  bool selected = m_selected == id;
  double width = ui::jnum(m, "width"), thickness = ui::jnum(m, "thickness");
  // An unknown supplier id leaves the dash in place; the lookup uses find because the map cannot
  // be changed from a const method.
  std::string supplier = "—";
  if (auto it = m_supplier_names.find(ui::jint(m, "supplierId")); it != m_supplier_names.end())
    supplier = it->second;
  // A width or thickness of zero shows a dash, and a reserve of zero shows a blank. The free
  // amount turns red only below zero, when more is reserved than is in stock: 5 in stock with 7
  // reserved leaves -2.
  return ui::el("tr")
      .key("m:" + std::to_string(id))
      .attr("aria-selected", selected ? "true" : "false")
      .cls("cursor-pointer")
      .cls_if(selected, "bg-blue-50 dark:bg-blue-900/30")
      .cls_if(!selected, "hover:bg-slate-50 dark:hover:bg-slate-800/60")
      .on_click(m_self.bind([id](Warehouse& w) {
        // Clicking a row that is already selected keeps it selected; there is no toggle here.
        w.m_selected = id;
        w.invalidate();
      }))
      .child(widgets::row_button_cell(ui::jtext(m, "name"), "aria-pressed", selected,
                                      "pl-12 font-medium"))
      .child(widgets::text_cell(ui::jtext(m, "category")))
      .child(widgets::text_cell(width > 0 ? with_decimals(width, 3) : "—"))
      .child(widgets::text_cell(uk(ui::jnum(m, "quantity"), 3, 3), "font-semibold"))
      .child(widgets::text_cell(r.reserved > 0 ? uk(r.reserved, 3, 3) : " ", "text-indigo-600"))
      .child(widgets::text_cell(uk(r.free, 3, 3),
                                r.free < 0 ? "text-red-600 font-semibold" : "text-emerald-700"))
      .child(widgets::text_cell(ui::jtext(m, "unit")))
      .child(widgets::text_cell(uk(common::balance_running_metres(m))))
      .child(widgets::text_cell(thickness > 0 ? with_decimals(thickness, 3) : "—"))
      .child(widgets::text_cell(money_or_dash(ui::jnum(m, "pricePerUnit"))))
      .child(widgets::text_cell(money_or_dash(ui::jnum(m, "averagePrice"))))
      .child(widgets::text_cell(uk(r.value, 2, 2), "font-semibold"))
      .child(widgets::text_cell(supplier));
}

// ---------------------------------------------------------------- dialogs of a material

ui::Node Warehouse::write_off_view() const {
  // The write-off can be open while its material is no longer found. Nothing is drawn then, though
  // m_write_off stays set.
  const Json* m = selected_material();
  if (!m) return ui::none();
  // Requires m_write_off to be set, which view() checks before calling. The handlers below rely on
  // the same thing, as their inputs exist only while this form is drawn.
  const WriteOff& w = *m_write_off;
  // Given to both the cancel button and the dialog, so either way of closing drops the quantity,
  // executor and comment together.
  auto close = m_self.bind([](Warehouse& x) {
    x.m_write_off.reset();
    x.invalidate();
  });
  // The select takes pairs of value and label. Executors are identified by name here, so both
  // halves are the same text.
  std::vector<std::pair<std::string, std::string>> people;
  for (const auto& e : executors(m_employees)) people.emplace_back(e, e);
  double width = ui::jnum(*m, "width");
  // The required attributes make the browser hold back an empty quantity or comment before the
  // submit handler runs. They do not check that the quantity is a number.
  ui::Node body =
      ui::el("form")
          .cls("flex flex-col gap-4 p-6")
          .on_submit(m_self.bind([](Warehouse& x, const ui::Event& e) {
            // Stops the browser's own submission, so that send_write_off is the only thing that
            // acts on the form.
            e.prevent_default();
            x.send_write_off();
          }))
          .child(ui::el("div")
                     .cls("grid grid-cols-3 gap-3 text-sm rounded-lg bg-slate-50 "
                          "dark:bg-slate-800 p-3")
                     .child(ui::el("div").text("Матеріал: " + ui::jtext(*m, "name")))
                     .child(ui::el("div").text("Поточний залишок: " + uk(ui::jnum(*m, "quantity")) +
                                               " " + ui::jtext(*m, "unit")))
                     .child(ui::el("div").text(
                         "Формат: " + (width > 0 ? ui::js_number_text(width) + " м" : "—"))))
          .child(widgets::field(
              "Кількість для списання", "wms-writeoff-qty",
              ui::el("div")
                  .cls("flex items-center gap-2")
                  .child(ui::el("input")
                             .id("wms-writeoff-qty")
                             .attr("inputmode", "decimal")
                             .attr("required", "")
                             .cls(widgets::kInputClasses)
                             .value(w.quantity)
                             .on_input(m_self.bind([](Warehouse& x, const ui::Event& e) {
                               // Kept as typed text, so a half-entered number such as "2," is not
                               // altered. The input already shows it, so no redraw is requested.
                               x.m_write_off->quantity = e.value;
                             })))
                  .child(ui::el("span").cls("text-sm text-slate-500").text(ui::jtext(*m, "unit")))))
          .child(widgets::field(
              "Виконавець", "wms-writeoff-executor",
              widgets::select_control("wms-writeoff-executor", people, w.executor,
                                      m_self.bind([](Warehouse& x, const std::string& v) {
                                        x.m_write_off->executor = v;
                                        // Unlike the text inputs, the select requests a redraw, so
                                        // that it is drawn again with the chosen executor.
                                        x.invalidate();
                                      }))))
          .child(widgets::field(
              "Коментар / Причина", "wms-writeoff-comment",
              ui::el("textarea")
                  .id("wms-writeoff-comment")
                  .attr("required", "")
                  .attr("placeholder", "Вкажіть номер замовлення чи причину списання...")
                  .cls(widgets::kInputClasses)
                  .value(w.comment)
                  .on_input(m_self.bind(
                      [](Warehouse& x, const ui::Event& e) { x.m_write_off->comment = e.value; }))))
          .child(widgets::dialog_error(w.error))
          .child(form_buttons(close, "Скасувати", "Провести витрату", widgets::kOrangeTone,
                              w.sending));
  // The error is already shown inside the form, just above the buttons, so the dialog's own error
  // is left empty to avoid showing it twice.
  return widgets::dialog({.id = "wms-writeoff",
                          .title = "Реєстрація витрати матеріалу",
                          .body = std::move(body),
                          .error = "",
                          .close = close,
                          .width = "max-w-2xl"});
}

// Requires m_history_dialog to be set, which view() checks. It shows three states in turn:
// loading, no entries, or the table.
ui::Node Warehouse::history_view() const {
  const History& h = *m_history_dialog;
  // The name is found by the id stored with the history, not by the current selection, so the
  // heading keeps matching the entries. It stays empty if the material is not in the list.
  std::string name;
  for (const Json& m : m_materials)
    if (ui::jint(m, "id") == h.material_id) name = ui::jtext(m, "name");
  auto close = m_self.bind([](Warehouse& x) {
    x.m_history_dialog.reset();
    x.invalidate();
  });
  ui::Node content;
  // Loading is tested before emptiness; otherwise a request still under way would read as a
  // material with no history.
  if (h.loading)
    content = widgets::spinner("Завантаження історії...");
  else if (h.entries.empty())
    content = widgets::empty_state("Історія операцій відсутня");
  else {
    ui::Node tbody = ui::el("tbody");
    for (const Json& e : h.entries) {
      // History entries are read with exact and exact_num under capitalised keys, whereas the
      // materials are read with the ui helpers under names such as "id" and "name".
      std::string type = exact(e, "OperationType");
      double q = exact_num(e, "Quantity"), price = exact_num(e, "Price");
      // A type other than IN or OUT is shown in grey under its raw name, so such an entry still
      // appears in the list.
      ui::Node badge = type == "IN" ? widgets::badge("Прихід", "bg-emerald-100 text-emerald-700")
                       : type == "OUT" ? widgets::badge("Витрата", "bg-orange-100 text-orange-700")
                                       : widgets::badge(type, "bg-slate-100 text-slate-700");
      // IN gets a plus and every other type a minus. The sum is worked out here from quantity and
      // price, so 2.5 at 40 gives 100; without a positive price both money cells show a dash.
      tbody.child(
          ui::el("tr")
              .child(widgets::text_cell(date_time_or_dash(exact(e, "OperationDate"))))
              .child(widgets::node_cell(std::move(badge)))
              .child(widgets::text_cell((type == "IN" ? "+" : "-") + uk(q, 3, 3) + " " +
                                        exact(e, "Unit")))
              .child(widgets::text_cell(money_or_dash(price)))
              .child(widgets::text_cell(price > 0 ? with_decimals(q * price, 2) + " ₴" : "—"))
              .child(widgets::text_cell(or_dash(exact(e, "Manager"))))
              .child(widgets::text_cell(or_dash(exact(e, "Comment")))));
    }
    content = plain_table({"Дата", "Тип", "Кількість", "Ціна", "Сума", "Виконавець", "Коментар"},
                          std::move(tbody));
  }
  return material_dialog("wms-history", "Історія операцій по матеріалу", name, std::move(content),
                         close, "max-w-5xl");
}

// Lists the orders that reserve the selected material by going through all loaded reservations,
// not only those that match the current search.
ui::Node Warehouse::reservations_dialog() const {
  const Json* m = selected_material();
  auto close = m_self.bind([](Warehouse& x) {
    x.m_reserve_dialog = false;
    x.invalidate();
  });
  // With no material found nothing is drawn, even though the flag is still set.
  if (!m) return ui::none();
  std::int64_t id = ui::jint(*m, "id");
  std::string name = ui::jtext(*m, "name");
  ui::Node tbody = ui::el("tbody");
  // Records whether a row was added, because the choice between table and empty message is made
  // only after the loop.
  bool any = false;
  for (const Reservation& r : m_reservations) {
    // Looks for this material in the reservation by id and name. A null result means that the
    // order does not involve it and gets no row.
    const orders::MaterialEntry* e = entry_for(r, id, name);
    if (!e) continue;
    any = true;
    std::int64_t order_id = orders::id(r.record);
    tbody.child(ui::el("tr")
                    .key(std::to_string(order_id))
                    .child(widgets::text_cell("#" + orders::order_number(r.record) + " — " +
                                              orders::order_name(r.record)))
                    .child(widgets::text_cell(orders::client_name(r.record)))
                    .child(widgets::text_cell(date_or_dash(ui::jtext(r.record, "orderDate"))))
                    .child(status_badge(orders::status(r.record)))
                    .child(widgets::text_cell(uk(e->calculated_quantity, 3, 3) + " " +
                                              ui::jtext(*m, "unit")))
                    .child(widgets::node_cell(ui::el("button")
                                                  .attr("type", "button")
                                                  .cls(widgets::kButtonClasses)
                                                  .cls(widgets::kRedTone)
                                                  .on_click(m_self.bind([order_id](Warehouse& x) {
                                                    // Only the order id is passed, not the material. The
                                                    // dialog is not closed here, unlike the order
                                                    // details, so other reservations can be lifted from
                                                    // the same list.
                                                    x.cancel_reserve(order_id);
                                                  }))
                                                  .text("Зняти резерв"))));
  }
  ui::Node content;
  if (!any) {
    content = widgets::empty_state("Немає активних резервів для цього матеріалу");
  } else {
    content =
        plain_table({"Замовлення", "Клієнт", "Дата Замовлення", "Статус", "Зарезервовано", "Дії"},
                    std::move(tbody));
  }
  return material_dialog("wms-reserves", "Резерви для матеріалу", name, std::move(content), close,
                         "max-w-4xl");
}

// ---------------------------------------------------------------- reservations tab

ui::Node Warehouse::reserved_view() const {
  // The order of the tests matters: still loading, nothing reserved at all, and nothing left by
  // the search each need a different message, and an empty visible list alone could mean any of
  // them.
  ui::Node table;
  if (m_busy && m_reservations.empty())
    table = widgets::spinner("Завантаження резервів...");
  else if (m_reservations.empty())
    table = widgets::empty_state("Зарезервованих замовлень не знайдено");
  else if (m_visible_reservations.empty())
    table = widgets::empty_state("Нічого не знайдено за вашим запитом");
  else {
    // The window counts visible rows, and the callback turns each position into an index into
    // m_reservations. With visible entries 4 and 7, the second row is drawn from reservation 7.
    widgets::TableParts parts = widgets::windowed_parts(
        {{"ID"},
         {"Дата"},
         {"Клієнт"},
         {"Назва / Номер"},
         {"Статус"},
         {"Зарезервовані матеріали"},
         {"Дія"}},
        m_reserved_port, m_visible_reservations.size(),
        widgets::follow_scroll(m_self, &Warehouse::m_reserved_port, m_visible_reservations.size()),
        [this](std::size_t i) { return reservation_row(m_visible_reservations[i]); });
    parts.row_height = 0;  // rows as tall as their materials list
    table = widgets::boxed(widgets::table_frame(std::move(parts)));
  }
  // The count is of all reservations and does not shrink as the search narrows the table.
  return ui::el("div")
      .cls("flex flex-col gap-4 min-h-0")
      .child(list_head("Зарезервовані матеріали (Віртуальний резерв)",
                       "Перелік замовлень, для яких зарезервовано матеріали під замовлення",
                       "Всього: " + std::to_string(m_reservations.size()), "Оновити (F5)"))
      .child(search_box("Пошук за замовленням, клієнтом чи матеріалом..."))
      .child(std::move(table));
}

// Shared heading of the reservations and expenses tabs. The caller supplies the count as finished
// text, and the button calls the same reload() on both.
ui::Node Warehouse::list_head(const std::string& title, const std::string& line,
                              const std::string& count, const char* refresh) const {
  std::vector<ui::Node> buttons;
  buttons.push_back(ui::el("span").cls("text-sm text-slate-500 dark:text-slate-400").text(count));
  buttons.push_back(ui::el("button")
                        .attr("type", "button")
                        .cls(widgets::kButtonClasses)
                        .cls(widgets::kPlainButtonClasses)
                        .on_click(m_self.bind([](Warehouse& w) { w.reload(); }))
                        .text(refresh));
  return widgets::screen_header(widgets::screen_title(title), line, std::move(buttons));
}

// The index is a position in m_reservations, not in the visible list. The row's handlers keep it
// for later, so the row must be drawn again whenever that list changes.
ui::Node Warehouse::reservation_row(std::size_t i) const {
  const Reservation& r = m_reservations[i];
  std::int64_t id = orders::id(r.record);
  std::string title = "#" + orders::order_number(r.record);
  // The dash is added only with a name after it, so an unnamed order reads as just its number.
  if (!orders::order_name(r.record).empty()) title += " — " + orders::order_name(r.record);
  ui::Node list = ui::el("ul").cls("list-disc pl-4 text-xs");
  // An order without materials gets a plain note in place of the list; the loop below then has
  // nothing to add to it.
  if (r.materials.empty())
    list = ui::el("span").cls("text-xs text-slate-400").text("Немає матеріалів");
  for (const auto& e : r.materials)
    list.child(ui::el("li").text((e.material_name.empty() ? "Матеріал" : e.material_name) + " — " +
                                 uk(e.calculated_quantity) + " " + e.unit));
  return ui::el("tr")
      .key(std::to_string(id))
      .attr("title", "Двічі клацніть, щоб переглянути деталі замовлення")
      .attr("tabindex", "0")
      .cls(
          "cursor-pointer hover:bg-slate-50 dark:hover:bg-slate-800/60 align-top "
          "focus:outline-none focus-visible:ring-2 focus-visible:ring-inset "
          "focus-visible:ring-blue-500")
      .on_dblclick(m_self.bind([i](Warehouse& w) {
        // The true asks for the cancel action in the details, which view() turns into a callback.
        w.m_details = Details{w.m_reservations[i].record, true};
        w.invalidate();
      }))
      // Enter on the focused row opens the details as a double click does.
      .on_keydown(m_self.bind([i](Warehouse& w, const ui::Event& e) {
        // Every key pressed in the row arrives here, so all but Enter are passed over without
        // preventing their usual effect.
        if (e.key != "Enter") return;
        w.m_details = Details{w.m_reservations[i].record, true};
        w.invalidate();
      }))
      .child(widgets::text_cell(std::to_string(id)))
      .child(widgets::text_cell(date_or_dash(ui::jtext(r.record, "orderDate"))))
      .child(widgets::text_cell(or_dash(orders::client_name(r.record))))
      .child(widgets::text_cell(title, "font-semibold"))
      .child(status_badge(orders::status(r.record)))
      .child(widgets::node_cell(std::move(list)))
      .child(widgets::node_cell(
          ui::el("button")
              .attr("type", "button")
              .cls(widgets::kButtonClasses)
              .cls(widgets::kRedTone)
              .on_click(m_self.bind([id](Warehouse& w) { w.cancel_reserve(id); }))
              .on_keydown([](const ui::Event& e) { e.stop_propagation(); })  // not the row's Enter
              .text("Скасувати резерв")));
}

// ---------------------------------------------------------------- expense journal

ui::Node Warehouse::expenses_view() const {
  // As on the other tabs, the spinner is only for the first load; records already held stay
  // visible during a refresh.
  ui::Node table;
  if (m_busy && m_expenses.empty())
    table = widgets::spinner("Завантаження історії витрат...");
  else if (m_expenses.empty())
    table = widgets::empty_state("Записів про витрати не знайдено");
  else {
    // The twelve headings must match the cells of expense_row in number and order. Positions in
    // the window are turned into indexes into m_expenses through m_visible_expenses.
    table = widgets::boxed(widgets::table_frame(widgets::windowed_parts(
        {{"Дата"},
         {"Назва матеріалу"},
         {"Категорія"},
         {"Формат (м)"},
         {"Замовлення"},
         {"Номер монтажу"},
         {"Кількість"},
         {"Од."},
         {"Ціна"},
         {"Сума"},
         {"Співробітник"},
         {"Коментар"}},
        m_expense_port, m_visible_expenses.size(),
        widgets::follow_scroll(m_self, &Warehouse::m_expense_port, m_visible_expenses.size()),
        [this](std::size_t i) { return expense_row(m_visible_expenses[i]); })));
  }
  // The operation count covers the whole journal, whatever the search has left in the table.
  return ui::el("div")
      .cls("flex flex-col gap-4 min-h-0")
      .child(list_head("Історія витрат матеріалів та фарб",
                       "Детальний журнал усіх списань (витрат) матеріалів та сировини у "
                       "виробництво",
                       "Всього операцій: " + std::to_string(m_expenses.size()), "Оновити"))
      .child(search_box("Пошук за матеріалом, замовленням, коментарем..."))
      .child(std::move(table));
}

// The index refers to the full m_expenses list, and the row is built entirely from that one
// record.
ui::Node Warehouse::expense_row(std::size_t i) const {
  const Json& e = m_expenses[i];
  // The total is read from the record and not multiplied from quantity and price, unlike the sum
  // in a material's history.
  double width = exact_num(e, "Width"), q = exact_num(e, "Quantity"), price = exact_num(e, "Price"),
         total = exact_num(e, "TotalSum");
  std::string number = exact(e, "OrderNumber");
  // The id is read as a floating-point number and converted, so a fraction would be cut off. Only
  // a positive result is treated as an order that can be opened.
  std::int64_t order_id = static_cast<std::int64_t>(exact_num(e, "OrderId"));
  ui::Node order;
  // The order number, not the id, decides how the cell looks: without a number the expense is
  // labelled as written off by hand, even if an id is present.
  if (!number.empty()) {
    ui::Node link = ui::el("button")
                        .attr("type", "button")
                        .attr("title", "Клацніть, щоб переглянути деталі замовлення")
                        .cls("text-blue-600 hover:underline font-semibold")
                        .text("#" + number);
    // The id is captured by value for the later click. With a number but no positive id the button
    // is still drawn, only without a click handler.
    if (order_id > 0)
      link.on_click(m_self.bind([order_id](Warehouse& w) { w.open_expense_order(order_id); }));
    order = widgets::node_cell(
        ui::el("div")
            .child(std::move(link))
            .child(
                ui::el("div").cls("text-xs text-slate-500 truncate").text(exact(e, "OrderName"))));
  } else {
    order = widgets::text_cell("Списання вручну", "text-slate-500 italic");
  }
  // The quantity is shown with a leading minus, so a recorded 3 appears as -3, and zero is written
  // as -0. Zero prices and totals are printed as 0.00 instead of a dash, and a missing unit falls
  // back to a general one.
  return ui::el("tr")
      .key(exact(e, "Id"))
      .child(widgets::text_cell(date_or_dash(exact(e, "OperationDate"))))
      .child(widgets::text_cell(or_dash(exact(e, "MaterialName")), "font-medium"))
      .child(widgets::text_cell(or_dash(exact(e, "MaterialCategory"))))
      .child(widgets::text_cell(width > 0 ? with_decimals(width, 3) : "—"))
      .child(std::move(order))
      .child(widgets::text_cell(or_dash(exact(e, "MountingNumbers"))))
      .child(widgets::text_cell(q != 0 ? "-" + uk(q) : "-0", "text-red-600 font-semibold"))
      .child(widgets::text_cell(exact(e, "Unit").empty() ? "од." : exact(e, "Unit")))
      .child(widgets::text_cell(price != 0 ? with_decimals(price, 2) + " ₴" : "0.00 ₴"))
      .child(widgets::text_cell(total != 0 ? uk(total, 2, 2) + " ₴" : "0.00 ₴"))
      .child(widgets::text_cell(or_dash(exact(e, "Manager"))))
      .child(widgets::text_cell(or_dash(exact(e, "Comment"))));
}

}  // namespace warehouse
