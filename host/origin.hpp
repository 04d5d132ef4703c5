#pragma once
// Which pages may call the host's native commands: a small URL parser and an
// exact scheme + host + port matcher. No GTK here so it is tested natively.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tevaro::host {

struct Url {
  std::string scheme;  // lower case, without ':'
  std::string host;    // lower case; IPv6 literals keep their brackets
  int port = 0;        // explicit port, or 80/443 for http/https, 0 when the scheme has none
  std::string path;    // everything from the first '/', '?' or '#' after the authority
};

// Parses an absolute URL with an authority ("scheme://host[:port]/...").
// Userinfo is skipped, so the host is what a browser would connect to.
// Returns nothing for anything else (about:blank, data:, a bad port, an empty host).
[[nodiscard]] std::optional<Url> parse_url(std::string_view text);

// "scheme://host[:port]" with the port left out when it is the scheme's default.
[[nodiscard]] std::string origin_text(const Url& url);

// A configured server origin: http or https, a host, and no path, query or
// fragment (a single trailing '/' is allowed). The result has no trailing '/'.
[[nodiscard]] std::optional<Url> parse_server_origin(std::string_view text);

[[nodiscard]] bool is_ip_literal(std::string_view host);

struct OriginPattern {
  std::string scheme;
  std::string host;
  std::optional<int> port;  // nothing = any port

  [[nodiscard]] bool matches(const Url& url) const;
  [[nodiscard]] std::string to_string() const;
};

class PermittedOrigins {
 public:
  // The server's host name over http and https, and the server's IP address
  // over http; with `development`, also the local machine over http on any
  // port (a development server of the web UI), which a production window
  // must not trust: any local program can listen there. A name origin gets
  // an IP pattern only when server_ip is given. The configured origin itself
  // is always permitted, whatever its scheme and port.
  [[nodiscard]] static PermittedOrigins for_server(const Url& server_origin,
                                                   std::string_view server_ip,
                                                   bool development = false);

  [[nodiscard]] bool permits(std::string_view url) const;
  [[nodiscard]] const std::vector<OriginPattern>& patterns() const { return m_patterns; }

 private:
  void add(OriginPattern pattern);
  std::vector<OriginPattern> m_patterns;
};

// What the window does with a navigation of its own frames or a new-window
// request. Pages of permitted origins stay; inert local documents (about:,
// blob:, data:) stay because they cannot reach the bridge; web and mail
// addresses elsewhere go to the system browser, but only when the user asked
// for them (a silent iframe or redirect is just blocked); anything else
// (file:, the application scheme, unknown schemes) is blocked.
enum class Navigation { stay, open_outside, block };

[[nodiscard]] Navigation navigation_for(const PermittedOrigins& origins, std::string_view url,
                                        bool user_initiated);

}  // namespace tevaro::host
