/*
 * Turns raw job data into the values and texts the work order shows, without keeping state or
 * touching the screen. Time handling goes from an ISO text through instant_ms() to a moment in UTC
 * milliseconds, which countdown_text() compares with the present. The card's free text is scanned
 * by figure(), which finds a label and lets a small reader judge what follows; card_figures()
 * pairs labels with readers, and unwinding_tile() works on its result. Missing or unreadable input
 * comes back as an empty string or nullopt, not as an error.
 */
#include "ui/production/line_rules.hpp"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "ui/core/format.hpp"
#include "ui/core/text.hpp"

namespace production {

// Gives UTC milliseconds, in whole seconds. A time with its own zone ignores local_offset_ms; one
// without is taken as local. With an offset of 7,200,000 (two hours), "T10:00:00" means 08:00 UTC,
// and "T10:00:00+03:00" means 07:00 whatever the offset.
std::optional<std::int64_t> instant_ms(std::string_view iso, std::int64_t local_offset_ms) {
  auto t = ui::parse_iso(iso);
  if (!t) return std::nullopt;
  std::int64_t days = ui::days_from_civil(ui::date_of(*t));
  std::int64_t ms = ((days * 24 + t->hour) * 60 + t->minute) * 60'000LL + t->second * 1000LL;
  // The zone designator follows the time part (after the 'T' or space).
  std::size_t time_at = iso.find_first_of("T ");
  // Searching just the part after the separator keeps the hyphens of the date from being read as a
  // zone's minus sign. A bare date leaves this empty and counts as local midnight.
  std::string_view rest = time_at == std::string_view::npos ? "" : iso.substr(time_at + 1);
  if (rest.find('Z') != std::string_view::npos || rest.find('z') != std::string_view::npos)
    return ms;
  std::size_t sign = rest.find_first_of("+-");
  // A sign without two characters after it is not taken as a zone, so the time falls back to
  // local.
  if (sign == std::string_view::npos || rest.size() < sign + 3) return ms - local_offset_ms;
  int hours = std::atoi(std::string(rest.substr(sign + 1, 2)).c_str());
  int minutes = 0;
  // Accepts "+03:30", "+0330" and "+03"; the last leaves the minutes at 0.
  std::string_view after = rest.substr(sign + 3);
  if (!after.empty() && after[0] == ':') after.remove_prefix(1);
  if (after.size() >= 2) minutes = std::atoi(std::string(after.substr(0, 2)).c_str());
  std::int64_t offset = (hours * 60LL + minutes) * 60'000LL;
  // A zone ahead of UTC shows a later clock, so its offset is subtracted; one behind is added.
  return rest[sign] == '+' ? ms - offset : ms + offset;
}

std::optional<std::string> countdown_text(std::int64_t start_ms, std::int64_t estimate_minutes,
                                          std::int64_t now_ms) {
  // Without an estimate there is no deadline to count towards.
  if (estimate_minutes <= 0) return std::nullopt;
  // Started at minute 0 with an estimate of 90 and now at minute 30, this leaves 3,600,000 ms,
  // shown as "01:00:00". At exactly zero the text already says overdue. Hours aren't wrapped at
  // 24, so long delays show in full.
  std::int64_t d = start_ms + estimate_minutes * 60'000LL - now_ms;
  std::int64_t s = std::llabs(d) / 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return std::string(d > 0 ? "⏳ Залишилось: " : "🔴 Прострочено на: ") + buf;
}

// 135 gives "2г 15хв", 45 gives "45хв" without hours, and 120 gives "2г 0хв".
std::string tile_estimate_text(std::int64_t minutes) {
  if (minutes == 0) return "";
  std::int64_t h = minutes / 60;
  return "⏱️ " + (h > 0 ? std::to_string(h) + "г " : std::string()) +
         std::to_string(minutes % 60) + "хв";
}

namespace {

// The card's figures are read by hand rather than with std::regex, which
// pulls the whole locale machinery into the web UI for nine short labels.
bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_decimal(char c) {
  return is_digit(c) || c == ',' || c == '.';
}

std::string_view skip(std::string_view s, bool (*pred)(char)) {
  std::size_t n = 0;
  while (n < s.size() && pred(s[n])) ++n;
  return s.substr(n);
}
// The counterpart of skip(): the leading part that skip() would remove, found from the difference
// in length.
std::string_view take(std::string_view s, bool (*pred)(char)) {
  return s.substr(0, s.size() - skip(s, pred).size());
}

// What a label is followed by: the captured figure, or nothing when the text
// after this occurrence does not fit.
using Reader = std::optional<std::string_view> (*)(std::string_view after);

// The figure after the first occurrence of one of the labels that the
// reader accepts; "" when none does.
std::string figure(std::string_view text, std::initializer_list<std::string_view> labels,
                   Reader read) {
  std::size_t from = 0;
  while (true) {
    std::size_t at = std::string_view::npos, len = 0;
    for (std::string_view label : labels) {
      std::size_t p = text.find(label, from);
      // npos is the largest value, so a label that isn't found never wins; the earliest match of
      // the given labels does.
      if (p < at) at = p, len = label.size();
    }
    if (at == std::string_view::npos) return "";
    if (auto v = read(text.substr(at + len))) return std::string(ui::trim(*v));
    // Moves on by one byte past a rejected occurrence, so a label mentioned earlier in prose
    // doesn't hide the real figure further down.
    from = at + 1;
  }
}

std::optional<std::string_view> digits(std::string_view s) {
  std::string_view d = take(skip(s, is_space), is_digit);
  if (d.empty()) return std::nullopt;
  return d;
}
std::optional<std::string_view> decimal(std::string_view s) {
  // Comma and point are both kept as written: "1250,5 м" gives "1250,5", a text and not a number.
  std::string_view d = take(skip(s, is_space), is_decimal);
  if (d.empty()) return std::nullopt;
  return d;
}
// "Z 96": the letter in either case.
std::optional<std::string_view> repeat_teeth(std::string_view s) {
  s = skip(s, is_space);
  if (s.empty() || (s[0] != 'Z' && s[0] != 'z')) return std::nullopt;
  return digits(s.substr(1));
}
// "4 шт"
std::optional<std::string_view> pieces(std::string_view s) {
  auto d = digits(s);
  if (!d) return std::nullopt;
  // The digits are a view into s, so the pointer difference is their end position: for " 4 шт" it
  // is 2, leaving " шт" to be checked for the unit.
  std::string_view rest = skip(s.substr(d->data() + d->size() - s.data()), is_space);
  if (rest.substr(0, std::string_view("шт").size()) != "шт") return std::nullopt;
  return d;
}
// The rest of the line, blanks before it left out.
std::optional<std::string_view> rest_of_line(std::string_view s) {
  s = skip(s, [](char c) { return c == ' ' || c == '\t'; });
  return take(s, [](char c) { return c != '\r' && c != '\n'; });
}

}  // namespace

// The search is byte for byte, so letter case matters; this is why the run length is given with
// two spellings.
CardFigures card_figures(std::string_view t) {
  CardFigures f;
  f.repeat = figure(t, {"Друкарський рапорт:"}, repeat_teeth);
  f.die_number = figure(t, {"Номер штанця:"}, rest_of_line);
  f.new_plates = figure(t, {"Всього нових форм:"}, pieces);
  f.net_metres = figure(t, {"На тираж:", "на тираж:"}, decimal);
  f.setup_metres = figure(t, {"Приладка друку:"}, decimal);
  f.splices = figure(t, {"Склейки рулонів:"}, decimal);
  f.total_metres = figure(t, {"Загальний метраж:"}, decimal);
  f.print_winding = figure(t, {"ДРУКУВАТИ З НАМОТКОЮ:"}, digits);
  f.client_winding = figure(t, {"Клієнт отримає:"}, digits);
  return f;
}

// Print is tested first and wins when both windings name the same tile. The comparison is by text:
// "3" matches tile 3, "03" matches none.
Tile unwinding_tile(int number, const CardFigures& f) {
  if (!f.print_winding.empty() && std::to_string(number) == f.print_winding) return Tile::print;
  if (!f.client_winding.empty() && std::to_string(number) == f.client_winding) return Tile::client;
  return Tile::plain;
}

// Drops inks, varnishes and the like by looking for these fragments anywhere in the lower-cased
// name, so a stem such as "фарб" covers its various endings. The original name decides, not the
// substitute's, and the remaining order is kept.
std::vector<orders::MaterialEntry> printing_materials(const ui::Json& job) {
  static const char* kNotLoaded[] = {
      "cyan",   "magenta", "yellow", "black",  "white", "лак",   "клей",       "pantone", "red",
      "blue",   "green",   "orange", "violet", "фарб",  "прайм", "primer",     "varnish", "ink",
      "срібло", "золото",  "silver", "gold",   "pant",  "flexo", "світлодіод", "уф-",     "uv-"};
  std::vector<orders::MaterialEntry> out;
  for (orders::MaterialEntry& m : orders::materials(job)) {
    std::string name = ui::lower(m.material_name);
    bool skip = false;
    for (const char* f : kNotLoaded) skip = skip || name.find(f) != std::string::npos;
    if (!skip) out.push_back(std::move(m));
  }
  return out;
}

// What follows the first slash, trimmed: "Film / 330" gives "330", and a name without a slash
// gives "".
std::string material_format(std::string_view name) {
  auto slash = name.find('/');
  if (slash == std::string_view::npos) return "";
  return std::string(ui::trim(name.substr(slash + 1)));
}

// An explicit "PDF:" prefix is cut off and settles the kind by itself. Without it the data is kept
// whole and its opening characters decide.
MockupDocument mockup_document(std::string_view text) {
  MockupDocument d;
  if (text.rfind("PDF:", 0) == 0) {
    d.pdf = true;
    d.base64 = std::string(text.substr(4));
  } else {
    d.base64 = std::string(text);
    d.pdf = d.base64.rfind("JVBERi", 0) == 0;
  }
  return d;
}

}  // namespace production
