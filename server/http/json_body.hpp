#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "server/http/message.hpp"
#include "server/result.hpp"

namespace tevaro::http {

// A request body read as a JSON object whose keys may come in either spelling:
// the client sends `Username` where an answer says `userName`, so every read
// looks up the key as given, then with the first letter's case flipped, then
// in any case.
class JsonBody {
 public:
  // Arrays and objects may nest this deep in a body, no deeper.
  static constexpr int kMaxNesting = 64;
  // 400 with a Ukrainian text when the body is not a JSON object or nests
  // deeper than kMaxNesting.
  static Result<JsonBody, Response> parse(const Request& request);
  explicit JsonBody(nlohmann::json value) : m_value(std::move(value)) {}

  const nlohmann::json& raw() const { return m_value; }
  const nlohmann::json* find(std::string_view key) const;
  bool has(std::string_view key) const { return find(key) != nullptr; }

  // Text of a string value (numbers are written out); `fallback` otherwise.
  std::string text(std::string_view key, std::string fallback = {}) const;
  std::optional<double> number(std::string_view key) const;
  std::optional<std::int64_t> integer(std::string_view key) const;
  std::optional<bool> flag(std::string_view key) const;

 private:
  nlohmann::json m_value;
};

// Looks a key up in an object in either spelling (see JsonBody).
const nlohmann::json* find_key(const nlohmann::json& object, std::string_view key);

std::string trim(std::string_view text);

}  // namespace tevaro::http
