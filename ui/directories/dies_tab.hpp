#pragma once
// The die tab: the two die registries, their drawings, the description
// dialog, the die calculator and the die-order form. The workspace keeps
// the list and the edit form; the tab keeps what only the dies have.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/handle.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/directories/dies_order_pdf.hpp"
#include "ui/directories/dies_rules.hpp"
#include "ui/directories/tab.hpp"

namespace directories {

struct DieCalculator {
  CalculatorInput input{"", "", "1", "3"};
  std::string width;  // as shown, editable
  std::string note;
  std::string name;  // editable; rewritten by the rules below
  Calculation result;
  int selected = -1;
  bool saving = false;
};

struct DieOrder {
  Json die;  // the calculated die
  std::string template_pdf;
  std::string final_name;
  std::string cut_material = "папір";
  std::string label_shape = "прямокутник";
  std::string material, backing, comments, delivery;
  std::optional<std::string> drawing;  // PDF bytes
  std::string drawing_name;
  std::string error;  // the red box of the dialog
  bool busy = false;
};

class DiesTab final : public Tab {
 public:
  explicit DiesTab(OrderSheetPdf* pdf = nullptr) : m_pdf(pdf) {}

  const char* id() const override { return "dies"; }
  const char* label() const override { return "Ножі / Штампи"; }
  std::string collection(const State& s) const override;
  const char* noun() const override { return "Штанець"; }
  Json new_record(const State&) const override;
  ui::Node subtabs(const Desk& desk) const override;
  ui::Node table(const Desk& desk, const std::vector<const Json*>& rows) const override;
  ui::Node form(const Desk& desk) const override;
  ui::Node tools(const Desk& desk) const override;
  ui::Node overlay(const Desk& desk) const override;
  std::string dialog_title(const Form& form, const State& state) const override;
  std::string save_label(const Form& form) const override;
  void loaded(const State&) override { m_drawings.clear(); }

 private:
  DiesTab* self() const { return const_cast<DiesTab*>(this); }

  // Drawings (dies_tab.cpp).
  ui::Node drawing_cell(const Desk& desk, const Json& die) const;
  ui::Node drawing_panel(const Desk& desk) const;
  void fetch_drawing(Desk& desk, const std::string& id, bool open_after, std::string name);
  void open_drawing(Desk& desk, const std::string& data, const std::string& name);
  void edit(Desk& desk, const Json& row);

  // Description and calculator (dies_dialogs.cpp).
  ui::Node description_dialog(const Desk& desk) const;
  ui::Node calculator_dialog(const Desk& desk) const;
  void recalculate();
  void rename();
  void save_calculated(Desk& desk, bool working);

  // The order form (dies_order.cpp).
  ui::Node order_dialog(const Desk& desk) const;
  void start_order(Desk& desk, const Json& die);
  void attach_drawing(Desk& desk);
  void confirm_order(Desk& desk);
  void order_failed(Desk& desk, const std::string& message);

  OrderSheetPdf* pdf() const { return m_pdf ? m_pdf : order_sheet_pdf(); }
  // A callback for the kit's widgets that does nothing once the tab is gone.
  template <class F>
  ui::Callback<> callback(F fn) const {
    return ui::bind_to(ui::OwnerToken(m_alive), std::function<void()>(std::move(fn)));
  }

  OrderSheetPdf* m_pdf;
  std::map<std::string, std::string> m_drawings;  // loaded drawings of working dies, by id
  std::optional<std::string> m_fetching;          // the one drawing being loaded
  std::optional<std::string> m_hover;             // the drawing cell under the pointer
  std::optional<Json> m_described;
  std::optional<DieCalculator> m_calculator;
  std::optional<DieOrder> m_order;
  std::vector<Json> m_repeats;  // the workspace's repeat list, as last seen
  ui::Lifetime m_life;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// Handlers run later, on a live desk.
inline Desk& act(const Desk& desk) {
  return const_cast<Desk&>(desk);
}
inline void redraw(const Desk& desk) {
  act(desk).change([](State&) {});
}

// The kit's dialog with a body and a row of buttons at its foot.
ui::Node die_dialog(const std::string& id, const std::string& title, ui::Node body, ui::Node footer,
                    ui::Callback<> close, std::string error = {},
                    std::string_view width = "max-w-2xl");
ui::Node die_button(const std::string& text, std::function<void()> click, bool primary,
                    bool disabled = false);

}  // namespace directories
