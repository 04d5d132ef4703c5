#include "server/auth/throttle.hpp"

namespace tevaro::auth {

namespace {
constexpr std::size_t kPruneAbove = 10000;  // keeps a flood of made-up names from growing the map
}

void LoginThrottle::prune(Times& times, Clock::time_point now) const {
  while (!times.empty() && now - times.front() >= m_window) times.pop_front();
}

void LoginThrottle::prune_all(std::map<std::string, Times>& map, Clock::time_point now) {
  if (map.size() < kPruneAbove) return;
  for (auto it = map.begin(); it != map.end();) {
    prune(it->second, now);
    it = it->second.empty() ? map.erase(it) : std::next(it);
  }
}

bool LoginThrottle::blocked(const std::string& name_key, const std::string& address) {
  std::lock_guard lock(m_mutex);
  auto now = m_clock.now();
  auto over = [&](std::map<std::string, Times>& map, const std::string& key, int limit) {
    auto it = map.find(key);
    if (it == map.end()) return false;
    prune(it->second, now);
    return static_cast<int>(it->second.size()) >= limit;
  };
  return over(m_names, name_key, m_per_name) || over(m_addresses, address, m_per_address);
}

void LoginThrottle::failed(const std::string& name_key, const std::string& address) {
  std::lock_guard lock(m_mutex);
  auto now = m_clock.now();
  prune_all(m_names, now);
  prune_all(m_addresses, now);
  m_names[name_key].push_back(now);
  m_addresses[address].push_back(now);
}

bool LoginThrottle::try_attempt(const std::string& name_key, const std::string& address) {
  std::lock_guard lock(m_mutex);
  auto now = m_clock.now();
  prune_all(m_names, now);
  prune_all(m_addresses, now);
  auto& names = m_names[name_key];
  auto& addresses = m_addresses[address];
  prune(names, now);
  prune(addresses, now);
  if (static_cast<int>(names.size()) >= m_per_name ||
      static_cast<int>(addresses.size()) >= m_per_address) {
    return false;
  }
  names.push_back(now);
  addresses.push_back(now);
  return true;
}

void LoginThrottle::succeeded(const std::string& name_key, const std::string& address) {
  std::lock_guard lock(m_mutex);
  m_names.erase(name_key);
  if (auto it = m_addresses.find(address); it != m_addresses.end() && !it->second.empty()) {
    it->second.pop_back();
  }
}

}  // namespace tevaro::auth
