/*
 * Picks the handler for a request and decides whether the request may reach it. add() stores each
 * pattern split into segments with its literals in lower case, and find() brings the request path
 * to the same form before comparing; the limit, logging, options and dispatch calls all rest on
 * that one lookup. Admission comes before the handler, either through an earlier admit() call or
 * inside dispatch(). Lookups return pointers into the route list, so routes should all be added
 * before requests are served.
 */
#include "server/http/router.hpp"

#include <map>

namespace tevaro::http {

std::optional<std::vector<std::string>> split_path(std::string_view raw_path) {
  std::vector<std::string> segments;
  std::string_view rest = raw_path;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    // Empty parts drop out, so "/api//Orders/" equals "/api/Orders" and "/" has no segments. It
    // also means no segment is ever empty, which the front() calls in find() need.
    if (part.empty()) continue;
    auto decoded = percent_decode(part, false);
    if (!decoded) return std::nullopt;
    segments.push_back(std::move(*decoded));
  }
  return segments;
}

void Router::add(std::string_view method, std::string_view pattern, Handler handler,
                 RouteOptions options) {
  Route route;
  route.method = std::string(method);
  route.handler = std::move(handler);
  route.options = options;
  auto segments = split_path(pattern).value_or(std::vector<std::string>{});
  for (auto& segment : segments) {
    bool capture = segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
    if (!capture) ++route.literals;
    // A capture keeps its letter case because the name inside the braces becomes the key in
    // request.params, where lookups are exact.
    route.segments.push_back(capture ? segment : ascii_lower(segment));
  }
  m_routes.push_back(std::move(route));
}

Router::Match Router::find(std::string_view method, std::string_view raw_path,
                           std::map<std::string, std::string>* params) const {
  Match match;
  auto segments = split_path(raw_path);
  if (!segments) return match;
  const Route* best = nullptr;
  for (const auto& route : m_routes) {
    if (route.segments.size() != segments->size()) continue;
    bool ok = true;
    for (std::size_t i = 0; i < segments->size() && ok; ++i) {
      const auto& pattern = route.segments[i];
      if (pattern.front() == '{') continue;
      ok = ascii_lower((*segments)[i]) == pattern;
    }
    if (!ok) continue;
    match.path_known = true;
    // Tested before the ranking below, so a literal route for another method can't hide a capture
    // route that does accept this one.
    if (route.method != method) {
      match.allowed.push_back(route.method);
      continue;
    }
    // A literal segment beats a capture: /api/Orders/next before /api/Orders/{id}.
    if (!best || route.literals > best->literals) best = &route;
  }
  // "/api/Orders/next" has 3 literals and beats "/api/Orders/{id}" with 2. On a tie the route
  // added first stays.
  match.route = best;
  if (best && params) {
    for (std::size_t i = 0; i < segments->size(); ++i) {
      const auto& pattern = best->segments[i];
      // The value is the decoded segment in its original letter case; only the comparison above
      // used lower case.
      if (pattern.front() == '{') (*params)[pattern.substr(1, pattern.size() - 2)] = (*segments)[i];
    }
  }
  return match;
}

std::size_t Router::body_limit(std::string_view method, std::string_view raw_path,
                               std::size_t fallback) const {
  auto match = find(method, raw_path, nullptr);
  if (match.route && match.route->options.body_limit > 0) return match.route->options.body_limit;
  return fallback;
}

bool Router::log_query(std::string_view method, std::string_view raw_path) const {
  auto match = find(method, raw_path, nullptr);
  // A request that matches no route counts as loggable.
  return !match.route || match.route->options.log_query;
}

const RouteOptions* Router::options_of(std::string_view method, std::string_view raw_path) const {
  auto match = find(method, raw_path, nullptr);
  // Points into m_routes, so it holds only until the next add().
  return match.route ? &match.route->options : nullptr;
}

std::optional<Response> Router::admit(Request& request) const {
  const RouteOptions* route = options_of(request.method, request.path);
  if (m_pre_routing) {
    if (auto refusal = m_pre_routing(request, route)) return refusal;
  } else if (!route || !route->public_route) {
    // With no hook set, an unknown path gets this 401 too, not a 404.
    return text(401, "Потрібен вхід у систему");
  }
  // Reached only when nothing refused; dispatch() relies on this flag to avoid running the hook
  // twice.
  request.admitted = true;
  return std::nullopt;
}

Response Router::dispatch(Request& request) const {
  if (!request.admitted) {
    if (auto refusal = admit(request)) return *refusal;
  }
  // Captures are filled in here, after admission, so a pre-routing hook can't count on
  // request.params.
  auto match = find(request.method, request.path, &request.params);
  if (match.route) return match.route->handler(request);
  if (match.path_known) {
    std::string allow;
    for (const auto& m : match.allowed) allow += (allow.empty() ? "" : ", ") + m;
    return text(405, "Метод не підтримується").header("Allow", allow);
  }
  return text(404, "Не знайдено");
}

}  // namespace tevaro::http
