/*
 * Converts between time points or client text and the stored UTC form. Both public functions
 * reduce their input to seconds since 1970 and hand them to format(), so all results have the same
 * shape and whole seconds.
 */
#include "server/stock/moment.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "server/calendar.hpp"

namespace tevaro::stock {

namespace {

// Division truncates toward zero, so negative seconds are shifted first to round down: −1 gives
// day −1 and rest 86399, which is 1969-12-31T23:59:59Z.
std::string format(std::int64_t seconds) {
  std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
  std::int64_t rest = seconds - days * 86400;
  Date d = Date::from_days(days);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", d.year, d.month, d.day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                static_cast<int>(rest % 60));
  return buf;
}

// Reads exactly n digits; false when the text is too short.
bool digits(std::string_view text, std::size_t at, std::size_t n, int& out) {
  if (at + n > text.size()) return false;
  out = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::string iso_utc(Clock::time_point when) {
  return format(std::chrono::duration_cast<std::chrono::seconds>(when.time_since_epoch()).count());
}

std::optional<std::string> parse_iso_moment(std::string_view t) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // The length is checked before t[4] and t[7] are read.
  if (!digits(t, 0, 4, year) || t.size() < 10 || t[4] != '-' || !digits(t, 5, 2, month) ||
      t[7] != '-' || !digits(t, 8, 2, day) || !valid_date(year, month, day)) {
    return std::nullopt;
  }
  std::size_t at = 10;
  int offset_minutes = 0;
  if (at < t.size()) {
    if (t[at] != 'T' && t[at] != ' ') return std::nullopt;
    if (!digits(t, at + 1, 2, hour) || t.size() < at + 6 || t[at + 3] != ':' ||
        !digits(t, at + 4, 2, minute)) {
      return std::nullopt;
    }
    at += 6;
    if (at < t.size() && t[at] == ':') {
      if (!digits(t, at + 1, 2, second)) return std::nullopt;
      at += 3;
      if (at < t.size() && t[at] == '.') {
        ++at;
        std::size_t start = at;
        while (at < t.size() && t[at] >= '0' && t[at] <= '9') ++at;
        // A dot needs at least one digit after it; the fraction itself is dropped.
        if (at == start) return std::nullopt;
      }
    }
    // 60 is let in for a leap second and stored as 59 below.
    if (hour > 23 || minute > 59 || second > 60) return std::nullopt;
    if (at < t.size()) {
      if (t[at] == 'Z' && at + 1 == t.size()) {
        ++at;
      } else if ((t[at] == '+' || t[at] == '-') && t.size() == at + 6 && t[at + 3] == ':') {
        int oh = 0, om = 0;
        if (!digits(t, at + 1, 2, oh) || !digits(t, at + 4, 2, om) || oh > 23 || om > 59) {
          return std::nullopt;
        }
        // Subtracted below: 02:00 at +02:00 is 120 minutes, so 00:00 UTC. Without an offset the
        // time counts as UTC.
        offset_minutes = (t[at] == '+' ? 1 : -1) * (oh * 60 + om);
        at = t.size();
      } else {
        return std::nullopt;
      }
    }
  }
  std::int64_t seconds = Date{year, month, day}.days() * 86400 + hour * 3600 + minute * 60 +
                         std::min(second, 59) - offset_minutes * 60;
  return format(seconds);
}

}  // namespace tevaro::stock
