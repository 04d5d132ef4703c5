#include "ui/core/component.hpp"

namespace ui {

namespace {
thread_local App* t_current = nullptr;
}

void request_render() {
  if (t_current) t_current->request_render();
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
  m_renderer.render(ui::el("div"));
}

void App::request_render() {
  m_pending = true;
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

void App::render_now() {
  if (!m_pending || !m_root) return;
  m_pending = false;
  ++m_renders;
  m_renderer.render(m_root->view());
}

}  // namespace ui
