#include "ui/core/handle.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"

namespace {

struct Counter final : ui::Component {
  ui::Node view() const override { return ui::el("div"); }
  int hits = 0;
  ui::Handle<Counter> self = handle(this);
};

// Out of line, so the compiler does not follow the freed object into the
// guarded calls below and warn about them.
[[gnu::noinline]] void destroy(std::unique_ptr<Counter>& c) {
  c.reset();
}

TEST(Handle, CallsThroughWhileAliveAndNothingAfter) {
  auto c = std::make_unique<Counter>();
  ui::Handle<Counter> h = c->self;
  auto bump = h.bind([](Counter& x, int by) { x.hits += by; });
  bump(2);
  h.with([](Counter& x) { ++x.hits; });
  EXPECT_EQ(c->hits, 3);
  EXPECT_TRUE(h);

  destroy(c);
  EXPECT_FALSE(h);
  EXPECT_EQ(h.get(), nullptr);
  bump(5);  // must not touch freed memory (the sanitizer job checks)
  h.with([](Counter& x) { ++x.hits; });
}

TEST(Handle, CallbackTakesOnlyBoundCallables) {
  using Done = ui::Callback<int>;
  static_assert(!std::is_convertible_v<void (*)(int), Done>);
  struct Lambda {
    void operator()(int) const {}
  };
  static_assert(!std::is_convertible_v<Lambda, Done>);
  static_assert(std::is_convertible_v<ui::Bound<Lambda>, Done>);
  static_assert(std::is_convertible_v<std::nullptr_t, Done>);

  int got = 0;
  auto life = std::make_unique<ui::Lifetime>();
  Done done = life->bind([&](int v) { got = v; });
  Done adapted = ui::bind_to(done.owner(), [done](int v) { done(v * 10); });
  adapted(4);
  EXPECT_EQ(got, 40);
  life.reset();
  adapted(7);
  EXPECT_EQ(got, 40) << "an adapter bound to the same owner ends with it";
  Done empty = nullptr;
  empty(1);  // nothing to call, nothing happens
}

}  // namespace
