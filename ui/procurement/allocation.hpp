#pragma once
// The arithmetic of the substitution dialog: an offer of wider rolls, the
// metres allocated to each, the quick button, the auto-pick and the totals.
// Plain functions of plain values, so the dialog only draws them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/json.hpp"

namespace procurement {

using ui::Json;

struct Candidate {
  std::optional<std::int64_t> material_id;
  std::string name;
  double width = 0;      // mm
  double available = 0;  // free running metres
  double cost = 0;       // estimated cost of the needed metres, UAH
};

struct Offer {
  double width = 0;   // mm
  double meters = 0;  // needed running metres
  double cost = 0;    // UAH, of the needed material
  std::vector<Candidate> candidates;
};

// An answer of GET /api/Procurement/substitutes/<id>, every key either case;
// nullopt when it is no JSON object.
std::optional<Offer> read_offer(const Json& answer);

// Allocated running metres by candidate MaterialId; only values above 0.
using Allocations = std::map<std::int64_t, double>;

double allocated_total(const Allocations& a);

struct QuickButton {
  bool complete = false;  // "Доповнити" (else "Вся")
  double fill = 0;
};
QuickButton quick_button(const Offer& offer, const Allocations& a, const Candidate& c);
// What pressing the quick button does to the allocations.
void press_quick(const Offer& offer, Allocations& a, const Candidate& c);

// Ascending free metres; a candidate is taken whole when it fits into what is
// left, skipped (never split) when it is larger; stops once nothing is left.
Allocations auto_pick(const Offer& offer);

struct Totals {
  double need = 0, total = 0, diff = 0;
  double donor = 0;  // cost of the allocated metres
  double share = 0;  // the original's cost of the same share of the need
  double over = 0;   // donor − share
  double over_percent = 0;
};
Totals totals(const Offer& offer, const Allocations& a);

// The question asked before booking, or "" when none is needed.
std::string booking_question(double total, double need);

}  // namespace procurement
