#pragma once
// The two cards of a lamination split: the lamination order's and the print
// order's (the order card with the laminated composite in its materials).
#include <string>
#include <vector>

#include "ui/costing/model/calculation.hpp"

namespace costing {

struct LaminationCard {
  std::string order_name;
  double meters = 0;                 // lamination metres
  std::string material1_name, wide;  // wide: metres, short form ("0.21")
  double material1_area = 0, material1_cost = 0;
  std::string bopet_name, narrow;
  double bopet_kg = 0, bopet_cost = 0;
  std::string glue_name;
  double glue_kg = 0, glue_cost = 0;
  double run_minutes = 0, energy = 0;
  double total = 0, per_square_metre = 0;
  std::string composite_name;
  std::string material_id;  // the composite's id once created
};
std::string lamination_card(const LaminationCard& card);

// A web entry of the print order, re-costed.
struct RecostedLine {
  bool composite = false;
  std::string name;
  std::string details;  // "(0.210 м) | Площа: 113.19 м² | 31.17 грн/м²"
  double cost = 0;
};

struct SplitPrices {
  double net_cost = 0, markup = 0, client_price = 0, price_per_label = 0;
};

// The print order's card: the calculation's card with these materials and
// prices, then a blank line and the sub-material marker.
std::string split_print_card(const CalcResult& result, const std::vector<RecostedLine>& lines,
                             const SplitPrices& prices);

// The closing lines every order card ends with.
std::string card_closing(double net_cost, double margin, double markup, double client_price,
                         double price_per_label);

}  // namespace costing
