/*
 * Reads a width out of a material's name and finds or makes the material that a receipt of a given
 * width belongs to. receipt_target loads the chosen material, then searches the list by base name
 * and width, and creates a record only when nothing matches, all in the caller's transaction.
 */
#include "server/stock/variants.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "server/http/json_body.hpp"
#include "server/reference/family.hpp"
#include "server/stock/ledger.hpp"

namespace tevaro::stock {

namespace {

// Widths are kept to the millimetre.
constexpr double kWidthEps = 0.0005;

bool same_width(double a, double b) {
  return std::fabs(a - b) < kWidthEps;
}

}  // namespace

VariantName split_variant_name(std::string_view name) {
  // The last slash counts: "A/B / 0,5" gives "A/B" and 0.5.
  auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return {http::trim(name), std::nullopt};
  std::string tail = http::trim(name.substr(slash + 1));
  // Without the digit check strtod would also take signs and words such as inf.
  if (tail.empty() || tail[0] < '0' || tail[0] > '9') return {http::trim(name), std::nullopt};
  for (char& c : tail) {
    if (c == ',') c = '.';
  }
  char* end = nullptr;
  double width = std::strtod(tail.c_str(), &end);
  if (end == tail.c_str() || !std::isfinite(width)) return {http::trim(name), std::nullopt};
  return {http::trim(name.substr(0, slash)), width};
}

std::int64_t receipt_target(store::Tx& tx, std::int64_t chosen, double width) {
  nlohmann::json material = material_or_refuse(tx, chosen);
  if (width <= 0 || same_width(number_of(material, "width"), width)) return chosen;
  // Dropping the old width keeps names from growing: "X / 0.330" received at 0.5 becomes "X /
  // 0.500".
  std::string base = split_variant_name(text_of(material, "name")).base;
  for (const auto& other : reference::materials().documents().list(tx)) {
    VariantName v = split_variant_name(text_of(other, "name"));
    if (v.width && v.base == base && same_width(*v.width, width)) {
      return other["id"].get<std::int64_t>();
    }
  }
  char w[32];
  std::snprintf(w, sizeof w, "%.3f", width);
  nlohmann::json variant = material;
  // The new record must not take over the chosen one's id, stock or average price.
  for (const char* key : {"id", "quantity", "averagePrice"}) variant.erase(key);
  variant["name"] = base + " / " + w;
  variant["width"] = rounded(width, 3);
  auto created = reference::create_record(tx, reference::materials(), variant);
  if (!created) throw Refusal{400, created.error()};
  return (*created)["id"].get<std::int64_t>();
}

}  // namespace tevaro::stock
