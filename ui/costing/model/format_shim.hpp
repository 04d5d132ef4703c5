#pragma once
// Temporary stand-in for ui/core/format.hpp with the same signatures; removed
// as soon as the shared number forms are committed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ui {

namespace shim_detail {
// Adds one unit in the last place of a plain decimal digit string ("0123.45").
inline void increment_digits(std::string& s) {
  for (int i = static_cast<int>(s.size()) - 1; i >= 0; --i) {
    if (s[i] == '.') continue;
    if (s[i] == '9') {
      s[i] = '0';
      continue;
    }
    ++s[i];
    return;
  }
  s.insert(s.begin(), '1');
}

// Rounds the plain decimal text `s` (digits, optional point) half away from
// zero to `dec` decimals.
inline std::string round_text(std::string s, int dec) {
  auto dot = s.find('.');
  if (dot == std::string::npos) {
    if (dec <= 0) return s;
    s += '.';
    dot = s.size() - 1;
  }
  size_t keep = dec <= 0 ? dot : dot + 1 + dec;
  while (s.size() < keep) s += '0';
  size_t next = dec <= 0 ? dot + 1 : keep;
  bool up = s.size() > next && s[next] >= '5';
  s.resize(keep);
  if (up) increment_digits(s);
  return s;
}

// Shortest decimal text that reads back as the same double, plain notation.
inline std::string shortest(double a) {
  char buf[64];
  for (int p = 1; p <= 17; ++p) {
    std::snprintf(buf, sizeof buf, "%.*e", p - 1, a);
    if (std::strtod(buf, nullptr) == a) break;
  }
  std::string t = buf;
  auto e = t.find('e');
  int exp = std::atoi(t.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (t[i] != '.') digits += t[i];
  std::string out;
  if (exp < 0) {
    out = "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
  } else if (static_cast<size_t>(exp + 1) >= digits.size()) {
    out = digits + std::string(exp + 1 - digits.size(), '0');
  } else {
    out = digits.substr(0, exp + 1) + "." + digits.substr(exp + 1);
  }
  return out;
}
}  // namespace shim_detail

inline double round_half_away(double v, int dec) {
  if (!std::isfinite(v)) return v;
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", dec + 25, std::fabs(v));
  std::string r = shim_detail::round_text(buf, dec);
  double out = std::strtod(r.c_str(), nullptr);
  return v < 0 ? -out : out;
}

inline std::string fmt_fixed(double v, int dec) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", dec + 25, std::fabs(v));
  std::string r = shim_detail::round_text(buf, dec);
  return (v < 0 ? "-" : "") + r;
}

inline std::string fmt_uk(double v, int min_dec, int max_dec) {
  if (!std::isfinite(v)) return std::isnan(v) ? "не число" : (v < 0 ? "-∞" : "∞");
  std::string r = shim_detail::round_text(shim_detail::shortest(std::fabs(v)), max_dec);
  auto dot = r.find('.');
  std::string ip = r.substr(0, dot);
  std::string fp = dot == std::string::npos ? "" : r.substr(dot + 1);
  while (static_cast<int>(fp.size()) > min_dec && !fp.empty() && fp.back() == '0') fp.pop_back();
  while (static_cast<int>(fp.size()) < min_dec) fp += '0';
  std::string grouped;
  for (size_t i = 0; i < ip.size(); ++i) {
    if (i > 0 && (ip.size() - i) % 3 == 0) grouped += "\xC2\xA0";
    grouped += ip[i];
  }
  bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
  return (v < 0 && !zero ? "-" : "") + grouped + (fp.empty() ? "" : "," + fp);
}

}  // namespace ui
