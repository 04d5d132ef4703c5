#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "server/clock.hpp"

namespace tevaro::auth {

// Failed logins per user name and per remote address within a sliding
// window, kept in memory: a restart forgets them, which only gives an
// attacker a fresh window after the administrator restarted the server.
class LoginThrottle {
 public:
  LoginThrottle(int per_name, int per_address, std::chrono::seconds window, const Clock& clock)
      : m_per_name(per_name), m_per_address(per_address), m_window(window), m_clock(clock) {}

  bool blocked(const std::string& name_key, const std::string& address);
  // Checks and counts in one step: false when the name or the address is
  // over its limit; otherwise the attempt is counted as failed until
  // succeeded() takes it back, so simultaneous guesses cannot slip past.
  bool try_attempt(const std::string& name_key, const std::string& address);
  void failed(const std::string& name_key, const std::string& address);
  // Clears the name's failures and takes back one counted attempt of the address.
  void succeeded(const std::string& name_key, const std::string& address);

 private:
  using Times = std::deque<Clock::time_point>;
  void prune(Times& times, Clock::time_point now) const;
  void prune_all(std::map<std::string, Times>& map, Clock::time_point now);

  int m_per_name, m_per_address;
  std::chrono::seconds m_window;
  const Clock& m_clock;
  std::mutex m_mutex;
  std::map<std::string, Times> m_names, m_addresses;
};

}  // namespace tevaro::auth
