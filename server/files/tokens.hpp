#pragma once
// Prepress portal tokens: "<expiry unix seconds>.<HMAC-SHA-256 in hex>",
// valid for 15 minutes. The key lives in the plant's database, so a link
// handed out by one plant server opens the portal on every other one.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "server/store/store.hpp"

namespace tevaro::files {

using PortalKey = std::array<unsigned char, 32>;

class PortalTokens {
 public:
  static constexpr std::int64_t kLifetimeSeconds = 15 * 60;

  PortalTokens();  // a fresh random key
  explicit PortalTokens(const PortalKey& key) : m_key(key) {}

  std::string issue(std::int64_t now_unix) const;
  // True for a token this key signed whose expiry lies after `now_unix`;
  // the signature is compared in constant time.
  bool valid(std::string_view token, std::int64_t now_unix) const;

 private:
  std::string sign(std::string_view expiry) const;
  PortalKey m_key{};
};

// The schema of the kept key (a step of the files family's migrations).
extern const char* const kPortalKeySchema;

// The portal key of this plant's database: the first server to ask draws it
// and every later one (or one racing it) reads the same. Throws when the
// database cannot say, or when the kept key is not a key.
PortalKey shared_portal_key(store::Store& store);

// Whether `sent` equals `expected`, in time that depends on neither (both
// are hashed first, so their lengths do not show either).
bool secrets_equal(std::string_view sent, std::string_view expected);

}  // namespace tevaro::files
