#pragma once
// The directories workspace (tab "directories"): reference records, machine
// profiles and the financial constants, in seven tabs.
//
//   frame::register_workspace("directories", &directories::make_workspace);

#include <memory>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/core/ports.hpp"
#include "ui/directories/state.hpp"
#include "ui/directories/tab.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"

namespace directories {

// The one-shot request for the initial tab, written by the settings page.
inline constexpr const char* kActiveTabPref = "directories_active_tab";

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx);

class Directories final : public ui::Component, public Desk {
 public:
  Directories(frame::WorkspacePorts ports, frame::Server& server);
  ~Directories() override;

  ui::Node view() const override;

  // Desk
  const State& state() const override { return m_state; }
  ui::Handle<Desk> self() const override { return m_desk; }
  void change(std::function<void(State&)> fn) override;
  void open_edit(const Json* row) override;
  void remove(const Json& row) override;
  void sort_by(const std::string& key) override;
  void select_subtab(const std::string& subtab) override;
  void save_constants() override;
  frame::Server& server() const override { return m_server; }
  const frame::WorkspacePorts& ports() const override { return m_ports; }
  void notify(const std::string& text, bool error) override;
  void reload() override { load(); }
  void set_loading(bool on) override;

 private:
  const Tab& tab() const;
  Tab& tab();
  void open_tab(const std::string& id);
  void load();
  void load_rates();
  void load_constants_quietly();
  void take_constants(const Json& profile);
  void save_form();
  void close_form();
  std::vector<const Json*> visible_rows() const;

  ui::Node top_bar() const;
  ui::Node banner_view() const;
  ui::Node body_view() const;
  ui::Node dialog_view() const;

  frame::WorkspacePorts m_ports;
  frame::Server& m_server;
  std::vector<std::unique_ptr<Tab>> m_tabs;
  State m_state;
  frame::Banner m_banner;
  // Answers of a load the user has already left behind are dropped.
  unsigned m_load_seq = 0;
  ui::Handle<Directories> m_self = handle(this);
  ui::Handle<Desk> m_desk{this, token()};
  ui::Lifetime m_life;
};

}  // namespace directories
