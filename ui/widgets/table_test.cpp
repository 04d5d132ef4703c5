/*
 * Mounts small components in a test harness and checks the table through the DOM they produce. One
 * component sorts and draws client records through the typed table; the other builds its rows
 * through windowed_parts and table_frame directly. The tests scroll or click, let the harness
 * settle, then look at rows, spacers, attributes and the component's own fields. Expected windows
 * follow from the viewport's constants: 49 px rows, a margin of 8 and a starting height of 720 px.
 */
#include "ui/widgets/table.hpp"

#include <gtest/gtest.h>

#include "ui/core/json.hpp"
#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;
using ui::testing::Element;
using ui::testing::Harness;

// A list of clients the way a workspace builds one.
class ClientList final : public ui::Component {
 public:
  // Codes fall as ids rise (1000, 999, 998...), so sorting by code ascending reverses the load
  // order and shows that a sort took place.
  explicit ClientList(int count) {
    for (int i = 0; i < count; ++i)
      m_rows.push_back({{"id", i}, {"name", "Клієнт " + std::to_string(i)}, {"code", 1000 - i}});
    m_table.set_actions([self = m_self](const Json& r) {
      // The id is read while the row is built, so the click handler holds a number and no
      // reference to the record.
      std::int64_t id = ui::jint(r, "id", 0);
      return std::vector<ui::Node>{
          widgets::icon_button("Редагувати", "edit", "text-blue-600",
                               self.bind([id](ClientList& c) { c.opened = id; }))};
    });
  }
  // The sort reorders pointers into m_rows, not the records, so load order survives for the next
  // draw.
  ui::Node view() const override {
    std::vector<const Json*> rows;
    for (const auto& r : m_rows) rows.push_back(&r);
    // Gives ascending order only; order() reverses the test itself when the sort is descending.
    m_table.order(rows, [](const Json& a, const Json& b, const std::string& key) {
      double x = ui::jnum(a, key, 0), y = ui::jnum(b, key, 0);
      return x < y ? -1 : (x > y ? 1 : 0);
    });
    return ui::el("div").child(m_table.view(rows));
  }
  std::vector<Json> m_rows;
  std::int64_t opened = -1;
  ui::Handle<ClientList> m_self = handle(this);
  widgets::Table<Json> m_table{
      {{"Назва", "name", [](const Json& r) { return ui::jtext(r, "name"); }, {}, ""},
       {"Код", "code", [](const Json& r) { return ui::jtext(r, "code"); }, {}, "font-mono"}},
      [](const Json& r) { return ui::jtext(r, "id"); }};
};

// The tbody check leaves out the header row, and the aria-hidden check leaves out the spacers.
std::size_t data_rows(Harness& h) {
  std::size_t n = 0;
  for (auto& tr : h.dom.by_tag("tr"))
    if (!tr.has_attr("aria-hidden") && tr.parent().tag() == "tbody") ++n;
  return n;
}

// The index counts the spacers that exist, in DOM order. At the top of a list only the lower one
// is drawn, so index 0 is then the space below; a missing spacer counts as 0 px.
double spacer_height(Harness& h, std::size_t index) {
  std::vector<double> heights;
  for (auto& tr : h.dom.by_tag("tr"))
    if (tr.has_attr("aria-hidden"))
      heights.push_back(std::stod(tr.attr("style")->substr(7)));  // "height:NNNpx"
  return index < heights.size() ? heights[index] : 0;
}

// The default of 600 px differs from the viewport's initial 720, so the first scroll also changes
// how many rows fit: 14 instead of 16.
void scroll(Harness& h, double top, double height = 600) {
  ui::Event e(ui::EventType::scroll);
  e.scroll_top = top;
  e.client_height = height;
  h.dom.fire(h.dom.by_attr("data-part", "table-scroll").front(), e);
  h.settle();
}

TEST(Table, LongListKeepsOnlyTheWindowInTheDomWithTheFullHeight) {
  Harness h;
  h.mount<ClientList>(10000);
  // Before any scroll the slice is rows 0 to 23: 16 visible plus a margin of 8.
  std::size_t shown = data_rows(h);
  EXPECT_GT(shown, 10u);
  EXPECT_LT(shown, 100u) << "only the rows in view and a margin";
  EXPECT_TRUE(h.has_text("Клієнт 0"));
  EXPECT_FALSE(h.has_text("Клієнт 9999"));
  double row = widgets::Viewport::kRowHeight;
  // With 24 rows drawn the lower spacer is 9976 * 49 = 488824 px.
  EXPECT_DOUBLE_EQ(spacer_height(h, 0), (10000.0 - static_cast<double>(shown)) * row)
      << "the spacer below stands for every row not drawn";

  // The window becomes rows 4992 to 5023, which is 32 rows.
  scroll(h, 5000 * row);
  EXPECT_TRUE(h.has_text("Клієнт 5000"));
  EXPECT_FALSE(h.has_text("Клієнт 0"));
  EXPECT_LT(data_rows(h), 100u);
  // 244608 px above, 243824 px below and 32 * 49 = 1568 px of rows add up to 490000 px, the height
  // of all 10000 rows.
  double above = spacer_height(h, 0), below = spacer_height(h, 1);
  EXPECT_DOUBLE_EQ(above + below + static_cast<double>(data_rows(h)) * row, 10000 * row);
}

TEST(Table, ScrollingKeepsTheNodesOfRowsThatStayInView) {
  Harness h;
  h.mount<ClientList>(10000);
  double row = widgets::Viewport::kRowHeight;
  // Draws rows 992 to 1023, so row 1010 is present.
  scroll(h, 1000 * row);
  Element kept = h.find_text("Клієнт 1010");
  std::size_t renders = h.app().render_count();
  scroll(h, 1000 * row + 3);  // a few pixels: the window stays
  EXPECT_EQ(h.app().render_count(), renders) << "no redraw while the window is the same";
  // The window moves to rows 1000 to 1039. Row 1010 is in both windows, so its key lets the same
  // element be kept.
  scroll(h, 1015 * row);
  EXPECT_EQ(h.find_text("Клієнт 1010"), kept) << "a row still in view keeps its element";
}

TEST(Table, SortsByColumnAndFlipsOnTheSecondClick) {
  Harness h;
  // Five rows are drawn whole with no spacers, so the first child of tbody is a data row.
  auto& list = h.mount<ClientList>(5);
  h.click_text("Код");
  EXPECT_EQ(list.m_table.sort(), (widgets::SortState{"code", false}));
  // Finding the name at position 0 means the row's text starts with it. Client 4 has the lowest
  // code, 996, and leads when ascending; client 0, with 1000, leads after the flip.
  EXPECT_EQ(h.dom.by_tag("tbody").front().children().front().text().find("Клієнт 4"), 0u);
  h.click_text("Код");
  EXPECT_EQ(h.dom.by_tag("tbody").front().children().front().text().find("Клієнт 0"), 0u);
  // The title is a span inside the button, and the button sits in the th that carries aria-sort.
  ui::testing::Element sort_button = h.find_text("Код").parent();
  EXPECT_EQ(sort_button.tag(), "button") << "the sort is reachable from the keyboard";
  EXPECT_EQ(sort_button.parent().attr("aria-sort"), "descending");
}

TEST(Table, ActionColumnIsStickyAndActsOnItsOwnRow) {
  Harness h;
  auto& list = h.mount<ClientList>(3);
  auto actions = h.dom.by_attr("data-part", "actions");
  ASSERT_EQ(actions.size(), 4u) << "the header and three rows";
  for (auto& a : actions) EXPECT_TRUE(a.has_class("sticky") && a.has_class("right-0"));
  // Index 1 is the second row's button, whose captured id is 1; `opened` starts at -1, so a click
  // that did nothing would show.
  h.click_title("Редагувати", 1);
  EXPECT_EQ(list.opened, 1);
}

TEST(Table, LongTextIsTruncatedWithItsFullTextAsTooltip) {
  Harness h;
  auto& list = h.mount<ClientList>(1);
  std::string long_name(300, 'x');
  list.m_rows[0]["name"] = long_name;
  // The record was changed directly, outside any handler, so the test has to ask for the redraw.
  h.app().request_render();
  h.settle();
  Element cell = h.find_text(long_name);
  EXPECT_TRUE(cell.has_class("truncate"));
  EXPECT_EQ(cell.attr("title"), long_name);
  EXPECT_EQ(h.dom.by_attr("data-part", "table-scroll").front().attr("tabindex"), "0")
      << "the scroll box is reachable from the keyboard";
}

}  // namespace

namespace {

// A list whose rows are chosen by a click, drawn through windowed_parts.
class ChoiceList final : public ui::Component {
 public:
  ui::Node view() const override {
    // Three rows are drawn whole, so there is no window for a scroll callback to follow. The row
    // builder may capture `this` because it runs during the call; the click handler outlives the
    // call and goes through the handle.
    widgets::TableParts parts = widgets::windowed_parts(
        {{"Вибрано", "", true}, {"Назва"}}, m_port, 3, nullptr, [this](std::size_t i) {
          std::string name = "Замовлення " + std::to_string(i);
          return ui::el("tr")
              .key(name)
              .on_click(m_self.bind([i](ChoiceList& c) {
                // `chosen` is a plain field, so the redraw must be requested for the mark to move.
                c.chosen = static_cast<int>(i);
                c.invalidate();
              }))
              .child(widgets::choice_mark_cell(chosen == static_cast<int>(i), "Вибрати " + name))
              .child(widgets::text_cell(name));
        });
    // Turns on only the header cell, as these rows carry no action cell; the empty title selects
    // the fallback name for screen readers.
    parts.actions = true;  // untitled
    return widgets::table_frame(std::move(parts));
  }
  // -1 matches no row index, so nothing is marked at first.
  int chosen = -1;
  widgets::Viewport m_port;
  ui::Handle<ChoiceList> m_self = handle(this);
};

TEST(Table, UntitledColumnsAreNamedForScreenReadersAndTheMarkChoosesItsRow) {
  Harness h;
  auto& list = h.mount<ChoiceList>();
  std::vector<std::string> heads;
  for (auto& th : h.dom.by_tag("th")) {
    heads.push_back(th.text());
    // Each header except the visible one must hold its name in a single sr-only child.
    if (th.text() != "Назва") {
      ASSERT_EQ(th.children().size(), 1u);
      EXPECT_TRUE(th.children().front().has_class("sr-only")) << th.text();
    }
  }
  EXPECT_EQ(heads, (std::vector<std::string>{"Вибрано", "Назва", "Дії"}));

  Element mark = h.find_title("Вибрати Замовлення 1");
  EXPECT_EQ(mark.tag(), "button");
  // The mark has no handler itself, so `chosen` can become 1 only if the click bubbles to the row.
  h.click(mark);
  EXPECT_EQ(list.chosen, 1) << "the mark's press reaches the row";
  // Looked up again, since the click redraws the list.
  EXPECT_EQ(h.find_title("Вибрати Замовлення 1").attr("aria-pressed"), "true");
  EXPECT_EQ(h.find_title("Вибрати Замовлення 1").text(), "✓");
}

}  // namespace
