/*
 * Issues, looks up and ends login sessions, and builds the cookie text that carries their ids. A
 * session id leaves here in clear only as the return value of open_session; lookups and deletions
 * hash the presented token first and match rows by that hash. Times are plain seconds, and the
 * caller passes both the current time and the policy, so opening and finding have to be given the
 * same ones.
 */
#include "server/auth/sessions.hpp"

#include <sodium.h>

#include "server/auth/users.hpp"

namespace tevaro::auth {

namespace {

std::string to_hex(const unsigned char* data, std::size_t size) {
  // sodium_bin2hex also writes a terminating zero, hence one byte more than the digits; the resize
  // below cuts it off again.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), data, size);
  out.resize(size * 2);
  return out;
}

// Writing last-seen on every request would make every read a write.
constexpr std::int64_t kTouchEvery = 60;

}  // namespace

std::string random_token(std::size_t bytes) {
  ensure_sodium();
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  return to_hex(reinterpret_cast<const unsigned char*>(raw.data()), raw.size());
}

std::string token_hash(std::string_view token) {
  ensure_sodium();
  unsigned char out[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(out, reinterpret_cast<const unsigned char*>(token.data()), token.size());
  return to_hex(out, sizeof out);
}

std::string open_session(store::Tx& tx, std::int64_t user_id, std::int64_t now,
                         const SessionPolicy& policy) {
  tx.run("DELETE FROM sessions WHERE last_seen < ? OR created_at < ?", now - policy.idle.count(),
         now - policy.absolute.count());
  std::string token = random_token();
  tx.run("INSERT INTO sessions (id_hash, user_id, created_at, last_seen) VALUES (?, ?, ?, ?)",
         token_hash(token), user_id, now, now);
  return token;
}

std::optional<http::SessionUser> find_session(store::Store& store, std::string_view token,
                                              std::int64_t now, const SessionPolicy& policy) {
  // random_token() turns 32 bytes into 64 hex characters, so a token of another length cannot
  // match and is refused without a hash or a query.
  if (token.size() != 64) return std::nullopt;
  std::string hash = token_hash(token);
  struct Found {
    http::SessionUser user;
    std::int64_t created = 0, last_seen = 0;
  };
  auto found = store.read([&](store::Connection& db) -> std::optional<Found> {
    auto s = db.query(
        "SELECT u.id, u.name, u.role, s.created_at, s.last_seen FROM sessions s "
        "JOIN users u ON u.id = s.user_id WHERE s.id_hash = ?",
        hash);
    if (!s.step()) return std::nullopt;
    return Found{{s.integer(0), s.text(1), s.text(2)}, s.integer(3), s.integer(4)};
  });
  if (!found) return std::nullopt;
  // Either limit alone ends the session. Touching moves only last_seen, so with the default policy
  // even a session in constant use ends 604800 seconds after created_at.
  bool expired = now - found->last_seen >= policy.idle.count() ||
                 now - found->created >= policy.absolute.count();
  if (expired) {
    store.write([&](store::Tx& tx) { tx.run("DELETE FROM sessions WHERE id_hash = ?", hash); });
    return std::nullopt;
  }
  // A request 59 seconds after the stored time leaves the row alone, one at 60 rewrites it. The
  // idle limit may therefore strike up to a minute early.
  if (now - found->last_seen >= kTouchEvery) {
    store.write([&](store::Tx& tx) {
      tx.run("UPDATE sessions SET last_seen = ? WHERE id_hash = ?", now, hash);
    });
  }
  return found->user;
}

void end_session(store::Tx& tx, std::string_view token) {
  tx.run("DELETE FROM sessions WHERE id_hash = ?", token_hash(token));
}

std::string session_cookie_name(bool tls) {
  return tls ? "__Host-tevaro_session" : "tevaro_session";
}

std::string session_cookie(bool tls, std::string_view token, const SessionPolicy& policy) {
  std::string cookie =
      session_cookie_name(tls) + "=" + std::string(token) +
      "; Path=/; HttpOnly; SameSite=Strict; Max-Age=" + std::to_string(policy.absolute.count());
  // Browsers accept a __Host- name only together with Secure, Path=/ and no Domain, so the name
  // and these attributes must change together.
  if (tls) cookie += "; Secure";
  return cookie;
}

std::string cleared_session_cookie(bool tls) {
  std::string cookie = session_cookie_name(tls) + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0";
  if (tls) cookie += "; Secure";
  return cookie;
}

}  // namespace tevaro::auth
