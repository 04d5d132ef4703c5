/*
 * Turns stock and recipe JSON into plain rows and does the gram arithmetic on them. The total
 * weight is the divisor for both the cost and the scale factor, and the map of loaded grams is
 * what a fit measures against. Fitting and scaling edit the caller's rows in place and round each
 * row by itself, so the new total can differ from the one asked for.
 */
#include "ui/inks/recipe.hpp"

#include <cmath>
#include <set>

#include "ui/core/text.hpp"

namespace inks {

using ui::Json;

std::vector<BaseInk> base_inks(const Json& materials) {
  std::vector<BaseInk> out;
  if (!materials.is_array()) return out;
  for (const auto& m : materials) {
    if (!m.is_object()) continue;
    if (ui::lower(ui::jtext(m, "category")).find("фарб") == std::string::npos) continue;
    out.push_back({ui::jint(m, "id"), ui::jtext(m, "name"), ui::jnum(m, "averagePrice")});
  }
  return out;
}

double total_grams(const std::vector<Portion>& rows) {
  double w = 0;
  for (const auto& r : rows) w += r.grams;
  return w;
}

double cost_per_kg(const std::vector<Portion>& rows, const std::vector<BaseInk>& inks) {
  double w = total_grams(rows);
  // The negated test also catches NaN, which `w <= 0` would let through to the division.
  if (!(w > 0)) return 0;
  double cost = 0;
  for (const auto& r : rows) {
    for (const auto& ink : inks) {
      if (ink.id == r.material_id) {
        cost += r.grams / 1000 * ink.average_price;
        break;
      }
    }
  }
  return cost / (w / 1000);
}

bool has_duplicates(const std::vector<Portion>& rows) {
  std::set<std::int64_t> seen;
  for (const auto& r : rows)
    if (r.material_id > 0 && !seen.insert(r.material_id).second) return true;
  return false;
}

bool is_bare_name(std::string_view name) {
  std::string t(ui::trim(name));
  return t.empty() || ui::lower(t) == "pantone";
}

std::string asterisk_variant(std::string_view name) {
  std::string n(ui::trim(name));
  if (!n.empty() && n.back() == '*') return std::string(ui::trim(n.substr(0, n.size() - 1)));
  return n + "*";
}

std::optional<std::vector<Portion>> recipe_rows(const Json& answer) {
  if (!answer.is_array() || answer.empty()) return std::nullopt;
  std::vector<Portion> rows;
  for (const auto& c : answer) {
    if (!c.is_object()) {
      // A component that is no object still takes a row, blank, so the row positions match the
      // answer's.
      rows.push_back({});
      continue;
    }
    rows.push_back({ui::jint(c, "materialId"), ui::jnum(c, "totalQuantity")});
  }
  return rows;
}

Reference reference_of(const std::vector<Portion>& rows) {
  Reference ref;
  // A material listed twice keeps the grams of its last row.
  for (const auto& r : rows)
    if (r.material_id != 0) ref[r.material_id] = r.grams;
  return ref;
}

double round_grams(double grams) {
  return std::floor(grams + 0.5);
}

Fit fit_to_row(std::vector<Portion>& rows, std::size_t i, const Reference& reference) {
  if (i >= rows.size()) return Fit::nothing;
  const Portion& changed = rows[i];
  if (changed.material_id == 0 || !(changed.grams > 0)) return Fit::nothing;
  auto it = reference.find(changed.material_id);
  if (it == reference.end() || !(it->second > 0)) return Fit::not_in_recipe;
  // With 600 g in the recipe and 300 g typed, f is 0.5, and another ink's 400 g becomes 200 g.
  double f = changed.grams / it->second;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    if (k == i) continue;
    auto ref = reference.find(rows[k].material_id);
    if (ref == reference.end() || ref->second == 0) continue;
    // Starts from the reference, not the row's present grams, so repeated fits don't pile up
    // rounding.
    rows[k].grams = round_grams(ref->second * f);
  }
  return Fit::fitted;
}

void scale_to(std::vector<Portion>& rows, double target_grams) {
  double w = total_grams(rows);
  if (!(w > 0)) return;
  double f = target_grams / w;
  for (auto& r : rows) r.grams = round_grams(r.grams * f);
}

}  // namespace inks
