// The planning board's screens: header, stage tabs, the two columns and
// their cards, the details and portal password dialogs.
#include "ui/production/planning.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/states.hpp"

namespace production {

namespace {

// The fixed texts of one stage. The id is the key of its tab, which view() turns back into the
// stage.
struct StageTexts {
  Stage stage;
  const char* id;
  const char* tab;
  const char* ready_title;
  const char* queue_title;
};

// The rows must stand in the order of the Stage values, because texts() uses the value as an
// index. A new stage needs its row at the matching place.
constexpr StageTexts kStageTexts[] = {
    {Stage::print, "print", "🖍️ ДРУК", "Готові до планування", "Черга друку (План)"},
    {Stage::post, "post", "✨ ПОСТ-ОБРОБКА", "Очікують пост-обробки", "Черга пост-обробки"},
    {Stage::slit, "slit", "✂️ ПОРІЗКА", "Очікують порізки", "Черга порізки"},
};

const StageTexts& texts(Stage s) {
  return kStageTexts[static_cast<std::size_t>(s)];
}

// Normal leaves the switch and shares the final return, so a value outside the enum would also
// come out green. Without a default label a compiler can warn when a new Load value is not
// handled.
std::string_view load_classes(Load load) {
  switch (load) {
    case Load::critical:
      return "text-red-600 dark:text-red-400 font-bold animate-pulse";
    case Load::high:
      return "text-yellow-700 dark:text-yellow-400 font-bold";
    case Load::normal:
      break;
  }
  return "text-green-700 dark:text-green-400";
}

// The caller adds only colours to the shared shape. The explicit type keeps the browser from
// treating the button as a form's submit button, its default.
ui::Node button(std::string text, std::string_view classes, ui::Callback<> click) {
  return ui::el("button")
      .attr("type", "button")
      .cls("px-4 py-2 rounded-lg text-sm font-semibold disabled:opacity-50")
      .cls(classes)
      .on_click(std::move(click))
      .text(std::move(text));
}

}  // namespace

// Builds the whole screen from the current state, so handlers change members and call invalidate()
// instead of touching nodes. The dialogs are drawn only while their state is set, and
// details_view() relies on that check.
ui::Node Planning::view() const {
  std::vector<std::pair<std::string, std::string>> tabs;
  for (const StageTexts& t : kStageTexts) tabs.emplace_back(t.id, t.tab);
  return ui::el("div")
      .cls("flex flex-col gap-4 h-full min-h-0")
      .child(header_view())
      .child(widgets::tabs(tabs, texts(m_stage).id,
                           m_self.bind([](Planning& p, const std::string& id) {
                             // Finds the stage by the tab's id; an id that no row has changes
                             // nothing.
                             for (const StageTexts& t : kStageTexts)
                               if (id == t.id) p.set_stage(t.stage);
                           })))
      .child(ui::el("div")
                 .cls("grid grid-cols-1 md:grid-cols-2 gap-4 flex-1 min-h-0")
                 .child(column_view(Column::ready))
                 .child(column_view(Column::queue)))
      .child(m_details ? details_view() : ui::none())
      .child(m_password_open ? password_view() : ui::none());
}

ui::Node Planning::header_view() const {
  // The total is worked out anew at every draw, so it follows a drop or a reload without being
  // stored or updated anywhere.
  QueueTotal total = queue_total(m_cards, m_stage);
  ui::Node actions = ui::el("div").cls("flex flex-wrap items-center gap-2");
  actions.child(ui::el("span")
                    .attr("id", "queue-total")
                    .cls("text-sm")
                    .child(ui::el("span").cls("text-slate-500 mr-1").text("Загальний час в черзі:"))
                    .child(ui::el("span").cls(load_classes(total.load)).text(total.text)));
  // The sort knows only the print queue, so the other stages do not offer it.
  if (m_stage == Stage::print)
    actions.child(button("🤖 Авто-Оптимізація черги",
                         "bg-purple-600 text-white hover:bg-purple-700",
                         m_self.bind([](Planning& p) { p.optimise(); })));
  actions.child(button("Пароль Веб-порталу",
                       "border border-slate-300 bg-white text-slate-700 hover:bg-slate-100 "
                       "dark:bg-slate-800 dark:text-slate-200 dark:border-slate-600",
                       m_self.bind([](Planning& p) { p.open_password(); })));
  // Built by hand because button() takes only text, and this one needs an icon that spins while
  // loading. It stays usable meanwhile: another click starts a new load, and load() drops the
  // answer of the older one.
  actions.child(
      ui::el("button")
          .attr("type", "button")
          .cls("flex items-center gap-2 px-4 py-2 rounded-lg border border-slate-200 bg-white "
               "text-slate-700 text-sm hover:bg-slate-100 dark:bg-slate-800 "
               "dark:border-slate-700 dark:text-slate-200")
          .on_click(m_self.bind([](Planning& p) { p.load(); }))
          .child(widgets::icon("refresh", m_loading ? "w-4 h-4 animate-spin" : "w-4 h-4"))
          .child(ui::el("span").text("Оновити")));
  return ui::el("div")
      .cls("flex flex-wrap items-start justify-between gap-4")
      .child(
          ui::el("div")
              .child(ui::el("h2")
                         .cls("text-2xl font-bold text-slate-900 dark:text-white")
                         .text("План черги виробництва"))
              .child(ui::el("p")
                         .cls("mt-1 text-sm text-slate-500 dark:text-slate-400")
                         .text("Розподіл замовлень у чергу друку, ламінації та порізки рулонів")))
      .child(std::move(actions));
}

ui::Node Planning::column_view(Column column) const {
  // These are indexes into m_cards in display order, good only for this draw, since a drop or a
  // reload changes the list.
  std::vector<std::size_t> items =
      column == Column::queue ? queue_column(m_cards, m_stage) : ready_column(m_cards, m_stage);
  const StageTexts& t = texts(m_stage);
  ui::Node list = ui::el("div").cls("flex flex-col gap-2 overflow-y-auto p-3 flex-1 min-h-[12rem]");
  // The keyboard's way to plan, beside dragging: Enter opens a card, the
  // left and right arrows move it between the columns, up and down move a
  // queued card past its neighbour.
  for (std::size_t k = 0; k < items.size(); ++k) {
    // The handlers capture ids, not indexes, as the list may have been replaced by the time a key
    // is pressed.
    std::int64_t id = orders::id(m_cards[items[k]]);
    // 0 stands for no neighbour, so real ids must not be 0. In a queue 1, 2, 3 the card 2 gets
    // before = 1 and after = 3, while the first card has no before and ArrowUp does nothing there.
    std::int64_t before = k > 0 ? orders::id(m_cards[items[k - 1]]) : 0;
    std::int64_t after = k + 1 < items.size() ? orders::id(m_cards[items[k + 1]]) : 0;
    list.child(
        card_view(items[k], column)
            .attr("tabindex", "0")
            .on_keydown(m_self.bind([id, column, before, after](Planning& p, const ui::Event& e) {
              // The moves take the id as text, as a drag delivers it, so keys and mouse share one
              // path with the same rules and requests. ArrowDown on card 2 of the queue 1, 2, 3 is
              // a drop on 3 and gives 1, 3, 2.
              std::string moved = std::to_string(id);
              if (e.key == "Enter")
                p.open_details(id);
              else if (e.key == "ArrowRight" && column == Column::ready)
                p.drop_on_column(moved, Column::queue);
              else if (e.key == "ArrowLeft" && column == Column::queue)
                p.drop_on_column(moved, Column::ready);
              else if (e.key == "ArrowUp" && column == Column::queue && before)
                p.drop_on_card(moved, before);
              else if (e.key == "ArrowDown" && column == Column::queue && after)
                p.drop_on_card(moved, after);
              else
                return;
              // Reached only by a key that was used: it keeps an arrow from also scrolling the
              // list. Other keys returned above and keep their usual effect, such as Tab moving
              // the focus.
              e.prevent_default();
            })));
  }
  // The whole section accepts drops, so the space below the cards counts too. Cards in the ready
  // column have no drop handler, and a drop on one rises to here; queue cards stop the event and
  // handle it themselves.
  return ui::el("section")
      .attr("data-column", column == Column::queue ? "queue" : "ready")
      .attr("aria-label", column == Column::queue ? t.queue_title : t.ready_title)
      .cls(
          "flex flex-col min-h-0 rounded-xl border border-slate-200 bg-slate-50 "
          "dark:bg-slate-900/40 dark:border-slate-700")
      .on_dragover(m_self.bind([](Planning&, const ui::Event&) {}))
      .on_drop(m_self.bind(
          [column](Planning& p, const ui::Event& e) { p.drop_on_column(e.drag_data, column); }))
      .child(ui::el("div")
                 .cls("flex items-center justify-between px-4 py-3 border-b border-slate-200 "
                      "dark:border-slate-700")
                 .child(ui::el("h3")
                            .cls("font-semibold text-slate-800 dark:text-slate-100")
                            .text(column == Column::queue ? t.queue_title : t.ready_title))
                 .child(ui::el("span")
                            .cls("px-2 py-0.5 rounded-full bg-slate-200 text-xs font-bold "
                                 "dark:bg-slate-700 dark:text-slate-200")
                            .text(std::to_string(items.size()))))
      .child(std::move(list));
}

ui::Node Planning::card_view(std::size_t index, Column column) const {
  const Json& c = m_cards[index];
  std::int64_t id = orders::id(c);
  std::string status = orders::status(c);
  bool running = orders::is_in_progress(status);
  // An empty m_hover equals no id. The column is checked as well because the mark belongs to the
  // queue only.
  bool hovered = column == Column::queue && m_hover == id;
  // The colour follows the wording of the status, with "План" tried first: "План друку" is yellow,
  // "В друці" contains "В " and is green, and "Затверджено" matches neither and is grey. Rewording
  // a status can therefore change its colour.
  std::string status_colour =
      status.find("План") != std::string::npos
          ? "bg-yellow-100 text-yellow-800 dark:bg-yellow-900/40 dark:text-yellow-300"
      : status.find("В ") != std::string::npos
          ? "bg-green-100 text-green-800 dark:bg-green-900/40 dark:text-green-300"
          : "bg-slate-100 text-slate-700 dark:bg-slate-700 dark:text-slate-200";
  ui::Node top = ui::el("div").cls("flex items-center gap-2 mb-1");
  top.child(widgets::badge(status, status_colour));
  // An order without a run type gets no badge, rather than an empty one.
  std::string run = orders::run_type(c);
  if (!run.empty())
    top.child(widgets::badge(run, orders::badge_classes(orders::run_type_badge(run))));
  // The estimate is that of the shown stage, so one order can show another time under another tab.
  top.child(ui::el("span")
                .cls("ml-auto text-xs text-slate-500 whitespace-nowrap")
                .text(card_estimate_text(orders::estimate_minutes(c, m_stage))));

  // The border has the same width in every state and only its colour changes, so marking a card
  // does not push its neighbours about. The drag data set here is the id as text, which the drop
  // handlers parse again.
  ui::Node card =
      ui::el("div")
          .key(std::to_string(id))
          .attr("draggable", "true")
          .attr("data-order-id", std::to_string(id))
          .title(column == Column::queue
                     ? "Enter — деталі; ← — повернути до готових; ↑ ↓ — порядок у черзі"
                     : "Enter — деталі; → — поставити в чергу")
          .cls(
              "rounded-lg border-2 bg-white p-3 shadow-sm cursor-grab dark:bg-slate-800 "
              "focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500")
          .cls_if(running, "border-green-500")
          .cls_if(!running && !hovered, "border-transparent")
          .cls_if(hovered, "border-blue-500 ring-2 ring-blue-300")
          .on_dragstart(m_self.bind(
              [id](Planning&, const ui::Event& e) { e.set_drag_data(std::to_string(id)); }))
          .on_dblclick(m_self.bind([id](Planning& p) { p.open_details(id); }))
          .child(std::move(top))
          .child(ui::el("div").cls("font-bold text-sm truncate").text(orders::order_number(c)))
          .child(ui::el("div").cls("text-sm truncate").text(orders::order_name(c)))
          .child(ui::el("div").cls("text-xs text-slate-500 truncate").text(orders::client_name(c)));
  // Only queue cards are targets of their own, since a place in the order means something only
  // there.
  if (column == Column::queue)
    card.on_dragover(m_self.bind([id](Planning& p, const ui::Event& e) {
          e.stop_propagation();
          // A browser repeats dragover while the pointer rests on a card, so the screen is redrawn
          // only when the mark really moves.
          if (p.m_hover != id) {
            p.m_hover = id;
            p.invalidate();
          }
        }))
        .on_dragleave(m_self.bind([id](Planning& p, const ui::Event&) {
          // Clears only its own mark: a leave that arrives after another card has taken the mark
          // must not wipe it.
          if (p.m_hover == id) {
            p.m_hover.reset();
            p.invalidate();
          }
        }))
        .on_drop(m_self.bind([id](Planning& p, const ui::Event& e) {
          // Without this the drop would also reach the section, which would move the card again.
          // In a queue 1, 2, 3, 4, dropping 4 on 2 gives 1, 4, 2, 3, and the second drop would put
          // 4 back at the end and send a further status and queue.
          e.stop_propagation();
          p.drop_on_card(e.drag_data, id);
        }));
  std::string mounting = ui::jtext(c, "mountingNumbers");
  // The strip appears only when there are mounting numbers to show.
  if (!mounting.empty())
    card.child(ui::el("div")
                   .cls("mt-2 px-2 py-1 rounded bg-amber-50 text-amber-800 text-xs font-semibold "
                        "dark:bg-amber-900/30 dark:text-amber-300")
                   .child(ui::el("span").cls("mr-1").text("Монтаж:"))
                   .child(ui::el("span").text(mounting)));
  if (m_stage == Stage::print) {
    // A card without a stored machine merely shows the first one. Nothing is saved until the
    // planner changes the selection, and the sort still treats the order as having no machine and
    // puts it ahead of the others.
    std::string machine = orders::print_machine(c).value_or(std::string(kMachines[0]));
    // A change goes to set_machine() with the order's id, which updates the card and sends the
    // request. The click is stopped here so that using the list does not act on what lies around
    // it.
    ui::Node select =
        ui::el("select")
            .attr("aria-label", "Машина")
            .cls(
                "flex-1 px-2 py-1 rounded border border-slate-300 text-xs "
                "dark:bg-slate-700 dark:border-slate-600")
            .on_click(m_self.bind([](Planning&, const ui::Event& e) { e.stop_propagation(); }))
            // The arrows choose a machine here; they move the card only from the card.
            .on_keydown([](const ui::Event& e) { e.stop_propagation(); })
            .on_change(
                m_self.bind([id](Planning& p, const ui::Event& e) { p.set_machine(id, e.value); }));
    for (std::string_view m : kMachines)
      select.child(ui::el("option").attr("value", std::string(m)).text(std::string(m)));
    // The selected value names one of the options added just above.
    select.value(machine);
    card.child(ui::el("div")
                   .cls("mt-2 flex items-center gap-2 text-xs")
                   .child(ui::el("span").cls("text-slate-500").text("Машина:"))
                   .child(std::move(select)));
  }
  return card;
}

// Must be called only while m_details is set, as its value is read without a check; view() sees to
// that.
ui::Node Planning::details_view() const {
  const Json* c = nullptr;
  for (const Json& o : m_cards)
    if (orders::id(o) == *m_details) c = &o;
  // A reload can drop the order whose details are open. Nothing is drawn then, but m_details stays
  // set, so the dialog returns if a later load brings the order back.
  if (!c) return ui::none();
  // Shared by the button in the body and the dialog's own way of closing, so both clear m_details.
  auto close = m_self.bind([](Planning& p) { p.close_details(); });
  // The card text is laid out with spaces and line breaks, which the pre element keeps. It is the
  // same orderDetailsText in which the print sort looks for die and material.
  return widgets::dialog(
      {.id = "plan-details",
       .title = "Деталі замовлення: " + orders::order_name(*c),
       .body =
           ui::el("div")
               .cls("flex flex-col gap-4 p-6")
               .child(ui::el("p")
                          .cls("text-sm text-slate-500")
                          .text("Замовлення №" + orders::order_number(*c)))
               .child(ui::el("pre")
                          .cls("overflow-auto max-h-[60vh] p-4 rounded-xl bg-slate-900 "
                               "text-slate-100 font-mono text-xs whitespace-pre")
                          .text(ui::jtext(*c, "orderDetailsText")))
               .child(ui::el("div")
                          .cls("flex justify-end")
                          .child(button("Закрити", "bg-slate-200 text-slate-800 hover:bg-slate-300",
                                        close))),
       .error = "",
       .close = close,
       .width = "max-w-4xl"});
}

ui::Node Planning::password_view() const {
  ui::Node body = ui::el("div").cls("flex flex-col gap-4 p-6");
  // While the save is under way the form gives way to a spinner, so the text cannot be edited or
  // sent twice from here. If the save fails the form comes back, filled from m_password.
  if (m_password_saving) {
    body.child(widgets::spinner("Завантаження..."));
  } else {
    body.child(ui::el("label")
                   .attr("for", "portal-password")
                   .cls("text-sm font-medium")
                   .text("Пароль веб-порталу (Prepress)"));
    // Typing only stores the text and asks for no redraw, because the field already shows it. The
    // "new-password" hint tells the browser that a password is being set, not that a saved one
    // should be filled in.
    body.child(ui::el("input")
                   .attr("id", "portal-password")
                   .attr("type", "password")
                   .attr("autocomplete", "new-password")
                   .cls("px-3 py-2 rounded-lg border border-slate-300 dark:bg-slate-800")
                   .value(m_password)
                   .on_input(m_self.bind(
                       [](Planning& p, const ui::Event& e) { p.m_password = e.value; })));
    body.child(button("Зберегти пароль", "bg-blue-600 text-white hover:bg-blue-700",
                      m_self.bind([](Planning& p) { p.save_password(); })));
  }
  // The dialog's error stays empty because save_password() reports each outcome through an alert.
  // Closing goes through close_password(), which also drops the typed text, so the next opening
  // starts with an empty field.
  return widgets::dialog({.id = "portal-password-dialog",
                          .title = "Зміна пароля порталу",
                          .body = std::move(body),
                          .error = "",
                          .close = m_self.bind([](Planning& p) { p.close_password(); }),
                          .width = "max-w-md"});
}

}  // namespace production
