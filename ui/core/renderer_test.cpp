/*
 * Checks that the renderer turns a tree of nodes into the right DOM and, on later renders, changes
 * that DOM in place instead of building it again. A test renders a first tree into a fresh
 * TestDom, takes handles, node ids or counters from it, renders a second tree through the same
 * Renderer and compares. The Renderer carries state from one render to the next, so the order of
 * the render calls is part of what is tested. Small builders make the lists, whose keys come from
 * integer ids, so an expected result can be written as a plain vector of ids.
 */
#include "ui/core/renderer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ui/core/testing/harness.hpp"
#include "ui/core/testing/test_dom.hpp"

namespace {

using ui::testing::Element;
using ui::testing::TestDom;

// The key depends on the id alone, so the same id in two trees names the same row to the diff
// wherever it stands. Callers pass distinct ids, since a repeated one would give two siblings the
// same key. An empty vector gives a ul without rows.
ui::Node list_of(const std::vector<int>& ids) {
  std::vector<ui::Node> items;
  for (int id : ids)
    items.push_back(
        ui::el("li").key("row-" + std::to_string(id)).text("Рядок " + std::to_string(id)));
  return ui::el("ul").children(std::move(items));
}

// Reads the children in DOM order, so one comparison against the result checks content, count and
// order together.
std::vector<std::string> texts(Element parent) {
  std::vector<std::string> out;
  for (const auto& c : parent.children()) out.push_back(c.text());
  return out;
}

TEST(Renderer, ReorderedKeyedListKeepsItsDomNodes) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(list_of({1, 2, 3, 4, 5}));
  // This handle is read again after the second render, so the test also relies on the ul itself
  // being patched and not replaced.
  Element ul = dom.by_tag("ul").front();
  std::map<std::string, ui::DomRef> before;
  // Node ids are filed by text because positions change in the reorder. The text is what links a
  // row after the render to the node that showed it before.
  for (const auto& c : ul.children()) before[c.text()] = c.id();
  std::size_t created = dom.created_count();

  r.render(list_of({5, 3, 1, 4, 2}));

  EXPECT_EQ(texts(ul),
            (std::vector<std::string>{"Рядок 5", "Рядок 3", "Рядок 1", "Рядок 4", "Рядок 2"}));
  for (const auto& c : ul.children()) EXPECT_EQ(c.id(), before[c.text()]) << c.text();
  EXPECT_EQ(dom.created_count(), created) << "a reorder must not create nodes";
}

TEST(Renderer, RandomShufflesOfKeyedListsMatchTheTree) {
  // Insertions, removals and moves together, checked against the DOM.
  std::mt19937 rng(42);
  // One DOM and one renderer serve all the rounds, so each render is diffed against the list left
  // by the round before and an error in the DOM would carry forward.
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  for (int round = 0; round < 300; ++round) {
    std::vector<int> next;
    for (int i = 0; i < 12; ++i)
      if (rng() % 3 != 0) next.push_back(i);
    // How shuffle draws from the generator is left to the standard library, so the same seed can
    // give other orders on another library. The checks below hold for any order.
    std::shuffle(next.begin(), next.end(), rng);
    std::map<int, ui::DomRef> kept;
    // Before the first render there is no ul, and front() needs one.
    if (round > 0) {
      for (const auto& c : dom.by_tag("ul").front().children())
        kept[std::stoi(c.text().substr(11))] = c.id();
    }
    // The old ids have to be collected before this call, because the render changes the very rows
    // they are read from.
    r.render(list_of(next));
    Element ul = dom.by_tag("ul").front();
    std::vector<std::string> want;
    for (int id : next) want.push_back("Рядок " + std::to_string(id));
    ASSERT_EQ(texts(ul), want) << "round " << round;
    for (const auto& c : ul.children()) {
      // The prefix takes 11 bytes in UTF-8, five Cyrillic letters of two bytes each and a space,
      // so substr(11) of "Рядок 7" leaves "7".
      int id = std::stoi(c.text().substr(11));
      // Only rows present in both rounds must keep their node. For an id that has just come in,
      // there is no earlier node to compare with.
      if (kept.count(id)) {
        ASSERT_EQ(c.id(), kept[id]) << "round " << round << " row " << id;
      }
    }
  }
}

TEST(Renderer, MarkupInTextStaysText) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(ui::el("p").text("<script>alert(1)</script>"));
  Element p = dom.by_tag("p").front();
  // A single text child shows that the string was not parsed: parsed markup would have left a
  // script element here, which the last check also rules out.
  ASSERT_EQ(p.children().size(), 1u);
  EXPECT_TRUE(p.children().front().is_text());
  EXPECT_EQ(p.text(), "<script>alert(1)</script>");
  EXPECT_TRUE(dom.by_tag("script").empty());
}

TEST(Renderer, AttributesAndClassesFollowTheTree) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(ui::el("button").cls("px-3").attr("title", "Оновити").flag("disabled", true).text("A"));
  Element b = dom.by_tag("button").front();
  EXPECT_EQ(b.attr("title"), "Оновити");
  EXPECT_TRUE(b.has_attr("disabled"));
  EXPECT_TRUE(b.has_class("px-3"));

  // The second tree leaves out the class and the flag. Leaving something out has to remove it from
  // the DOM, and the class attribute must go entirely, not stay behind empty.
  r.render(ui::el("button").attr("title", "Інше").text("A"));
  EXPECT_EQ(b.attr("title"), "Інше");
  EXPECT_FALSE(b.has_attr("disabled"));
  EXPECT_FALSE(b.has_attr("class"));
}

TEST(Renderer, PropertiesAreSetAsPropertiesAndCleared) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(ui::el("input").value("12").checked(true).disabled(true));
  Element in = dom.by_tag("input").front();
  EXPECT_EQ(in.value(), "12");
  // The value must reach the input as a live property. An attribute would only set the default,
  // which stops showing once the user has typed.
  EXPECT_FALSE(in.has_attr("value"));
  EXPECT_TRUE(in.checked());
  // checked and disabled are not set to false here but left out, so the renderer has to reset
  // properties that the new tree no longer mentions.
  r.render(ui::el("input").value("12"));
  EXPECT_FALSE(in.checked());
  EXPECT_FALSE(in.disabled());
}

TEST(Renderer, ControlledValueIsRestoredAfterTyping) {
  // The view keeps the old value (state rejected the input): the screen follows the state.
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(ui::el("input").value("abc"));
  Element in = dom.by_tag("input").front();
  dom.type(in, "abcd");
  // This tree equals the previous one, so comparing tree with tree finds nothing to do. The test
  // passes only if the value is also compared with, or written again to, the live input, which now
  // holds "abcd".
  r.render(ui::el("input").value("abc"));
  EXPECT_EQ(in.value(), "abc");
}

TEST(Renderer, SelectValueIsSetAfterItsOptions) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  // A select can only take a value that one of its options has, so the value must be applied after
  // the children are in place. "b" is the second option because a select falls back to the first,
  // and "a" would pass even if the value were lost.
  r.render(ui::el("select")
               .value("b")
               .child(ui::el("option").attr("value", "a").text("A"))
               .child(ui::el("option").attr("value", "b").text("B")));
  EXPECT_EQ(dom.by_tag("select").front().value(), "b");
}

TEST(Renderer, SvgElementsAreCreatedInTheSvgNamespace) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(ui::el("div").child(ui::svg("svg")
                                   .attr("viewBox", "0 0 400 120")
                                   .child(ui::svg("path").attr("d", "M0 110 L400 110"))));
  // The HTML parent is checked too, so the namespace must start at the svg element and not spread
  // to the div around it.
  EXPECT_FALSE(dom.by_tag("div").front().is_svg());
  EXPECT_TRUE(dom.by_tag("svg").front().is_svg());
  EXPECT_TRUE(dom.by_tag("path").front().is_svg());
  EXPECT_EQ(dom.by_tag("path").front().attr("d"), "M0 110 L400 110");
}

TEST(Renderer, DifferentTagReplacesTheNode) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  r.render(ui::el("div").child(ui::el("span").text("x")));
  // The id is saved as a plain reference because the span is gone after the next render and could
  // not be looked up by tag.
  ui::DomRef span = dom.by_tag("span").front().id();
  r.render(ui::el("div").child(ui::el("b").text("x")));
  EXPECT_TRUE(dom.by_tag("span").empty());
  EXPECT_NE(dom.by_tag("b").front().id(), span);
  EXPECT_EQ(dom.live_count(), 4u) << "root, div, b and its text; the old span is released";
}

TEST(Renderer, ReplacedHandlerFiresTheNewOneWithoutANewListener) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  std::vector<std::string> calls;
  r.render(ui::el("button").on_click([&] { calls.push_back("old"); }).text("Зберегти"));
  // Both handlers capture the same vector, so its content tells which closure ran. The old one
  // must not run even though the button element stays.
  r.render(ui::el("button").on_click([&] { calls.push_back("new"); }).text("Зберегти"));
  dom.click(dom.by_text("Зберегти").front());
  EXPECT_EQ(calls, std::vector<std::string>{"new"});
  // A third render that drops and then restores the handler listens only once
  // (the test DOM throws on a second listener).
  r.render(ui::el("button").text("Зберегти"));
  // This click must add nothing, since the tree now has no handler. If the old one were still
  // attached, a second "new" would show up in the last comparison.
  dom.click(dom.by_text("Зберегти").front());
  r.render(ui::el("button").on_click([&] { calls.push_back("again"); }).text("Зберегти"));
  dom.click(dom.by_text("Зберегти").front());
  EXPECT_EQ(calls, (std::vector<std::string>{"new", "again"}));
}

TEST(Renderer, ClickBubblesAndStopsWhereAsked) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  std::vector<std::string> calls;
  r.render(ui::el("tr")
               .on_click([&] { calls.push_back("row"); })
               .child(ui::el("td").child(
                   ui::el("button").text("Редагувати").on_click([&](const ui::Event& e) {
                     calls.push_back("edit");
                     e.stop_propagation();
                   })))
               .child(ui::el("td").text("Назва")));
  // This cell has no handler of its own, so "row" can only come from the event bubbling up to the
  // tr.
  dom.click(dom.by_text("Назва").front());
  // Without stop_propagation this click would go on to the tr and the calls would end with a
  // second "row".
  dom.click(dom.by_text("Редагувати").front());
  EXPECT_EQ(calls, (std::vector<std::string>{"row", "edit"}));
}

}  // namespace

namespace {

// Counts what the keyed diff does to the list itself.
struct Moves {
  std::size_t moved, removed, created;
};
// Works with differences because the renderer's counters run on over its renders and the first one
// must not count. Creations are taken from the DOM and not from the stats, so they cover text
// nodes as well as elements.
Moves apply(ui::Renderer& r, TestDom& dom, const std::vector<int>& before,
            const std::vector<int>& after) {
  r.render(list_of(before));
  auto s0 = r.stats();
  std::size_t c0 = dom.created_count();
  r.render(list_of(after));
  auto s1 = r.stats();
  return {s1.moved - s0.moved, s1.removed - s0.removed, dom.created_count() - c0};
}

TEST(Renderer, KeyedDiffMovesOnlyRowsOffTheLongestRun) {
  std::vector<int> all(10000);
  for (int i = 0; i < 10000; ++i) all[i] = i;
  std::vector<int> every_100th_dropped;
  // Drops 50, 150 and so on up to 9950, which is 100 of the 10000 rows, hence 200 removed nodes in
  // the table. The rest keep their order and nothing has to move.
  for (int i : all)
    if (i % 100 != 50) every_100th_dropped.push_back(i);
  std::vector<int> last_to_front = all;
  // Rotating through reverse iterators by one brings the last element to the front, giving 9999,
  // 0, 1 up to 9998. The rows 0 to 9998 are still in rising order, so one move is enough.
  std::rotate(last_to_front.rbegin(), last_to_front.rbegin() + 1, last_to_front.rend());
  std::vector<int> two_swapped = all;
  // The other 9998 rows still form a rising run, so just the two swapped ones have to move. A diff
  // that shifted everything between them would count thousands.
  std::swap(two_swapped[10], two_swapped[9000]);

  struct Case {
    const char* name;
    // A reference avoids copying 10000 ids per case. The vectors are locals declared above and
    // outlive the table.
    const std::vector<int>& after;
    std::size_t moved, removed_nodes, created_nodes;
  } cases[] = {
      // A removed row is an li and its text node: two nodes.
      {"every 100th row dropped", every_100th_dropped, 0, 200, 0},
      {"last row to the front", last_to_front, 1, 0, 0},
      {"two rows swapped", two_swapped, 2, 0, 0},
  };
  for (const auto& c : cases) {
    // A fresh DOM and renderer per case keep the rows of one case out of the next one's diff.
    TestDom dom;
    ui::Renderer r(dom, dom.root());
    Moves m = apply(r, dom, all, c.after);
    EXPECT_EQ(m.moved, c.moved) << c.name;
    EXPECT_EQ(m.removed, c.removed_nodes) << c.name;
    EXPECT_EQ(m.created, c.created_nodes) << c.name;
    std::vector<std::string> want;
    for (int id : c.after) want.push_back("Рядок " + std::to_string(id));
    EXPECT_EQ(texts(dom.by_tag("ul").front()), want) << c.name;
  }
}

// Rows of a window that reuses its elements: each row has a click handler
// naming its id.
ui::Node window_of(const std::vector<int>& ids, std::vector<int>* clicked) {
  std::vector<ui::Node> rows;
  // The id goes into the key, the attribute, the handler and the text, so a reused element that is
  // only partly patched shows up as a mismatch between them.
  for (int id : ids)
    rows.push_back(ui::el("li")
                       .key("row-" + std::to_string(id))
                       .attr("data-id", std::to_string(id))
                       .on_click([clicked, id] { clicked->push_back(id); })
                       .text("Рядок " + std::to_string(id)));
  return ui::el("ul").reuse_rows().children(std::move(rows));
}

TEST(Renderer, ReusedRowsPatchTheLeavingRowsIntoTheComingOnes) {
  std::vector<int> first37(37), other37(37);
  for (int i = 0; i < 37; ++i) {
    // The two windows share no id, so no key matches and each of the 37 rows has to be filled from
    // one that leaves.
    first37[i] = i;
    other37[i] = 1000 + i;
  }
  struct Case {
    const char* name;
    std::vector<int> before, after;
    std::size_t created_nodes, removed_nodes, moved;
  } cases[] = {
      // A search that changes the whole window: texts change, nodes stay.
      {"every row replaced", first37, other37, 0, 0, 0},
      {"rows kept, one replaced, one dropped", {1, 2, 3, 4, 5}, {1, 9, 3, 5}, 0, 2, 0},
      {"more rows came than left", {1, 2, 3}, {7, 2, 8, 9}, 2, 0, 0},
      {"the window shifted by two", {1, 2, 3, 4, 5}, {3, 4, 5, 6, 7}, 0, 0, 2},
  };
  // Going from 1 2 3 4 5 to 1 9 3 5, rows 2 and 4 leave and 9 comes. 9 takes over the element of 2
  // in place, and 4 goes with its text, two nodes. In the shifted window the elements of 1 and 2
  // become 6 and 7, and both must move to the end.
  for (const auto& c : cases) {
    TestDom dom;
    ui::Renderer r(dom, dom.root());
    std::vector<int> clicked;
    r.render(window_of(c.before, &clicked));
    auto s0 = r.stats();
    std::size_t c0 = dom.created_count();
    r.render(window_of(c.after, &clicked));
    EXPECT_EQ(dom.created_count() - c0, c.created_nodes) << c.name;
    EXPECT_EQ(r.stats().removed - s0.removed, c.removed_nodes) << c.name;
    EXPECT_EQ(r.stats().moved - s0.moved, c.moved) << c.name;

    Element ul = dom.by_tag("ul").front();
    std::vector<std::string> want;
    for (int id : c.after) want.push_back("Рядок " + std::to_string(id));
    EXPECT_EQ(texts(ul), want) << c.name;
    // A reused row's attributes and handler are the new row's.
    for (const auto& row : ul.children()) dom.click(row);
    // Clicks ran in DOM order, so the clicked ids must equal the new list exactly. An old handler
    // left on a reused row would report the id that row had before.
    std::vector<int> ids;
    for (const auto& row : ul.children()) ids.push_back(std::stoi(*row.attr("data-id")));
    EXPECT_EQ(clicked, c.after) << c.name;
    EXPECT_EQ(ids, c.after) << c.name;
  }
}

TEST(Renderer, RandomChangesOfAReusingWindowMatchTheTree) {
  std::mt19937 rng(7);
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  std::vector<int> clicked;
  for (int round = 0; round < 300; ++round) {
    std::vector<int> next;
    for (int i = 0; i < 30; ++i)
      if (rng() % 2 != 0) next.push_back(i);
    std::shuffle(next.begin(), next.end(), rng);
    r.render(window_of(next, &clicked));
    // Node identity is not compared in this test, because a reused element may rightly pass from
    // one id to another.
    Element ul = dom.by_tag("ul").front();
    std::vector<std::string> want;
    for (int id : next) want.push_back("Рядок " + std::to_string(id));
    ASSERT_EQ(texts(ul), want) << "round " << round;
    // The handlers of all rounds write to this one vector, so it is emptied before the clicks of
    // this round.
    clicked.clear();
    for (const auto& row : ul.children()) dom.click(row);
    ASSERT_EQ(clicked, next) << "round " << round;
  }
}

TEST(Renderer, ModalTakesFocusKeepsTabInsideAndGivesItBack) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  // Builds the page with or without the dialog. The two page controls come first in both trees, so
  // the opener is the same button before, during and after the dialog.
  auto page = [](bool open) {
    ui::Node root = ui::el("div")
                        .child(ui::el("button").text("Відкрити"))
                        .child(ui::el("input").attr("placeholder", "Пошук"));
    if (open)
      root.child(ui::el("div")
                     .modal()
                     .child(ui::el("h3").text("Діалог"))
                     .child(ui::el("input").attr("placeholder", "Назва"))
                     .child(ui::el("button").text("Зберегти")));
    return root;
  };
  r.render(page(false));
  // The opener must hold the focus before the dialog is rendered, since that is the element the
  // focus has to return to at the end.
  dom.focus(dom.by_text("Відкрити").front().id());
  r.render(page(true));
  // The heading comes first in the dialog but cannot take focus, so the input is the first stop.
  EXPECT_EQ(dom.focused_element(), dom.by_placeholder("Назва").front()) << "focus moves in";
  dom.press_tab();
  EXPECT_EQ(dom.focused_element().text(), "Зберегти");
  dom.press_tab();
  EXPECT_EQ(dom.focused_element(), dom.by_placeholder("Назва").front()) << "Tab wraps inside";
  // The input is the first stop, so going back from it has to land on the button, the last one.
  dom.press_tab(true);
  EXPECT_EQ(dom.focused_element().text(), "Зберегти") << "Shift+Tab wraps too";
  r.render(page(true));  // a redraw keeps the focus where the user left it
  EXPECT_EQ(dom.focused_element().text(), "Зберегти");
  r.render(page(false));
  EXPECT_EQ(dom.focused_element().text(), "Відкрити") << "focus returns to the opener";
}

TEST(Renderer, AutofocusTakesFocusOnceWhenItAppears) {
  TestDom dom;
  ui::Renderer r(dom, dom.root());
  auto page = [] {
    return ui::el("form")
        .child(ui::el("input").attr("placeholder", "Ім'я...").autofocus())
        .child(ui::el("input").attr("placeholder", "Пароль"));
  };
  r.render(page());
  EXPECT_EQ(dom.focused_element(), dom.by_placeholder("Ім'я...").front());
  // Moves the focus away as a user would. The tree rendered next is the same and still carries
  // autofocus, so it must act only when the element appears.
  dom.focus(dom.by_placeholder("Пароль").front().id());
  r.render(page());
  EXPECT_EQ(dom.focused_element(), dom.by_placeholder("Пароль").front()) << "not taken back";
}

}  // namespace
