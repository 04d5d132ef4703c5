/*
 * Turns stock quantities into kilograms, square metres and running metres. roll_basis reads the
 * unit, width and mass per square metre from a roll record, falling back to the material, and
 * measure_roll applies that basis to a quantity, so one basis can serve several quantities.
 * balance_running_metres works straight from a material record and rounds its result. A missing
 * width or mass gives 0 for the values that depend on it, not an error.
 */
#include "common/stock_units.hpp"

#include <cmath>
#include <optional>

#include "common/letter_case.hpp"
#include "common/material_mass.hpp"

namespace common {

namespace {

using nlohmann::json;

// Units compare in lower case, without blanks and points: "М.КВ" is "мкв".
std::string unit_key(std::string_view unit) {
  std::string out;
  for (char c : lower(unit)) {
    // Works byte by byte because in UTF-8 these ASCII values never occur inside a multi-byte
    // letter.
    if (c != ' ' && c != '.' && c != '\t') out += c;
  }
  return out;
}

// Tries the key as given, then with the case of its first letter flipped, so "MaterialUnit" also
// finds "materialUnit"; the given spelling wins if both exist. The key must start with an ASCII
// letter. The result points into the record and must not outlive it.
const json* find_either(const json& record, std::string_view key) {
  if (!record.is_object()) return nullptr;
  std::string k(key);
  auto it = record.find(k);
  if (it != record.end()) return &*it;
  k[0] = static_cast<char>(k[0] >= 'a' && k[0] <= 'z' ? k[0] - 'a' + 'A' : k[0] - 'A' + 'a');
  it = record.find(k);
  return it == record.end() ? nullptr : &*it;
}

// Takes a JSON number, or a string that starts with one; a decimal comma is turned into a point
// first. Text after the number is ignored. A null pointer, another type or a string without a
// finite leading number gives nothing.
std::optional<double> number(const json* v) {
  if (!v) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    std::string text = v->get<std::string>();
    for (char& c : text) {
      if (c == ',') c = '.';
    }
    char* end = nullptr;
    double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && std::isfinite(d)) return d;
  }
  return std::nullopt;
}

std::string text(const json* v) {
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// The first of the two that is present, a number and not zero; 0 otherwise.
double first_nonzero(const json* a, const json* b) {
  for (const json* v : {a, b}) {
    auto n = number(v);
    if (n && *n != 0) return *n;
  }
  return 0;
}

// A result of 0 means the mass is unknown, and measure_roll then skips the weight conversions.
// That happens for a thickness of zero or less and when the shared rule has no answer.
double mass_rule(double thickness, const json* material) {
  if (thickness <= 0) return 0;
  std::optional<double> density;
  std::string name, sub;
  if (material) {
    density = number(find_either(*material, "density"));
    name = text(find_either(*material, "name"));
    sub = text(find_either(*material, "subCategory"));
  }
  return mass_per_square_metre(thickness, density, name, sub).value_or(0);
}

}  // namespace

StockUnit stock_unit(std::string_view unit) {
  std::string k = unit_key(unit);
  if (k == "кг" || k == "kg") return StockUnit::Kilograms;
  if (k == "м2" || k == "мкв" || k == "квм" || k == "m2" || k == "м²" || k == "m²" || k == "sqm") {
    return StockUnit::SquareMetres;
  }
  return StockUnit::Other;
}

std::string roll_unit_text(std::string_view unit) {
  switch (stock_unit(unit)) {
    case StockUnit::Kilograms:
      return "кг";
    case StockUnit::SquareMetres:
      return "м2";
    case StockUnit::Other:
      break;
  }
  return std::string(unit);
}

RollBasis roll_basis(const json& roll, const json* material) {
  RollBasis b;
  std::string unit = text(find_either(roll, "MaterialUnit"));
  if (unit.empty() && material) unit = text(find_either(*material, "unit"));
  b.unit = unit.empty() ? StockUnit::SquareMetres : stock_unit(unit);
  const json* none = nullptr;
  b.width = first_nonzero(find_either(roll, "MaterialWidth"),
                          material ? find_either(*material, "width") : none);
  b.mass_per_m2 = mass_rule(first_nonzero(find_either(roll, "MaterialThickness"),
                                          material ? find_either(*material, "thickness") : none),
                            material);
  return b;
}

RollMeasure measure_roll(const RollBasis& b, double q) {
  // NaN or infinity would otherwise spread into the results.
  if (!std::isfinite(q)) q = 0;
  // A negative factor counts as absent, and so does NaN, because it fails the comparison.
  double t = b.mass_per_m2 > 0 ? b.mass_per_m2 : 0;
  double w = b.width > 0 ? b.width : 0;
  RollMeasure m;
  switch (b.unit) {
    case StockUnit::Kilograms:
      m.kilograms = q;
      m.square_metres = t > 0 ? q / t : 0;
      m.linear_metres = t > 0 && w > 0 ? q / t / w : 0;
      break;
    case StockUnit::SquareMetres:
      m.kilograms = t > 0 ? q * t : 0;
      m.square_metres = q;
      m.linear_metres = w > 0 ? q / w : 0;
      break;
    case StockUnit::Other:
      // The quantity is taken as running metres: 1000 m at 0.2 m wide is 200 m², and at 0.1 kg/m²
      // that is 20 kg.
      m.kilograms = w > 0 && t > 0 ? q * w * t : 0;
      m.square_metres = w > 0 ? q * w : 0;
      m.linear_metres = q;
      break;
  }
  return m;
}

double balance_running_metres(const json& material) {
  double w = number(find_either(material, "width")).value_or(0);
  // Written as a negation so that a NaN width is turned away too, before it is used as a divisor.
  if (!(w > 0)) return 0;
  double q = number(find_either(material, "quantity")).value_or(0);
  if (stock_unit(text(find_either(material, "unit"))) == StockUnit::Kilograms) {
    double t = mass_rule(number(find_either(material, "thickness")).value_or(0), &material);
    return t > 0 ? std::round(q / t / w) : 0;
  }
  return std::round(q / w);
}

}  // namespace common
