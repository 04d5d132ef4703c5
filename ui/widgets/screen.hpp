#pragma once
// The frame of a list screen (the prepress queue, the approvals, the order
// register, the warehouse's lists): a header with the screen's title, its
// line and its buttons, a search row, the failure of the last request, the
// list in its box and the dialog open over it.
//
//   return widgets::list_screen({
//       .head = widgets::screen_header(widgets::screen_title("Замовлення препресу"),
//                                      "Підготовка та затвердження макетів...", {buttons}),
//       .search = widgets::search_row("Шукати клієнта, замовлення...", m_search, typed,
//                                     "Всього в роботі: 3"),
//       .error = m_error,
//       .list = table_view(),
//       .dialog = m_editor ? m_editor->view() : ui::none()});

#include <string>
#include <vector>

#include "ui/core/handle.hpp"
#include "ui/core/node.hpp"
#include "ui/widgets/table.hpp"

namespace widgets {

// A screen's title (h2).
ui::Node screen_title(std::string text);
// The title with its line under it, and the buttons at the right.
ui::Node screen_header(ui::Node title, std::string line, std::vector<ui::Node> buttons = {});

// The search field of a list (labelled by its placeholder) with, when
// given, the count of what the list holds beside it.
ui::Node search_field(std::string placeholder, std::string value,
                      ui::Callback<const std::string&> typed, std::string_view width = "w-80");
ui::Node search_row(std::string placeholder, std::string value,
                    ui::Callback<const std::string&> typed, std::string count = {});

// "Оновити" (or another text) with the refresh icon, spinning while loading.
ui::Node refresh_button(bool loading, ui::Callback<> pressed, std::string text = "Оновити");

// The red box of a failed request; nothing when the text is empty.
ui::Node error_box(const std::string& text);

// A table in the rounded box of a list.
ui::Node boxed(ui::Node table);

struct ListScreen {
  ui::Node head;
  ui::Node search;
  std::string error;
  ui::Node list;
  ui::Node dialog;
};
ui::Node list_screen(ListScreen screen);

}  // namespace widgets
