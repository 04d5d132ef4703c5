/*
 * Formats numbers and dates as text, and parses ISO dates. The two decimal formatters round
 * differently: fmt_fixed rounds the exact binary value, while fmt_uk rounds the shortest decimal
 * text that reads back as the same double. So 1.45 to one decimal is "1.4" from the first and
 * "1,5" from the second. Date arithmetic goes through a day count, and parse_iso checks a date
 * before iso_to_dmy prints it.
 */
#include "ui/core/format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/calendar.hpp"
#include "ui/core/json.hpp"

namespace ui {

namespace {

// Powers of ten that doubles hold exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
// This is 2^52; from here on a double has no fractional part.
constexpr double kTwo52 = 4503599627370496.0;
const char* const kNbsp = "\u00a0";

std::string two(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Expects bare digits without a sign. A separator goes wherever the number of digits left is a
// multiple of three: for "1234567" that is before the 2 and before the 5.
std::string group(const std::string& int_digits) {
  std::string out;
  std::size_t n = int_digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += kNbsp;
    out += int_digits[i];
  }
  return out;
}

bool is_leap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
int days_in_month(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

}  // namespace

ShortestDecimal shortest_decimal(double v) {
  ShortestDecimal out;
  v = std::fabs(v);
  if (v == 0 || !std::isfinite(v)) {
    out.digits.assign(1, '0');
    out.point = 1;
    return out;
  }
  char buf[40];
  // 15 significant digits always read back when a shorter form exists (its
  // trailing zeros are trimmed below); only a few doubles need 16 or 17.
  for (int precision = 15; precision <= 17; ++precision) {
    // The %e format prints one digit before the point, hence precision - 1. The sum 0.1 + 0.2
    // needs all 17 digits, since 15 and 16 read back as 0.3, a different double.
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  std::string s(buf);
  auto e = s.find('e');
  for (std::size_t i = 0; i < e; ++i)
    if (s[i] != '.') out.digits += s[i];
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  out.point = std::atoi(s.c_str() + e + 1) + 1;
  return out;
}

double round_half_away(double v, int decimals) {
  if (!std::isfinite(v) || decimals < 0 || decimals > 22) return v;
  const double p = kPow10[decimals];
  const double s = v * p;
  if (!std::isfinite(s) || std::fabs(s) >= kTwo52) return v;  // no digits left to round
  // v * p == s + e exactly; only when s sits exactly on a half does the
  // rounding error of the product decide the direction.
  const double e = std::fma(v, p, -s);
  const double a = std::fabs(s);
  const double whole = std::floor(a);
  const double frac = a - whole;
  double r = whole;
  if (frac > 0.5) {
    r = whole + 1;
  } else if (frac == 0.5) {
    bool beyond_half = e == 0 || ((e > 0) == (s > 0));
    if (beyond_half) r = whole + 1;
  }
  return std::copysign(r / p, v);
}

std::string fmt_fixed(double v, int decimals) {
  if (std::isnan(v)) return "NaN";
  if (decimals < 0) decimals = 0;
  if (std::fabs(v) >= 1e21 || std::isinf(v)) return js_number_text(v);
  const bool negative = v < 0;  // -0 prints without a sign, as toFixed does
  // Rounding happens before printing because printf commonly resolves exact ties to the even
  // digit, which would turn 2.5 into "2".
  double a = decimals <= 16 ? round_half_away(std::fabs(v), decimals) : std::fabs(v);
  char buf[400];
  // The buffer is large enough because values from 1e21 up have already left and decimals are
  // capped at 100.
  std::snprintf(buf, sizeof buf, "%.*f", decimals > 100 ? 100 : decimals, a);
  return negative ? std::string("-") + buf : std::string(buf);
}

std::string fmt_uk(double v, int min_decimals, int max_decimals) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-∞" : "∞";
  if (min_decimals < 0) min_decimals = 0;
  if (max_decimals < min_decimals) max_decimals = min_decimals;
  // signbit also catches negative zero, so -0 prints with a minus here, unlike in fmt_fixed.
  const bool negative = std::signbit(v);
  ShortestDecimal sd = shortest_decimal(v);
  std::string int_part, frac_part;
  // Three placements of the point: "12" with point 4 becomes 1200, "12345" with point 4 becomes
  // 1234 and 5, and "5" with point -1 becomes 0 and 05.
  if (sd.point > 0) {
    if (static_cast<int>(sd.digits.size()) <= sd.point) {
      int_part = sd.digits + std::string(sd.point - sd.digits.size(), '0');
    } else {
      int_part = sd.digits.substr(0, sd.point);
      frac_part = sd.digits.substr(sd.point);
    }
  } else {
    int_part = "0";
    frac_part = std::string(-sd.point, '0') + sd.digits;
  }
  if (static_cast<int>(frac_part.size()) > max_decimals) {
    // The first dropped digit alone decides. For 9.996 with two decimals it is 6, so "99" turns
    // into "00" and the carry moves on: the integer part "9" becomes "0" and gets a leading 1,
    // giving 10.
    bool up = frac_part[max_decimals] >= '5';  // half away from zero on the decimal text
    frac_part.resize(max_decimals);
    if (up) {
      int i = static_cast<int>(frac_part.size()) - 1;
      for (; i >= 0; --i) {
        if (frac_part[i] == '9') {
          frac_part[i] = '0';
        } else {
          ++frac_part[i];
          break;
        }
      }
      // i is below zero when every kept decimal was a 9, and also when no decimals are kept; both
      // carry into the integer part.
      if (i < 0) {
        int j = static_cast<int>(int_part.size()) - 1;
        for (; j >= 0; --j) {
          if (int_part[j] == '9') {
            int_part[j] = '0';
          } else {
            ++int_part[j];
            break;
          }
        }
        if (j < 0) int_part.insert(int_part.begin(), '1');
      }
    }
  }
  // Trimming follows rounding, so zeros made by a carry go too: the 10,00 above prints as "10"
  // when min_decimals is 0.
  while (static_cast<int>(frac_part.size()) > min_decimals && frac_part.back() == '0')
    frac_part.pop_back();
  while (static_cast<int>(frac_part.size()) < min_decimals) frac_part += '0';
  std::string out = negative ? "-" : "";
  out += group(int_part);
  if (!frac_part.empty()) out += "," + frac_part;
  return out;
}

std::string fmt_grouped(std::int64_t v) {
  std::string digits = std::to_string(v);
  bool negative = !digits.empty() && digits[0] == '-';
  // The minus is cut from the text rather than negating v, because the smallest int64 has no
  // positive counterpart.
  if (negative) digits.erase(0, 1);
  std::string out = negative ? "-" : "";
  out += group(digits);
  return out;
}

std::string fmt_date_dmy(int year, int month, int day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", day, month, year);
  return buf;
}

std::string fmt_date_dmy(const Date& d) {
  return fmt_date_dmy(d.year, d.month, d.day);
}

std::string fmt_datetime(const LocalDateTime& t) {
  return fmt_date_dmy(t.year, t.month, t.day) + " " + two(t.hour) + ":" + two(t.minute) + ":" +
         two(t.second);
}

std::string yyyymmdd(const Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

Date date_of(const LocalDateTime& t) {
  return Date{t.year, t.month, t.day};
}

std::int64_t days_from_civil(const Date& d) {
  return common::Date{d.year, d.month, d.day}.days();
}

Date civil_from_days(std::int64_t z) {
  auto c = common::Date::from_days(z);
  return Date{c.year, c.month, c.day};
}

Date add_days(const Date& d, int days) {
  return civil_from_days(days_from_civil(d) + days);
}

std::optional<LocalDateTime> parse_iso(std::string_view t) {
  // Reads exactly n digits and writes out only on success, so a failed read leaves the field as it
  // was.
  auto digits = [&](std::size_t at, std::size_t n, int& out) {
    if (at + n > t.size()) return false;
    int v = 0;
    for (std::size_t i = at; i < at + n; ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      v = v * 10 + (t[i] - '0');
    }
    out = v;
    return true;
  };
  LocalDateTime r;
  // The order matters: the length test must precede t[4] and t[7], which would otherwise read past
  // the end of a short text.
  if (!digits(0, 4, r.year) || t.size() < 10 || t[4] != '-' || !digits(5, 2, r.month) ||
      t[7] != '-' || !digits(8, 2, r.day))
    return std::nullopt;
  // The month is tested first because days_in_month uses it as an array index.
  if (r.month < 1 || r.month > 12 || r.day < 1 || r.day > days_in_month(r.year, r.month))
    return std::nullopt;
  if (t.size() > 10 && (t[10] == 'T' || t[10] == ' ')) {
    if (digits(11, 2, r.hour) && t.size() > 13 && t[13] == ':' && digits(14, 2, r.minute)) {
      // Seconds are optional and may be 60, as in a leap second. Whatever follows them, such as a
      // fraction or a zone suffix, is ignored, and no zone shift is applied.
      if (t.size() > 16 && t[16] == ':') digits(17, 2, r.second);
      if (r.hour > 23 || r.minute > 59 || r.second > 60) return std::nullopt;
    }
  }
  return r;
}

std::string iso_to_dmy(std::string_view text) {
  auto t = parse_iso(text);
  // Text that does not parse, including empty text, is returned unchanged.
  if (!t) return std::string(text);
  return fmt_date_dmy(t->year, t->month, t->day);
}

}  // namespace ui
