#pragma once
// Units of stock and the one rule that turns a roll quantity into kilograms,
// square metres and running metres, for the warehouse, the shop floor and the
// server's roll records.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace common {

enum class StockUnit { Kilograms, SquareMetres, Other };

// "кг"/"kg" are kilograms; "м2", "м.кв", "кв.м.", "m2", "м²" are all square
// metres (the catalogue offers "м.кв", rolls speak "м2"); letter case, blanks
// and points do not matter. Anything else (running metres, pieces, litres)
// is Other.
StockUnit stock_unit(std::string_view unit);

// The roll unit as rolls are served: "кг", "м2", or the unit as it is.
std::string roll_unit_text(std::string_view unit);

struct RollBasis {
  StockUnit unit = StockUnit::SquareMetres;
  double width = 0;        // m
  double mass_per_m2 = 0;  // kg per m²; 0 disables the weight conversions
};

struct RollMeasure {
  double kilograms = 0;
  double square_metres = 0;
  double linear_metres = 0;
};

// Each value is the first that is present and neither empty nor zero: the
// roll's `MaterialUnit`, `MaterialWidth`, `MaterialThickness` (either case),
// then the material's `unit`, `width`, `thickness`; else "м2", 0, 0. A
// thickness goes through the one mass-per-area rule (micrometres from the
// catalogue, kg/m² from a roll record). `material` may be null.
RollBasis roll_basis(const nlohmann::json& roll, const nlohmann::json* material);

RollMeasure measure_roll(const RollBasis& basis, double quantity);

// Running metres of a material's stock balance: 0 without a width; for
// kilograms quantity / mass per m² / width (0 without a thickness); for any
// other unit quantity / width; rounded to a whole metre.
double balance_running_metres(const nlohmann::json& material);

}  // namespace common
