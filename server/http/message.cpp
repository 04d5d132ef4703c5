/*
 * Reads values out of a request and builds the common answers. The lookups on Request scan the
 * header list or the still-encoded query on each call and stop at the first match. Query keys and
 * values pass through percent_decode, while header and cookie values come back as sent. The
 * builders below return a fresh Response by value, so a caller can go on adding headers to it.
 */
#include "server/http/message.hpp"

#include "common/text.hpp"

namespace tevaro::http {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: at i = 0, "%41" (size 3) passes and "%4" (size 2) is
      // refused.
      if (i + 2 >= text.size()) return std::nullopt;
      int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%2F" gives 2 * 16 + 15 = 47, which is '/'. Each escape yields one raw byte; the result is
      // not checked to be UTF-8.
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plus_is_space) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (common::ascii_iequals(key, name)) return value;
  }
  return {};
}

std::optional<std::string> Request::query_value(std::string_view key) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    // Without the npos case, amp + 1 would wrap to 0 and the last pair would be read forever.
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    auto eq = pair.find('=');
    auto raw_key = percent_decode(pair.substr(0, eq), true);
    // A broken escape in some key skips that pair only; later pairs can still match.
    if (!raw_key || !common::ascii_iequals(*raw_key, key)) continue;
    if (eq == std::string_view::npos) return std::string{};
    // The first matching key decides, so "a=1&a=2" gives "1". A broken escape in the value returns
    // nullopt, the same as an absent key.
    return percent_decode(pair.substr(eq + 1), true);
  }
  return std::nullopt;
}

// Unlike header names, cookie names must match in letter case. An empty value can't be told from a
// missing cookie.
std::string Request::cookie(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (!common::ascii_iequals(key, "cookie")) continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      auto semi = rest.find(';');
      std::string_view item = rest.substr(0, semi);
      rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      auto eq = item.find('=');
      if (eq == std::string_view::npos) continue;
      // Cutting at the first '=' keeps later ones in the value: "k=ab==" gives "ab==".
      if (item.substr(0, eq) == name) return std::string(item.substr(eq + 1));
    }
  }
  return {};
}

bool has_header(const Response& response, std::string_view name) {
  for (const auto& [key, value] : response.headers) {
    if (common::ascii_iequals(key, name)) return true;
  }
  return false;
}

Response text(int status, std::string message) {
  Response r;
  r.status = status;
  r.content_type = "text/plain; charset=utf-8";
  r.body = std::move(message);
  return r;
}

Response json(const nlohmann::json& body, int status) {
  Response r;
  r.status = status;
  r.content_type = "application/json; charset=utf-8";
  // Invalid UTF-8 in a string is replaced by U+FFFD; the default strict handler would throw
  // instead.
  r.body = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return r;
}

Response redirect(std::string location) {
  Response r = text(302, "");
  r.header("Location", std::move(location));
  return r;
}

Response no_content() {
  Response r;
  r.status = 204;
  return r;
}

}  // namespace tevaro::http
