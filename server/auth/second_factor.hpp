#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "server/clock.hpp"
#include "server/result.hpp"
#include "server/settings.hpp"
#include "server/store/store.hpp"

namespace tevaro::auth {

// Six random digits.
std::string new_code();

// Logins that passed the password and wait for their code. Kept in the
// database, so a login begun on one server is finished on another; only a
// hash of the pending-login id and a hash of the code keyed by that id are
// stored. A user has one pending login at a time, and gets at most
// `codes_per_window` codes within `window`.
class PendingLogins {
 public:
  enum class Verdict { accepted, wrong, expired, unknown, too_many };
  struct Check {
    Verdict verdict = Verdict::unknown;
    std::int64_t user_id = 0;
    std::string name_key;
    // The password hash the login was begun with: a login begun before a
    // password change must not finish after it.
    std::string password_stamp;
  };

  PendingLogins(store::Store& store, int codes_per_window = 10,
                std::chrono::seconds window = std::chrono::minutes(15))
      : m_store(store), m_codes_per_window(codes_per_window), m_window(window) {}

  // Answers the pending-login id the client sends back with the code, or
  // nullopt when the user has been sent too many codes lately. An older
  // pending login of the user ends.
  std::optional<std::string> begin(std::int64_t user_id, std::string name_key,
                                   std::string password_stamp, std::string code,
                                   Clock::time_point expires, Clock::time_point now);
  // The user name key of a pending login, nullopt when there is none.
  std::optional<std::string> name_key_of(const std::string& id);
  // A right code is used up; an expired one and the last allowed wrong one
  // drop the pending login.
  Check verify(const std::string& id, const std::string& code, Clock::time_point now, int attempts);
  void drop(const std::string& id);
  // Ends every pending login of the user (the password changed).
  void drop_user(std::int64_t user_id);

 private:
  store::Store& m_store;
  int m_codes_per_window;
  std::chrono::seconds m_window;
};

// Sends a code to a user's delivery target.
class CodeDelivery {
 public:
  virtual ~CodeDelivery() = default;
  virtual Result<Done> deliver(const std::string& user, const std::string& target,
                               const std::string& code) = 0;
};

// From the settings: --2fa-command, --2fa-webhook, or the console.
std::unique_ptr<CodeDelivery> make_delivery(const Settings& settings,
                                            std::function<void(const std::string&)> say);

// Runs `program` with the arguments (no shell) and waits at most `limit`;
// extra_env ("NAME=value") is added to the inherited environment.
Result<Done> run_program(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::seconds limit,
                         const std::vector<std::string>& extra_env = {});

}  // namespace tevaro::auth
