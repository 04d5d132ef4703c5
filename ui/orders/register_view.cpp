// The register's screens: toolbar, table and the details dialog.
#include <cmath>

#include "ui/core/format.hpp"
#include "ui/orders/record.hpp"
#include "ui/orders/register.hpp"
#include "ui/orders/register_parts.hpp"
#include "ui/widgets/screen.hpp"
#include "ui/widgets/states.hpp"
#include "ui/widgets/table.hpp"

namespace orders {

namespace {

// Headings pair with cells by position alone: row_view() appends its cells in this order, so a
// column added, moved or dropped here needs the same change there. The actions column is absent
// because table_view() turns it on through parts.actions.
const char* kColumns[] = {"Замовлення", "Дата",           "Клієнт",   "Продукція",
                          "Монтаж",     "Тираж / Метраж", "Вартість", "Статус"};

}  // namespace

// The search slot stays empty because this screen keeps its search field in the toolbar. The
// dialog exists only while m_open is set, so opening or closing the details is a matter of
// changing that state and rendering again.
ui::Node Register::view() const {
  return widgets::list_screen({.head = toolbar_view(),
                               .search = ui::none(),
                               .error = m_error,
                               .list = table_view(),
                               .dialog = m_open ? details_view() : ui::none()});
}

ui::Node Register::toolbar_view() const {
  ui::Node filters = ui::el("div").cls("flex flex-wrap gap-2");
  for (const FilterButton& b : filter_buttons()) {
    bool current = m_filter == b.filter;
    // The click handler owns a std::string copy of the filter, so it does not depend on the loop
    // variable when it runs later. aria-pressed carries the same state as the colours for screen
    // readers.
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
            .on_click(m_self.bind([f = std::string(b.filter)](Register& x) { x.set_filter(f); }))
            .text(b.label));
  }
  // The field is filled from m_search and reports edits to set_search(), so the component's state,
  // not the input element, decides what text a new rendering shows.
  ui::Node search = widgets::search_field(
      "Пошук номеру, клієнта, замовлення...", m_search,
      m_self.bind([](Register& x, const std::string& text) { x.set_search(text); }), "w-72");
  // An icon is the button's whole content, so the aria-label gives it a name. The spinning icon is
  // the toolbar's sign that a load is running.
  ui::Node refresh =
      ui::el("button")
          .attr("type", "button")
          .title("Оновити дані")
          .attr("aria-label", "Оновити дані")
          .cls(
              "p-2 rounded-lg border border-slate-200 bg-white text-slate-600 "
              "hover:bg-slate-100 dark:bg-slate-800 dark:border-slate-700 "
              "dark:text-slate-300")
          .on_click(m_self.bind([](Register& x) { x.load(); }))
          .child(widgets::icon("refresh", m_loading ? "w-5 h-5 animate-spin" : "w-5 h-5"));
  return ui::el("div")
      .cls("flex flex-wrap items-center justify-between gap-3")
      .child(std::move(filters))
      .child(ui::el("div")
                 .cls("flex items-center gap-2")
                 .child(std::move(search))
                 .child(std::move(refresh)));
}

// Loading is tested first, so the spinner replaces the table even when rows from an earlier load
// are still held. The empty state looks at m_visible, not m_rows, so it also appears when a filter
// or search matches nothing.
ui::Node Register::table_view() const {
  if (m_loading) return widgets::spinner("Отримання списку замовлень...");
  if (m_visible.empty())
    return widgets::empty_state("Замовлень не знайдено",
                                "Перевірте фільтри пошуку або створіть нове замовлення в системі.");
  widgets::TableParts parts;
  for (const char* c : kColumns) parts.heads.push_back({c, ""});
  parts.actions = true;
  parts.actions_title = "Дії";
  // The offset is stored on each scroll report, but a new rendering is requested only when the
  // viewport answers true. The row count is read from the component at that moment, not captured,
  // so it matches the list as it is when the scroll arrives.
  parts.scrolled = m_self.bind([](Register& r, double top, double height) {
    r.m_scroll_top = top;
    if (r.m_viewport.scrolled(top, height, r.m_visible.size())) r.invalidate();
  });
  // The slice is half-open: with first 40 and last 60, twenty rows are built, from m_visible[40]
  // to m_visible[59]. The rest of the list costs no nodes.
  parts.slice = m_viewport.slice(m_visible.size());
  parts.row_height = m_viewport.row_height();
  parts.rows.reserve(parts.slice.last - parts.slice.first);
  // m_visible holds positions in m_rows. If it is {2, 5}, the second visible row is row_view(5),
  // not row_view(1).
  for (std::size_t i = parts.slice.first; i < parts.slice.last; ++i)
    parts.rows.push_back(row_view(m_visible[i]));
  // A new filter or search starts at the top of its list: a fresh scroll box
  // (keyed by the list's generation) instead of an old scroll offset that may
  // point past the end of a shorter list.
  return ui::el("div")
      .key("orders-" + std::to_string(m_list_generation))
      .cls("rounded-xl border border-slate-200 dark:border-slate-700 overflow-hidden")
      .child(widgets::table_frame(std::move(parts)));
}

ui::Node Register::row_view(std::size_t i) const {
  const Row& row = m_rows[i];
  const Json& o = row.order;
  std::string kind = orders::run_type(o);
  double metres = metres_of(o);
  // Two-line cells in a row of the viewport's fixed height.
  ui::Node product = ui::el("td")
                         .cls("px-4 py-2")
                         .child(ui::el("div")
                                    .cls("font-medium max-w-[16rem] truncate")
                                    .title(order_name(o))
                                    .text(order_name(o)));
  if (!kind.empty()) product.child(run_type_badge_view(kind, kind));
  ui::Node amount =
      ui::el("td").cls("px-4 py-2 whitespace-nowrap").child(ui::el("div").text(quantity_text(o)));
  // An order with zero metres gets no second line, rather than a meaningless "~0 м".
  if (metres != 0)
    amount.child(
        ui::el("div").cls("text-xs text-slate-500").text("~" + ui::fmt_uk(metres, 0, 3) + " м"));
  // Removal is bound to the order's id, while opening the details uses i, a position in m_rows.
  // The two are not interchangeable.
  std::int64_t id = row.id;
  // The whole row opens the details on click, so the actions cell stops its clicks from travelling
  // up. Without that, pressing delete would also open the details dialog.
  ui::Node actions =
      widgets::actions_cell(
          {widgets::icon_button("Переглянути деталі", "eye",
                                "text-blue-600 hover:bg-blue-50 dark:hover:bg-blue-900/30",
                                m_self.bind([i](Register& r) { r.open_details(i); })),
           widgets::icon_button("Видалити замовлення", "delete",
                                "text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30",
                                m_self.bind([id](Register& r) { r.remove(id); }))})
          .on_click([](const ui::Event& e) { e.stop_propagation(); });
  // The key is the order's id, not its position, so a row keeps its identity when scrolling or
  // filtering shifts the slice.
  return ui::el("tr")
      .key(std::to_string(id))
      .cls("cursor-pointer hover:bg-slate-50 dark:hover:bg-slate-800/60")
      .on_click(m_self.bind([i](Register& r) { r.open_details(i); }))
      .child(widgets::text_cell(order_number(o), "font-semibold whitespace-nowrap"))
      .child(widgets::text_cell(date_text(o, "orderDate", false, kDash), "whitespace-nowrap"))
      .child(widgets::text_cell(client_name(o)))
      .child(std::move(product))
      .child(widgets::text_cell(mounting_numbers_or_dash(o)))
      .child(std::move(amount))
      .child(widgets::text_cell(price_text(o), "whitespace-nowrap font-medium"))
      .child(widgets::node_cell(status_badge_view(row.status)))
      .child(std::move(actions));
}

}  // namespace orders
