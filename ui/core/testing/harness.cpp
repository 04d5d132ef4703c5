/*
 * Drives a mounted component synchronously through a test DOM and fake ports. An action goes to
 * the DOM as a simulated user event, then settle() pumps HTTP answers and render frames until a
 * round finds no work. Lookups run the DOM's queries and turn a bad match count into an exception
 * through fail().
 */
#include "ui/core/testing/harness.hpp"

#include <stdexcept>

namespace ui::testing {

Harness::Harness() {
  http.use_timers(&timers);
  m_app = std::make_unique<App>(dom, dom.root(), frames);
}

Harness::~Harness() {
  // The component and the App go while the DOM and fake ports still exist, since members are
  // destroyed only after this body.
  m_owned.reset();
  m_app.reset();
}

void Harness::mount(Component& root) {
  m_app->mount(root);
  settle();
}

void Harness::unmount() {
  if (m_app) m_app->unmount();
  m_owned.reset();
}

Harness& Harness::settle() {
  // Answers go before frames, so a render they request can run in the same round. Success needs
  // one idle round: if round 0 does work and round 1 finds none, it returns in round 1.
  for (int round = 0; round < 1000; ++round) {
    std::size_t work = http.deliver();
    work += frames.run();
    if (work == 0) return *this;
  }
  throw std::runtime_error("harness: the screen never settles (a render or answer loop)");
}

Harness& Harness::advance(std::int64_t ms) {
  settle();
  // The target is fixed after the first settle() and before timers fire: at 100, advance(50) gives
  // 150 however many timers run. The clock is set to it even when none is due.
  std::int64_t until = clock.now_ms() + ms;
  while (timers.fire_next(until)) settle();
  clock.set_now(until);
  return settle();
}

void Harness::fail(std::string_view what, std::string_view query) {
  throw std::runtime_error(std::string(what) + " \"" + std::string(query) +
                           "\"; the screen shows: " + dom.screen_text());
}

// Relies on fail() never returning, so front() is reached with exactly one element.
Element Harness::one(std::vector<Element> found, std::string_view what, std::string_view query) {
  if (found.empty()) fail(std::string("no element with ") + std::string(what), query);
  if (found.size() > 1)
    fail(std::to_string(found.size()) + " elements with " + std::string(what), query);
  return found.front();
}

Element Harness::find_text(std::string_view text) {
  return one(dom.by_text(text), "text", text);
}
Element Harness::find_containing(std::string_view text) {
  auto found = dom.containing_text(text);
  if (found.empty()) fail("no element containing", text);
  return found.front();
}
Element Harness::find_placeholder(std::string_view p) {
  return one(dom.by_placeholder(p), "placeholder", p);
}
Element Harness::find_label(std::string_view l) {
  return one(dom.by_label(l), "label", l);
}
Element Harness::find_title(std::string_view t) {
  return one(dom.by_title(t), "title", t);
}
bool Harness::has_text(std::string_view text) {
  // Searches the joined text without trimming, so a match may span neighbouring elements: "36"
  // beside "0" contains "360".
  return dom.screen_text().find(text) != std::string::npos;
}

Harness& Harness::click(Element e) {
  dom.click(e);
  return settle();
}
Harness& Harness::click_text(std::string_view text) {
  return click(find_text(text));
}
Harness& Harness::click_title(std::string_view title, std::size_t index) {
  auto found = dom.by_title(title);
  // The index counts from 0 in document order, so index 1 with a single match fails.
  if (index >= found.size())
    fail("no element (at index " + std::to_string(index) + ") with title", title);
  return click(found[index]);
}
Harness& Harness::dblclick_text(std::string_view text) {
  dom.dblclick(find_text(text));
  return settle();
}
Harness& Harness::type(Element e, std::string_view text) {
  dom.type(e, text);
  return settle();
}
Harness& Harness::type_placeholder(std::string_view p, std::string_view text) {
  return type(find_placeholder(p), text);
}
Harness& Harness::type_label(std::string_view l, std::string_view text) {
  return type(find_label(l), text);
}
Harness& Harness::select_label(std::string_view l, std::string_view value) {
  return change(find_label(l), value);
}
Harness& Harness::change(Element e, std::string_view value) {
  dom.change(e, value);
  return settle();
}
Harness& Harness::check_label(std::string_view l, bool on) {
  // Sends no event when the control is already in the wanted state.
  dom.set_checked(find_label(l), on);
  return settle();
}
Harness& Harness::key(Element e, std::string_view k) {
  dom.key(e, k);
  return settle();
}
Harness& Harness::blur(Element e) {
  dom.blur(e);
  return settle();
}
Harness& Harness::submit(Element form) {
  dom.submit(form);
  return settle();
}
Harness& Harness::drag_and_drop(Element source, Element target) {
  dom.drag_and_drop(source, target);
  return settle();
}

}  // namespace ui::testing
