/*
 * Checks JSON values against a list of field rules and leaves the record as it came. check_fields
 * looks up each key and lets is_blank settle whether there is anything to judge. A filled value
 * goes to holds_kind, which uses number_value and integer_value for the numeric kinds. The first
 * failing field decides the refusal, so the order of the list matters.
 */
#include "server/reference/fields.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "server/http/json_body.hpp"

namespace tevaro::reference {

std::optional<double> number_value(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) return std::nullopt;
  std::string text = http::trim(value.get_ref<const std::string&>());
  if (text.empty()) return std::nullopt;
  // Ukrainian users type a decimal comma; one of them is read as the point.
  if (auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  for (char c : text) {
    bool allowed =
        (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
    if (!allowed) return std::nullopt;  // no "inf", "nan", hex or spaces inside
  }
  // strtod sets errno on overflow but never clears it, so an ERANGE left from earlier would refuse
  // a good number.
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(text.c_str(), &end);
  // "1.2.3" passes the character check, but strtod stops after "1.2"; the end pointer then falls
  // short and the text is refused.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(d))
    return std::nullopt;
  return d;
}

std::optional<std::int64_t> integer_value(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    // Below 9.0e15, under 2^53, a whole double converts exactly: 12.0 gives 12, 4.5 gives nothing.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) {
      return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
  }
  if (!value.is_string()) return std::nullopt;
  std::string text = http::trim(value.get_ref<const std::string&>());
  std::size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  // Fifteen digits fit in 64 bits, so strtoll below cannot overflow. Empty text and a lone sign
  // have no digits left and are refused.
  if (text.size() == start || text.size() - start > 15) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  return std::strtoll(text.c_str(), nullptr, 10);
}

bool is_blank(const nlohmann::json* value) {
  if (!value || value->is_null()) return true;
  return value->is_string() && http::trim(value->get_ref<const std::string&>()).empty();
}

namespace {

bool holds_kind(const nlohmann::json& value, Kind kind) {
  switch (kind) {
    case Kind::Text:
      return value.is_string() || value.is_number();
    case Kind::Number:
      return number_value(value).has_value();
    case Kind::Integer:
    case Kind::RecordId:
      return integer_value(value).has_value();
    case Kind::Flag:
      return value.is_boolean();
    case Kind::PositiveInteger: {
      auto n = integer_value(value);
      return n && *n > 0;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> check_fields(const nlohmann::json& record,
                                        const std::vector<Field>& fields) {
  for (const auto& field : fields) {
    const nlohmann::json* value = http::find_key(record, field.key);
    if (is_blank(value)) {
      if (field.required) return std::string(field.message);
      continue;
    }
    if (!holds_kind(*value, field.kind)) return std::string(field.message);
  }
  return std::nullopt;
}

}  // namespace tevaro::reference
