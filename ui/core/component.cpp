#include "ui/core/component.hpp"

#include <algorithm>

namespace ui {

namespace {
thread_local App* t_current = nullptr;
}

void request_render() {
  if (t_current) t_current->request_render();
}

void request_render(const void* id) {
  if (t_current) t_current->request_render(id);
}

std::size_t render_requests() {
  return t_current ? t_current->requests() : 0;
}

void nothing_to_redraw() {
  if (t_current) t_current->count_request();
}

Node part(const Component& child) {
  const Component* c = &child;
  return part(c, child.m_alive, [c] { return c->view(); });
}

Component::~Component() = default;

App::App(DomBackend& dom, DomRef container, Frames& frames)
    : m_renderer(dom, container), m_frames(frames), m_previous(t_current) {
  t_current = this;
}

App::~App() {
  *m_alive = false;
  if (t_current == this) t_current = m_previous;
}

App* App::current() {
  return t_current;
}

void App::mount(Component& root) {
  m_root = &root;
  m_pending = true;
  render_now();
}

void App::unmount() {
  m_root = nullptr;
  m_pending = false;
  m_dirty.clear();
  m_renderer.render(ui::el("div"));
}

void App::request_render() {
  ++m_requests;
  m_pending = true;
  m_dirty.clear();
  schedule();
}

void App::request_render(const void* part_id) {
  ++m_requests;
  if (!m_pending && std::find(m_dirty.begin(), m_dirty.end(), part_id) == m_dirty.end())
    m_dirty.push_back(part_id);
  schedule();
}

void App::schedule() {
  if (m_frame_requested) return;
  m_frame_requested = true;
  // The frame may come after the App is gone (page teardown, a test's end).
  m_frames.request_frame([this, alive = std::weak_ptr<bool>(m_alive)] {
    auto a = alive.lock();
    if (!a || !*a) return;
    m_frame_requested = false;
    render_now();
  });
}

void App::render_all() {
  m_pending = false;
  m_dirty.clear();
  ++m_renders;
  m_renderer.render(m_root->view());
}

void App::render_now() {
  if (!m_root) return;
  if (m_pending) return render_all();
  while (!m_dirty.empty()) {
    // The outermost first: its redraw builds the parts inside it too.
    auto next = std::min_element(m_dirty.begin(), m_dirty.end(), [&](const void* a, const void* b) {
      return m_renderer.part_depth(a) < m_renderer.part_depth(b);
    });
    const void* id = *next;
    m_dirty.erase(next);
    // A part that is not on screen (a component embedded by its view(), a
    // root) or that changed its outer element: everything.
    if (!m_renderer.render_part(id)) return render_all();
    ++m_part_renders;
    for (const void* drawn : m_renderer.drawn_parts()) std::erase(m_dirty, drawn);
  }
}

}  // namespace ui
