#pragma once
// The number and date forms of the plant; one implementation used everywhere.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/core/ports.hpp"

namespace ui {

// The shortest decimal digits that read back as |v| (v finite):
// value = 0.<digits> x 10^point. 1234.5 -> {"12345", 4}; 0.001 -> {"1", -2}.
struct ShortestDecimal {
  std::string digits;
  int point = 0;
};
ShortestDecimal shortest_decimal(double v);

// Rounds half away from zero at n decimals, judged on the exact value of the
// double as held: 1.005 (held 1.00499999...) -> 1.00; 0.125 -> 0.13;
// 2.675 -> 2.67; -0.125 -> -0.13. Money rounding of the cost model.
double round_half_away(double v, int decimals);

// Fixed decimals with a point, as JavaScript's toFixed: "1234.50", "-0.00".
std::string fmt_fixed(double v, int decimals);

// uk-UA form as toLocaleString('uk-UA', {min, max fraction digits}):
// groups of three joined by U+00A0, decimal comma, "-" sign;
// 11075.35 -> "11 075,35". Like the browser, it rounds the shortest decimal
// text of the double half away from zero (1.005 -> "1,01" at 2 decimals).
std::string fmt_uk(double v, int min_decimals = 0, int max_decimals = 3);

// An integer in groups of three joined by U+00A0: 1234567 -> "1 234 567".
std::string fmt_grouped(std::int64_t v);

// ---------------------------------------------------------------- dates
struct Date {
  int year = 1970, month = 1, day = 1;
  friend bool operator==(const Date&, const Date&) = default;
};

// "20.12.2026"
std::string fmt_date_dmy(int year, int month, int day);
std::string fmt_date_dmy(const Date& d);
// "20.12.2026 10:05:09"
std::string fmt_datetime(const LocalDateTime& t);
// "20261220"
std::string yyyymmdd(const Date& d);
Date date_of(const LocalDateTime& t);
// Calendar arithmetic (proleptic Gregorian).
Date add_days(const Date& d, int days);
inline Date minus_days(const Date& d, int days) {
  return add_days(d, -days);
}
std::int64_t days_from_civil(const Date& d);  // days since 1970-01-01
Date civil_from_days(std::int64_t days);

// Reads the date (and time when present) of an ISO text the server sends:
// "2026-12-20", "2026-12-20T10:00:00", "2026-12-20T10:00:00.123Z",
// "2026-12-20 10:00". nullopt when it does not start with a valid date.
std::optional<LocalDateTime> parse_iso(std::string_view text);
// "20.12.2026" from an ISO text; the text unchanged when it does not parse.
std::string iso_to_dmy(std::string_view text);

}  // namespace ui
