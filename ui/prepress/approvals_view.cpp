// The approvals' screens: header, search, the queue table and the card dialog.
#include <cstdio>

#include "ui/core/format.hpp"
#include "ui/prepress/approvals.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/screen.hpp"
#include "ui/widgets/states.hpp"
#include "ui/widgets/table.hpp"

namespace prepress {

namespace {

// "20.12.2026, 10:05", or "—" when the text holds no date.
std::string date_time_text(const Json& order) {
  auto t = ui::parse_iso(ui::jtext(order, "orderDate"));
  if (!t) return "—";
  // Each part is cut to at most two digits by % 100, so "08:05" and its terminator need six of the
  // eight bytes. Even a negative part, at worst "-99", would still fit.
  char hm[8];
  std::snprintf(hm, sizeof hm, "%02d:%02d", t->hour % 100, t->minute % 100);
  return ui::fmt_date_dmy(t->year, t->month, t->day) + ", " + hm;
}

}  // namespace

// The count is of the orders that match the search, not of the rows in the table's window, so
// scrolling does not change it. m_card alone decides whether the dialog exists.
ui::Node Approvals::view() const {
  return widgets::list_screen(
      {.head = header_view(),
       .search = widgets::search_row(
           "Шукати клієнта, замовлення...", m_search,
           m_self.bind([](Approvals& x, const std::string& text) { x.set_search(text); }),
           "Знайдено: " + std::to_string(m_visible.size())),
       .error = m_error,
       .list = table_view(),
       .dialog = m_card ? card_view() : ui::none()});
}

ui::Node Approvals::header_view() const {
  ui::Node heading =
      ui::el("h2").cls("flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white");
  // Tests the first character, so an empty icon, as on the technologist's desk, adds no span and
  // no gap. The icon is hidden from screen readers because the heading text already says
  // everything.
  if (*m_role.icon) heading.child(ui::el("span").attr("aria-hidden", "true").text(m_role.icon));
  heading.child(ui::el("span").text(m_role.heading));
  // The same two conditions that approve() checks at its start, so the button is enabled just when
  // a press can lead to a question. If one side changes, the other should follow.
  bool can_approve = m_selected.has_value() && !m_approving;
  std::vector<ui::Node> buttons;
  buttons.push_back(ui::el("button")
                        .attr("type", "button")
                        .cls(widgets::kButtonClasses)
                        .cls("bg-green-700 text-white hover:bg-green-800")
                        .disabled(!can_approve)
                        .on_click(m_self.bind([](Approvals& x) { x.approve(); }))
                        .text(m_approving ? "Затвердження..." : m_role.approve_button));
  buttons.push_back(
      widgets::refresh_button(m_loading, m_self.bind([](Approvals& x) { x.load(); })));
  return widgets::screen_header(std::move(heading), m_role.subtitle, std::move(buttons));
}

// A running load hides the table but not the data: m_rows and m_visible keep their content until a
// good reply replaces them, which is why the old rows come back after a failed load.
ui::Node Approvals::table_view() const {
  if (m_loading) return widgets::spinner("Завантаження замовлень...");
  if (m_visible.empty()) return widgets::empty_state(m_role.empty_list);
  // The headings have to follow the order in which row_view() appends its cells. The row builder
  // receives a position in the visible list and turns it into a position in m_rows, so with
  // m_visible {0, 3} the second row is row_view(3).
  widgets::TableParts parts = widgets::windowed_parts(
      {{"Вибрано", "", true},
       {"Дата"},
       {"Номер"},
       {"Монтаж"},
       {"Клієнт"},
       {"Назва замовлення"},
       {"Тираж (шт)"},
       {"Сума (грн)"}},
      m_viewport, m_visible.size(),
      widgets::follow_scroll(m_self, &Approvals::m_viewport, m_visible.size()),
      [this](std::size_t i) { return row_view(m_visible[i]); });
  parts.actions = true;
  return widgets::boxed(widgets::table_frame(std::move(parts)));
}

// Takes a position in m_rows. Selecting works by the order's id, which approve() looks up again in
// m_rows, while opening the card passes the position, which open_card() checks against the current
// size.
ui::Node Approvals::row_view(std::size_t i) const {
  const Json& o = m_rows[i];
  std::int64_t id = orders::id(o);
  // An empty optional equals no id, so with nothing selected each row comes out unselected without
  // a separate has_value() test.
  bool selected = m_selected == id;
  return ui::el("tr")
      .key(std::to_string(id))
      .attr("aria-selected", selected ? "true" : "false")
      .cls("cursor-pointer")
      .cls_if(selected, "bg-blue-50 dark:bg-blue-900/30")
      .cls_if(!selected, "hover:bg-slate-50 dark:hover:bg-slate-800/60")
      .on_click(m_self.bind([id](Approvals& a) { a.select(id); }))
      .on_dblclick(m_self.bind([i](Approvals& a) { a.open_card(i); }))
      .child(widgets::choice_mark_cell(selected, "Вибрати замовлення " + orders::order_number(o)))
      .child(widgets::text_cell(date_time_text(o), "whitespace-nowrap"))
      .child(widgets::text_cell(orders::order_number(o), "font-semibold whitespace-nowrap"))
      .child(widgets::text_cell(orders::mounting_numbers_or_dash(o)))
      .child(widgets::text_cell(orders::client_name(o)))
      .child(widgets::text_cell(orders::order_name(o)))
      .child(widgets::text_cell(ui::fmt_grouped(ui::jint(o, "quantity")), "whitespace-nowrap"))
      .child(widgets::text_cell(ui::fmt_uk(ui::jnum(o, "finalPrice"), 2, 2) + " ₴",
                                "whitespace-nowrap"))
      .child(widgets::actions_cell(
          {widgets::icon_button("Подивитися деталі розрахунку", "eye",
                                "text-blue-600 hover:bg-blue-50 dark:hover:bg-blue-900/30",
                                m_self.bind([i](Approvals& a) { a.open_card(i); }))}));
}

// Requires m_card to be set; view() calls this only then. It reads the copy made by open_card(),
// not m_rows.
ui::Node Approvals::card_view() const {
  const Json& o = *m_card;
  // The dialog's own error stays empty because load and approval failures appear on the screen
  // behind it through m_error. The footer button and the dialog's close control both end in
  // close_card(), so there is one place where the card is put away.
  return widgets::dialog(
      {.id = "approval-card",
       .title = "Картка розрахунку: " + orders::order_name(o),
       .body =
           ui::el("div")
               .cls("flex flex-col gap-4 p-6")
               .child(ui::el("p")
                          .cls("text-sm text-slate-500")
                          .text("Замовлення №" + orders::order_number(o)))
               .child(widgets::order_card_text(ui::jtext(o, "orderDetailsText")))
               .child(ui::el("div")
                          .cls("flex justify-end")
                          .child(ui::el("button")
                                     .attr("type", "button")
                                     .cls("px-4 py-2 rounded-lg bg-slate-200 text-slate-800 "
                                          "hover:bg-slate-300 dark:bg-slate-700 "
                                          "dark:text-slate-100")
                                     .on_click(m_self.bind([](Approvals& a) { a.close_card(); }))
                                     .text("Закрити"))),
       .error = "",
       .close = m_self.bind([](Approvals& a) { a.close_card(); }),
       .width = "max-w-4xl"});
}

}  // namespace prepress
