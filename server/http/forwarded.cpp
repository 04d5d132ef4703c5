/*
 * Works out the client address of a request when trusted proxies stand in front. set stores the
 * proxies in canonical text, trusts compares in that same form, and client walks the forwarded
 * hops from the right until one is not trusted.
 */
#include "server/http/forwarded.hpp"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace tevaro::http {

std::string canonical_address(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // "[v6]" as some proxies write it.
  if (text.size() > 2 && text.front() == '[' && text.back() == ']')
    text = text.substr(1, text.size() - 2);
  boost::system::error_code ec;
  auto address = boost::asio::ip::make_address(std::string(text), ec);
  if (ec) return {};
  return address.to_string();
}

bool TrustedProxies::set(const std::vector<std::string>& addresses) {
  std::vector<std::string> canonical;
  for (const auto& a : addresses) {
    auto c = canonical_address(a);
    if (c.empty()) return false;
    canonical.push_back(std::move(c));
  }
  // Replaced only once every entry has parsed, so a refused list leaves the previous one in force.
  m_addresses = std::move(canonical);
  return true;
}

bool TrustedProxies::trusts(std::string_view address) const {
  auto c = canonical_address(address);
  return !c.empty() && std::find(m_addresses.begin(), m_addresses.end(), c) != m_addresses.end();
}

std::string TrustedProxies::client(const std::string& peer,
                                   const std::vector<std::string_view>& forwarded_for) const {
  if (!trusts(peer)) return peer;
  std::vector<std::string_view> hops;
  for (auto value : forwarded_for) {
    while (!value.empty()) {
      auto comma = value.find(',');
      hops.push_back(value.substr(0, comma));
      if (comma == std::string_view::npos) break;
      value.remove_prefix(comma + 1);
    }
  }
  std::string client = peer;
  for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
    auto hop = canonical_address(*it);
    if (hop.empty()) break;
    client = hop;
    if (!trusts(hop)) break;
  }
  return client;
}

}  // namespace tevaro::http
