/*
 * Turns a request body into a JSON object and reads typed values from it by key. parse checks the
 * input in a fixed order, depth, syntax, then top-level type, and answers 400 at the first
 * failure. The typed getters look keys up through find_key and give a fallback or nullopt for an
 * absent key or a type they do not take.
 */
#include "server/http/json_body.hpp"

#include "common/keys.hpp"
#include "common/text.hpp"

namespace tevaro::http {

using common::flip_first;

std::string trim(std::string_view text) {
  auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return std::string(text);
}

const nlohmann::json* find_key(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  // An exact match wins over the looser ones, so the scan decides only when neither direct lookup
  // hits. The pointer leads into object and is good only while that object lives unchanged.
  if (auto it = object.find(std::string(key)); it != object.end()) return &*it;
  if (auto it = object.find(flip_first(key)); it != object.end()) return &*it;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (common::ascii_iequals(it.key(), key)) return &*it;
  }
  return nullptr;
}

Result<JsonBody, Response> JsonBody::parse(const Request& request) {
  // Counted on the text before anything recursive (the normaliser, the
  // serialiser) can meet the value: no record of the plant nests this deep.
  if (common::nesting_depth(request.body, kMaxNesting) > kMaxNesting) {
    return Result<JsonBody, Response>::failure(
        http::text(400, "Забагато рівнів вкладеності у JSON тіла запиту"));
  }
  // The false turns parse errors into a discarded value instead of an exception; an empty body
  // ends up there too.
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
    // Accepts a whole number written as a fraction: 3.0 becomes 3, while 3.5 truncates to 3,
    // differs from d and yields nullopt.
    if (static_cast<double>(i) == d) return i;
  }
  return std::nullopt;
}

std::optional<bool> JsonBody::flag(std::string_view key) const {
  const auto* v = find(key);
  if (v && v->is_boolean()) return v->get<bool>();
  return std::nullopt;
}

}  // namespace tevaro::http
