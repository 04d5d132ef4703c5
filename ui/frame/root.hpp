#pragma once
// The application root mounted into #root by ui/web: start-up, login, the
// session watch, reachability, theme, and the working frame (sidebar,
// header and the active tab's workspace).

#include <memory>
#include <string>

#include "ui/core/component.hpp"
#include "ui/core/ports.hpp"
#include "ui/frame/workspace.hpp"

namespace frame {

std::unique_ptr<ui::Component> make_root(ui::Ports& ports);

// The header title override: set only on the production tab.
std::string title_override(const std::string& active_tab, Stage stage);

}  // namespace frame
