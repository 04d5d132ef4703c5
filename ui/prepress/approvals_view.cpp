// The approvals' screens: header, search, the queue table and the card dialog.
#include <cstdio>

#include "ui/core/format.hpp"
#include "ui/frame/icons.hpp"
#include "ui/prepress/approvals.hpp"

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
    "", "Дата", "Номер", "Монтаж", "Клієнт", "Назва замовлення", "Тираж (шт)", "Сума (грн)", ""};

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
                         .on_input(
                             [self = mut(this)](const ui::Event& e) { self->set_search(e.value); }))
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
                         .on_click([self = mut(this)] { self->approve(); })
                         .text(m_approving ? "Затвердження..." : m_role.approve_button))
              .child(
                  ui::el("button")
                      .attr("type", "button")
                      .cls("flex items-center gap-2 px-4 py-2 rounded-lg border border-slate-200 "
                           "bg-white text-slate-700 text-sm hover:bg-slate-100 "
                           "dark:bg-slate-800 dark:border-slate-700 dark:text-slate-200")
                      .on_click([self = mut(this)] { self->load(); })
                      .child(frame::icon("refresh", m_loading ? "w-4 h-4 animate-spin" : "w-4 h-4"))
                      .child(ui::el("span").text("Оновити"))));
}

ui::Node Approvals::table_view() const {
  if (m_loading)
    return ui::el("div")
        .cls("flex items-center justify-center gap-3 py-16 text-slate-500")
        .child(frame::icon("spinner", "w-6 h-6 animate-spin"))
        .child(ui::el("span").text("Завантаження замовлень..."));
  if (m_visible.empty())
    return ui::el("div").cls("py-16 text-center text-slate-500").text(m_role.empty_list);
  ui::Node head = ui::el("tr");
  for (const char* c : kColumns)
    head.child(ui::el("th")
                   .cls("sticky top-0 z-10 bg-slate-100 dark:bg-slate-800 px-3 py-3 text-left "
                        "text-xs font-semibold uppercase tracking-wide text-slate-600 "
                        "dark:text-slate-300 whitespace-nowrap")
                   .text(c));
  std::vector<ui::Node> rows;
  rows.reserve(m_visible.size());
  for (std::size_t i : m_visible) rows.push_back(row_view(i));
  return ui::el("div")
      .cls("overflow-auto flex-1 min-h-0 rounded-xl border border-slate-200 dark:border-slate-700")
      .child(ui::el("table")
                 .cls("min-w-full text-sm text-slate-800 dark:text-slate-200")
                 .child(ui::el("thead").child(std::move(head)))
                 .child(ui::el("tbody")
                            .cls("divide-y divide-slate-200 dark:divide-slate-700")
                            .children(std::move(rows))));
}

ui::Node Approvals::row_view(std::size_t i) const {
  const Json& o = m_rows[i];
  std::int64_t id = orders::id(o);
  bool selected = m_selected == id;
  auto td = [](std::string text, std::string_view classes = "") {
    return ui::el("td").cls("px-3 py-3").cls(classes).text(std::move(text));
  };
  return ui::el("tr")
      .key(std::to_string(id))
      .attr("aria-selected", selected ? "true" : "false")
      .cls("cursor-pointer")
      .cls_if(selected, "bg-blue-50 dark:bg-blue-900/30")
      .cls_if(!selected, "hover:bg-slate-50 dark:hover:bg-slate-800/60")
      .on_click([self = mut(this), id] { self->select(id); })
      .on_dblclick([self = mut(this), i] { self->open_card(i); })
      .child(ui::el("td").cls("px-3 py-3 w-8 text-blue-600 font-bold").text(selected ? "✓" : ""))
      .child(td(date_time_text(o), "whitespace-nowrap"))
      .child(td(orders::order_number(o), "font-semibold whitespace-nowrap"))
      .child(td(orders::mounting_numbers_or_dash(o)))
      .child(td(orders::client_name(o)))
      .child(td(orders::order_name(o)))
      .child(td(ui::fmt_grouped(ui::jint(o, "quantity")), "whitespace-nowrap"))
      .child(td(ui::fmt_uk(ui::jnum(o, "finalPrice"), 2, 2) + " ₴", "whitespace-nowrap"))
      .child(ui::el("td")
                 .cls("px-3 py-3")
                 .child(ui::el("button")
                            .attr("type", "button")
                            .title("Подивитися деталі розрахунку")
                            .attr("aria-label", "Подивитися деталі розрахунку")
                            .cls("p-1.5 rounded-lg text-blue-600 hover:bg-blue-50 "
                                 "dark:hover:bg-blue-900/30")
                            .on_click([self = mut(this), i](const ui::Event& e) {
                              e.stop_propagation();
                              self->open_card(i);
                            })
                            .child(frame::icon("activity", "w-4 h-4"))));
}

ui::Node Approvals::card_view() const {
  const Json& o = *m_card;
  return ui::el("div")
      .key("approval-card")
      .cls("fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4")
      .on_click([self = mut(this)] { self->close_card(); })
      .on_keydown([self = mut(this)](const ui::Event& e) {
        if (e.key == "Escape") self->close_card();
      })
      .child(
          ui::el("div")
              .attr("role", "dialog")
              .attr("aria-modal", "true")
              .attr("aria-labelledby", "approval-card-title")
              .cls("w-full max-w-4xl max-h-[90vh] flex flex-col rounded-2xl bg-white "
                   "dark:bg-slate-900 shadow-2xl")
              .on_click([](const ui::Event& e) { e.stop_propagation(); })
              .child(
                  ui::el("div")
                      .cls("flex items-start justify-between gap-4 p-5 border-b "
                           "border-slate-200 dark:border-slate-700")
                      .child(ui::el("div")
                                 .child(ui::el("h3")
                                            .id("approval-card-title")
                                            .cls("text-lg font-bold text-slate-900 dark:text-white")
                                            .text("Картка розрахунку: " + orders::order_name(o)))
                                 .child(ui::el("p")
                                            .cls("text-sm text-slate-500")
                                            .text("Замовлення №" + orders::order_number(o))))
                      .child(ui::el("button")
                                 .attr("type", "button")
                                 .attr("aria-label", "Закрити")
                                 .cls("px-2 text-xl text-slate-500 hover:text-slate-800")
                                 .on_click([self = mut(this)] { self->close_card(); })
                                 .text("✕")))
              .child(ui::el("pre")
                         .cls("flex-1 overflow-auto m-5 p-4 rounded-xl bg-slate-900 text-slate-100 "
                              "font-mono text-xs whitespace-pre")
                         .text(ui::jtext(o, "orderDetailsText")))
              .child(
                  ui::el("div")
                      .cls("flex justify-end p-5 border-t border-slate-200 dark:border-slate-700")
                      .child(ui::el("button")
                                 .attr("type", "button")
                                 .cls("px-4 py-2 rounded-lg bg-slate-200 text-slate-800 "
                                      "hover:bg-slate-300 dark:bg-slate-700 dark:text-slate-100")
                                 .on_click([self = mut(this)] { self->close_card(); })
                                 .text("Закрити"))));
}

}  // namespace prepress
