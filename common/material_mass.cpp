/*
 * Derives kilograms per square metre from a film's thickness and density. The material's own
 * density is used when it is usable; otherwise film_density picks one by searching the three
 * descriptive texts for a family name.
 */
#include "common/material_mass.hpp"

#include <cmath>
#include <string>

namespace common {

namespace {

// ASCII upper case is enough: the family names are Latin.
std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

double film_density(std::string_view name, std::string_view subcategory,
                    std::string_view category) {
  // The spaces keep the end of one field and the start of the next from forming a family name
  // together.
  std::string all =
      ascii_upper(name) + " " + ascii_upper(subcategory) + " " + ascii_upper(category);
  if (all.find("PET") != std::string::npos) return kDensityBopet;  // BOPET and PET
  if (all.find("BOPP") != std::string::npos) return kDensityBopp;
  return kDensityOther;
}

std::optional<double> mass_per_square_metre(std::optional<double> thickness,
                                            std::optional<double> density, std::string_view name,
                                            std::string_view subcategory,
                                            std::string_view category) {
  if (!thickness || !std::isfinite(*thickness) || *thickness <= 0) return std::nullopt;
  if (*thickness < 1) return *thickness;
  // A missing, zero, negative or non-finite density falls back to the family's.
  double d = (density && std::isfinite(*density) && *density > 0)
                 ? *density
                 : film_density(name, subcategory, category);
  // One micrometre over a square metre is 1 cm³, so the product is grams: 20 × 0.91 / 1000 =
  // 0.0182 kg.
  return *thickness * d / 1000.0;
}

}  // namespace common
