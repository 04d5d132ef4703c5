#include "server/auth/login.hpp"

#include "server/auth/users.hpp"
#include "server/http/json_body.hpp"

namespace tevaro::auth {

namespace {

http::Response open_session_answer(Gate& gate, http::Request& request, const User& user,
                                   nlohmann::json answer) {
  auto now = gate.clock.unix_seconds();
  // A new id at every login: an id planted before login is never promoted.
  std::string token =
      gate.store.write([&](store::Tx& tx) { return open_session(tx, user.id, now, gate.policy); });
  answer["role"] = user.role;
  answer["userName"] = user.name;
  return http::json(answer).header("Set-Cookie", session_cookie(request.tls, token, gate.policy));
}

// "host[:port]" in lower case without the scheme's default port.
std::string normal_authority(std::string_view authority, std::string_view scheme) {
  std::string out = http::ascii_lower(authority);
  std::string_view default_port = scheme == "https" ? ":443" : ":80";
  if (out.size() > default_port.size() &&
      out.compare(out.size() - default_port.size(), default_port.size(), default_port) == 0) {
    out.resize(out.size() - default_port.size());
  }
  return out;
}

// Whether a browser's Origin names this server: the scheme the request came
// in with, and the host and port it was sent to.
bool same_origin(std::string_view origin, const http::Request& request) {
  auto sep = origin.find("://");
  if (sep == std::string_view::npos) return false;
  std::string scheme = http::ascii_lower(origin.substr(0, sep));
  std::string_view rest = origin.substr(sep + 3);
  if (scheme != (request.tls ? "https" : "http")) return false;
  return normal_authority(rest.substr(0, rest.find('/')), scheme) ==
         normal_authority(request.header("Host"), scheme);
}

bool unsafe_method(const std::string& method) {
  return method != "GET" && method != "HEAD" && method != "OPTIONS";
}

}  // namespace

http::Response reachability(http::Request&) {
  return http::json({{"status", "ok"}});
}

http::Response login(Gate& gate, http::Request& request) {
  auto body = http::JsonBody::parse(request);
  if (!body) return body.error();
  std::string name = http::trim(body->text("Username"));
  std::string password = body->text("Password");
  if (name.empty() || http::trim(password).empty()) {
    return http::text(400, "Будь ласка, введіть логін та пароль.");
  }
  std::string key = name_key(name);
  // Counted before the password is checked: simultaneous guesses cannot all
  // pass a check that runs before any of them is counted.
  if (!gate.throttle.try_attempt(key, request.remote_address)) return http::text(429, kThrottled);

  auto user = gate.store.read([&](store::Connection& db) { return find_user(db, name); });
  bool right = false;
  if (user) {
    right = verify_password(user->password_hash, password);
  } else {
    spend_verification_time(password);
  }
  if (!right) return http::text(401, kWrongCredentials);

  if (!user->second_factor) {
    gate.throttle.succeeded(key, request.remote_address);
    return open_session_answer(gate, request, *user, {{"require2FA", false}});
  }

  // The attempt stays counted until the right code comes: a right password
  // alone clears nothing.
  std::string code = new_code();
  auto now = gate.clock.now();
  auto pending =
      gate.pending.begin(user->id, key, user->password_hash, code, now + gate.code_validity, now);
  if (!pending) return http::text(429, kTooManyCodesSent);
  auto delivered = gate.delivery->deliver(user->name, user->second_factor_target, code);
  if (!delivered) {
    gate.pending.drop(*pending);
    gate.say("2FA delivery for " + user->name + " failed: " + delivered.error());
    return http::text(502, kDeliveryFailed);
  }
  return http::json({{"require2FA", true}, {"sessionId", *pending}});
}

http::Response verify_second_factor(Gate& gate, http::Request& request) {
  auto body = http::JsonBody::parse(request);
  if (!body) return body.error();
  std::string pending = http::trim(body->text("SessionId"));
  std::string code = http::trim(body->text("Code"));
  if (code.empty()) return http::text(400, "Будь ласка, введіть код підтвердження.");

  const std::string& address = request.remote_address;
  // Wrong and expired codes count like wrong passwords, against the user's
  // name and the address; over the limit the pending login ends.
  auto key = gate.pending.name_key_of(pending);
  if (!key) {
    gate.throttle.failed({}, address);
    return http::text(401, kCodeExpired);
  }
  if (gate.throttle.blocked(*key, address)) {
    gate.pending.drop(pending);
    return http::text(429, kThrottled);
  }
  auto check = gate.pending.verify(pending, code, gate.clock.now(), gate.code_attempts);
  using V = PendingLogins::Verdict;
  switch (check.verdict) {
    case V::unknown:
      return http::text(401, kCodeExpired);
    case V::expired:
      gate.throttle.failed(check.name_key, address);
      return http::text(401, kCodeExpired);
    case V::wrong:
      gate.throttle.failed(check.name_key, address);
      return http::text(401, kWrongCode);
    case V::too_many:
      gate.throttle.failed(check.name_key, address);
      return http::text(429, kTooManyCodes);
    case V::accepted:
      break;
  }
  auto user =
      gate.store.read([&](store::Connection& db) { return find_user_by_id(db, check.user_id); });
  // A password changed (or the second factor turned off) since the login
  // began ends that login.
  if (!user || !user->second_factor || user->password_hash != check.password_stamp) {
    return http::text(401, kCodeExpired);
  }
  gate.throttle.succeeded(check.name_key, address);
  return open_session_answer(gate, request, *user, nlohmann::json::object());
}

http::Response logout(Gate& gate, http::Request& request) {
  std::string token = request.cookie(session_cookie_name(request.tls));
  if (!token.empty()) gate.store.write([&](store::Tx& tx) { end_session(tx, token); });
  return http::json({{"status", "ok"}}).header("Set-Cookie", cleared_session_cookie(request.tls));
}

std::optional<http::Response> admit(Gate& gate, http::Request& request,
                                    const http::RouteOptions* route) {
  // A browser names the page's origin on every state-changing request; a
  // page of another site must not act with the user's cookie. Programs that
  // send no Origin are not browsers and carry no cookie of a victim.
  if (unsafe_method(request.method)) {
    std::string origin = request.header("Origin");
    if (!origin.empty() && !same_origin(origin, request)) {
      return http::text(403, kCrossSite);
    }
  }
  if (route && route->public_route) return std::nullopt;
  std::string token = request.cookie(session_cookie_name(request.tls));
  if (token.empty()) return http::text(401, kLoginRequired);
  auto user = find_session(gate.store, token, gate.clock.unix_seconds(), gate.policy);
  if (!user) return http::text(401, kLoginRequired);
  request.user = std::move(*user);
  return std::nullopt;
}

}  // namespace tevaro::auth
