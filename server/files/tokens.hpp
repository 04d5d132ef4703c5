#pragma once
// Prepress portal tokens: "<expiry unix seconds>.<HMAC-SHA-256 in hex>",
// signed with a key the server draws at start (so a restart ends every
// token) and valid for 15 minutes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tevaro::files {

class PortalTokens {
 public:
  static constexpr std::int64_t kLifetimeSeconds = 15 * 60;

  PortalTokens();  // a fresh random key

  std::string issue(std::int64_t now_unix) const;
  // True for a token this key signed whose expiry lies after `now_unix`;
  // the signature is compared in constant time.
  bool valid(std::string_view token, std::int64_t now_unix) const;

 private:
  std::string sign(std::string_view expiry) const;
  std::array<unsigned char, 32> m_key{};
};

// Whether `sent` equals `expected`, in time that depends on neither (both
// are hashed first, so their lengths do not show either).
bool secrets_equal(std::string_view sent, std::string_view expected);

}  // namespace tevaro::files
