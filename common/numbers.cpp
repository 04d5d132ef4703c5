/*
 * Reads typed numbers and checks them against a field's rule. read_number handles blank text
 * itself, gives the rest to parse_decimal, then truncates and compares with the bounds, using
 * bound_text for the messages. parse_decimal rewrites the text into a plain form with a point and
 * no separators before strtod sees it, so spellings such as hex or "inf" are refused by the
 * character loop.
 */
#include "common/numbers.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace common {

namespace {

bool is_space(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A no-break space (U+00A0) or a narrow one (U+202F), as uk-UA grouping writes them.
std::size_t group_space_length(std::string_view s, std::size_t i) {
  if (s.compare(i, 2, "\xC2\xA0") == 0) return 2;
  if (s.compare(i, 3, "\xE2\x80\xAF") == 0) return 3;
  if (s[i] == ' ') return 1;
  return 0;
}

}  // namespace

std::optional<double> parse_decimal(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_space(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && is_space(static_cast<unsigned char>(text[e - 1]))) --e;
  if (b == e) return std::nullopt;
  std::string_view s = text.substr(b, e - b);

  std::string out;
  out.reserve(s.size());
  bool digits = false, mark = false, exponent = false, exponent_digits = false;
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (std::size_t n = group_space_length(s, i)) {
      // A group separator sits between digits of the whole part only.
      bool between = digits && !mark && !exponent && i + n < s.size() && s[i + n] >= '0' &&
                     s[i + n] <= '9' && i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9';
      // In "1  500" the first space is followed by another space, not a digit, so the text is
      // refused.
      if (!between) return std::nullopt;
      i += n;
      continue;
    }
    if (c >= '0' && c <= '9') {
      (exponent ? exponent_digits : digits) = true;
      out += static_cast<char>(c);
    } else if (c == ',' || c == '.') {
      if (mark || exponent) return std::nullopt;
      mark = true;
      out += '.';
    } else if (c == 'e' || c == 'E') {
      if (exponent || !digits) return std::nullopt;
      exponent = true;
      out += 'e';
    } else if (c == '+' || c == '-') {
      // A sign may open the number or follow the exponent letter directly: "1-" fails, "1e-3"
      // passes.
      bool at_start = out.empty();
      bool after_exponent = !out.empty() && out.back() == 'e';
      if (!at_start && !after_exponent) return std::nullopt;
      out += static_cast<char>(c);
    } else {
      return std::nullopt;
    }
    ++i;
  }
  // Refuses "-" and ",", which hold no digit, and "1e", whose exponent is empty.
  if (!digits || (exponent && !exponent_digits)) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  double v = std::strtod(out.c_str(), &end);
  // strtod expects the locale's decimal mark; if that is not a point it stops early and the text
  // is refused.
  if (end != out.c_str() + out.size()) return std::nullopt;
  // ERANGE also reports underflow. A tiny result such as that of "1e-999" is kept, while overflow
  // is refused.
  if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1)) return std::nullopt;
  return v;
}

std::string bound_text(double value) {
  char buf[64];
  // Ten significant digits: 10000000 prints in full, but 1e10 would print as "1e+10".
  std::snprintf(buf, sizeof buf, "%.10g", value);
  std::string s = buf;
  for (char& c : s)
    if (c == '.') c = ',';
  return s;
}

NumberReading read_number(std::string_view text, const NumberRule& rule) {
  NumberReading r;
  bool blank = true;
  for (char c : text)
    if (!is_space(static_cast<unsigned char>(c))) blank = false;
  if (blank) return r;
  auto v = parse_decimal(text);
  if (!v) {
    r.status = NumberReading::Status::not_a_number;
    r.error = "Введіть число";
    return r;
  }
  // Truncation precedes the range check, so "1000,9" passes an integer rule with a maximum of
  // 1000.
  double value = rule.integer ? std::trunc(*v) : *v;
  if (value == 0) value = 0;  // no "-0" stored
  if (value < rule.min) {
    r.status = NumberReading::Status::below;
    r.error = "Значення має бути не менше " + bound_text(rule.min);
    return r;
  }
  if (value > rule.max) {
    r.status = NumberReading::Status::above;
    r.error = "Значення має бути не більше " + bound_text(rule.max);
    return r;
  }
  r.status = NumberReading::Status::ok;
  r.value = value;
  return r;
}

}  // namespace common
