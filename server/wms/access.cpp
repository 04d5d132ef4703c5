/*
 * Stores one warehouse access code as a salted hash and checks requests against it. Setting a code
 * draws a fresh random salt, hashes the code with it and writes both in hex, joined by a colon,
 * into one settings row. Checking reads that row, splits it at the colon and hashes the given code
 * with the stored salt. Request handlers get back either nothing or a ready refusal.
 */
#include "server/wms/access.hpp"

#include <sodium.h>

namespace tevaro::wms {

namespace {

// Both sizes are part of the stored format: 32 hex digits, a colon, then 64 more. Change either
// and an existing row no longer decodes, so the code has to be set again.
constexpr std::size_t kSaltBytes = 16;
constexpr std::size_t kHashBytes = 32;

std::string hex(const unsigned char* data, std::size_t n) {
  std::string out(n * 2, '0');
  // The call also writes a closing NUL, which lands on the string's own terminator, hence the + 1.
  sodium_bin2hex(out.data(), out.size() + 1, data, n);
  return out;
}

bool unhex(const std::string& text, unsigned char* out, std::size_t n) {
  std::size_t got = 0;
  return sodium_hex2bin(out, n, text.data(), text.size(), nullptr, &got, nullptr) == 0 && got == n;
}

void digest(const std::string& code, const unsigned char* salt, unsigned char* out) {
  crypto_generichash(out, kHashBytes, reinterpret_cast<const unsigned char*>(code.data()),
                     code.size(), salt, kSaltBytes);
}

bool five_digits(const std::string& code) {
  if (code.size() != 5) return false;
  for (char c : code) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

Result<Done> set_access_code(store::Tx& tx, const std::string& code) {
  if (!five_digits(code)) return Result<Done>::failure("код доступу складу — п'ять цифр");
  unsigned char salt[kSaltBytes], hash[kHashBytes];
  randombytes_buf(salt, sizeof salt);
  digest(code, salt, hash);
  // The key column is unique, so the old row goes before the new one comes. A malformed code has
  // returned by now and left the old row in place.
  tx.run("DELETE FROM wms_settings WHERE key = 'access_code'");
  tx.run("INSERT INTO wms_settings (key, value) VALUES ('access_code', ?)",
         hex(salt, kSaltBytes) + ":" + hex(hash, kHashBytes));
  return Done{};
}

bool access_code_set(store::Connection& db) {
  auto s = db.query("SELECT 1 FROM wms_settings WHERE key = 'access_code'");
  return s.step();
}

bool access_code_matches(store::Connection& db, const std::string& code) {
  auto s = db.query("SELECT value FROM wms_settings WHERE key = 'access_code'");
  // Until a code has been set, no code matches.
  if (!s.step()) return false;
  std::string stored = s.text(0);
  auto colon = stored.find(':');
  unsigned char salt[kSaltBytes], expected[kHashBytes], given[kHashBytes];
  if (colon == std::string::npos || !unhex(stored.substr(0, colon), salt, kSaltBytes) ||
      !unhex(stored.substr(colon + 1), expected, kHashBytes)) {
    return false;
  }
  // The code of any length is hashed, and digests of one size are compared
  // in constant time: timing tells nothing about how many digits were right.
  digest(code, salt, given);
  return sodium_memcmp(given, expected, kHashBytes) == 0;
}

std::optional<http::Response> check_access(store::Store& store, const http::Request& request) {
  std::string code = request.header("X-WMS-Auth");
  bool ok = store.read([&](store::Connection& db) { return access_code_matches(db, code); });
  if (ok) return std::nullopt;
  return http::text(409, kWrongCode);
}

}  // namespace tevaro::wms
