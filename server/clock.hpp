#pragma once

#include <atomic>
#include <chrono>

namespace tevaro {

// Wall clock of the server. Tests move it forward to expire codes and sessions
// without sleeping.
class Clock {
 public:
  using time_point = std::chrono::system_clock::time_point;

  time_point now() const {
    return std::chrono::system_clock::now() + std::chrono::seconds(m_offset_seconds.load());
  }
  std::int64_t unix_seconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
  }
  void advance(std::chrono::seconds by) { m_offset_seconds += by.count(); }

 private:
  std::atomic<std::int64_t> m_offset_seconds{0};
};

}  // namespace tevaro
