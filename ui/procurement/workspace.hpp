#pragma once
// The procurement workspace (tab "procurement"): the purchase requests the
// plant server raises, their statuses, cover from stock, the deficit scan
// and the substitution dialog that books free metres of wider rolls.
//
//   frame::register_workspace("procurement", &procurement::make_workspace);

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/procurement/allocation.hpp"
#include "ui/widgets/table.hpp"

namespace procurement {

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx);

// Whether a request (its `Status`, "Нова" when missing) can still be covered
// by a substitute.
bool can_substitute(const Json& request);
// Whether a request passes the search text (trimmed, any case).
bool matches(const Json& request, const std::string& search);

class Procurement final : public ui::Component {
 public:
  Procurement(frame::WorkspacePorts ports, frame::Server& server);
  ~Procurement() override;

  ui::Node view() const override;

  void reload();

 private:
  struct Substitution {
    std::int64_t request_id = 0;
    std::string material_name;
    bool loading = true;
    std::optional<Offer> offer;
    Allocations allocations;
    std::map<std::int64_t, std::string> typed;  // what the user typed per candidate
    bool sending = false;
  };

  const Json* selected() const;
  void select(std::int64_t id);
  void change_status(const std::string& status);
  void cover_from_stock();
  void scan_for_shortages();
  void open_substitution();
  void close_substitution();
  void type_allocation(std::int64_t material_id, const std::string& text);
  void send_substitution();
  void refilter();

  ui::Node header_view() const;
  ui::Node list_view() const;
  ui::Node row_view(std::size_t i) const;
  ui::Node details_view(const Json& r) const;
  ui::Node substitution_view() const;
  ui::Node offer_view(const Substitution& s, const Offer& offer) const;
  ui::Node candidate_row(const Substitution& s, const Offer& offer, const Candidate& c) const;
  ui::Node totals_view(const Offer& offer, const Allocations& a) const;

  frame::WorkspacePorts m_ports;
  frame::Server& m_server;
  frame::Banner m_notice;

  std::vector<Json> m_requests;
  std::vector<std::size_t> m_visible;
  std::optional<std::int64_t> m_selected;
  std::string m_search;
  bool m_loading = false;
  bool m_covering = false;
  bool m_scanning = false;
  bool m_changing = false;
  std::optional<Substitution> m_substitution;
  widgets::Viewport m_port{0};

  unsigned m_seq = 0;
  ui::Handle<Procurement> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace procurement
