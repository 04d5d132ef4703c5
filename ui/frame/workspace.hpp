#pragma once
// The contract between the application root and the workspaces it routes.
//
// A workspace is a component made by a factory when its tab becomes active
// and destroyed when the user leaves the tab (it throws its state away).
// Workspaces register their factory once, before the root is made:
//
//   // ui/directories/workspace.cpp
//   std::unique_ptr<ui::Component> directories::make_workspace(frame::Context& ctx) {
//     return std::make_unique<Directories>(ctx);
//   }
//   // the program's entry (ui/web/main.cpp), before frame::make_root():
//   frame::register_workspace("directories", &directories::make_workspace);
//
// A tab without a registered factory shows an empty panel with its title.
// Registration is explicit (not a static initialiser) because the
// workspaces live in static libraries whose unreferenced objects the linker
// drops.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/core/component.hpp"
#include "ui/core/ports.hpp"
#include "ui/frame/server.hpp"

namespace frame {

// The production line's current stage, shown in the header title.
enum class Stage { none, print, post, slit, pack };

// The ports a workspace may use: all but raw HTTP. Requests go through
// Server, the one way out, so every answer passes the session watch and
// every callback is bound to its owner.
struct WorkspacePorts {
  WorkspacePorts(ui::Timers& t, ui::Clock& c, ui::Prefs& p, ui::Dialogs& d, ui::Platform& pl,
                 ui::Log& l)
      : timers(t), clock(c), prefs(p), dialogs(d), platform(pl), log(l) {}
  // The same ports, without Http.
  WorkspacePorts(ui::Ports& all)  // NOLINT: implicit on purpose (tests, the root)
      : WorkspacePorts(all.timers, all.clock, all.prefs, all.dialogs, all.platform, all.log) {}
  ui::Timers& timers;
  ui::Clock& clock;
  ui::Prefs& prefs;
  ui::Dialogs& dialogs;
  ui::Platform& platform;
  ui::Log& log;
};

// What the root hands to every workspace. It lives as long as the root, so
// a workspace may keep the reference; user_name and role are those of the
// logged-in user (a workspace only exists while someone is logged in).
struct Context {
  WorkspacePorts ports;
  Server& server;
  // Makes another tab active (the settings page's shortcuts, for example).
  std::function<void(const std::string& tab_id)> switch_tab;
  std::string user_name;
  std::string role;
  // The production workspace reports its stage through this.
  std::function<void(Stage)> report_stage;
  // The page title the header shows while this workspace is open; "" gives
  // the tab's own title back. Reset whenever another workspace opens.
  std::function<void(const std::string& title)> set_title;
};

using WorkspaceFactory = std::function<std::unique_ptr<ui::Component>(Context&)>;

// Registers (or replaces) the factory of a tab id. Returns false, changing
// nothing, for an id that is not one of the fourteen tabs.
bool register_workspace(std::string_view tab_id, WorkspaceFactory factory);
// Removes a registration (tests).
void unregister_workspace(std::string_view tab_id);
// The factory of a tab, or nullptr when none is registered.
const WorkspaceFactory* find_workspace(std::string_view tab_id);

// The fourteen tab ids in sidebar order (twelve main, then profile and
// settings) and whether an id is one of them.
inline constexpr const char* kTabIds[] = {"dashboard",    "wms",       "procurement", "orders",
                                          "manager",      "prepress",  "finance",     "analytics",
                                          "technologist", "head_prod", "production",  "directories",
                                          "profile",      "settings"};
bool is_tab_id(std::string_view tab_id);

}  // namespace frame
