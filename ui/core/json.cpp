/*
 * Reads loosely typed JSON records into plain C++ values and writes JSON and numbers back as text.
 * The typed readers find their value through jget, which tries two spellings of the key and treats
 * null as missing, then convert by the type found and otherwise give the caller's fallback or an
 * empty array. Text that may be malformed goes through parse_json, so bad input becomes an empty
 * result instead of an exception.
 */
#include "ui/core/json.hpp"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/keys.hpp"
#include "common/numbers.hpp"
#include "ui/core/format.hpp"

namespace ui {

std::optional<Json> parse_json(std::string_view text) {
  // The last argument turns exceptions off; a syntax error then yields a discarded value, which
  // must be caught here before it reaches a reader.
  Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

std::string json_text(const Json& value) {
  // An indent of -1 keeps the text on one line. The default error handler would throw on bytes
  // that are not UTF-8.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

const Json* jget_exact(const Json& rec, std::string_view key) {
  if (!rec.is_object()) return nullptr;
  auto it = rec.find(key);
  if (it == rec.end() || it->is_null()) return nullptr;
  return &*it;
}

const Json* jget(const Json& rec, std::string_view key) {
  if (const Json* v = jget_exact(rec, key)) return v;
  // The empty check must come before key[0]. The cast matters because islower is undefined for a
  // negative char, which a UTF-8 byte can be.
  if (key.empty() || !std::islower(static_cast<unsigned char>(key[0]))) return nullptr;
  return jget_exact(rec, common::upper_first(key));
}

bool jhas(const Json& rec, std::string_view key) {
  return jget(rec, key) != nullptr;
}

std::string js_number_text(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  // Also catches -0.0, which therefore prints without a minus.
  if (v == 0) return "0";
  bool negative = v < 0;
  ShortestDecimal sd = shortest_decimal(v);
  const std::string& digits = sd.digits;
  int k = static_cast<int>(digits.size());
  int n = sd.point;
  std::string out;
  // Whole numbers: 360 has digits "36" and point 3, so one zero is appended.
  if (k <= n && n <= 21) {
    out = digits + std::string(n - k, '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, n) + "." + digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out = "0." + std::string(-n, '0') + digits;
  } else {
    // Exponent form: 1.5e-7 has digits "15" and point -6, so the exponent is n - 1 = -7.
    out = digits.substr(0, 1);
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += n - 1 >= 0 ? "e+" : "e-";
    out += std::to_string(std::abs(n - 1));
  }
  return negative ? "-" + out : out;
}

std::optional<double> parse_number(std::string_view text) {
  return common::parse_decimal(text);
}

std::string jtext(const Json& rec, std::string_view key, std::string_view fallback) {
  const Json* v = jget(rec, key);
  if (!v) return std::string(fallback);
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
  if (v->is_number_unsigned()) return std::to_string(v->get<std::uint64_t>());
  if (v->is_number_float()) return js_number_text(v->get<double>());
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  return std::string(fallback);
}

double jnum(const Json& rec, std::string_view key, double fallback) {
  const Json* v = jget(rec, key);
  if (!v) return fallback;
  if (v->is_number()) return v->get<double>();
  if (v->is_string()) {
    if (auto d = parse_number(v->get_ref<const std::string&>())) return *d;
  }
  return fallback;
}

std::int64_t jint(const Json& rec, std::string_view key, std::int64_t fallback) {
  const Json* v = jget(rec, key);
  if (!v) return fallback;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  double d = jnum(rec, key, std::nan(""));
  // The bound lies below the int64 maximum of about 9.22e18, so the cast that follows cannot
  // overflow. NaN marks a value that jnum could not read.
  if (std::isnan(d) || std::isinf(d) || std::fabs(d) > 9.0e18) return fallback;
  return static_cast<std::int64_t>(std::trunc(d));
}

bool jbool(const Json& rec, std::string_view key, bool fallback) {
  const Json* v = jget(rec, key);
  if (!v) return fallback;
  if (v->is_boolean()) return v->get<bool>();
  if (v->is_string()) {
    std::string s = v->get<std::string>();
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "true") return true;
    if (s == "false") return false;
  }
  return fallback;
}

// The result points into rec or to one static empty array, so it must not be used after rec is
// changed or destroyed.
const Json& jarr(const Json& rec, std::string_view key) {
  static const Json empty = Json::array();
  const Json* v = jget(rec, key);
  return v && v->is_array() ? *v : empty;
}

// Returns a copy, since a list parsed from text is not stored in rec.
Json jnested_list(const Json& rec, std::string_view key) {
  const Json* v = jget(rec, key);
  if (!v) return Json::array();
  if (v->is_array()) return *v;
  if (v->is_string()) {
    auto parsed = parse_json(v->get_ref<const std::string&>());
    if (parsed && parsed->is_array()) return *parsed;
  }
  return Json::array();
}

}  // namespace ui
