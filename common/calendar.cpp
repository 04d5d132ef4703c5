/*
 * Turns calendar days into day counts and back, prints them in three fixed layouts and reads those
 * layouts back. The parsers check length and separators first, then digits, then valid_date, so
 * they return only real days of the years 1900 to 9999. days() and from_days() are plain
 * arithmetic without that check.
 */
#include "common/calendar.hpp"

#include <cstdio>
#include <ctime>

namespace common {

// Civil-from-days and back, proleptic Gregorian (H. Hinnant's algorithms).
std::int64_t Date::days() const {
  // The year is counted from March, so the leap day falls at its end: January and February belong
  // to the year before.
  std::int64_t y = year - (month <= 2 ? 1 : 0);
  // Division truncates toward zero, so a negative year is shifted first: -1 gives era -1 and yoe
  // 399, never a negative yoe.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t mp = month + (month > 2 ? -3 : 9);
  std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 moves the zero to 1970-01-01. That day has era 4, yoe 369 and doy 306, so 584388 +
  // 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

Date Date::from_days(std::int64_t z) {
  z += 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096, it gives
  // 145999 / 365 = 399; a bare division would give 400.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t y = yoe + era * 400;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  std::int64_t m = mp + (mp < 10 ? 3 : -9);
  return Date{static_cast<int>(y + (m <= 2 ? 1 : 0)), static_cast<int>(m), static_cast<int>(d)};
}

Date Date::today_local() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return Date{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string Date::iso() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

std::string Date::compact() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
  return buf;
}

std::string Date::dotted() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, month, year);
  return buf;
}

bool valid_date(int year, int month, int day) {
  // The month must be checked before it indexes kDays below.
  if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int limit = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= limit;
}

namespace {

// Accepts ASCII digits alone, no sign or blank. The callers pass two or four characters, so out
// cannot overflow.
bool digits(std::string_view text, int& out) {
  if (text.empty()) return false;
  out = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}

std::optional<Date> checked(int y, int m, int d) {
  if (!valid_date(y, m, d)) return std::nullopt;
  return Date{y, m, d};
}

}  // namespace

std::optional<Date> parse_compact_date(std::string_view t) {
  int y, m, d;
  // The length test comes first, and y, m and d are read only after all three conversions succeed.
  if (t.size() != 8 || !digits(t.substr(0, 4), y) || !digits(t.substr(4, 2), m) ||
      !digits(t.substr(6, 2), d)) {
    return std::nullopt;
  }
  return checked(y, m, d);
}

std::optional<Date> parse_dotted_date(std::string_view t) {
  int y, m, d;
  if (t.size() != 10 || t[2] != '.' || t[5] != '.' || !digits(t.substr(0, 2), d) ||
      !digits(t.substr(3, 2), m) || !digits(t.substr(6, 4), y)) {
    return std::nullopt;
  }
  return checked(y, m, d);
}

std::optional<Date> parse_iso_date(std::string_view t) {
  int y, m, d;
  if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digits(t.substr(0, 4), y) ||
      !digits(t.substr(5, 2), m) || !digits(t.substr(8, 2), d)) {
    return std::nullopt;
  }
  return checked(y, m, d);
}

}  // namespace common
