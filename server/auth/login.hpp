/*
 * Declares the handlers that turn a name and password, and for some users a delivered code, into a
 * session cookie, and the Gate they work through. login either opens a session at once or leaves a
 * pending login, whose id the client sends back with the code to verify_second_factor. On later
 * requests admit looks the session up and fills request.user until logout ends it. Failure counts
 * live in the shared Gate, so a wrong code adds to the same limit as a wrong password.
 */
#pragma once

#include <memory>
#include <optional>

#include "server/auth/second_factor.hpp"
#include "server/auth/sessions.hpp"
#include "server/auth/throttle.hpp"
#include "server/clock.hpp"
#include "server/http/message.hpp"
#include "server/http/router.hpp"
#include "server/settings.hpp"
#include "server/store/store.hpp"

namespace tevaro::auth {

// The answers' texts; the client shows them as they come.
inline constexpr const char* kWrongCredentials = "Невірний логін або пароль";
inline constexpr const char* kWrongCode = "Невірний код підтвердження";
// Also the answer for an unknown pending id and for a login whose user changed password after it
// began, so the client is told to start again in each case.
inline constexpr const char* kCodeExpired = "Код підтвердження застарів. Увійдіть знову.";
inline constexpr const char* kTooManyCodes =
    "Забагато невдалих спроб введення коду. Увійдіть знову.";
inline constexpr const char* kThrottled = "Забагато спроб входу. Спробуйте пізніше.";
inline constexpr const char* kTooManyCodesSent =
    "Забагато кодів підтвердження надіслано. Спробуйте пізніше.";
inline constexpr const char* kDeliveryFailed =
    "Не вдалося надіслати код підтвердження. Спробуйте пізніше.";
inline constexpr const char* kLoginRequired = "Потрібен вхід у систему";
inline constexpr const char* kCrossSite = "Запит з іншого сайту відхилено";

// Everything the login family shares between its handlers.
struct Gate {
  // The store and the clock are held by reference and must outlive the Gate. throttle_window is
  // used twice: for counting failed logins and for counting the codes sent to one user.
  Gate(store::Store& s, const Settings& settings, Clock& c, std::unique_ptr<CodeDelivery> d,
       std::function<void(const std::string&)> say_line)
      : store(s),
        clock(c),
        policy{settings.session_idle, settings.session_absolute},
        code_validity(settings.code_validity),
        code_attempts(settings.code_attempts),
        throttle(s, settings.login_failures_per_name, settings.login_failures_per_address,
                 settings.throttle_window, c),
        pending(s, settings.codes_per_user, settings.throttle_window),
        delivery(std::move(d)),
        say(std::move(say_line)) {}

  store::Store& store;
  Clock& clock;
  SessionPolicy policy;
  std::chrono::seconds code_validity;
  // Counts wrong codes for one pending login: with 5, the fifth wrong code ends it.
  int code_attempts;
  LoginThrottle throttle;
  PendingLogins pending;
  std::unique_ptr<CodeDelivery> delivery;
  std::function<void(const std::string&)> say;
};

http::Response reachability(http::Request& request);
http::Response login(Gate& gate, http::Request& request);
http::Response verify_second_factor(Gate& gate, http::Request& request);
http::Response logout(Gate& gate, http::Request& request);

// The pre-routing hook: the origin check for state-changing methods, then a
// live session for every route that is not public.
std::optional<http::Response> admit(Gate& gate, http::Request& request,
                                    const http::RouteOptions* route);

}  // namespace tevaro::auth
