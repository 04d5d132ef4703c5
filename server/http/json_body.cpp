#include "server/http/json_body.hpp"

namespace tevaro::http {

namespace {

std::string flip_first(std::string_view key) {
  std::string out(key);
  if (!out.empty()) {
    char& c = out[0];
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string lower_first(std::string_view key) {
  std::string out(key);
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z')
    out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

}  // namespace

std::string trim(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

const nlohmann::json* find_key(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  if (auto it = object.find(std::string(key)); it != object.end()) return &*it;
  if (auto it = object.find(flip_first(key)); it != object.end()) return &*it;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (iequals(it.key(), key)) return &*it;
  }
  return nullptr;
}

Result<JsonBody, Response> JsonBody::parse(const Request& request) {
  auto value = nlohmann::json::parse(request.body, nullptr, false);
  if (value.is_discarded()) {
    return Result<JsonBody, Response>::failure(http::text(400, "Некоректний JSON у тілі запиту"));
  }
  if (!value.is_object()) {
    return Result<JsonBody, Response>::failure(
        http::text(400, "Очікується JSON-об'єкт у тілі запиту"));
  }
  return JsonBody(std::move(value));
}

const nlohmann::json* JsonBody::find(std::string_view key) const {
  return find_key(m_value, key);
}

std::string JsonBody::text(std::string_view key, std::string fallback) const {
  const auto* v = find(key);
  if (!v) return fallback;
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
  if (v->is_number()) return v->dump();
  return fallback;
}

std::optional<double> JsonBody::number(std::string_view key) const {
  const auto* v = find(key);
  if (v && v->is_number()) return v->get<double>();
  return std::nullopt;
}

std::optional<std::int64_t> JsonBody::integer(std::string_view key) const {
  const auto* v = find(key);
  if (v && v->is_number_integer()) return v->get<std::int64_t>();
  if (v && v->is_number_float()) {
    double d = v->get<double>();
    auto i = static_cast<std::int64_t>(d);
    if (static_cast<double>(i) == d) return i;
  }
  return std::nullopt;
}

std::optional<bool> JsonBody::flag(std::string_view key) const {
  const auto* v = find(key);
  if (v && v->is_boolean()) return v->get<bool>();
  return std::nullopt;
}

nlohmann::json normalise_keys(const nlohmann::json& value) {
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(normalise_keys(item));
    return out;
  }
  if (!value.is_object()) return value;
  nlohmann::json out = nlohmann::json::object();
  // Upper-case spellings first, so a lower-case duplicate overwrites them.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      bool starts_lower = key.empty() || !(key[0] >= 'A' && key[0] <= 'Z');
      if ((pass == 0) == starts_lower) continue;
      out[lower_first(key)] = normalise_keys(it.value());
    }
  }
  return out;
}

}  // namespace tevaro::http
