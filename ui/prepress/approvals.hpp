#pragma once
// The technologist's (tab "technologist") and the finance director's (tab
// "finance") approvals: the orders still waiting for the role, their order
// cards, and the approve action. One design, two roles.
//
//   frame::register_workspace("technologist", &prepress::make_technologist_workspace);
//   frame::register_workspace("finance", &prepress::make_finance_workspace);

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/core/ports.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/orders/register_rules.hpp"
#include "ui/prepress/approval_rules.hpp"
#include "ui/widgets/table.hpp"

namespace prepress {

std::unique_ptr<ui::Component> make_technologist_workspace(frame::Context& ctx);
std::unique_ptr<ui::Component> make_finance_workspace(frame::Context& ctx);

class Approvals final : public ui::Component {
 public:
  Approvals(const ApprovalDesk& role, frame::WorkspacePorts ports, frame::Server& server);
  ~Approvals() override;

  ui::Node view() const override;

 private:
  void load();
  void set_search(std::string text);
  void refilter();
  void select(std::int64_t id);
  void open_card(std::size_t row);
  void close_card();
  void approve();

  ui::Node header_view() const;
  ui::Node table_view() const;
  ui::Node row_view(std::size_t row) const;
  ui::Node card_view() const;

  const ApprovalDesk& m_role;
  frame::WorkspacePorts m_ports;
  frame::Server& m_server;

  std::vector<Json> m_rows;  // the role's queue, in the server's order
  orders::SearchIndex m_index;
  std::vector<std::size_t> m_visible;
  bool m_loading = false;
  bool m_approving = false;
  std::string m_search;
  std::string m_search_lower;
  std::string m_error;
  std::optional<std::int64_t> m_selected;
  std::optional<Json> m_card;  // the order whose card dialog is open
  widgets::Viewport m_viewport;

  unsigned m_load_seq = 0;
  ui::Handle<Approvals> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace prepress
