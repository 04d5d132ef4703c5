#include "ui/production/line_rules.hpp"

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "ui/core/format.hpp"
#include "ui/core/text.hpp"

namespace production {

std::optional<std::int64_t> instant_ms(std::string_view iso, std::int64_t local_offset_ms) {
  auto t = ui::parse_iso(iso);
  if (!t) return std::nullopt;
  std::int64_t days = ui::days_from_civil(ui::date_of(*t));
  std::int64_t ms = ((days * 24 + t->hour) * 60 + t->minute) * 60'000LL + t->second * 1000LL;
  // The zone designator follows the time part (after the 'T' or space).
  std::size_t time_at = iso.find_first_of("T ");
  std::string_view rest = time_at == std::string_view::npos ? "" : iso.substr(time_at + 1);
  if (rest.find('Z') != std::string_view::npos || rest.find('z') != std::string_view::npos)
    return ms;
  std::size_t sign = rest.find_first_of("+-");
  if (sign == std::string_view::npos || rest.size() < sign + 3) return ms - local_offset_ms;
  int hours = std::atoi(std::string(rest.substr(sign + 1, 2)).c_str());
  int minutes = 0;
  std::string_view after = rest.substr(sign + 3);
  if (!after.empty() && after[0] == ':') after.remove_prefix(1);
  if (after.size() >= 2) minutes = std::atoi(std::string(after.substr(0, 2)).c_str());
  std::int64_t offset = (hours * 60LL + minutes) * 60'000LL;
  return rest[sign] == '+' ? ms - offset : ms + offset;
}

std::optional<std::string> countdown_text(std::int64_t start_ms, std::int64_t estimate_minutes,
                                          std::int64_t now_ms) {
  if (estimate_minutes <= 0) return std::nullopt;
  std::int64_t d = start_ms + estimate_minutes * 60'000LL - now_ms;
  std::int64_t s = std::llabs(d) / 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return std::string(d > 0 ? "⏳ Залишилось: " : "🔴 Прострочено на: ") + buf;
}

std::string tile_estimate_text(std::int64_t minutes) {
  if (minutes == 0) return "";
  std::int64_t h = minutes / 60;
  return "⏱️ " + (h > 0 ? std::to_string(h) + "г " : std::string()) +
         std::to_string(minutes % 60) + "хв";
}

namespace {

std::string first_capture(const std::string& text, const char* pattern) {
  // ECMAScript icase folds ASCII only; the Cyrillic labels are matched as written.
  static thread_local std::vector<std::pair<const char*, std::regex>> cache;
  const std::regex* re = nullptr;
  for (auto& [p, r] : cache)
    if (p == pattern) re = &r;
  if (!re) re = &cache.emplace_back(pattern, std::regex(pattern, std::regex::icase)).second;
  std::smatch m;
  if (!std::regex_search(text, m, *re)) return "";
  return std::string(ui::trim(m[1].str()));
}

}  // namespace

CardFigures card_figures(std::string_view card_text) {
  std::string t(card_text);
  CardFigures f;
  f.repeat = first_capture(t, R"(Друкарський рапорт:\s*Z\s*(\d+))");
  f.die_number = first_capture(t, R"(Номер штанця:[ \t]*([^\r\n]*))");
  f.new_plates = first_capture(t, R"(Всього нових форм:\s*(\d+)\s*шт)");
  f.net_metres = first_capture(t, R"([Нн]а тираж:\s*([\d,\.]+))");
  f.setup_metres = first_capture(t, R"(Приладка друку:\s*([\d,\.]+))");
  f.splices = first_capture(t, R"(Склейки рулонів:\s*([\d,\.]+))");
  f.total_metres = first_capture(t, R"(Загальний метраж:\s*([\d,\.]+))");
  f.print_winding = first_capture(t, R"(ДРУКУВАТИ З НАМОТКОЮ:\s*(\d+))");
  f.client_winding = first_capture(t, R"(Клієнт отримає:\s*(\d+))");
  return f;
}

Tile unwinding_tile(int number, const CardFigures& f) {
  if (!f.print_winding.empty() && std::to_string(number) == f.print_winding) return Tile::print;
  if (!f.client_winding.empty() && std::to_string(number) == f.client_winding) return Tile::client;
  return Tile::plain;
}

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

std::string material_format(std::string_view name) {
  auto slash = name.find('/');
  if (slash == std::string_view::npos) return "";
  return std::string(ui::trim(name.substr(slash + 1)));
}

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
