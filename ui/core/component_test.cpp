#include "ui/core/component.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

class Counter final : public ui::Component {
 public:
  ui::Node view() const override {
    ++views;
    return ui::el("div")
        .child(ui::el("span").text(std::to_string(m_count)))
        .child(ui::el("button").text("Додати").on_click(m_self.bind([](Counter& c) { c.bump(); })));
  }
  void bump() {
    ++m_count;
    invalidate();
  }
  mutable int views = 0;

 private:
  int m_count = 0;
  ui::Handle<Counter> m_self = handle(this);
};

TEST(App, ManyInvalidatesFoldIntoOneRenderPerFrame) {
  ui::testing::Harness h;
  auto& counter = h.mount<Counter>();
  std::size_t renders = h.app().render_count();
  for (int i = 0; i < 50; ++i) counter.bump();
  EXPECT_EQ(h.frames.pending(), 1u);
  h.frames.run();
  EXPECT_EQ(h.app().render_count(), renders + 1);
  EXPECT_TRUE(h.has_text("50"));
  EXPECT_EQ(h.frames.pending(), 0u);
}

TEST(App, ChildComponentInvalidatesTheWholeApp) {
  struct Parent final : ui::Component {
    Counter child;
    ui::Node view() const override { return ui::el("section").child(child.view()); }
  };
  ui::testing::Harness h;
  h.mount<Parent>();
  h.click_text("Додати").click_text("Додати");
  EXPECT_TRUE(h.has_text("2"));
}

// A frame around two counters embedded as parts: a counter's own change
// redraws only its subtree; the frame's own change redraws everything.
class Board final : public ui::Component {
 public:
  ui::Node view() const override {
    ++views;
    return ui::el("main")
        .child(ui::el("h1").text(m_title))
        .child(ui::part(left))
        .child(ui::part(right))
        .child(ui::el("button").text("Назва").on_click(m_self.bind([](Board& b) {
          b.m_title += "!";
          b.invalidate();
        })));
  }
  Counter left, right;
  mutable int views = 0;

 private:
  std::string m_title = "Дошка";
  ui::Handle<Board> m_self = handle(this);
};

ui::testing::Element nth_button(ui::testing::Harness& h, const char* text, std::size_t n) {
  auto found = h.dom.by_text(text);
  return found.at(n);
}

TEST(App, PartRedrawsOnlyItsOwnSubtree) {
  ui::testing::Harness h;
  auto& board = h.mount<Board>();
  int frame_views = board.views, right_views = board.right.views;
  std::size_t renders = h.app().render_count();

  h.click(nth_button(h, "Додати", 0)).click(nth_button(h, "Додати", 0));
  EXPECT_EQ(h.screen_text(), "Дошка2Додати0ДодатиНазва");
  EXPECT_EQ(board.views, frame_views) << "the frame is not built for a part's change";
  EXPECT_EQ(board.right.views, right_views) << "nor is the other part";
  EXPECT_EQ(h.app().render_count(), renders);
  EXPECT_EQ(h.app().part_render_count(), 2u);

  // The frame's own change draws everything, the parts with it.
  h.click_text("Назва");
  EXPECT_EQ(h.screen_text(), "Дошка!2Додати0ДодатиНазва");
  EXPECT_EQ(h.app().render_count(), renders + 1);
  // The parts' handlers still reach them after both kinds of redraw.
  h.click(nth_button(h, "Додати", 1));
  EXPECT_EQ(h.screen_text(), "Дошка!2Додати1ДодатиНазва");
}

TEST(App, EverythingAskedForInTheSameFrameDrawsOnce) {
  ui::testing::Harness h;
  auto& board = h.mount<Board>();
  int views = board.left.views;
  board.left.bump();
  board.right.bump();
  ui::request_render();  // and everything: one render draws all of it
  h.frames.run();
  EXPECT_EQ(board.left.views, views + 1);
  EXPECT_EQ(h.app().part_render_count(), 0u);
  EXPECT_EQ(h.screen_text(), "Дошка1Додати1ДодатиНазва");
}

// A part inside a part: both changed, the outer one draws the inner with it.
class Nest final : public ui::Component {
 public:
  ui::Node view() const override {
    ++views;
    return ui::el("section").child(ui::el("p").text(std::to_string(m_n))).child(ui::part(inner));
  }
  void bump() {
    ++m_n;
    invalidate();
  }
  Counter inner;
  mutable int views = 0;

 private:
  int m_n = 0;
};

TEST(App, OuterPartDrawsTheInnerOnce) {
  struct Top final : ui::Component {
    Nest nest;
    ui::Node view() const override { return ui::el("div").child(ui::part(nest)); }
  };
  ui::testing::Harness h;
  auto& top = h.mount<Top>();
  int inner_views = top.nest.inner.views;
  top.nest.inner.bump();  // asked first, but drawn inside the outer part
  top.nest.bump();
  h.frames.run();
  EXPECT_EQ(top.nest.inner.views, inner_views + 1);
  EXPECT_EQ(h.app().part_render_count(), 1u);
  EXPECT_EQ(h.screen_text(), "11Додати");
  EXPECT_EQ(h.app().render_count(), 1u) << "only the mount drew everything";
}

// A part whose outer element changes, or that is gone, falls back to
// drawing everything.
class Shifting final : public ui::Component {
 public:
  ui::Node view() const override {
    return m_open ? ui::el("dialog").text("Відкрито") : ui::el("div").text("Закрито");
  }
  void toggle() {
    m_open = !m_open;
    invalidate();
  }

 private:
  bool m_open = false;
};

TEST(App, PartThatCannotBePatchedInPlaceDrawsEverything) {
  struct Holder final : ui::Component {
    std::unique_ptr<Shifting> child = std::make_unique<Shifting>();
    ui::Node view() const override {
      return ui::el("div").child(child ? ui::part(*child) : ui::text("Порожньо"));
    }
  };
  ui::testing::Harness h;
  auto& holder = h.mount<Holder>();
  std::size_t renders = h.app().render_count();
  holder.child->toggle();
  h.settle();
  EXPECT_EQ(h.screen_text(), "Відкрито");
  EXPECT_EQ(h.app().render_count(), renders + 1);

  // Destroyed after asking for its redraw, while its subtree is still on
  // screen: its view is never called again (ASan watches this).
  holder.child->toggle();
  holder.child.reset();
  h.settle();
  EXPECT_EQ(h.screen_text(), "Порожньо");
}

TEST(App, ComponentWithoutAppIgnoresInvalidate) {
  Counter alone;
  alone.bump();  // no App on this thread: nothing to schedule, nothing breaks
  EXPECT_EQ(ui::App::current(), nullptr);
}

}  // namespace
