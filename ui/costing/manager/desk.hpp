#pragma once
// The saving buttons' work with the server: the launch into production (with
// the lamination split), the template and the draft. Each asks the manager
// what it must, tells the outcome and leaves the form as it was on failure.
#include <functional>
#include <optional>
#include <string>

#include "ui/core/lifetime.hpp"
#include "ui/costing/manager/calculator.hpp"
#include "ui/frame/workspace.hpp"

namespace costing {

class OrderDesk {
 public:
  struct Hooks {
    std::function<void()> reset;                        // the form after a created order
    std::function<void()> changed;                      // redraw
    std::function<void(const std::string& view)> show;  // another sub-tab
  };
  OrderDesk(frame::Context& ctx, Calculator& calc, Hooks hooks);

  // Run after a successful calculation.
  void launch(const CalcResult& result);
  void save_template(const CalcResult& result);
  // Does not calculate first.
  void save_draft();
  // A request of these is on its way: the buttons wait for it.
  bool busy() const { return m_busy; }
  // A split that stopped after creating something: what exists and what is
  // left, until retried or the form is cleared.
  bool split_pending() const { return m_pending.has_value(); }
  const std::string& split_pending_text() const { return m_pending_text; }
  void retry_split();
  void forget_split();

  // The last order created here, for its card.
  struct Created {
    std::string number;  // "0003-21.12"; "0004-21.12/1 і 0004-21.12/2" after a split
    std::string order_name;
    std::string card;
  };
  const std::optional<Created>& last_created() const { return m_last; }

 private:
  struct PendingSplit {
    Json print_body, lamination_body, repeat;
    std::string base;
    bool print_created = false;
  };
  void create(Json body, bool template_save, bool forced);
  void split(const CalcResult& result);
  void send_print(PendingSplit pending, bool forced);
  void send_lamination(PendingSplit pending, bool forced);
  void stop_split(PendingSplit pending, std::string message, const frame::Result& r);
  void keep_repeat(const Json& record);
  std::string manager() const;
  void done() {
    m_busy = false;
    if (m_hooks.changed) m_hooks.changed();
  }

  frame::Context& m_ctx;
  Calculator& m_calc;
  Hooks m_hooks;
  bool m_busy = false;
  std::optional<PendingSplit> m_pending;
  std::optional<Created> m_last;
  std::string m_pending_text;
  ui::Lifetime m_life;
};

// The lamination pattern: material 1 and a BOPET both chosen and listed, and
// material 1 a self-adhesive (by name or category) or a semi-gloss paper.
bool lamination_pattern(const Calculator& calc);

}  // namespace costing
