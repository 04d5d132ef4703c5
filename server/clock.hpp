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
    std::int64_t fixed = m_fixed_seconds.load();
    time_point base =
        fixed ? time_point(std::chrono::seconds(fixed)) : std::chrono::system_clock::now();
    return base + std::chrono::seconds(m_offset_seconds.load());
  }
  std::int64_t unix_seconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(now().time_since_epoch()).count();
  }
  void advance(std::chrono::seconds by) { m_offset_seconds += by.count(); }
  // From here on the clock moves only by advance(), from the start of the
  // current second: a test that books two hours of work gets exactly two
  // hours, however slowly its requests run.
  void stand_still() {
    m_fixed_seconds = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  }

 private:
  std::atomic<std::int64_t> m_fixed_seconds{0};  // 0: the system clock runs
  std::atomic<std::int64_t> m_offset_seconds{0};
};

}  // namespace tevaro
