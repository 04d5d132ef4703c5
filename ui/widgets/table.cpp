/*
 * Draws the DOM of a table that keeps only a window of a long list's rows. A viewport turns the
 * scroll position and a row count into a slice, the caller builds the rows of that slice, and
 * table_frame sets them in a scroll box under a header, with spacer rows standing for the rest.
 * Scroll events go out through the caller's callback, which can ask the viewport whether the
 * window moved. Slice, rows and row height must agree, or the spacers misstate the list's length.
 */
#include "ui/widgets/table.hpp"

#include <cmath>

#include "ui/core/format.hpp"
#include "ui/widgets/states.hpp"

namespace widgets {

namespace {

// The background is opaque so that body rows passing under the sticky header do not show through.
constexpr const char* kHeadClasses =
    "sticky top-0 z-10 bg-slate-100 dark:bg-slate-800 px-4 py-3 text-left text-xs font-semibold "
    "uppercase tracking-wide text-slate-600 dark:text-slate-300 whitespace-nowrap";
// The action column stays at the right edge over the scrolled cells.
constexpr const char* kStickyRight =
    "sticky right-0 bg-white dark:bg-slate-900 shadow-[-8px_0_8px_-8px_rgba(0,0,0,0.15)]";

std::string px(double v) {
  return ui::fmt_fixed(v, 0) + "px";
}

// One empty cell spans the whole row, and aria-hidden keeps the filler from being announced as
// data.
ui::Node spacer(const char* key, double height, std::size_t columns) {
  return ui::el("tr")
      .key(key)
      .attr("aria-hidden", "true")
      .style("height:" + px(height))
      .child(ui::el("td").attr("colspan", std::to_string(columns)).cls("p-0"));
}

}  // namespace

// For a given column the clicks alternate: "code" sorts ascending, then descending, then ascending
// again, without passing through load order.
void SortState::click(const std::string& column_key) {
  if (key == column_key) {
    descending = !descending;
  } else {
    key = column_key;
    descending = false;
  }
}

Viewport::Slice Viewport::slice(std::size_t total) const {
  Slice s;
  // Both spacer heights stay 0 here, so table_frame adds no spacers and scrolling cannot change
  // the slice.
  if (total <= kWindowFrom) {
    s.last = total;
    return s;
  }
  // Row height and margin are divisors in this method, so both must be above zero. With 49 px
  // rows, a scroll of 245000 px gives row 5000.
  auto first_visible = static_cast<std::size_t>(std::max(0.0, std::floor(m_top / m_row_height)));
  // The extra row covers a view that starts partway through a row: 720 / 49 rounds up to 15, plus
  // 1 makes 16.
  auto visible = static_cast<std::size_t>(std::ceil(m_height / m_row_height)) + 1;
  // Windows start on a multiple of the margin, so small scrolls change nothing.
  std::size_t first = first_visible > m_margin ? first_visible - m_margin : 0;
  // With a margin of 8, a first visible row of 1015 gives 1007 above, then 1000 here.
  first -= first % m_margin;
  // m_top can lie past the end of a list that has since become shorter. Without this clamp last
  // would be raised past total below, and the unsigned total - last would wrap around.
  first = std::min(first, total);
  std::size_t last = std::min(total, first_visible + visible + m_margin);
  // Rounds up to a multiple of the margin; the outer remainder leaves an exact multiple alone, so
  // 5022 becomes 5024 and 24 stays 24. Rounding can pass the end of the list, hence the second
  // min.
  last = std::min(total, last + (m_margin - last % m_margin) % m_margin);
  if (last < first) last = first;
  s.first = first;
  s.last = last;
  s.top = static_cast<double>(first) * m_row_height;
  s.bottom = static_cast<double>(total - last) * m_row_height;
  return s;
}

// The new position is stored even when the answer is false, so the next slice starts from it. Both
// slices use the same total, so they differ only through position or height.
bool Viewport::scrolled(double scroll_top, double client_height, std::size_t total) {
  Slice before = slice(total);
  m_top = std::max(0.0, scroll_top);
  // A reported height of 0 keeps the last known one; otherwise the window would shrink to little
  // more than its margins.
  if (client_height > 0) m_height = client_height;
  Slice after = slice(total);
  return before.first != after.first || before.last != after.last;
}

ui::Node text_cell(std::string text, std::string_view classes) {
  // Replaced before both uses, so the tooltip of an empty value is the dash too.
  if (text.empty()) text = "—";
  return ui::el("td")
      .cls("px-4 py-2 align-middle")
      .cls(classes)
      .child(ui::el("div").cls("max-w-[16rem] truncate").title(text).text(text));
}

// The button has no click handler of its own, so the row must supply one. With an empty `state`
// the value of `on` goes into a plain data attribute and no ARIA state is set.
ui::Node row_button_cell(std::string text, std::string_view state, bool on,
                         std::string_view classes) {
  if (text.empty()) text = "—";
  return ui::el("td")
      .cls("px-4 py-2 align-middle")
      .cls(classes)
      .child(
          ui::el("button")
              .attr("type", "button")
              .attr(state.empty() ? "data-row-button" : std::string(state), on ? "true" : "false")
              .cls("block max-w-[16rem] truncate text-left rounded focus:outline-none "
                   "focus-visible:ring-2 focus-visible:ring-blue-500")
              .title(text)
              .text(text));
}

// An unchosen mark has no text, so aria-label is what names the button. The label is copied there
// first and moved into the tooltip afterwards; the other order would leave aria-label with a
// moved-from string.
ui::Node choice_mark_cell(bool chosen, std::string label) {
  return ui::el("td")
      .cls("px-4 py-2 w-8")
      .child(
          ui::el("button")
              .attr("type", "button")
              .attr("aria-pressed", chosen ? "true" : "false")
              .attr("aria-label", label)
              .title(std::move(label))
              .cls("w-5 h-5 flex items-center justify-center rounded border text-blue-600 "
                   "font-bold focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500")
              .cls_if(chosen, "border-blue-500")
              .cls_if(!chosen, "border-slate-300 dark:border-slate-600")
              .text(chosen ? "✓" : ""));
}

ui::Node node_cell(ui::Node content, std::string_view classes) {
  return ui::el("td").cls("px-4 py-2 align-middle").cls(classes).child(std::move(content));
}

ui::Node actions_cell(std::vector<ui::Node> buttons) {
  return ui::el("td")
      .attr("data-part", "actions")
      .cls("px-4 py-2 whitespace-nowrap text-right")
      .cls(kStickyRight)
      .child(ui::el("div").cls("flex justify-end gap-1").children(std::move(buttons)));
}

// The button holds only an icon, so the title doubles as its accessible name.
ui::Node icon_button(const char* title, const char* icon_name, const char* colour_classes,
                     ui::Callback<> pressed) {
  return ui::el("button")
      .attr("type", "button")
      .title(title)
      .attr("aria-label", title)
      .cls("p-2 rounded-lg transition-colors")
      .cls(colour_classes)
      .on_click([pressed = std::move(pressed)] { pressed(); })
      .child(icon(icon_name, "w-4 h-4"));
}

ui::Node table_frame(TableParts parts) {
  ui::Node head = ui::el("tr");
  for (const auto& c : parts.heads) {
    ui::Node th = ui::el("th").attr("scope", "col").cls(kHeadClasses);
    // Tested before the sort key, so a hidden column gets no sort button even if it has a key.
    if (c.hidden) {
      th.child(ui::el("span").cls("sr-only").text(c.title));
    } else if (c.sort_key.empty()) {
      th.text(c.title);
    } else {
      // The arrow is decoration hidden from screen readers, which get the state from aria-sort.
      // The click handler captures copies of the callback and key because `parts` is gone when the
      // click comes.
      bool active = parts.sort.key == c.sort_key;
      std::string arrow = active ? (parts.sort.descending ? " ↓" : " ↑") : " ↕";
      // A button inside the cell, so the sort is reachable from the keyboard.
      th.attr("aria-sort", active ? (parts.sort.descending ? "descending" : "ascending") : "none")
          .child(
              ui::el("button")
                  .attr("type", "button")
                  .cls("group inline-flex items-center uppercase tracking-wide font-semibold "
                       "cursor-pointer select-none hover:text-blue-600 focus:outline-none "
                       "focus-visible:ring-2 focus-visible:ring-blue-500 rounded")
                  .on_click([sort_by = parts.sort_by, key = c.sort_key] { sort_by(key); })
                  .child(ui::el("span").text(c.title))
                  .child(
                      ui::el("span")
                          .attr("aria-hidden", "true")
                          .cls_if(active, "text-blue-600")
                          .cls_if(!active,
                                  "opacity-0 group-hover:opacity-40 group-focus-visible:opacity-40")
                          .text(arrow)));
    }
    head.child(std::move(th));
  }
  // The corner cell sticks both to the top and to the right, so it needs a higher z-index than the
  // other headers that slide under it.
  if (parts.actions)
    head.child(ui::el("th")
                   .attr("scope", "col")
                   .attr("data-part", "actions")
                   .cls(kHeadClasses)
                   .cls("right-0 z-20 text-right")
                   .child(parts.actions_title.empty() ? ui::el("span").cls("sr-only").text("Дії")
                                                      : ui::text(parts.actions_title)));

  // The spacers' colspan must count the action column as well.
  std::size_t columns = parts.heads.size() + (parts.actions ? 1 : 0);
  std::vector<ui::Node> rows;
  rows.reserve(parts.rows.size() + 2);
  if (parts.slice.top > 0) rows.push_back(spacer("\x1ftop", parts.slice.top, columns));
  for (auto& r : parts.rows) {
    // The spacers assume this exact height for undrawn rows, so drawn rows are given it too; at 0
    // they keep their own.
    if (parts.row_height > 0) r.style("height:" + px(parts.row_height));
    rows.push_back(std::move(r));
  }
  // The key literal is split because "b" is a hex digit and would be read as part of the \x1f
  // escape; the "t" of the top spacer's key is not.
  if (parts.slice.bottom > 0)
    rows.push_back(
        spacer("\x1f"
               "bottom",
               parts.slice.bottom, columns));

  return ui::el("div")
      .attr("data-part", "table-scroll")
      .attr("tabindex", "0")
      .cls(
          "overflow-auto max-h-[70vh] focus:outline-none focus-visible:ring-2 "
          "focus-visible:ring-blue-500")
      .on_scroll([scrolled = std::move(parts.scrolled)](const ui::Event& e) {
        scrolled(e.scroll_top, e.client_height);
      })
      .child(ui::el("table")
                 .cls("min-w-full text-sm text-slate-800 dark:text-slate-200")
                 .child(ui::el("thead").child(std::move(head)))
                 .child(ui::el("tbody")
                            .reuse_rows()
                            .cls("divide-y divide-slate-200 dark:divide-slate-700")
                            .children(std::move(rows))));
}

// `row` is called only during this call and only for indices in the window. Sorting and actions
// stay unset, so heads with a sort key need the caller to fill in sort_by afterwards.
TableParts windowed_parts(std::vector<HeadCell> heads, const Viewport& port, std::size_t total,
                          ui::Callback<double, double> scrolled,
                          const std::function<ui::Node(std::size_t)>& row) {
  TableParts parts;
  parts.heads = std::move(heads);
  parts.scrolled = std::move(scrolled);
  parts.slice = port.slice(total);
  parts.row_height = port.row_height();
  parts.rows.reserve(parts.slice.last - parts.slice.first);
  for (std::size_t i = parts.slice.first; i < parts.slice.last; ++i) parts.rows.push_back(row(i));
  return parts;
}

}  // namespace widgets
