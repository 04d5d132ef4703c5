#pragma once
// The analytics workspace (tab "analytics"): key figures of a period, the
// profitability of its runs and, for one run, plan against fact.
//
//   frame::register_workspace("analytics", &analytics::make_workspace);

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/analytics/figures.hpp"
#include "ui/core/component.hpp"
#include "ui/frame/workspace.hpp"

namespace analytics {

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx);

class Analytics final : public ui::Component {
 public:
  explicit Analytics(frame::Context& ctx);
  ui::Node view() const override;

 private:
  struct CostView {
    Run run;
    bool loading = true;
    Costs costs;
  };

  void reload();
  void load_rows();
  void open_costs(const Run& run);
  void close_costs();

  ui::Node header() const;
  ui::Node cards() const;
  ui::Node table() const;
  ui::Node cost_dialog() const;

  frame::Context& m_ctx;
  std::string m_from, m_to, m_client;
  Kpis m_kpis;
  std::vector<Run> m_runs;
  bool m_loading = false;
  std::string m_error;
  std::optional<CostView> m_costs;
  int m_cost_request = 0;
  ui::Handle<Analytics> m_self = handle(this);
};

// The plan/fact chart of one run, drawn as SVG.
ui::Node cost_chart(const Costs& c);

}  // namespace analytics
