#pragma once
// The frame's light pages: the dashboard (the plant's state from the
// server), the profile of the logged-in user and the settings page with its
// shortcuts into the directories.
//
//   frame::register_workspace("dashboard", &pages::make_dashboard);
//   frame::register_workspace("profile", &pages::make_profile);
//   frame::register_workspace("settings", &pages::make_settings);

#include <memory>

#include "ui/core/component.hpp"
#include "ui/frame/workspace.hpp"

namespace pages {

std::unique_ptr<ui::Component> make_dashboard(frame::Context& ctx);
std::unique_ptr<ui::Component> make_profile(frame::Context& ctx);
std::unique_ptr<ui::Component> make_settings(frame::Context& ctx);

}  // namespace pages
