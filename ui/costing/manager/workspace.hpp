#pragma once
// The manager's workspace (tab `manager`): the start page with its four ways
// in, and the calculator with its seven modules, result panel, die picker and
// price matrix.
//
//   frame::register_workspace("manager", &costing::make_workspace);
#include <functional>
#include <memory>

#include "ui/core/component.hpp"
#include "ui/frame/workspace.hpp"

namespace costing {

class Calculator;
struct CalcResult;

// What the saving buttons hand on once their calculation succeeded. The order
// launch, drafts and templates plug in here; left empty, a button says that
// its part is not available yet.
struct SavingActions {
  std::function<void(const Calculator&, const CalcResult&)> save_draft;
  std::function<void(const Calculator&, const CalcResult&)> save_template;
  std::function<void(const Calculator&, const CalcResult&)> launch;
};

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx);
std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx, SavingActions actions);

inline constexpr const char* kStartSubtabKey = "tevaro_manager_start_subtab";

}  // namespace costing
