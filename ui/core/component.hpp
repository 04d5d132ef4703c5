#pragma once
// Components and the application.
//
// A component owns its screen state, builds its tree in view() and calls
// invalidate() after changing state. invalidate() goes to the App that is
// current on this thread: the UI has one thread and one App, so a child
// component made by its parent (held as a member, its view() embedded in the
// parent's view) needs no pointer to the App. Many invalidate() calls fold
// into one render on the next frame. With no App (a component alone in a
// unit test) invalidate() does nothing.
//
// What a render redraws: a child embedded as ui::part(child) redraws only
// its own subtree when it invalidates (the header for the clock's tick, a
// workspace without the frame around it); a component embedded by calling
// its view() directly, and the mounted root, redraw everything.

#include <functional>
#include <memory>
#include <vector>

#include "ui/core/dom_backend.hpp"
#include "ui/core/handle.hpp"
#include "ui/core/node.hpp"
#include "ui/core/renderer.hpp"

namespace ui {

// Asks the outside for a callback before the next paint
// (requestAnimationFrame in the browser; flushed by hand in tests).
class Frames {
 public:
  virtual ~Frames() = default;
  virtual void request_frame(std::function<void()> callback) = 0;
};

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  virtual void request_render() = 0;
};

// Asks the current App for one render of everything on the next frame (for
// helpers that do not know which part shows what they changed).
void request_render();
// Asks for a redraw of the part `id` (see ui::part) on the next frame; when
// no such part is on screen, of everything.
void request_render(const void* id);

// How many redraws have been asked of the current App, of everything or of
// a part (0 without an App). Code that runs a callback for others (a server
// answer) compares it before and after to learn whether the callback asked
// for the redraw its change needs.
std::size_t render_requests();
// Says that what just changed needs no redraw (an answer that confirmed what
// the screen shows): counts as asked, draws nothing.
void nothing_to_redraw();

class Component;
// A child component's view as a part of its parent's tree: the child's
// invalidate() then redraws only this subtree.
Node part(const Component& child);

class Component {
 public:
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;
  virtual ~Component();
  virtual Node view() const = 0;

 protected:
  // Redraws this component's part, or everything when it is not one.
  void invalidate() { request_render(this); }
  // view() is const (it only reads state), but the handlers it builds run
  // later and change state. They reach the component through a handle made
  // once, in the constructor, where `this` is not const:
  //   ui::Handle<Aniloxes> m_self = handle(this);
  //   .on_click(m_self.bind([](Aniloxes& a) { a.save(); }))
  template <class T>
  Handle<T> handle(T* self) const {
    return Handle<T>(self, m_alive);
  }
  OwnerToken token() const { return m_alive; }

 private:
  friend Node part(const Component& child);
  std::shared_ptr<const void> m_alive = std::make_shared<char>(0);
};

class App final : public Scheduler {
 public:
  // Becomes the current App of this thread until destroyed.
  App(DomBackend& dom, DomRef container, Frames& frames);
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // Renders the root at once; later renders come through request_render().
  void mount(Component& root);
  // Takes the root off the screen (before it is destroyed).
  void unmount();
  void request_render() override;
  void request_render(const void* part_id);
  // Renders now if a render is wanted (also what the frame callback does):
  // everything when that was asked for, else each part asked for, the
  // outermost first (its redraw includes the parts inside it).
  void render_now();
  bool render_pending() const { return m_pending || !m_dirty.empty(); }
  // Renders of everything, and redraws of single parts.
  std::size_t render_count() const { return m_renders; }
  std::size_t part_render_count() const { return m_part_renders; }
  Renderer& renderer() { return m_renderer; }
  // See ui::render_requests() and ui::nothing_to_redraw().
  std::size_t requests() const { return m_requests; }
  void count_request() { ++m_requests; }

  static App* current();

 private:
  Renderer m_renderer;
  Frames& m_frames;
  void schedule();
  void render_all();

  Component* m_root = nullptr;
  bool m_pending = false;            // everything is to be redrawn
  std::vector<const void*> m_dirty;  // parts to be redrawn
  bool m_frame_requested = false;
  std::size_t m_renders = 0;
  std::size_t m_part_renders = 0;
  std::size_t m_requests = 0;
  App* m_previous = nullptr;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ui
