#pragma once
// The warehouse workspace (tab "wms"): every warehouse list loaded once for
// its tabs, the stock balances with write-off, history, deletion and
// reservations of a material, the reservations and the expense journal.
//
//   frame::register_workspace("wms", &warehouse::make_workspace);
//
// The rack and roll requests carry X-WMS-Auth with the warehouse access
// code the storekeeper enters once per page (held in memory only, never
// stored); a refused code shows the server's text and nobody is logged out.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/warehouse/labels.hpp"
#include "ui/warehouse/receipts.hpp"
#include "ui/warehouse/stock.hpp"
#include "ui/widgets/table.hpp"

namespace warehouse {

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx);

// The access code of this page (empty until entered).
const std::string& access_code();
void set_access_code(std::string code);

class Warehouse final : public ui::Component {
 public:
  Warehouse(frame::WorkspacePorts ports, frame::Server& server);
  ~Warehouse() override;

  ui::Node view() const override;

  void reload();

 private:
  struct WriteOff {
    std::string quantity = "1";
    std::string executor;
    std::string comment;
    std::string error;
    bool sending = false;
  };
  struct History {
    std::int64_t material_id = 0;
    bool loading = true;
    std::vector<Json> entries;
  };
  struct Details {
    Json order;
    bool with_cancel = false;
  };
  // One line of the balances table: a category, a sub-category or a material.
  struct Line {
    enum class Kind { category, sub, material } kind;
    std::size_t group = 0, sub = 0, row = 0;
  };

  void step(int index, unsigned seq);
  // Tells how a change ended: the success notice, or the refusal or network
  // failure after its prefix. True for a success.
  bool told(const frame::Result& r, const char* success, const char* refused_prefix,
            const char* network_prefix);
  frame::Server::Headers wms_headers() const;
  void regroup();
  void set_search(std::string text);
  void toggle_category(const std::string& name);
  void toggle_sub(const std::string& category, const std::string& sub);
  const Json* selected_material() const;

  void open_write_off();
  void send_write_off();
  void open_history();
  void delete_material();
  void cancel_reserve(std::int64_t order_id);
  void open_expense_order(std::int64_t order_id);

  ui::Node frame_view() const;
  ui::Node code_view() const;
  ui::Node balances_view() const;
  ui::Node balance_line(const Line& line) const;
  ui::Node reserved_view() const;
  ui::Node reservation_row(std::size_t i) const;
  ui::Node expenses_view() const;
  ui::Node expense_row(std::size_t i) const;
  ui::Node write_off_view() const;
  ui::Node history_view() const;
  ui::Node reservations_dialog() const;
  ui::Node search_box(const char* placeholder) const;
  // A list tab's heading with its count and refresh button.
  ui::Node list_head(const std::string& title, const std::string& line, const std::string& count,
                     const char* refresh) const;

  // The locations and rolls tab (management.cpp).
  void create_location();
  void delete_location();
  void delete_roll();
  void place_roll();
  // Asks, deletes with the access code, tells, forgets the selection, reloads.
  void remove_asked(const std::string& question, const std::string& path, const char* success,
                    void (*forget)(Warehouse&));
  const Json* selected_location() const;
  ui::Node management_view() const;
  ui::Node shelf_map() const;
  ui::Node roll_table() const;
  ui::Node create_view() const;
  ui::Node place_view() const;

  // The incoming invoices tab (invoices.cpp).
  void open_receipt(const Json* entry);
  void receipt_changed();
  void save_receipt();
  void create_receipt_rolls(std::vector<Json> rolls, bool correction, std::int64_t target,
                            std::string variant);
  void delete_receipt(std::int64_t id);
  void print_receipt_labels(const Json& entry);
  ui::Node invoices_view() const;
  ui::Node receipt_row(const Json& entry) const;
  ui::Node receipt_view() const;
  ui::Node typed_filter(const std::string& id, const char* placeholder, const std::string& value,
                        void (*set)(Warehouse&, ReceiptForm&, const std::string*)) const;
  std::optional<ReceiptForm> m_receipt;
  widgets::Viewport m_invoice_port;

  // The label print dialog (print.cpp).
  struct Printing {
    PrintMode mode = PrintMode::location;
    Json location;            // location, rack_content
    std::vector<Json> rolls;  // roll, bulk_rolls
  };
  void open_print(PrintMode mode);
  void open_bulk_print(std::vector<Json> rolls);
  void send_print();
  ui::Node print_content() const;
  ui::Node print_view() const;
  std::optional<Printing> m_print;

  frame::WorkspacePorts m_ports;
  frame::Server& m_server;
  frame::Banner m_notice;

  std::vector<Json> m_history;
  std::vector<Json> m_materials;
  std::vector<Json> m_suppliers;
  std::vector<Json> m_employees;
  std::vector<Reservation> m_reservations;
  std::vector<Json> m_racks;
  std::vector<Json> m_rolls;
  std::vector<Json> m_expenses;
  std::vector<std::string> m_categories;
  std::map<std::int64_t, std::string> m_supplier_names;

  std::string m_tab = "balances";
  std::optional<std::int64_t> m_selected;
  std::string m_search;
  std::set<std::string> m_open_categories;
  std::set<std::pair<std::string, std::string>> m_open_subs;
  bool m_busy = false;
  std::string m_code_input;

  std::vector<Group> m_groups;
  std::vector<Line> m_lines;
  std::vector<std::size_t> m_visible_reservations;
  std::vector<std::size_t> m_visible_expenses;
  void refilter();

  std::optional<WriteOff> m_write_off;
  std::optional<History> m_history_dialog;
  bool m_reserve_dialog = false;
  std::optional<Details> m_details;

  struct NewLocation {
    std::string name;
    std::string description;
  };
  struct Placing {
    std::string typed;
    std::vector<std::string> placed;  // "ROLL-… — material", newest first
    std::string error;
  };
  std::string m_rack;
  std::optional<std::int64_t> m_location;
  std::optional<std::string> m_roll;
  std::string m_roll_search;
  std::optional<NewLocation> m_create;
  std::optional<Placing> m_placing;
  widgets::Viewport m_roll_port;

  widgets::Viewport m_balance_port;
  widgets::Viewport m_reserved_port{64};
  widgets::Viewport m_expense_port;

  unsigned m_seq = 0;
  ui::Handle<Warehouse> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace warehouse
