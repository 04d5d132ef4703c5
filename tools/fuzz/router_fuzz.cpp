// Routing of any method and path: the admission runs first, captures are
// decoded once, and a path id is read as the families read it.
#include <cstdint>
#include <string>

#include "server/http/request_helpers.hpp"
#include "server/http/router.hpp"

using namespace tevaro::http;

static Router& router() {
  static Router* r = [] {
    auto* router = new Router();
    auto id = [](Request& request) {
      auto n = path_id(request);
      return text(200, n ? std::to_string(*n) : "-");
    };
    RouteOptions open;
    open.public_route = true;
    router->add(
        "GET", "/api/Login", [](Request&) { return text(200, "ok"); }, open);
    router->add("GET", "/api/Orders/{id}", id);
    router->add("PUT", "/api/Orders/{id}", id);
    router->add("GET", "/api/Orders/next", [](Request&) { return text(200, "next"); });
    router->add("DELETE", "/api/Stock/materials/{id}/rolls/{roll}", id);
    router->set_pre_routing([](Request& request, const RouteOptions* route) {
      if (route && route->public_route) return std::optional<Response>{};
      if (request.header("cookie").empty()) return std::optional<Response>(text(401, "no"));
      return std::optional<Response>{};
    });
    return router;
  }();
  return *r;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  auto space = input.find(' ');
  Request request;
  request.method = input.substr(0, space == std::string::npos ? 0 : space);
  std::string target = space == std::string::npos ? input : input.substr(space + 1);
  auto newline = target.find('\n');
  if (newline != std::string::npos) {
    request.headers.emplace_back("cookie", target.substr(newline + 1));
    target.resize(newline);
  }
  request.target = target;
  request.path = target.substr(0, target.find('?'));
  auto answer = router().dispatch(request);
  // Only the public route may answer 200 to a request without a cookie.
  if (answer.status == 200 && request.header("cookie").empty() && answer.body != "ok") {
    __builtin_trap();
  }
  return 0;
}
