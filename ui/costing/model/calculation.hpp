#pragma once
// The cost model: calculator inputs and reference data in, net cost, client
// price, material quantities, time estimates and the order card out.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/costing/model/inputs.hpp"
#include "ui/costing/model/reference.hpp"

namespace costing {

// One line of the order's material list (its `materialsJson`).
struct MaterialUse {
  int material_id = 0;  // 0: the nominal calculation ink
  std::string material_name;
  double calculated_quantity = 0;       // m² for sheet materials, kg for films and inks
  std::optional<double> linear_meters;  // web materials only
};

struct CalcResult {
  double subtotal_cost = 0;       // net cost, not rounded
  double final_client_price = 0;  // whole hryvnias
  std::string calculations_text;  // the order card
  std::vector<MaterialUse> used_materials;
  double total_meters = 0;
  double estimated_print_meters = 0;
  int material_web_width = 0;
  int estimated_print_minutes = 0;
  int estimated_post_minutes = 0;
  int estimated_slit_minutes = 0;
  std::string colors_json;
  // The seven groups, after the include flags.
  double total_material_cost = 0;
  double total_ink_cost = 0;
  double total_cliche_cost = 0;
  double total_die_cost = 0;
  double orthotec_cost = 0;
  double slitter_cost = 0;
  double total_print_energy_cost = 0;
  // Card sections of those groups (empty when the section is absent).
  std::string inks_breakdown;
  std::string cliche_breakdown;
  std::string die_breakdown;
  std::string orthotec_breakdown;
  std::string slitter_breakdown;
  std::string time_breakdown;
  int z = 0;
  double repeat = 0;  // repeat length, mm
  int total_labels_per_rev = 0;
  double clean_meters = 0;
  double setup_meters = 0;
  double roll_change_meters = 0;
  double orthotec_waste_meters = 0;
  // Beside the record: what the calculator shows and reuses.
  int quantity = 0;
  double margin = 0;  // the markup % this calculation used
  double markup = 0;
  double price_per_label = 0;  // not rounded; shown to 4 decimals
  double die_price_eur = 0;    // the die price list's value; 0 without a new die
  int printer_winding = 1;
};

enum class CalcError {
  None,
  MissingSizeOrRepeat,  // "Будь ласка, введіть розміри та рапорт!"
  NoStreams,            // "Введіть кількість струмків!"
  LabelTooLarge,  // "Етикетка занадто велика для цього рапорта!"
  RepeatNotFound,  // a chosen repeat that is no longer listed: no message
};

// The alert text of a validation failure; empty for RepeatNotFound.
std::string_view message_of(CalcError error);

struct [[nodiscard]] CalcOutcome {
  std::optional<CalcResult> result;
  CalcError error = CalcError::None;

  explicit operator bool() const { return result.has_value(); }
  std::string_view message() const { return message_of(error); }
};

// Calculates with the inputs' quantity and margin.
CalcOutcome calculate(const CalcInputs& inputs, const CostingReference& ref,
                      const MachineChoice& machines);
CalcOutcome calculate(const CalcInputs& inputs, const CostingReference& ref,
                      const MachineChoice& machines, int quantity, double margin);

struct NetCost {
  double net_cost = 0;
  double total_meters = 0;
};

// The same steps without the card, for the price matrix and the pricing modes.
// 0 when no listed repeat is chosen, length or height is <= 0, the label does
// not fit the repeat, or there is no stream.
NetCost net_cost_for_quantity(const CalcInputs& inputs, const CostingReference& ref,
                              const MachineChoice& machines, int quantity);

// The die price (euros) the calculator shows for these inputs: 0 without a new
// die; nullopt when the layout gives nothing to price (the shown price stays).
std::optional<int> die_price_for(const CalcInputs& inputs, const CostingReference& ref);

// The printer winds the opposite side of the client's scheme when the job is
// rewound an even number of times (0 included): 1<->5, 2<->6, 3<->7, 4<->8.
int printer_winding(int client_scheme, int finishing_operations, bool slitting_on);

// The fixed text of a winding scheme 1 to 10; empty for any other number.
std::string_view winding_text(int scheme);

// The Part-level JSON of a result: the record's keys, `usedMaterials` as an
// array, `colorsJson` as text, plus `pricePerLabel` and `diePriceEur`.
Json result_json(const CalcResult& result);

// `usedMaterials` as the order's `materialsJson` entries.
Json materials_json(const std::vector<MaterialUse>& used);

}  // namespace costing
