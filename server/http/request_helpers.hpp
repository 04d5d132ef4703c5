#pragma once
// What every family's handler needs from a request: the id in its path and
// the body as a normalised JSON record.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "server/http/message.hpp"
#include "server/result.hpp"

namespace tevaro::http {

// A path capture that is a positive integer in digits (at most 15), else nullopt.
std::optional<std::int64_t> path_id(const Request& request, std::string_view name = "id");

// The body as a JSON value with lowerCamel keys (normalise_keys), or the
// 400 refusal with its Ukrainian text.
Result<nlohmann::json, Response> read_json_body(const Request& request);

}  // namespace tevaro::http
