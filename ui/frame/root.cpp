#include "ui/frame/root.hpp"

#include "ui/core/lifetime.hpp"

namespace frame {

namespace {

// A first root: a loading line, then the empty dark frame.
class StartScreen final : public ui::Component {
 public:
  explicit StartScreen(ui::Ports& ports) : m_ports(ports) {
    m_ports.platform.set_document_title("Tevaro ERP — Керування Виробництвом");
    m_timer = m_ports.timers.set_timeout(0, m_life.bind([this] {
      m_loading = false;
      invalidate();
    }));
  }
  ~StartScreen() override { m_ports.timers.cancel(m_timer); }

  ui::Node view() const override {
    if (m_loading)
      return ui::el("div")
          .cls("min-h-screen flex items-center justify-center bg-slate-950 text-slate-300")
          .child(ui::el("p").text("Завантаження системи..."));
    return ui::el("div")
        .cls("min-h-screen bg-slate-950 text-slate-100 flex items-center justify-center")
        .child(ui::el("h1").cls("text-2xl font-bold").text("Tevaro ERP"));
  }

 private:
  ui::Ports& m_ports;
  bool m_loading = true;
  ui::TimerId m_timer = 0;
  ui::Lifetime m_life;
};

}  // namespace

std::unique_ptr<ui::Component> make_root(ui::Ports& ports) { return std::make_unique<StartScreen>(ports); }

}  // namespace frame
