/*
 * Takes a numeric id from the decoded path captures and a JSON record from the body, handing a
 * parse refusal on unchanged.
 */
#include "server/http/request_helpers.hpp"

#include <string>

#include "common/keys.hpp"
#include "server/http/json_body.hpp"

namespace tevaro::http {

std::optional<std::int64_t> path_id(const Request& request, std::string_view name) {
  auto it = request.params.find(std::string(name));
  if (it == request.params.end()) return std::nullopt;
  const std::string& text = it->second;
  // Fifteen digits fit in std::int64_t, so stoll below can't go out of range and throw.
  if (text.empty() || text.size() > 15) return std::nullopt;
  for (char c : text) {
    // Checked by hand because stoll would accept " 7", "+7" and "7x".
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t id = std::stoll(text);
  // "007" gives 7, while "0" is no id.
  if (id <= 0) return std::nullopt;
  return id;
}

Result<nlohmann::json, Response> read_json_body(const Request& request) {
  auto body = JsonBody::parse(request);
  if (!body) return Result<nlohmann::json, Response>::failure(body.error());
  return common::normalise_keys(body->raw());
}

}  // namespace tevaro::http
