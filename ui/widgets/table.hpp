#pragma once
// A table of typed rows: columns, a sort state, rows keyed by id, and a
// window over long lists.
//
//   widgets::Table<ui::Json> m_table{{
//       {"Код", "clientCode", [](const ui::Json& r) { return ui::jtext(r, "clientCode"); }},
//       {"Назва компанії", "name", [](const ui::Json& r) { return ui::jtext(r, "name"); }},
//   }, [](const ui::Json& r) { return ui::jtext(r, "id"); }};
//   m_table.set_actions([self = m_self](const ui::Json& r) { return edit_and_delete(...); });
//   ...
//   m_table.view(rows)   // rows: filtered, in display order (order() sorts them)
//
// Only the rows in view plus a margin exist in the DOM (spacer rows keep the
// total height right); the scroll box is keyboard reachable (tabindex 0), its
// header sticky, the action column sticky at the right edge. A text cell is
// one line, truncated, with its full text as a tooltip. Rows are built from
// their record only when they are in the window, and handlers capture what
// they need (an id), never a copy of the record.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/core/node.hpp"

namespace widgets {

// Which column orders a list, and which way. An empty key: load order.
struct SortState {
  std::string key;
  bool descending = false;
  // A click on a column: the same column flips the direction, another one
  // starts ascending.
  void click(const std::string& column_key);
  bool operator==(const SortState&) const = default;
};

// The rows of a long list that exist in the DOM.
class Viewport {
 public:
  static constexpr double kRowHeight = 49;        // px: one line of text plus icon buttons
  static constexpr std::size_t kMargin = 8;       // rows kept above and below the view
  static constexpr std::size_t kWindowFrom = 60;  // shorter lists are drawn whole

  // `margin`: rows kept above and below the view; tall rows need fewer.
  explicit Viewport(double row_height = kRowHeight, std::size_t margin = kMargin)
      : m_row_height(row_height), m_margin(margin) {}

  struct Slice {
    std::size_t first = 0, last = 0;  // rows [first, last)
    double top = 0, bottom = 0;       // px of the spacers above and below
  };
  Slice slice(std::size_t total) const;
  // The box scrolled; true when the rows in the window change.
  bool scrolled(double scroll_top, double client_height, std::size_t total);
  // A new list starts at its top.
  void reset() { m_top = 0; }
  double row_height() const { return m_row_height; }

 private:
  double m_row_height;
  std::size_t m_margin;
  double m_top = 0;
  double m_height = 720;  // until the box reports its own
};

// The untyped part of a table (what Table<Row> draws with).
struct HeadCell {
  std::string title;
  std::string sort_key = {};  // empty: not sortable
  bool hidden = false;        // a column that shows no title: read by screen readers only
};
struct TableParts {
  std::vector<HeadCell> heads;
  bool actions = false;
  std::string actions_title;  // empty: "Дії" for screen readers only
  SortState sort;
  ui::Callback<const std::string&> sort_by;  // a sortable header clicked
  ui::Callback<double, double> scrolled;     // scrollTop, clientHeight
  Viewport::Slice slice;
  std::vector<ui::Node> rows;                // the rows of the slice
  double row_height = Viewport::kRowHeight;  // 0: rows keep their own height
};
ui::Node table_frame(TableParts parts);
// The parts of a list drawn through a viewport: plain column titles, and
// the rows of the window, row(i) for i in [0, total).
TableParts windowed_parts(std::vector<HeadCell> heads, const Viewport& port, std::size_t total,
                          ui::Callback<double, double> scrolled,
                          const std::function<ui::Node(std::size_t)>& row);
// The scroll handler of a list drawn through `port`, a viewport of the
// component behind `self`: the window follows the box, and the component's
// part is redrawn only when the rows in the window change.
template <class C>
ui::Callback<double, double> follow_scroll(const ui::Handle<C>& self, Viewport C::*port,
                                           std::size_t total) {
  return self.bind([port, total](C& c, double top, double height) {
    if ((c.*port).scrolled(top, height, total))
      ui::request_render(static_cast<const ui::Component*>(&c));
  });
}
// A one-line cell: truncated, the full text as its tooltip; "—" for "".
ui::Node text_cell(std::string text, std::string_view classes = "");
// A cell of any content.
ui::Node node_cell(ui::Node content, std::string_view classes = "");
// The first cell of a row that a click chooses or opens: its text is a
// button (Tab reaches it, Enter and Space press it) whose press bubbles to
// the row's own click handler. `state` is the button's ARIA state
// ("aria-pressed" for a chosen row, "aria-expanded" for a group's head,
// empty for a row that opens something).
ui::Node row_button_cell(std::string text, std::string_view state, bool on,
                         std::string_view classes = "");
// The mark column of a list whose rows are chosen by a click: "✓" on the
// chosen row, and a button (named by `label`) that chooses it from the
// keyboard, its press bubbling to the row's click handler.
ui::Node choice_mark_cell(bool chosen, std::string label);
// The sticky action cell at the right edge.
ui::Node actions_cell(std::vector<ui::Node> buttons);
// An icon button of an action cell ("edit", "delete"...), titled for
// screen readers and tooltips.
ui::Node icon_button(const char* title, const char* icon_name, const char* colour_classes,
                     ui::Callback<> pressed);

template <class Row>
class Table {
 public:
  struct Column {
    std::string title;
    std::string sort_key;                         // empty: not sortable
    std::function<std::string(const Row&)> text;  // a one-line text cell...
    std::function<ui::Node(const Row&)> node;     // ...or a cell of its own (td included)
    std::string classes;                          // extra classes of a text cell
  };
  using KeyOf = std::function<std::string(const Row&)>;
  using ActionsOf = std::function<std::vector<ui::Node>(const Row&)>;

  Table(std::vector<Column> columns, KeyOf key_of)
      : m_columns(std::move(columns)), m_key_of(std::move(key_of)) {
    m_self = m_life.handle(this);
  }
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // The buttons of the sticky "Дії" column.
  void set_actions(ActionsOf actions, std::string title = "Дії") {
    m_actions = std::move(actions);
    m_actions_title = std::move(title);
  }
  const SortState& sort() const { return m_sort; }
  void set_sort(SortState sort) { m_sort = std::move(sort); }
  // A new list: back to its top.
  void reset_scroll() { m_viewport.reset(); }

  // Sorts rows (stably) by the current sort with compare(a, b, key) < 0
  // meaning a before b.
  template <class Compare>
  void order(std::vector<const Row*>& rows, Compare compare) const {
    if (m_sort.key.empty()) return;
    std::stable_sort(rows.begin(), rows.end(), [&](const Row* a, const Row* b) {
      int c = compare(*a, *b, m_sort.key);
      return m_sort.descending ? c > 0 : c < 0;
    });
  }

  ui::Node view(const std::vector<const Row*>& rows) const {
    TableParts parts;
    for (const auto& c : m_columns) parts.heads.push_back({c.title, c.sort_key});
    parts.actions = static_cast<bool>(m_actions);
    parts.actions_title = m_actions_title;
    parts.sort = m_sort;
    parts.sort_by = m_self.bind([](Table& t, const std::string& key) {
      t.m_sort.click(key);
      ui::request_render();
    });
    std::size_t total = rows.size();
    parts.scrolled = m_self.bind([total](Table& t, double top, double height) {
      if (t.m_viewport.scrolled(top, height, total)) ui::request_render();
    });
    parts.slice = m_viewport.slice(total);
    parts.row_height = m_viewport.row_height();
    parts.rows.reserve(parts.slice.last - parts.slice.first);
    for (std::size_t i = parts.slice.first; i < parts.slice.last; ++i) {
      const Row& r = *rows[i];
      ui::Node tr =
          ui::el("tr").key(m_key_of(r)).cls("hover:bg-slate-50 dark:hover:bg-slate-800/60");
      for (const auto& c : m_columns)
        tr.child(c.node ? c.node(r) : text_cell(c.text ? c.text(r) : std::string(), c.classes));
      if (m_actions) tr.child(actions_cell(m_actions(r)));
      parts.rows.push_back(std::move(tr));
    }
    return table_frame(std::move(parts));
  }

 private:
  std::vector<Column> m_columns;
  KeyOf m_key_of;
  ActionsOf m_actions;
  std::string m_actions_title = "Дії";
  SortState m_sort;
  Viewport m_viewport;
  ui::Handle<Table> m_self;  // from m_life, in the constructor
  ui::Lifetime m_life;
};

}  // namespace widgets
