#pragma once
// The shop floor (tab "production"): the area chooser, the jobs of the
// chosen area, the selected job's work order with its countdown, and the
// start and finish actions.
//
//   frame::register_workspace("production", &production::make_line_workspace);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/production/line_rules.hpp"

namespace production {

using common::Stage;
using ui::Json;

// A completion dialog of print or slitting: shown over the work order for
// `job`; calls `done` with the leftover labels when the stage is finished,
// `closed` when the user leaves it.
struct LeftoverLabel {
  std::string barcode, name, quantity_text, type_text;
};
struct CompletionSeam {
  std::function<std::unique_ptr<ui::Component>(frame::Context& ctx, const Json& job,
                                               std::function<void(std::vector<LeftoverLabel>)> done,
                                               std::function<void()> closed)>
      make;
};
// Registers the dialogs that finish print and slitting.
void set_completion(Stage stage, CompletionSeam seam);

std::unique_ptr<ui::Component> make_line_workspace(frame::Context& ctx);

class Line final : public ui::Component {
 public:
  explicit Line(frame::Context& ctx);
  ~Line() override;

  ui::Node view() const override;

 private:
  void choose(std::optional<Stage> area);
  void load();
  void select(std::int64_t id);
  void restart_countdown();
  void start();
  void finish();
  const Json* selected() const;

  ui::Node chooser_view() const;
  ui::Node strip_view() const;
  ui::Node order_view(const Json& job) const;
  ui::Node print_sections(const Json& job) const;

  frame::Context& m_ctx;
  std::optional<Stage> m_area;
  std::vector<Json> m_jobs;
  std::optional<std::int64_t> m_selected;
  bool m_loading = false;
  bool m_busy = false;
  std::string m_countdown;
  ui::TimerId m_timer = 0;
  std::unique_ptr<ui::Component> m_completion;

  unsigned m_load_seq = 0;
  ui::Handle<Line> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace production
