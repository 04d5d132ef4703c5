#pragma once
// The directories workspace (tab "directories"): reference records, machine
// profiles and the financial constants, in seven tabs. Each tab is a
// component of its own (records_tab.hpp), made when the user opens it.
//
//   frame::register_workspace("directories", &directories::make_workspace);

#include <memory>
#include <string>

#include "ui/core/component.hpp"
#include "ui/directories/records_tab.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"

namespace directories {

// The one-shot request for the initial tab, written by the settings page.
inline constexpr const char* kActiveTabPref = "directories_active_tab";

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx);

class Directories final : public ui::Component {
 public:
  Directories(frame::WorkspacePorts ports, frame::Server& server);
  ~Directories() override;

  ui::Node view() const override;
  const std::string& active_tab() const { return m_tab_id; }

 private:
  void open_tab(const std::string& id);
  void load_rates();
  void load_constants_quietly();
  void take_constants(const Json& profile);
  ui::Node top_bar() const;

  frame::WorkspacePorts m_ports;
  frame::Server& m_server;
  frame::Banner m_banner;
  Plant m_plant;
  std::string m_search;
  TabContext m_context;
  std::string m_tab_id;
  // Destroyed before the context it borrows.
  std::unique_ptr<RecordsTab> m_tab;
  ui::Handle<Directories> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace directories
