#include "host/origin.hpp"

#include <algorithm>
#include <cctype>

namespace tevaro::host {
namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

int default_port(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return 0;
}

bool valid_scheme(std::string_view scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  return std::all_of(scheme.begin(), scheme.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
}

bool valid_name_host(std::string_view host) {
  return !host.empty() && std::all_of(host.begin(), host.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '.' || c == '-' || c == '_';
  });
}

bool valid_ipv6_literal(std::string_view host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  std::string_view inner = host.substr(1, host.size() - 2);
  return std::count(inner.begin(), inner.end(), ':') >= 2 &&
         std::all_of(inner.begin(), inner.end(),
                     [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
}

bool valid_ipv4(std::string_view host) {
  int parts = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (part.empty() || part.size() > 3) return false;
    if (!std::all_of(part.begin(), part.end(), [](unsigned char c) { return std::isdigit(c); }))
      return false;
    if (std::stoi(std::string(part)) > 255) return false;
    ++parts;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return parts == 4;
}

std::optional<int> parse_port(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (unsigned char c : text) {
    if (!std::isdigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 65535) return std::nullopt;
  return value;
}

}  // namespace

bool is_ip_literal(std::string_view host) {
  return valid_ipv4(host) || valid_ipv6_literal(host);
}

std::optional<Url> parse_url(std::string_view text) {
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  Url url;
  url.scheme = lower(text.substr(0, colon));
  if (!valid_scheme(url.scheme)) return std::nullopt;
  std::string_view rest = text.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return std::nullopt;
  rest.remove_prefix(2);

  // Browsers end the authority of http(s) URLs at a backslash too; without
  // this "http://evil.example\@erp.tevaro.local/" would read as the server.
  bool special = url.scheme == "http" || url.scheme == "https";
  std::size_t end = rest.find_first_of(special ? "/?#\\" : "/?#");
  std::string_view authority = rest.substr(0, end);
  url.path = end == std::string_view::npos ? std::string() : std::string(rest.substr(end));

  std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) authority.remove_prefix(at + 1);

  std::string_view host = authority;
  std::string_view port;
  bool has_port = false;
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      has_port = true;
      port = after.substr(1);
    }
    if (!valid_ipv6_literal(host)) return std::nullopt;
  } else {
    std::size_t port_colon = authority.find(':');
    if (port_colon != std::string_view::npos) {
      host = authority.substr(0, port_colon);
      port = authority.substr(port_colon + 1);
      has_port = true;
    }
    if (!valid_name_host(host)) return std::nullopt;
  }
  url.host = lower(host);
  url.port = default_port(url.scheme);
  if (has_port && !port.empty()) {
    auto value = parse_port(port);
    if (!value) return std::nullopt;
    url.port = *value;
  }
  return url;
}

std::string origin_text(const Url& url) {
  std::string out = url.scheme + "://" + url.host;
  if (url.port != 0 && url.port != default_port(url.scheme)) out += ":" + std::to_string(url.port);
  return out;
}

std::optional<Url> parse_server_origin(std::string_view text) {
  auto url = parse_url(text);
  if (!url || (url->scheme != "http" && url->scheme != "https")) return std::nullopt;
  if (!url->path.empty() && url->path != "/") return std::nullopt;
  // Userinfo in a configured origin is a mistake (and a way to hide the real host).
  std::string_view authority = text.substr(text.find("//") + 2);
  if (authority.substr(0, authority.find('/')).find('@') != std::string_view::npos)
    return std::nullopt;
  url->path.clear();
  return url;
}

bool OriginPattern::matches(const Url& url) const {
  return url.scheme == scheme && url.host == host && (!port || *port == url.port);
}

std::string OriginPattern::to_string() const {
  return scheme + "://" + host + ":" + (port ? std::to_string(*port) : std::string("*"));
}

void PermittedOrigins::add(OriginPattern pattern) {
  auto same = [&](const OriginPattern& p) {
    return p.scheme == pattern.scheme && p.host == pattern.host && p.port == pattern.port;
  };
  if (std::none_of(m_patterns.begin(), m_patterns.end(), same))
    m_patterns.push_back(std::move(pattern));
}

PermittedOrigins PermittedOrigins::for_server(const Url& server, std::string_view server_ip,
                                              bool development) {
  PermittedOrigins out;
  if (development) out.add({"http", "localhost", std::nullopt});
  // The configured port belongs to the configured scheme; the other scheme
  // keeps its default port.
  auto port_for = [&](std::string_view scheme) {
    return server.scheme == scheme ? server.port : default_port(scheme);
  };
  if (is_ip_literal(server.host)) {
    out.add({"http", server.host, port_for("http")});
  } else {
    out.add({"http", server.host, port_for("http")});
    out.add({"https", server.host, port_for("https")});
    std::string ip = lower(server_ip);
    if (!ip.empty() && is_ip_literal(ip)) out.add({"http", ip, port_for("http")});
  }
  out.add({server.scheme, server.host, server.port});
  return out;
}

bool PermittedOrigins::permits(std::string_view text) const {
  auto url = parse_url(text);
  if (!url) return false;
  return std::any_of(m_patterns.begin(), m_patterns.end(),
                     [&](const OriginPattern& p) { return p.matches(*url); });
}

Navigation navigation_for(const PermittedOrigins& origins, std::string_view url,
                          bool user_initiated) {
  std::size_t colon = url.find(':');
  std::string scheme = lower(url.substr(0, colon == std::string_view::npos ? 0 : colon));
  if (scheme == "http" || scheme == "https") {
    if (origins.permits(url)) return Navigation::stay;
    if (!parse_url(url)) return Navigation::block;
    return user_initiated ? Navigation::open_outside : Navigation::block;
  }
  if (scheme == "about" || scheme == "blob" || scheme == "data") return Navigation::stay;
  if (scheme == "mailto" || scheme == "tel")
    return user_initiated ? Navigation::open_outside : Navigation::block;
  return Navigation::block;
}

}  // namespace tevaro::host
