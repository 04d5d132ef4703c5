#pragma once
// A test application: the test DOM, every fake port, and an App. Mount a
// component, act like a user, and the harness delivers answers and renders
// after every step, so assertions always see the settled screen.
//
//   ui::testing::Harness h;
//   h.http.answer("GET", "/api/Aniloxes", 200, R"([{"id":1,"lineature":360}])");
//   auto& screen = h.mount<Aniloxes>(h.ports);
//   h.type_placeholder("Швидкий пошук...", "360").click_text("Зберегти");
//   EXPECT_TRUE(h.has_text("360 l/cm"));
//
// Lookups that find nothing (or, for the acting helpers, more than one
// match) throw std::runtime_error naming the query and showing the screen
// text; GoogleTest reports it as the test's failure.

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ui/core/component.hpp"
#include "ui/core/ports.hpp"
#include "ui/core/testing/fake_ports.hpp"
#include "ui/core/testing/test_dom.hpp"

namespace ui::testing {

class Harness {
 public:
  Harness();
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  FakeClock clock;
  FakeTimers timers{clock};
  FakeHttp http;
  MemoryPrefs prefs;
  ScriptedDialogs dialogs;
  FakePlatform platform;
  MemoryLog log;
  FakeFrames frames;
  TestDom dom;
  Ports ports{http, timers, clock, prefs, dialogs, platform, log};

  // Builds C(args...) owned by the harness, mounts it, settles.
  template <class C, class... Args>
  C& mount(Args&&... args) {
    auto owned = std::make_unique<C>(std::forward<Args>(args)...);
    C& ref = *owned;
    m_owned = std::move(owned);
    mount(ref);
    return ref;
  }
  // Mounts a component the test owns (it must outlive the harness's use).
  void mount(Component& root);
  // Takes the mounted component off the screen and destroys it (when the
  // harness owns it), as leaving its tab does. Answers still out arrive
  // later, to nobody.
  void unmount();
  App& app() { return *m_app; }

  // Delivers answers and renders until nothing is left to do.
  Harness& settle();
  // Moves the clock, firing timers in order and settling after each.
  Harness& advance(std::int64_t ms);

  // ---- finding
  Element find_text(std::string_view text);        // exactly one, equal text
  Element find_containing(std::string_view text);  // first containing
  Element find_placeholder(std::string_view placeholder);
  Element find_label(std::string_view label);
  Element find_title(std::string_view title);
  bool has_text(std::string_view text);  // anywhere in the screen text
  std::string screen_text() { return dom.screen_text(); }

  // ---- acting (each settles afterwards)
  Harness& click(Element e);
  Harness& click_text(std::string_view text);  // the element with that text (bubbles to its button)
  Harness& click_title(std::string_view title, std::size_t index = 0);
  Harness& dblclick_text(std::string_view text);
  Harness& type(Element e, std::string_view text);
  Harness& type_placeholder(std::string_view placeholder, std::string_view text);
  Harness& type_label(std::string_view label, std::string_view text);
  Harness& select_label(std::string_view label, std::string_view value);
  Harness& change(Element e, std::string_view value);
  Harness& check_label(std::string_view label, bool on);
  Harness& key(Element e, std::string_view key);
  Harness& blur(Element e);
  Harness& submit(Element form);
  Harness& drag_and_drop(Element source, Element target);

 private:
  [[noreturn]] void fail(std::string_view what, std::string_view query);
  Element one(std::vector<Element> found, std::string_view what, std::string_view query);

  std::unique_ptr<App> m_app;
  std::unique_ptr<Component> m_owned;
};

}  // namespace ui::testing
