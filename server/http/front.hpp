#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/http/message.hpp"
#include "server/http/router.hpp"
#include "server/http/static_files.hpp"

namespace tevaro::http {

// What the server does with one request: the web UI under /tevaro-web/,
// redirects to it, everything else through the router. Any escaped exception
// becomes a plain 500 text, never a trace.
class Front {
 public:
  Front(const Router& router, std::filesystem::path web_root, bool tls = false);

  // The admission from the headers alone (the web UI and its redirects are
  // public; everything else is the router's).
  std::optional<Response> admit(Request& request) const;
  // The route's options for an API request; nullptr for the web UI and
  // unknown paths.
  const RouteOptions* route_of(const Request& request) const;
  Response handle(Request& request) const;

 private:
  bool is_ui_path(const Request& request) const;
  Response serve_ui(const Request& request) const;
  std::string policy_for(const std::shared_ptr<const std::string>& page) const;

  const Router& m_router;
  StaticFiles m_static;
  bool m_tls;
  mutable std::mutex m_policy_mutex;
  mutable std::shared_ptr<const std::string> m_policy_page;
  mutable std::string m_policy;
};

// The Content-Security-Policy of a page of the web UI: its own origin only,
// WebAssembly compilation allowed, inline scripts only by their hashes.
std::string content_security_policy(std::string_view page_html);

// The headers every answer carries (security headers, HSTS under TLS, and
// `Cache-Control: no-store` when `no_store` and none is set).
void decorate(Response& response, bool no_store, bool tls);

}  // namespace tevaro::http
