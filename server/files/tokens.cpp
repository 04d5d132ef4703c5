/*
 * Issues and checks the portal's expiring tokens and keeps their signing key in the database.
 * issue and valid both go through sign, so a token passes only under the key that made it. Servers
 * that construct PortalTokens from shared_portal_key accept each other's tokens, while the default
 * constructor draws a key known to that object alone.
 */
#include "server/files/tokens.hpp"

#include <sodium.h>

#include <stdexcept>

namespace tevaro::files {

namespace {

void need_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
}

std::string hex(const unsigned char* bytes, std::size_t n) {
  // sodium_bin2hex also writes a terminating zero, which needs the extra byte and is then removed.
  std::string out(n * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, n);
  out.pop_back();
  return out;
}

}  // namespace

PortalTokens::PortalTokens() {
  need_sodium();
  randombytes_buf(m_key.data(), m_key.size());
}

const char* const kPortalKeySchema =
    "CREATE TABLE signing_keys (name TEXT PRIMARY KEY, key_hex TEXT NOT NULL)";

PortalKey shared_portal_key(store::Store& store) {
  need_sodium();
  // A key is drawn on each call but kept only if the table has none; the one read back is what
  // counts.
  PortalKey drawn{};
  randombytes_buf(drawn.data(), drawn.size());
  std::string kept = store.write([&](store::Tx& tx) {
    // A server that loses the race inserts nothing and reads the winner's key
    // (on PostgreSQL its transaction is retried and then sees the row).
    tx.run(
        "INSERT INTO signing_keys (name, key_hex) VALUES ('portal', ?) "
        "ON CONFLICT (name) DO NOTHING",
        hex(drawn.data(), drawn.size()));
    auto s = tx.query("SELECT key_hex FROM signing_keys WHERE name = 'portal'");
    return s.step() ? s.text(0) : std::string();
  });
  PortalKey key{};
  std::size_t length = 0;
  if (kept.size() != key.size() * 2 ||
      sodium_hex2bin(key.data(), key.size(), kept.data(), kept.size(), nullptr, &length, nullptr) !=
          0 ||
      length != key.size()) {
    throw std::runtime_error("ключ посилань порталу в базі даних пошкоджено");
  }
  return key;
}

std::string PortalTokens::sign(std::string_view expiry) const {
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  std::string message = "tevaro-prepress-portal|" + std::string(expiry);
  crypto_auth_hmacsha256(mac, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), m_key.data());
  return hex(mac, sizeof mac);
}

std::string PortalTokens::issue(std::int64_t now_unix) const {
  std::string expiry = std::to_string(now_unix + kLifetimeSeconds);
  return expiry + "." + sign(expiry);
}

bool PortalTokens::valid(std::string_view token, std::int64_t now_unix) const {
  auto dot = token.find('.');
  // At most 12 characters before the dot keeps the sum below from overflowing.
  if (dot == std::string_view::npos || dot == 0 || dot > 12) return false;
  std::string_view expiry = token.substr(0, dot);
  std::string_view mac = token.substr(dot + 1);
  std::int64_t seconds = 0;
  for (char c : expiry) {
    if (c < '0' || c > '9') return false;
    seconds = seconds * 10 + (c - '0');
  }
  std::string expected = sign(expiry);
  // sodium_memcmp reads the same length from both sides, so a shorter signature must be turned
  // away first.
  if (mac.size() != expected.size()) return false;
  bool same = sodium_memcmp(mac.data(), expected.data(), expected.size()) == 0;
  // The expiry second itself is too late: a token issued at 1000 carries 1900 and passes at 1899
  // but not at 1900.
  return same && seconds > now_unix;
}

bool secrets_equal(std::string_view sent, std::string_view expected) {
  need_sodium();
  unsigned char a[crypto_hash_sha256_BYTES], b[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(a, reinterpret_cast<const unsigned char*>(sent.data()), sent.size());
  crypto_hash_sha256(b, reinterpret_cast<const unsigned char*>(expected.data()), expected.size());
  return sodium_memcmp(a, b, sizeof a) == 0;
}

}  // namespace tevaro::files
