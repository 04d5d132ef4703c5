#include "ui/costing/model/json_read.hpp"

#include <cmath>
#include <cstdlib>

#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

const Json* field(const Json& record, std::string_view key) {
  if (!record.is_object() || key.empty()) return nullptr;
  auto it = record.find(std::string(key));
  if (it != record.end()) return &*it;
  std::string upper(key);
  if (upper[0] >= 'a' && upper[0] <= 'z') upper[0] = static_cast<char>(upper[0] - 32);
  it = record.find(upper);
  return it != record.end() ? &*it : nullptr;
}

std::optional<double> number_of(const Json* value) {
  if (value == nullptr) return std::nullopt;
  if (value->is_number()) {
    double v = value->get<double>();
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  }
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (!value->is_string()) return std::nullopt;
  std::string text(trim(value->get_ref<const std::string&>()));
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<double> number_field(const Json& record, std::string_view key) {
  return number_of(field(record, key));
}

std::string text_field(const Json& record, std::string_view key) {
  const Json* v = field(record, key);
  if (v == nullptr) return {};
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return as_is(v->get<double>());
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  return {};
}

std::optional<bool> flag_field(const Json& record, std::string_view key) {
  const Json* v = field(record, key);
  if (v == nullptr || v->is_null()) return std::nullopt;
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
