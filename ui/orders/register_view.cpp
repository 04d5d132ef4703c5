// The register's screens: toolbar, table and the details dialog.
#include <cmath>

#include "ui/core/format.hpp"
#include "ui/frame/icons.hpp"
#include "ui/orders/record.hpp"
#include "ui/orders/register.hpp"
#include "ui/orders/register_parts.hpp"

namespace orders {

namespace {

const char* kColumns[] = {"Замовлення",     "Дата",     "Клієнт", "Продукція", "Монтаж",
                          "Тираж / Метраж", "Вартість", "Статус", "Дії"};

}  // namespace

ui::Node Register::view() const {
  return ui::el("div")
      .cls("flex flex-col gap-4 h-full min-h-0")
      .child(toolbar_view())
      .child(m_error.empty() ? ui::none()
                             : ui::el("div")
                                   .attr("role", "alert")
                                   .cls("px-4 py-3 rounded-lg bg-red-50 text-red-700 border "
                                        "border-red-200 dark:bg-red-900/30 dark:text-red-300 "
                                        "dark:border-red-800 text-sm")
                                   .text(m_error))
      .child(table_view())
      .child(m_open ? details_view() : ui::none());
}

ui::Node Register::toolbar_view() const {
  ui::Node filters = ui::el("div").cls("flex flex-wrap gap-2");
  for (const FilterButton& b : filter_buttons()) {
    bool current = m_filter == b.filter;
    filters.child(
        ui::el("button")
            .key(b.filter)
            .attr("type", "button")
            .attr("aria-pressed", current ? "true" : "false")
            .cls("px-3 py-1.5 rounded-lg text-sm font-medium transition-colors")
            .cls_if(current, "bg-blue-600 text-white shadow")
            .cls_if(!current,
                    "bg-white text-slate-600 hover:bg-slate-100 border border-slate-200 "
                    "dark:bg-slate-800 dark:text-slate-300 dark:border-slate-700")
            .on_click([self = mut(this), f = std::string(b.filter)] { self->set_filter(f); })
            .text(b.label));
  }
  ui::Node search =
      ui::el("input")
          .attr("type", "search")
          .attr("placeholder", "Пошук номеру, клієнта, замовлення...")
          .cls(
              "w-72 px-3 py-2 rounded-lg border border-slate-300 bg-white text-sm "
              "dark:bg-slate-800 dark:border-slate-600 dark:text-slate-100 "
              "focus:outline-none focus:ring-2 focus:ring-blue-500")
          .value(m_search)
          .on_input([self = mut(this)](const ui::Event& e) { self->set_search(e.value); });
  ui::Node refresh =
      ui::el("button")
          .attr("type", "button")
          .title("Оновити дані")
          .attr("aria-label", "Оновити дані")
          .cls(
              "p-2 rounded-lg border border-slate-200 bg-white text-slate-600 "
              "hover:bg-slate-100 dark:bg-slate-800 dark:border-slate-700 "
              "dark:text-slate-300")
          .on_click([self = mut(this)] { self->load(); })
          .child(frame::icon("refresh", m_loading ? "w-5 h-5 animate-spin" : "w-5 h-5"));
  return ui::el("div")
      .cls("flex flex-wrap items-center justify-between gap-3")
      .child(std::move(filters))
      .child(ui::el("div")
                 .cls("flex items-center gap-2")
                 .child(std::move(search))
                 .child(std::move(refresh)));
}

ui::Node Register::table_view() const {
  if (m_loading)
    return ui::el("div")
        .cls("flex items-center justify-center gap-3 py-16 text-slate-500")
        .child(frame::icon("spinner", "w-6 h-6 animate-spin"))
        .child(ui::el("span").text("Отримання списку замовлень..."));
  if (m_visible.empty())
    return ui::el("div")
        .cls("flex flex-col items-center justify-center py-16 text-center gap-2")
        .child(ui::el("p")
                   .cls("text-lg font-semibold text-slate-700 dark:text-slate-200")
                   .text("Замовлень не знайдено"))
        .child(ui::el("p")
                   .cls("text-sm text-slate-500")
                   .text("Перевірте фільтри пошуку або створіть нове замовлення в системі."));
  ui::Node head = ui::el("tr");
  for (const char* c : kColumns)
    head.child(ui::el("th")
                   .cls("sticky top-0 z-10 bg-slate-100 dark:bg-slate-800 px-4 py-3 text-left "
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

ui::Node Register::row_view(std::size_t i) const {
  const Row& row = m_rows[i];
  const Json& o = row.order;
  std::string kind = orders::run_type(o);
  double metres = metres_of(o);
  ui::Node product =
      ui::el("td").cls("px-4 py-3").child(ui::el("div").cls("font-medium").text(order_name(o)));
  if (!kind.empty()) product.child(run_type_badge_view(kind, kind));
  ui::Node amount =
      ui::el("td").cls("px-4 py-3 whitespace-nowrap").child(ui::el("div").text(quantity_text(o)));
  if (metres != 0)
    amount.child(
        ui::el("div").cls("text-xs text-slate-500").text("~" + ui::fmt_uk(metres, 0, 3) + " м"));
  auto td = [](std::string text, std::string_view classes = "") {
    return ui::el("td").cls("px-4 py-3").cls(classes).text(std::move(text));
  };
  std::int64_t id = row.id;
  ui::Node actions =
      ui::el("td")
          .cls("px-4 py-3 whitespace-nowrap")
          .on_click([](const ui::Event& e) { e.stop_propagation(); })
          .child(icon_button("Переглянути деталі", "search",
                             "text-blue-600 hover:bg-blue-50 dark:hover:bg-blue-900/30")
                     .on_click([self = mut(this), i] { self->open_details(i); }))
          .child(icon_button("Видалити замовлення", "close",
                             "text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30")
                     .on_click([self = mut(this), id] { self->remove(id); }));
  return ui::el("tr")
      .key(std::to_string(id))
      .cls("cursor-pointer hover:bg-slate-50 dark:hover:bg-slate-800/60")
      .on_click([self = mut(this), i] { self->open_details(i); })
      .child(td(order_number(o), "font-semibold whitespace-nowrap"))
      .child(td(date_text(o, "orderDate", false, kDash), "whitespace-nowrap"))
      .child(td(client_name(o)))
      .child(std::move(product))
      .child(td(mounting_numbers_or_dash(o)))
      .child(std::move(amount))
      .child(td(price_text(o), "whitespace-nowrap font-medium"))
      .child(ui::el("td").cls("px-4 py-3").child(status_badge_view(row.status)))
      .child(std::move(actions));
}

}  // namespace orders
