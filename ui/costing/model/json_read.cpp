/*
 * Reads single values out of loosely typed records and reports anything unusable as empty, leaving
 * the choice of a default to the caller. The number and flag readers find the value through
 * `field`, so they accept the same key spellings.
 */
#include "ui/costing/model/json_read.hpp"

#include <cmath>

#include "ui/core/json.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

// Thin adapters over the engine's readers: the cost model needs to tell a
// missing value from a stored one, which the fallback-taking readers hide.

const Json* field(const Json& record, std::string_view key) {
  return ui::jget(record, key);
}

std::optional<double> number_of(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number()) {
    double v = value->get<double>();
    // Infinity and NaN are dropped, so callers can compare what they get without testing for them.
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  }
  // A stored true counts as 1 and false as 0.
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (!value->is_string()) return std::nullopt;
  auto v = ui::parse_number(value->get_ref<const std::string&>());
  return v && std::isfinite(*v) ? v : std::nullopt;
}

std::optional<double> number_field(const Json& record, std::string_view key) {
  return number_of(field(record, key));
}

std::string text_field(const Json& record, std::string_view key) {
  return ui::jtext(record, key);
}

// Texts are trimmed and lowered first: " TRUE " gives true and an empty text gives false. Null or
// a word such as "yes" gives nullopt, so the caller's fallback applies.
std::optional<bool> flag_field(const Json& record, std::string_view key) {
  const Json* v = field(record, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_number()) return v->get<double>() != 0;
  if (v->is_string()) {
    std::string t = lower(trim(v->get_ref<const std::string&>()));
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0" || t.empty()) return false;
  }
  return std::nullopt;
}

}  // namespace costing
