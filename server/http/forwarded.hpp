#pragma once
// The client's address behind reverse proxies the plant trusts. Behind a
// proxy every connection comes from the proxy, so login throttling by address
// would lock the whole plant out after one person's typos; the proxy names
// the client in X-Forwarded-For instead. Only a trusted proxy may say so: a
// client could write anything there itself.
#include <string>
#include <string_view>
#include <vector>

namespace tevaro::http {

class TrustedProxies {
 public:
  TrustedProxies() = default;
  // Addresses as written (IPv4 or IPv6); false when one is not an address.
  bool set(const std::vector<std::string>& addresses);
  bool empty() const { return m_addresses.empty(); }
  bool trusts(std::string_view address) const;

  // The peer itself unless it is trusted; then the rightmost address of the
  // X-Forwarded-For values (every such header, in order) that is not a
  // trusted proxy. A malformed entry stops the walk at the last trusted hop:
  // nothing left of it can be believed.
  std::string client(const std::string& peer,
                     const std::vector<std::string_view>& forwarded_for) const;

 private:
  std::vector<std::string> m_addresses;  // in canonical form
};

// The canonical text of an IP address ("::ffff:10.0.0.1" stays as written by
// the system), or empty when the text is not one.
std::string canonical_address(std::string_view text);

}  // namespace tevaro::http
