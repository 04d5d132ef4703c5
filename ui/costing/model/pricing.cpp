/*
 * Turns a markup into a price per label and back, and builds matrix rows for several run lengths.
 * Each net cost is computed anew by net_cost_for_quantity, because it does not scale simply with
 * the quantity. price_for_margin rounds to 4 decimals, so a margin derived again from its result
 * can differ slightly from the one put in.
 */
#include "ui/costing/model/pricing.hpp"

#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

double margin_for_price(double price_per_label, int quantity, double net_cost) {
  // Written as a negated comparison so that a NaN net cost is caught too.
  if (price_per_label <= 0 || !(net_cost > 0)) return -100;
  return (price_per_label * quantity - net_cost) / net_cost * 100;
}

double price_for_margin(double net_cost, double margin, int quantity) {
  if (net_cost == 0 || quantity <= 0) return 0;
  // For example 11075.35 at 30 % over 10000 labels is 14397.955 / 10000 = 1.4397955, returned as
  // 1.4398.
  return round_to(net_cost * (1 + margin / 100) / quantity, 4);
}

std::optional<double> margin_after_change(const CalcInputs& in, const CostingReference& ref,
                                          const MachineChoice& machines, int quantity) {
  if (in.mode == PricingMode::Margin) return in.margin;
  double net = net_cost_for_quantity(in, ref, machines, quantity).net_cost;
  // Without this check margin_for_price would answer -100, and recalculating with that would wipe
  // out the price.
  if (!(net > 0)) return std::nullopt;
  return margin_for_price(in.price_per_label, quantity, net);
}

MatrixRow matrix_row(const CalcInputs& in, const CostingReference& ref,
                     const MachineChoice& machines, int quantity, double margin) {
  MatrixRow row;
  row.quantity = quantity < 0 ? 0 : quantity;
  row.margin = margin;
  row.net_cost = net_cost_for_quantity(in, ref, machines, row.quantity).net_cost;
  row.price_per_label = price_for_margin(row.net_cost, margin, row.quantity);
  return row;
}

MatrixRow with_entered_price(MatrixRow row, double price_per_label) {
  row.price_per_label = price_per_label;
  row.margin =
      row.net_cost != 0
          ? round_to((price_per_label * row.quantity - row.net_cost) / row.net_cost * 100, 2)
          : 0;
  return row;
}

std::vector<MatrixRow> price_matrix(const CalcInputs& in, const CostingReference& ref,
                                    const MachineChoice& machines) {
  std::vector<MatrixRow> rows;
  // A repeat id made only of blanks counts as not chosen.
  if (!(in.label_length > 0) || !(in.label_height > 0) || trim(in.repeat_id).empty()) return rows;
  for (int q : kMatrixQuantities) rows.push_back(matrix_row(in, ref, machines, q, in.margin));
  return rows;
}

}  // namespace costing
