/*
 * Builds the sidebar as a node tree from the given props and answers label and title lookups from
 * one tab table. Nothing is remembered between calls: the active tab and the collapsed state come
 * in with the props, and clicks go out through the select and set_collapsed callbacks, so a change
 * shows only when the caller draws again with new props.
 */
#include "ui/frame/sidebar.hpp"

#include "ui/frame/icons.hpp"

namespace frame {

namespace {

struct Tab {
  const char* id;
  const char* label;
  const char* title;
  bool bottom;
};

// Table order is the order on screen within each group. The ids match kTabIds in workspace.hpp,
// but no code here ties the two lists together, so a change to one needs the same change in the
// other.
const Tab kTabs[] = {
    {"dashboard", "Головна", "Головна панель", false},
    {"wms", "WMS Склад", "WMS Склад", false},
    {"procurement", "Постачання", "Постачання сировини", false},
    {"orders", "Замовлення", "Керування замовленнями", false},
    {"manager", "Менеджер", "Панель менеджера", false},
    {"prepress", "Препрес", "Технічна перевірка макетів", false},
    {"finance", "Фін. Директор", "Фінансовий директор", false},
    {"analytics", "Аналітика", "Аналітика виробництва", false},
    {"technologist", "Технолог", "Панель технолога", false},
    {"head_prod", "Нач. Виробництва", "Начальник виробництва", false},
    {"production", "Виробництво", "Виробнича лінія", false},
    {"directories", "Довідники", "Довідники та бази даних", false},
    {"profile", "Особистий кабінет", "Особистий кабінет", true},
    {"settings", "Налаштування", "Налаштування системи", true},
};

const Tab* find_tab(std::string_view id) {
  for (const auto& t : kTabs)
    if (id == t.id) return &t;
  return nullptr;
}

ui::Node item(const Tab& tab, const SidebarProps& props) {
  bool active = props.active_tab == tab.id;
  // The click handler runs after this call has returned, so it holds its own copies of the id and
  // the callback instead of a reference to props.
  std::string id = tab.id;
  auto select = props.select;
  ui::Node button =
      ui::el("button")
          .attr("type", "button")
          .attr("data-tab", tab.id)
          .cls(
              "group relative w-full flex items-center gap-3 px-3 py-2.5 rounded-lg text-sm "
              "font-medium "
              "transition-colors")
          .cls_if(active, "bg-blue-50 text-blue-700 dark:bg-blue-500/10 dark:text-blue-400")
          .cls_if(!active,
                  "text-slate-600 hover:bg-slate-100 hover:text-slate-900 dark:text-slate-400 "
                  "dark:hover:bg-slate-800 dark:hover:text-slate-100")
          .cls_if(props.collapsed, "justify-center")
          .on_click([select, id] {
            // Calling an empty std::function throws, so with this check a missing callback makes
            // the click do nothing.
            if (select) select(id);
          });
  // The strip is positioned absolutely against the button, which is why the button carries the
  // relative class.
  if (active)
    button.child(
        ui::el("span").cls("absolute left-0 top-1.5 bottom-1.5 w-1 rounded-r bg-blue-500"));
  button.child(icon(tab.id, "w-5 h-5 shrink-0"));
  if (props.collapsed) {
    // Only the icon shows; hovering brings the label out beside it.
    button.child(ui::el("span")
                     .cls("pointer-events-none absolute left-full ml-3 hidden group-hover:block "
                          "whitespace-nowrap "
                          "rounded-md bg-slate-900 px-2 py-1 text-xs text-white shadow-lg z-50")
                     .text(tab.label));
  } else {
    button.child(ui::el("span").cls("truncate").text(tab.label));
  }
  return button;
}

}  // namespace

std::string_view tab_label(std::string_view tab_id) {
  const Tab* t = find_tab(tab_id);
  // The returned view refers to a string literal, so it stays valid after the call.
  return t ? t->label : "";
}

std::string_view tab_title(std::string_view tab_id) {
  const Tab* t = find_tab(tab_id);
  return t ? t->title : "Tevaro ERP";
}

ui::Node sidebar_view(const SidebarProps& props) {
  std::vector<ui::Node> main_items, bottom_items;
  // The conditional yields the chosen vector itself, not a copy, so each item lands in one of the
  // two lists, in table order.
  for (const auto& tab : kTabs)
    (tab.bottom ? bottom_items : main_items).push_back(item(tab, props));

  auto set_collapsed = props.set_collapsed;
  bool collapsed = props.collapsed;
  ui::Node top = ui::el("div").cls(
      "h-16 flex items-center gap-2 px-4 border-b border-slate-200 dark:border-slate-800");
  // When collapsed, the header keeps only the toggle button.
  if (!collapsed) {
    top.child(
        ui::el("div")
            .cls("flex items-center gap-2 min-w-0 flex-1")
            .child(ui::el("span")
                       .cls("w-8 h-8 shrink-0 rounded-lg bg-blue-600 text-white flex items-center "
                            "justify-center")
                       .child(icon("production", "w-4 h-4")))
            .child(ui::el("span")
                       .cls("block max-w-[180px] truncate font-bold tracking-tight text-slate-900 "
                            "dark:text-white")
                       .title(props.company)
                       .text(props.company)));
  }
  top.child(
      ui::el("button")
          .attr("type", "button")
          .title(collapsed ? "Розгорнути меню" : "Згорнути меню")
          .cls(
              "p-1.5 rounded-lg text-slate-500 hover:bg-slate-100 dark:hover:bg-slate-800 shrink-0")
          .cls_if(collapsed, "mx-auto")
          .on_click([set_collapsed, collapsed] {
            // Sends the opposite of the state this bar was drawn with; a second click before a
            // redraw sends the same value again.
            if (set_collapsed) set_collapsed(!collapsed);
          })
          .child(icon(collapsed ? "expand" : "collapse", "w-5 h-5")));

  // In the default Tailwind scale the width is 4rem collapsed and 16rem open. The nav takes the
  // free height (flex-1), which holds the bottom items at the lower edge.
  return ui::el("aside")
      .cls(
          "fixed inset-y-0 left-0 z-40 flex flex-col border-r border-slate-200 bg-white "
          "transition-[width] duration-300 "
          "dark:border-slate-800 dark:bg-slate-900")
      .cls_if(collapsed, "w-16")
      .cls_if(!collapsed, "w-64")
      .child(std::move(top))
      .child(ui::el("nav")
                 .cls("flex-1 px-2 py-4 space-y-1")
                 // Scrolling would clip the hover labels of the collapsed bar.
                 .cls_if(collapsed, "overflow-visible")
                 .cls_if(!collapsed, "overflow-y-auto")
                 .children(std::move(main_items)))
      .child(ui::el("div")
                 .cls("px-2 py-4 space-y-1 border-t border-slate-200 dark:border-slate-800")
                 .children(std::move(bottom_items)));
}

}  // namespace frame
