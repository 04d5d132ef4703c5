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

TEST(App, ComponentWithoutAppIgnoresInvalidate) {
  Counter alone;
  alone.bump();  // no App on this thread: nothing to schedule, nothing breaks
  EXPECT_EQ(ui::App::current(), nullptr);
}

}  // namespace
