#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/message.hpp"

namespace tevaro::http {

// A route registered without options is private: only a request with a live
// session reaches it, so a family that forgets to say so is still protected.
struct RouteOptions {
  // Reachable without a session (the login family only).
  bool public_route = false;
  // Largest accepted body in bytes; 0 = the server's default limit. It
  // applies to logged-in requests; a request without a session never gets
  // more than the server's anonymous limit, whatever the route says.
  std::size_t body_limit = 0;
  // The handler may take seconds (password hashing, sending a code): it
  // runs on the server's slow pool, not on the request workers.
  bool slow = false;
  // Whether the request log may show the query of this route.
  bool log_query = true;
  // A streamed route: the body goes into the sink this makes (from the
  // admitted request's headers) instead of into memory; nullptr refuses.
  std::function<std::unique_ptr<BodySink>(const Request&)> stream{};
  // The refusal text of a body over the limit ("" = the server's own).
  std::string too_large_text{};
};

using Handler = std::function<Response(Request&)>;

// Runs before every handler (route == nullptr when no route matched the path),
// on the headers alone: the server calls it before it reads a body. Returning
// a response refuses the request; nullopt lets it through. This is the one
// place where authentication and the origin check happen. Without a hook
// every private route is refused.
using PreRouting = std::function<std::optional<Response>(Request&, const RouteOptions* route)>;

// Method + path pattern routing. Patterns are literal segments and {name}
// captures: "/api/Clients/{id}". Paths match in any letter case, so
// /api/stock/... and /api/Stock/... reach the same handler.
class Router {
 public:
  void add(std::string_view method, std::string_view pattern, Handler handler,
           RouteOptions options = {});
  void set_pre_routing(PreRouting hook) { m_pre_routing = std::move(hook); }

  // The body limit of the route a request goes to (read before the body is).
  std::size_t body_limit(std::string_view method, std::string_view raw_path,
                         std::size_t fallback) const;
  bool log_query(std::string_view method, std::string_view raw_path) const;
  // The options of the route a request goes to; nullptr when none matches.
  const RouteOptions* options_of(std::string_view method, std::string_view raw_path) const;

  // The admission of a request from its headers: a refusal, or nullopt with
  // `request.admitted` (and `request.user` for a session) set.
  std::optional<Response> admit(Request& request) const;

  // Admits the request unless that already happened, then runs its handler:
  // 404 "Не знайдено" for an unknown path, 405 for a known path with another method.
  Response dispatch(Request& request) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;  // lower case; "{name}" for captures
    Handler handler;
    RouteOptions options;
    int literals = 0;
  };
  struct Match {
    const Route* route = nullptr;
    bool path_known = false;
    std::vector<std::string> allowed;
  };
  Match find(std::string_view method, std::string_view raw_path,
             std::map<std::string, std::string>* params) const;

  std::vector<Route> m_routes;
  PreRouting m_pre_routing;
};

// Splits an encoded path on '/' and decodes each segment once, so an encoded
// slash stays inside its segment. nullopt for a broken escape.
std::optional<std::vector<std::string>> split_path(std::string_view raw_path);

}  // namespace tevaro::http
