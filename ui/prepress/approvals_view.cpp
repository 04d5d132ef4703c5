// The approvals' screens: header, search, the queue table and the card dialog.
#include <cstdio>

#include "ui/core/format.hpp"
#include "ui/prepress/approvals.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/states.hpp"
#include "ui/widgets/table.hpp"

namespace prepress {

namespace {

// "20.12.2026, 10:05", or "—" when the text holds no date.
std::string date_time_text(const Json& order) {
  auto t = ui::parse_iso(ui::jtext(order, "orderDate"));
  if (!t) return "—";
  char hm[8];
  std::snprintf(hm, sizeof hm, "%02d:%02d", t->hour % 100, t->minute % 100);
  return ui::fmt_date_dmy(t->year, t->month, t->day) + ", " + hm;
}

const char* kColumns[] = {
    "", "Дата", "Номер", "Монтаж", "Клієнт", "Назва замовлення", "Тираж (шт)", "Сума (грн)"};

}  // namespace

ui::Node Approvals::view() const {
  return ui::el("div")
      .cls("flex flex-col gap-4 h-full min-h-0")
      .child(header_view())
      .child(
          ui::el("div")
              .cls("flex flex-wrap items-center justify-between gap-3")
              .child(ui::el("input")
                         .attr("type", "search")
                         .attr("placeholder", "Шукати клієнта, замовлення...")
                         .cls("w-80 px-3 py-2 rounded-lg border border-slate-300 bg-white text-sm "
                              "dark:bg-slate-800 dark:border-slate-600 dark:text-slate-100 "
                              "focus:outline-none focus:ring-2 focus:ring-blue-500")
                         .value(m_search)
                         .on_input(m_self.bind(
                             [](Approvals& x, const ui::Event& e) { x.set_search(e.value); })))
              .child(ui::el("span")
                         .cls("text-sm text-slate-500")
                         .text("Знайдено: " + std::to_string(m_visible.size()))))
      .child(m_error.empty() ? ui::none()
                             : ui::el("div")
                                   .attr("role", "alert")
                                   .cls("px-4 py-3 rounded-lg bg-red-50 text-red-700 border "
                                        "border-red-200 dark:bg-red-900/30 dark:text-red-300 "
                                        "dark:border-red-800 text-sm")
                                   .text(m_error))
      .child(table_view())
      .child(m_card ? card_view() : ui::none());
}

ui::Node Approvals::header_view() const {
  ui::Node heading =
      ui::el("h2").cls("flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white");
  if (*m_role.icon) heading.child(ui::el("span").attr("aria-hidden", "true").text(m_role.icon));
  heading.child(ui::el("span").text(m_role.heading));
  bool can_approve = m_selected.has_value() && !m_approving;
  return ui::el("div")
      .cls("flex flex-wrap items-start justify-between gap-4")
      .child(ui::el("div")
                 .child(std::move(heading))
                 .child(ui::el("p")
                            .cls("mt-1 text-sm text-slate-500 dark:text-slate-400")
                            .text(m_role.subtitle)))
      .child(
          ui::el("div")
              .cls("flex items-center gap-2")
              .child(ui::el("button")
                         .attr("type", "button")
                         .cls("px-4 py-2 rounded-lg bg-green-600 text-white text-sm font-semibold "
                              "hover:bg-green-700 disabled:opacity-50 disabled:cursor-not-allowed")
                         .disabled(!can_approve)
                         .on_click(m_self.bind([](Approvals& x) { x.approve(); }))
                         .text(m_approving ? "Затвердження..." : m_role.approve_button))
              .child(
                  ui::el("button")
                      .attr("type", "button")
                      .cls("flex items-center gap-2 px-4 py-2 rounded-lg border border-slate-200 "
                           "bg-white text-slate-700 text-sm hover:bg-slate-100 "
                           "dark:bg-slate-800 dark:border-slate-700 dark:text-slate-200")
                      .on_click(m_self.bind([](Approvals& x) { x.load(); }))
                      .child(
                          widgets::icon("refresh", m_loading ? "w-4 h-4 animate-spin" : "w-4 h-4"))
                      .child(ui::el("span").text("Оновити"))));
}

ui::Node Approvals::table_view() const {
  if (m_loading) return widgets::spinner("Завантаження замовлень...");
  if (m_visible.empty()) return widgets::empty_state(m_role.empty_list);
  widgets::TableParts parts;
  for (const char* c : kColumns) parts.heads.push_back({c, ""});
  parts.actions = true;
  parts.actions_title = "";
  parts.scrolled = m_self.bind([](Approvals& a, double top, double height) {
    if (a.m_viewport.scrolled(top, height, a.m_visible.size())) a.invalidate();
  });
  parts.slice = m_viewport.slice(m_visible.size());
  parts.row_height = m_viewport.row_height();
  for (std::size_t i = parts.slice.first; i < parts.slice.last; ++i)
    parts.rows.push_back(row_view(m_visible[i]));
  return ui::el("div")
      .cls("rounded-xl border border-slate-200 dark:border-slate-700 overflow-hidden")
      .child(widgets::table_frame(std::move(parts)));
}

ui::Node Approvals::row_view(std::size_t i) const {
  const Json& o = m_rows[i];
  std::int64_t id = orders::id(o);
  bool selected = m_selected == id;
  return ui::el("tr")
      .key(std::to_string(id))
      .attr("aria-selected", selected ? "true" : "false")
      .cls("cursor-pointer")
      .cls_if(selected, "bg-blue-50 dark:bg-blue-900/30")
      .cls_if(!selected, "hover:bg-slate-50 dark:hover:bg-slate-800/60")
      .on_click(m_self.bind([id](Approvals& a) { a.select(id); }))
      .on_dblclick(m_self.bind([i](Approvals& a) { a.open_card(i); }))
      .child(ui::el("td").cls("px-4 py-2 w-8 text-blue-600 font-bold").text(selected ? "✓" : ""))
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

ui::Node Approvals::card_view() const {
  const Json& o = *m_card;
  return widgets::dialog(
      {.id = "approval-card",
       .title = "Картка розрахунку: " + orders::order_name(o),
       .body =
           ui::el("div")
               .cls("flex flex-col gap-4 p-6")
               .child(ui::el("p")
                          .cls("text-sm text-slate-500")
                          .text("Замовлення №" + orders::order_number(o)))
               .child(ui::el("pre")
                          .cls("overflow-auto max-h-[60vh] p-4 rounded-xl bg-slate-900 "
                               "text-slate-100 font-mono text-xs whitespace-pre")
                          .text(ui::jtext(o, "orderDetailsText")))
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
