#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tevaro::http {

// The logged-in user behind a request, set by the authentication hook.
struct SessionUser {
  std::int64_t id = 0;
  std::string name;
  std::string role;
};

struct Response;

// A body handed to its route piece by piece as it arrives (an upload), so it
// is never held whole in memory. Destroying a sink before its route took the
// result must undo whatever it wrote: a request that ends early leaves nothing.
class BodySink {
 public:
  virtual ~BodySink() = default;
  // The next bytes of the body; a refusal ends the request with that answer.
  virtual std::optional<Response> write(std::string_view bytes) = 0;
};

struct Request {
  std::string method;  // upper case: "GET", "POST", ...
  std::string target;  // as received, path and query still encoded
  std::string path;    // encoded path without the query
  std::string query;   // encoded query without '?'
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  std::string body;
  std::string remote_address;
  bool tls = false;
  std::map<std::string, std::string> params;  // decoded values of {name} pattern segments
  std::optional<SessionUser> user;
  // Set once the router's admission (origin, session) let the request in;
  // the server admits a request with a body before reading that body.
  bool admitted = false;
  // The sink of a streamed route, with the whole body written into it.
  std::shared_ptr<BodySink> streamed;

  // First header of that name (any case), or "" when absent.
  std::string header(std::string_view name) const;
  // Decoded value of a query parameter; the key is matched in any case.
  std::optional<std::string> query_value(std::string_view key) const;
  std::string cookie(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // A body shared between answers (a cached static file); when set it is
  // sent instead of `body` and never copied.
  std::shared_ptr<const std::string> shared_body;
  // When set, the answer's body is this file, sent from disk in pieces.
  std::filesystem::path file;

  Response& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
};

// Whether the answer already carries a header of that name (any case).
bool has_header(const Response& response, std::string_view name);

// A refusal or plain message: short Ukrainian text, never markup.
Response text(int status, std::string message);
Response json(const nlohmann::json& body, int status = 200);
Response redirect(std::string location);
Response no_content();

// Percent-decoding of one path segment or query component. '+' is a space
// only in queries. Returns nullopt for a broken escape.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space);

// ASCII lower case; enough for paths, header names and query keys.
std::string ascii_lower(std::string_view text);

}  // namespace tevaro::http
