/*
 * Turns an instant in Unix seconds into the plant's local day and time. PlantTime::load reads a
 * TZif zone file once into two parallel lists, the transition instants and the offset in force
 * from each, and parse_rule reads the rule text at the file's end for the years beyond them. After
 * that the object is only read: offset_at chooses between the lists and rule_offset, and day_at
 * and iso_at add that offset and split the sum into days and seconds.
 */
#include "server/orders/plant_time.hpp"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace tevaro::orders {

namespace {

// Reads a big-endian number. Four bytes are sign-extended, because offsets west of UTC are
// negative: FF FF E3 E0 gives -7200. The index is not checked here, so the caller compares the
// size first.
std::int64_t be(const std::string& d, std::size_t at, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | static_cast<unsigned char>(d[at + i]);
  if (bytes == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  return static_cast<std::int64_t>(v);
}

// The zone name becomes part of a file path, so only names of at most 64 letters, digits, '/',
// '_', '-' and '+' pass, with no leading '/'. "Europe/Kyiv" passes; a name with a dot does not.
bool safe_zone_name(const std::string& zone) {
  if (zone.empty() || zone.size() > 64 || zone.front() == '/') return false;
  if (zone.find("..") != std::string::npos) return false;
  for (char c : zone)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '/' || c == '_' || c == '-' ||
          c == '+'))
      return false;
  return true;
}

// Reads "[+-]hh[:mm[:ss]]" at text[i]; POSIX offsets count west of UTC.
bool read_hms(const std::string& t, std::size_t& i, std::int64_t& out) {
  int sign = 1;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) sign = t[i++] == '-' ? -1 : 1;
  // Parts left out stay 0: "3:30" gives 12600 and "-2" gives -7200. Only the hours are required,
  // and `i` ends on the first character not read.
  std::int64_t fields[3] = {0, 0, 0};
  for (int p = 0; p < 3; ++p) {
    if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) {
      if (p == 0) return false;
      break;
    }
    std::int64_t v = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
      v = v * 10 + (t[i++] - '0');
    fields[p] = v;
    if (p < 2 && i < t.size() && t[i] == ':') {
      ++i;
    } else {
      break;
    }
  }
  out = sign * (fields[0] * 3600 + fields[1] * 60 + fields[2]);
  return true;
}

// Steps over a zone abbreviation: at least three letters, or any text in angle brackets, the form
// used when it holds digits or a sign, as in "<+03>-3".
bool skip_name(const std::string& t, std::size_t& i) {
  if (i < t.size() && t[i] == '<') {
    auto close = t.find('>', i);
    if (close == std::string::npos) return false;
    i = close + 1;
    return true;
  }
  std::size_t start = i;
  while (i < t.size() && std::isalpha(static_cast<unsigned char>(t[i]))) ++i;
  return i - start >= 3;
}

std::int64_t days_from_civil(int y, int m, int d) {
  return Date{y, m, d}.days();
}

}  // namespace

// The member defaults already describe UTC: no transitions, no rule and an initial offset of 0.
PlantTime PlantTime::utc() {
  return PlantTime();
}

Result<PlantTime> PlantTime::load(const std::string& zone) {
  using R = Result<PlantTime>;
  // Answered without opening a file, so UTC works on a machine that has no tzdata.
  if (zone == "UTC" || zone == "Etc/UTC") return utc();
  if (!safe_zone_name(zone)) return R::failure("некоректна назва часового поясу: " + zone);
  const char* dir = std::getenv("TZDIR");
  std::string path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + zone;
  std::ifstream in(path, std::ios::binary);
  std::string d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened leaves `d` empty and ends here too; 44 bytes is the length of
  // a TZif header.
  if (d.size() < 44 || d.compare(0, 4, "TZif") != 0)
    return R::failure("часовий пояс " + zone + " не знайдено (потрібен пакет tzdata)");

  auto counts = [&](std::size_t at, std::int64_t c[6]) {
    for (int k = 0; k < 6; ++k) c[k] = be(d, at + 20 + 4 * k, 4);
  };
  std::int64_t c[6];  // isut, isstd, leap, time, type, char
  counts(0, c);
  std::size_t at = 44;
  int time_size = 4;
  if (d[4] >= '2') {
    // Skip the 32-bit block: the 64-bit one after it covers every year.
    at += c[3] * 4 + c[3] + c[4] * 6 + c[5] + c[2] * 8 + c[1] + c[0];
    if (d.size() < at + 44) return R::failure("пошкоджений файл часового поясу " + zone);
    counts(at, c);
    at += 44;
    time_size = 8;
  }
  // Where the block's data ends. With 8-byte times each transition takes 9 bytes (time and type
  // index), each type 6 and each leap second 12.
  std::size_t need =
      at + c[3] * time_size + c[3] + c[4] * 6 + c[5] + c[2] * (time_size + 4) + c[1] + c[0];
  // At least one type is required because type 0 gives the offset used before the first
  // transition.
  if (c[4] < 1 || d.size() < need) return R::failure("пошкоджений файл часового поясу " + zone);

  PlantTime p;
  p.m_zone = zone;
  std::size_t times = at, indexes = at + c[3] * time_size, types = indexes + c[3];
  auto type_offset = [&](std::int64_t t) {
    return static_cast<std::int32_t>(be(d, types + static_cast<std::size_t>(t) * 6, 4));
  };
  p.m_initial_offset = type_offset(0);
  for (std::int64_t k = 0; k < c[3]; ++k) {
    p.m_transitions.push_back(be(d, times + k * time_size, time_size));
    auto type = static_cast<unsigned char>(d[indexes + k]);
    // Checked before type_offset, which would otherwise read past the type records.
    if (type >= c[4]) return R::failure("пошкоджений файл часового поясу " + zone);
    p.m_transition_offsets.push_back(type_offset(type));
  }
  // The rule stands between two newlines after the data. If it is absent or cannot be read,
  // m_has_rule stays false and offset_at keeps the last transition's offset.
  if (time_size == 8 && d.size() > need + 1 && d[need] == '\n') {
    auto end = d.find('\n', need + 1);
    if (end != std::string::npos) p.m_has_rule = p.parse_rule(d.substr(need + 1, end - need - 1));
  }
  return p;
}

// For "EET-2EEST,M3.5.0/3,M10.5.0/4" the standard offset becomes 7200 and the summer one 10800, an
// hour more since none is given. The ends are the last Sunday of March at 03:00 and of October at
// 04:00. A text that stops after the first offset is a zone without daylight saving.
bool PlantTime::parse_rule(const std::string& t) {
  std::size_t i = 0;
  std::int64_t west = 0;
  if (!skip_name(t, i) || !read_hms(t, i, west)) return false;
  m_std_offset = static_cast<std::int32_t>(-west);
  if (i == t.size()) return true;
  if (!skip_name(t, i)) return false;
  m_dst_offset = m_std_offset + 3600;
  if (i < t.size() && t[i] != ',') {
    if (!read_hms(t, i, west)) return false;
    m_dst_offset = static_cast<std::int32_t>(-west);
  }
  auto read_rule = [&](Rule& r) {
    if (i >= t.size() || t[i] != ',') return false;
    ++i;
    if (i >= t.size() || t[i] != 'M') return false;  // only month rules, as zones use today
    ++i;
    int v[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      if (k > 0) {
        if (i >= t.size() || t[i] != '.') return false;
        ++i;
      }
      if (i >= t.size() || !std::isdigit(static_cast<unsigned char>(t[i]))) return false;
      while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        v[k] = v[k] * 10 + (t[i++] - '0');
    }
    r.month = v[0];
    r.week = v[1];
    r.weekday = v[2];
    r.time = 7200;
    if (i < t.size() && t[i] == '/') {
      ++i;
      if (!read_hms(t, i, r.time)) return false;
    }
    return r.month >= 1 && r.month <= 12 && r.week >= 1 && r.week <= 5 && r.weekday <= 6;
  };
  if (!read_rule(m_dst_start) || !read_rule(m_dst_end)) return false;
  m_has_dst = true;
  return true;
}

std::int64_t PlantTime::rule_offset(std::int64_t u) const {
  if (!m_has_dst) return m_std_offset;
  int year = Date::from_days((u + m_std_offset) / 86400).year;
  // The instant (UTC) at which a rule fires in `year`, given the offset in force before it.
  auto fires = [&](const Rule& r, std::int64_t offset_before) {
    std::int64_t first = days_from_civil(year, r.month, 1);
    int first_weekday = static_cast<int>(((first % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
    // Week 5 means the last one, so the day may overshoot and is taken back. For M10.5.0 in 2026,
    // 1 October is a Thursday: the first Sunday is the 4th, four weeks on is 1 November, and one
    // step back gives 25 October.
    std::int64_t day = first + ((r.weekday - first_weekday + 7) % 7) + 7 * (r.week - 1);
    int next_month = r.month == 12 ? 1 : r.month + 1;
    std::int64_t month_end = days_from_civil(r.month == 12 ? year + 1 : year, next_month, 1);
    while (day >= month_end) day -= 7;
    return day * 86400 + r.time - offset_before;
  };
  std::int64_t start = fires(m_dst_start, m_std_offset);
  std::int64_t end = fires(m_dst_end, m_dst_offset);
  // South of the equator summer spans the new year, so its start comes after its end within one
  // year.
  bool dst = start < end ? (u >= start && u < end) : (u >= start || u < end);
  return dst ? m_dst_offset : m_std_offset;
}

std::int64_t PlantTime::offset_at(std::int64_t u) const {
  if (m_transitions.empty()) return m_has_rule ? rule_offset(u) : m_initial_offset;
  if (u < m_transitions.front()) return m_initial_offset;
  if (u >= m_transitions.back() && m_has_rule) return rule_offset(u);
  // Keeps m_transitions[lo] <= u, with `hi` at the list's end or at a later instant, so `lo` ends
  // at the last transition not after `u`.
  std::size_t lo = 0, hi = m_transitions.size();
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    if (m_transitions[mid] <= u)
      lo = mid;
    else
      hi = mid;
  }
  return m_transition_offsets[lo];
}

Date PlantTime::day_at(std::int64_t u) const {
  std::int64_t local = u + offset_at(u);
  // Rounds down, also before 1970: -1 second belongs to day -1, while plain division would give
  // day 0.
  std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  return Date::from_days(days);
}

std::string PlantTime::iso_at(std::int64_t u) const {
  std::int64_t off = offset_at(u);
  std::int64_t local = u + off;
  std::int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  std::int64_t secs = local - days * 86400;
  Date d = Date::from_days(days);
  // The sign is printed separately, so the hours and minutes come from the absolute value: -12600
  // prints as -03:30.
  std::int64_t a = off < 0 ? -off : off;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", d.year, d.month, d.day,
                static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60),
                static_cast<int>(secs % 60), off < 0 ? '-' : '+', static_cast<int>(a / 3600),
                static_cast<int>(a / 60 % 60));
  return buf;
}

}  // namespace tevaro::orders
