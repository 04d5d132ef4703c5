#pragma once
// The head of production's planning board (tab "head_prod"): the ready and
// queue columns of the print, post-press and slitting stages over one loaded
// list, drag and drop between and within them, the press of each print job,
// the changeover-reducing sort and the prepress portal's password.
//
//   frame::register_workspace("head_prod", &production::make_planning_workspace);

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/production/plan_rules.hpp"

namespace production {

std::unique_ptr<ui::Component> make_planning_workspace(frame::Context& ctx);

class Planning final : public ui::Component {
 public:
  Planning(frame::WorkspacePorts ports, frame::Server& server);
  ~Planning() override;

  ui::Node view() const override;

 private:
  void load();
  void set_stage(Stage stage);
  void drop_on_column(const std::string& drag_data, Column column);
  void drop_on_card(const std::string& drag_data, std::int64_t target);
  void send(const PlanChange& change);
  void optimise();
  void set_machine(std::int64_t id, const std::string& machine);
  void open_details(std::int64_t id);
  void close_details();
  void open_password();
  void close_password();
  void save_password();

  ui::Node header_view() const;
  ui::Node column_view(Column column) const;
  ui::Node card_view(std::size_t index, Column column) const;
  ui::Node details_view() const;
  ui::Node password_view() const;

  frame::WorkspacePorts m_ports;
  frame::Server& m_server;

  std::vector<Json> m_cards;  // the loaded list; every stage is a view of it
  Stage m_stage = Stage::print;
  std::optional<std::int64_t> m_hover;  // the queue card something is dragged over
  std::optional<std::int64_t> m_details;
  bool m_password_open = false;
  bool m_password_saving = false;
  std::string m_password;
  bool m_loading = false;

  unsigned m_load_seq = 0;
  ui::Handle<Planning> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace production
