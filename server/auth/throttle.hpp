#pragma once

#include <chrono>
#include <string>

#include "server/clock.hpp"
#include "server/store/store.hpp"

namespace tevaro::auth {

// Failed logins per user name and per remote address within a sliding
// window. Kept in the database, so every server on one database counts the
// same guesses; rows older than the window are removed as new ones come.
class LoginThrottle {
 public:
  LoginThrottle(store::Store& store, int per_name, int per_address, std::chrono::seconds window,
                const Clock& clock)
      : m_store(store),
        m_per_name(per_name),
        m_per_address(per_address),
        m_window(window),
        m_clock(clock) {}

  bool blocked(const std::string& name_key, const std::string& address);
  // Checks and counts in one step: false when the name or the address is
  // over its limit; otherwise the attempt is counted as failed until
  // succeeded() takes it back, so simultaneous guesses cannot slip past.
  bool try_attempt(const std::string& name_key, const std::string& address);
  void failed(const std::string& name_key, const std::string& address);
  // Clears the name's failures and takes back one counted attempt of the address.
  void succeeded(const std::string& name_key, const std::string& address);

 private:
  std::int64_t now_micros() const;
  std::int64_t window_start() const;

  store::Store& m_store;
  int m_per_name, m_per_address;
  std::chrono::seconds m_window;
  const Clock& m_clock;
};

}  // namespace tevaro::auth
