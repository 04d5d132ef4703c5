#pragma once
// The arithmetic of a Pantone recipe: rows of base ink and grams, the total
// weight, the cost of a kilogram, fitting to one changed row and scaling to a
// target weight. Pure functions; the dialog holds the state.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/json.hpp"

namespace inks {

struct BaseInk {
  std::int64_t id = 0;
  std::string name;
  double average_price = 0;  // UAH per kg
};

struct Portion {
  std::int64_t material_id = 0;  // 0: no base ink chosen
  double grams = 0;
};

// material id -> grams of the recipe as loaded.
using Reference = std::map<std::int64_t, double>;

// Stock materials whose category holds "фарб" (any case).
std::vector<BaseInk> base_inks(const ui::Json& materials);

// Every row counts, also one without a base ink.
double total_grams(const std::vector<Portion>& rows);
// UAH per kg of the mix: the known base inks' cost over the whole weight;
// 0 when the mix weighs nothing.
double cost_per_kg(const std::vector<Portion>& rows, const std::vector<BaseInk>& inks);
// Some base ink is chosen in more than one row.
bool has_duplicates(const std::vector<Portion>& rows);

// A name that names no ink: blank or nothing but "pantone" (any case).
bool is_bare_name(std::string_view name);
// The name to ask for when `name` found no recipe: without its trailing
// "*" (trimmed), or with one added.
std::string asterisk_variant(std::string_view name);

// A stored recipe's answer as rows (nullopt when it holds no component).
std::optional<std::vector<Portion>> recipe_rows(const ui::Json& answer);
Reference reference_of(const std::vector<Portion>& rows);

// What fitting row i did.
enum class Fit { nothing, not_in_recipe, fitted };
// Re-bases every other row of the recipe on row i's change: a row of a
// recipe ink gets reference × (row i / its reference), rounded; rows added
// by hand and row i keep their grams.
Fit fit_to_row(std::vector<Portion>& rows, std::size_t i, const Reference& reference);

// Every row times target / total, rounded to whole grams (halves up).
void scale_to(std::vector<Portion>& rows, double target_grams);

// Whole grams, halves up (as the plant's scales are read).
double round_grams(double grams);

}  // namespace inks
