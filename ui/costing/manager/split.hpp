#pragma once
// The lamination split: a self-adhesive laminated with BOPET becomes two
// work orders — "<base>/1" laminates the web into a new composite material,
// "<base>/2" prints on that composite.
#include <string>

#include "ui/core/json.hpp"
#include "ui/costing/manager/calculator.hpp"
#include "ui/costing/model/card.hpp"

namespace costing {

struct SplitPlan {
  double total_meters = 0;       // of the calculation
  double lamination_meters = 0;  // whole multiples of 2000
  int web_width = 0;             // mm
  double wide = 0, narrow = 0;   // metres
  std::string wide_text, narrow_text;
  std::string composite_name;
  double composite_price = 0;  // per m², 2 decimals
  std::string glue_id = "0", glue_name;
  double glue_price = 0;
  double run_minutes = 0, energy = 0;
  double area = 0;  // laminated m²
  const Material* material1 = nullptr;
  const Material* bopet = nullptr;
};

// Lamination metres: the total rounded up to a multiple of 2000 (2000 for 0).
double lamination_meters(double total_meters);
// A width in metres as the split writes it: 3 decimals, no trailing zeros.
std::string short_metres(double metres);
// Material 1's part of the composite name.
std::string material_base_name(std::string_view name);
// The BOPET's part, its film named by what the category says it is.
std::string film_base_name(std::string_view name, std::string_view category);

// nullopt without material 1 or BOPET among the listed materials.
std::optional<SplitPlan> plan_split(const Calculator& calc, const CalcResult& result);

// POST /api/Stock/materials
Json composite_material(const SplitPlan& plan);

// The two order bodies, once the composite exists as `material_id`.
Json print_order(const SplitPlan& plan, const Calculator& calc, const CalcResult& result,
                 const std::string& base, const std::string& material_id,
                 const std::string& manager);
Json lamination_order(const SplitPlan& plan, const Calculator& calc, const CalcResult& result,
                      const std::string& base, const std::string& material_id,
                      const std::string& manager);

}  // namespace costing
