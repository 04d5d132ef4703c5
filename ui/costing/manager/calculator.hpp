#pragma once
// The calculator's state and rules, without a screen: the lists as loaded, the
// inputs with their entry rules, the layout side effects (web width, die
// price, print stations), the die picker, calculation with its automatic
// recalculation and the pricing modes. The screens only show it and forward
// what the manager does.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/costing/manager/entry.hpp"
#include "ui/costing/manager/lists.hpp"
#include "ui/costing/model/calculation.hpp"
#include "ui/costing/model/layout.hpp"
#include "ui/costing/model/pricing.hpp"

namespace costing {

struct Client {
  std::string id;
  std::string name;
  std::optional<double> code;
};

enum class Slot { Material1, Material2, ColdFoil, Foil2, Bopp, Bopet };
enum class Include { Inks, Die, PostPress, Cliche, Energy, Slitting };

// What the die picker found for the label size.
struct DiePicks {
  std::vector<DieMatch> working;
  std::vector<DieMatch> calculated;
  std::vector<GapVariant> gaps;
};

inline constexpr const char* kNoMachine =
    "--- Не вибрано (використовувати значення за замовчуванням) ---";
inline constexpr const char* kResultPrompt = "Введіть дані та натисніть розрахувати собівартість.";

class Calculator {
 public:
  Calculator();

  // --- the lists, as the server answers them (anything but an array is empty)
  void set_profiles(const Json& list);
  void set_nbu_euro_rate(std::optional<double> rate);
  void set_clients(const Json& list);
  // A client created from costing joins the list.
  void add_client(const Json& record);
  // The code a new client is offered: the highest loaded code + 1, else 1.
  int next_client_code() const;
  void set_raports(const Json& list);
  void set_working_dies(const Json& list);
  void set_calculated_dies(const Json& list);
  void set_materials(const Json& list);
  void set_aniloxes(const Json& list);

  const CalcInputs& inputs() const { return m_in; }
  const CostingReference& reference() const { return m_ref; }
  const MachineChoice& machines() const { return m_machines; }
  const std::vector<Client>& clients() const { return m_clients; }
  const std::vector<MachineProfile>& print_profiles() const { return m_print; }
  const std::vector<MachineProfile>& post_profiles() const { return m_post; }
  const std::vector<MachineProfile>& slit_profiles() const { return m_slit; }
  int colour_limit() const;

  // --- choices (by id as the selectors hold them; 0 = none for post and slit)
  void choose_print(int id);
  void choose_post(int id);
  void choose_slit(int id);
  void set_client(std::string name);
  void set_order_name(std::string name);
  void set_ship_date(std::string iso_date);
  const std::string& ship_date() const { return m_ship_date; }
  void set_run_type(std::string type);
  void set_material(Slot slot, std::string id);
  void set_ink(size_t row, std::string id);
  void set_anilox(size_t row, std::string id);
  void set_repeat(std::string id);
  void set_slitting(bool on);
  void set_core(std::string core);
  void set_winding(int scheme);
  void set_new_die(bool on);
  void set_congreve(bool on);
  void set_screen(bool on);
  void set_screen_ink(std::string id);
  void set_hot_foil(bool on);
  void set_hot_foil_material(std::string id);
  void set_include(Include which, bool on);
  void set_web_width_typed(std::string_view text);

  // --- typed number fields. An out-of-range value is not taken: the field
  // keeps its text and shows the error until it is corrected.
  void type(Entry entry, std::string_view text, size_t row = 0);
  // The error under a field; nullptr when it holds a good value.
  const std::string* error(Entry entry, size_t row = 0) const;
  bool has_errors() const { return !m_errors.empty(); }

  // --- actions
  // "РОЗРАХУВАТИ": validates, calculates with the quantity and margin fields.
  void calculate();
  // "ОЧИСТИТИ ФОРМУ"
  void reset();
  // A stored calculation brought back: its inputs replace the current ones
  // and it is calculated at once when the size, repeat and streams allow it
  // (no message otherwise).
  void load(CalcInputs inputs);
  // "Підібрати штамп": nullopt and an alert without a label size.
  std::optional<DiePicks> pick_dies();
  void choose_working_die(const DieMatch& match);
  void choose_calculated_die(const DieMatch& match);
  void choose_gap(const GapVariant& gap);
  // "МАТРИЦЯ ЦІН": empty and an alert without size or repeat.
  std::vector<MatrixRow> open_matrix();
  // "Застосувати" of a matrix row: table 1 (from the margin) or 2 (from the price).
  void apply_matrix_row(const MatrixRow& row, bool from_price);

  // --- what the screens show
  const std::optional<CalcResult>& result() const { return m_result; }
  const std::string& card_text() const { return m_card; }
  double net_cost() const { return m_net_cost; }
  int die_price_eur() const { return m_die_price; }
  bool existing_die() const { return m_in.existing_die_picked; }
  // The alert the last action raised, once.
  std::optional<std::string> take_alert();
  // The module summaries (1 to 7) of the card grid.
  std::string summary(int module) const;

 private:
  void after_layout_change();
  void update_die_price();
  void recalculate_after_change(bool needs_layout);
  void calculate_with(int quantity, double margin);
  void alert(std::string text) { m_alert = std::move(text); }
  void set_colours(int count);
  // A picked die brings its size, gaps, streams and (by its z) repeat.
  void take_die(const Die& die, bool existing, const char* unnamed);
  std::string& slot_id(Slot slot);

  CalcInputs m_in;
  CostingReference m_ref;
  MachineChoice m_machines;
  std::vector<MachineProfile> m_print, m_post, m_slit;
  std::vector<Client> m_clients;
  std::vector<Die> m_working, m_calculated;
  std::string m_ship_date;
  std::map<std::pair<Entry, size_t>, std::string> m_errors;
  std::optional<CalcResult> m_result;
  std::string m_card = kResultPrompt;
  double m_net_cost = 0;
  int m_die_price = 0;
  std::optional<std::string> m_alert;
};

}  // namespace costing
