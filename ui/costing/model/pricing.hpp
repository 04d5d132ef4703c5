#pragma once
// Pricing modes (a markup % or a price per label drives the other) and the
// price matrix over eight run lengths.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/costing/model/calculation.hpp"

namespace costing {

// The markup % at which `quantity` labels at `price_per_label` cover
// `net_cost`; -100 for a price of 0 or less. `net_cost` must be > 0.
double margin_for_price(double price_per_label, int quantity, double net_cost);

// The price per label for a markup, to 4 decimals; 0 when the net cost or the
// quantity is 0.
double price_for_margin(double net_cost, double margin, int quantity);

// The margin to recalculate with after the quantity or an include flag
// changed. Margin mode: the current margin. Price mode: the margin that keeps
// the entered price per label at the new quantity's net cost; nullopt when
// that net cost is 0 (no recalculation).
std::optional<double> margin_after_change(const CalcInputs& inputs, const CostingReference& ref,
                                          const MachineChoice& machines, int quantity);

inline constexpr std::array<int, 8> kMatrixQuantities = {10000,  25000,  50000,  100000,
                                                         150000, 250000, 500000, 1000000};

struct MatrixRow {
  int quantity = 0;
  double margin = 0;
  double net_cost = 0;
  double price_per_label = 0;  // 4 decimals

  double net_cost_per_label() const { return quantity > 0 ? net_cost / quantity : 0; }
  double sales_from_margin() const { return net_cost * (1 + margin / 100); }  // table 1
  double sales_from_price() const { return price_per_label * quantity; }      // table 2
  // Gross income over net cost, %, from the entered price (table 2); 0 without a net cost.
  double real_margin() const {
    return net_cost > 0 ? (sales_from_price() - net_cost) / net_cost * 100 : 0;
  }
};

inline constexpr std::string_view kMatrixNeedsLayout =
    "Спочатку введіть розміри та оберіть рапорт!";

// One row for a run length at a margin, net cost from the current inputs.
MatrixRow matrix_row(const CalcInputs& inputs, const CostingReference& ref,
                     const MachineChoice& machines, int quantity, double margin);

// A row whose price per label was typed (table 2): the margin follows, 2 decimals.
MatrixRow with_entered_price(MatrixRow row, double price_per_label);

// The eight standard rows at the inputs' margin; empty when length, height or
// repeat is missing (then kMatrixNeedsLayout is the alert).
std::vector<MatrixRow> price_matrix(const CalcInputs& inputs, const CostingReference& ref,
                                    const MachineChoice& machines);

}  // namespace costing
