#pragma once
// The orders register (tab "orders"): every order with filters and a search,
// the details dialog with the approval chain, the order card and the mockup,
// and the office-level actions that move an order.
//
//   frame::register_workspace("orders", &orders::make_register_workspace);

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
#include "ui/orders/order_list.hpp"
#include "ui/orders/register_rules.hpp"
#include "ui/widgets/table.hpp"

namespace orders {

std::unique_ptr<ui::Component> make_register_workspace(frame::Context& ctx);

class Register final : public ui::Component {
 public:
  Register(frame::WorkspacePorts ports, frame::Server& server);
  ~Register() override;

  ui::Node view() const override;

  // For tests and the benchmark: the orders the filters and search keep.
  std::size_t visible_count() const { return m_visible.size(); }

 private:
  // One loaded order with what the screen derives from it once per load.
  struct Row {
    Json order;  // the keys the table reads (no order card)
    std::int64_t id = 0;
    std::string status;  // as shown: "Новий" when empty
    ListedOrder place;   // the whole order in m_list_text
  };

  void load();
  // Takes a loaded list (moved in, not copied: it may hold 10 000 orders)
  // and the answer's text, from which an order is read whole when its
  // details open.
  void take(std::vector<ListedOrder> list, std::string text);
  // The whole order of a row (card, materials and all).
  Json whole_order(const Row& row) const;
  void reindex();
  void set_filter(std::string filter);
  void set_search(std::string text);
  void refilter();
  // A changed filter or search shows its list from the top.
  void restart_list();
  void open_details(std::size_t row);
  void close_details();
  void load_mockup(std::int64_t id);
  void remove(std::int64_t id);
  void set_status(std::int64_t id, std::string status);
  void approve(std::int64_t id, std::string role);
  void send_to_production(std::int64_t id);
  // Runs an order action; on success reloads the list and applies `change`
  // to the open dialog's copy so it stays current.
  void run_action(std::string path, std::string refusal_alert, std::int64_t id,
                  std::function<void(Json&)> change);

  ui::Node toolbar_view() const;
  ui::Node table_view() const;
  ui::Node row_view(std::size_t row) const;
  ui::Node details_view() const;
  ui::Node approval_chain_view(const Json& order) const;
  ui::Node stage_panel_view(const Json& order) const;
  ui::Node side_panel_view(const Json& order) const;
  ui::Node mockup_view() const;

  frame::WorkspacePorts m_ports;
  frame::Server& m_server;

  std::vector<Row> m_rows;
  std::string m_list_text;  // the last list answer
  SearchIndex m_index;
  std::vector<std::size_t> m_visible;  // rows kept by filter and search, in list order
  bool m_loading = false;
  std::string m_search;
  std::string m_search_lower;
  std::string m_filter = kFilterAll;
  std::string m_error;
  // Rows are two lines high: the product's run-type badge, the metres. Half
  // a screen of them above and below the view is enough to scroll into, and
  // every row fewer is less for a keystroke to lay out.
  static constexpr double kRowHeight = 64;
  widgets::Viewport m_viewport{kRowHeight, 6};
  double m_scroll_top = 0;
  unsigned m_list_generation = 0;

  std::optional<Json> m_open;  // the copy the details dialog shows
  std::optional<std::string> m_mockup;
  bool m_mockup_loading = false;
  bool m_busy = false;  // an order action is out

  // Answers of a load or mockup request the user has left behind are dropped.
  unsigned m_load_seq = 0;
  unsigned m_mockup_seq = 0;
  ui::Handle<Register> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace orders
