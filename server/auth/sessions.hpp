#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::auth {

struct SessionPolicy {
  std::chrono::seconds idle{12 * 3600};          // unused this long: ended
  std::chrono::seconds absolute{7 * 24 * 3600};  // ended this long after login whatever the use
};

// Random bytes as lower-case hex (32 bytes = 64 characters).
std::string random_token(std::size_t bytes = 32);
// SHA-256 of a token as hex: the database never holds a usable session id.
std::string token_hash(std::string_view token);

// Opens a session for the user and answers its id (only the hash is stored).
// Expired sessions of every user are removed on the way.
std::string open_session(store::Tx& tx, std::int64_t user_id, std::int64_t now,
                         const SessionPolicy& policy);
// The live session's user, or nullopt. Refreshes the last-seen time now and then.
std::optional<http::SessionUser> find_session(store::Store& store, std::string_view token,
                                              std::int64_t now, const SessionPolicy& policy);
void end_session(store::Tx& tx, std::string_view token);

// "__Host-tevaro_session" under TLS (with Secure), "tevaro_session" otherwise.
std::string session_cookie_name(bool tls);
std::string session_cookie(bool tls, std::string_view token, const SessionPolicy& policy);
std::string cleared_session_cookie(bool tls);

}  // namespace tevaro::auth
