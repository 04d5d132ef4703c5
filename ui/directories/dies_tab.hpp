#pragma once
// The die tab: the two die registries, their drawings, the description
// dialog, the die calculator and the die-order form.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/handle.hpp"
#include "ui/directories/dies_order_pdf.hpp"
#include "ui/directories/dies_rules.hpp"
#include "ui/directories/records_tab.hpp"

namespace directories {

struct DieCalculator {
  CalculatorInput input{"", "", "1", "3"};
  std::string width;  // as shown, editable
  std::string note;
  std::string name;  // editable; rewritten when the variant, size or note change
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
  std::string error;  // shown inside the dialog
  bool busy = false;
};

class DiesTab final : public RecordsTab {
 public:
  explicit DiesTab(TabContext& ctx);
  const char* id() const override { return "dies"; }
  ui::Node view() const override;

 protected:
  std::string collection() const override;
  const char* noun() const override { return "Штанець"; }
  Json new_record() const override;
  bool subtab_reloads() const override { return true; }
  void loaded() override;
  ui::Node subtabs() const override;
  ui::Node table(const std::vector<const Json*>& rows) const override;
  ui::Node form() const override;
  std::vector<ui::Node> actions(const Json& row, bool editable) const override;
  ui::Node extra_tools() const override;
  std::string dialog_title() const override;
  std::string save_label() const override;

 private:
  bool working() const { return m_subtab != "calculated"; }

  // Drawings (dies_tab.cpp).
  ui::Node drawing_cell(const Json& die) const;
  ui::Node drawing_panel() const;
  void fetch_drawing(const std::string& id, bool open_after, std::string name);
  void open_drawing(const std::string& data, const std::string& name);
  void edit(const Json& row);

  // Description and calculator (dies_dialogs.cpp).
  ui::Node description_dialog() const;
  ui::Node calculator_dialog() const;
  void recalculate();
  void rename();
  void save_calculated(bool into_working);

  // The order form (dies_order.cpp).
  ui::Node order_dialog() const;
  void start_order(const Json& die);
  void attach_drawing();
  void confirm_order();
  void order_failed(const std::string& message);

  std::vector<Json> m_repeats;
  std::map<std::string, std::string> m_drawings;  // loaded drawings of working dies, by id
  std::optional<std::string> m_fetching;          // the one drawing being loaded
  std::optional<std::string> m_hover;             // the drawing cell under the pointer
  std::optional<Json> m_described;
  std::optional<DieCalculator> m_calculator;
  std::optional<DieOrder> m_order;
  bool m_order_loading = false;
  ui::Handle<DiesTab> m_self = handle(this);
};

// The kit's dialog with a body and a row of buttons at its foot.
ui::Node die_dialog(const std::string& id, const std::string& title, ui::Node body, ui::Node footer,
                    ui::Callback<> close, std::string error = {},
                    std::string_view width = "max-w-2xl");
ui::Node die_button(const std::string& text, ui::Callback<> click, bool primary,
                    bool disabled = false);
// An input with its label whose text goes to `typed`.
ui::Node die_input(const std::string& label, const std::string& id, const std::string& value,
                   ui::Callback<const std::string&> typed, const std::string& placeholder = {},
                   bool read_only = false, const char* type = "text");

}  // namespace directories
