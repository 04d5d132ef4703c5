#pragma once
// The plant's wall clock: its time zone read from the system's zone files
// (tzdata), so "today" and the stored times follow the plant's calendar,
// daylight saving included, whatever zone the server machine runs in.
#include <cstdint>
#include <string>
#include <vector>

#include "server/calendar.hpp"
#include "server/result.hpp"

namespace tevaro::orders {

class PlantTime {
 public:
  // A zone name such as "Europe/Kyiv", read from TZDIR or /usr/share/zoneinfo.
  static Result<PlantTime> load(const std::string& zone);
  static PlantTime utc();

  // Seconds east of UTC at that instant.
  std::int64_t offset_at(std::int64_t unix_seconds) const;
  // The plant's calendar day at that instant.
  Date day_at(std::int64_t unix_seconds) const;
  // "2026-12-21T09:30:00+02:00": the plant's local time with its offset.
  std::string iso_at(std::int64_t unix_seconds) const;
  const std::string& zone() const { return m_zone; }

 private:
  struct Rule {  // one end of daylight saving: month, week (5 = last), weekday, seconds
    int month = 0, week = 0, weekday = 0;
    std::int64_t time = 7200;
  };
  std::string m_zone = "UTC";
  std::vector<std::int64_t> m_transitions;
  std::vector<std::int32_t> m_transition_offsets;
  std::int32_t m_initial_offset = 0;
  // The zone's rule after its last listed transition.
  bool m_has_rule = false;
  std::int32_t m_std_offset = 0, m_dst_offset = 0;
  bool m_has_dst = false;
  Rule m_dst_start, m_dst_end;

  bool parse_rule(const std::string& text);
  std::int64_t rule_offset(std::int64_t unix_seconds) const;
};

}  // namespace tevaro::orders
