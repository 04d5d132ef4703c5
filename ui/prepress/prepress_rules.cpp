/*
 * Turns order JSON, order-card text and mockup strings into the values a prepress editor and its
 * uploads need. The functions keep no state between calls, and data that is missing or unreadable
 * comes back as a fallback value, an empty optional or a null pointer. Stations start in
 * initial_stations and go back to JSON through stations_json. Mockups are written by mockup_text,
 * and full_size turns the same text into bytes and a media type, so the two must agree on the
 * "PDF:" prefix.
 */
#include "ui/prepress/prepress_rules.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "ui/core/encoding.hpp"
#include "ui/core/format.hpp"
#include "ui/core/text.hpp"

namespace prepress {

namespace {

// Compares against ASCII bytes only, so the bytes of a multi-byte UTF-8 letter never count as
// blank and Cyrillic text stays whole.
bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// substr shortens the count to what the text has, so a text shorter than the prefix compares
// unequal. An empty prefix matches any text.
bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool ends_with_pdf(std::string_view name) {
  // The size test has to come first: for a shorter name the subtraction would wrap and substr
  // would throw.
  return name.size() >= 4 && ui::lower(name.substr(name.size() - 4)) == ".pdf";
}

// Matched as substrings of a lower-cased name, so entries must be lower case. The stem "фарб"
// covers endings such as "фарба".
constexpr const char* kInkWords[] = {"cyan",  "magenta", "yellow",  "black", "white",
                                     "лак",   "клей",    "pantone", "red",   "blue",
                                     "green", "orange",  "violet",  "фарб"};

// The text after `label` (case ignored, an optional ":" and blanks, line
// breaks included, skipped) up to the end of its line, trimmed; nullopt
// when the label is not there.
std::optional<std::string> labelled(std::string_view card, std::string_view label) {
  std::string lowered = ui::lower(card);
  std::string key = ui::lower(label);
  auto at = lowered.find(key);
  if (at == std::string::npos) return std::nullopt;
  // Positions carry over only when lower-casing kept every byte length.
  std::string_view source = lowered.size() == card.size() ? card : std::string_view(lowered);
  std::size_t i = at + key.size();
  if (i < source.size() && source[i] == ':') ++i;
  while (i < source.size() && is_blank(source[i])) ++i;
  auto eol = source.find('\n', i);
  // A label at the very end of the card gives an empty value, not nullopt, because substr accepts
  // a start equal to the size.
  std::string_view value = source.substr(i, eol == std::string_view::npos ? eol : eol - i);
  if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  return std::string(ui::trim(value));
}

}  // namespace

Deadline deadline_of(const Json& order, const ui::LocalDateTime& today) {
  auto due = ui::parse_iso(ui::jtext(order, "desiredShipDate"));
  if (!due) return Deadline::none;
  // Both sides become day numbers, so the time of day drops out and month or year ends need no
  // special handling.
  auto days = ui::days_from_civil(ui::date_of(*due)) - ui::days_from_civil(ui::date_of(today));
  if (days < 0) return Deadline::overdue;
  return days <= 1 ? Deadline::soon : Deadline::later;
}

std::vector<Station> initial_stations(const Json& order) {
  std::vector<Station> out;
  std::string colors = ui::jtext(order, "colorsJson");
  if (!colors.empty() && ui::trim(colors) != "[]") {
    for (const auto& s : orders::stations(order)) {
      out.push_back({s.ink_name, s.protocol_number,
                     std::clamp(s.coverage_percent.value_or(0.0), 0.0, 100.0), s.anilox_id});
    }
    // Text that yields no stations falls through to the materials instead of returning an empty
    // list.
    if (!out.empty()) return out;
  }
  for (const auto& m : orders::materials(order)) {
    std::string name = ui::lower(m.material_name);
    bool ink = std::any_of(std::begin(kInkWords), std::end(kInkWords),
                           [&](const char* w) { return name.find(w) != std::string::npos; });
    // The material's name is kept in its own letter case; lower-casing served the match only.
    if (ink) out.push_back({m.material_name, "", 0, 0});
  }
  // Guarantees that the result holds at least one station.
  if (out.empty()) out.push_back({});
  return out;
}

Json stations_json(const std::vector<Station>& stations) {
  Json list = Json::array();
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const Station& s = stations[i];
    // The number comes from the position, so a station read with number 4 is saved as 1 when it
    // stands first.
    list.push_back({{"StationNumber", static_cast<std::int64_t>(i + 1)},
                    {"InkName", std::string(ui::trim(s.ink))},
                    {"ProtocolNumber", std::string(ui::trim(s.mounting))},
                    {"CoveragePercent", s.coverage},
                    {"AniloxId", s.anilox}});
  }
  return list;
}

std::vector<std::string> ink_suggestions(const Json& materials) {
  // The set both removes duplicate names and sorts them, by byte value.
  std::set<std::string> names;
  if (!materials.is_array()) return {};
  for (const Json& m : materials) {
    if (!m.is_object()) continue;
    if (ui::lower(ui::jtext(m, "category")).find("фарб") == std::string::npos) continue;
    std::string name = ui::jtext(m, "name");
    if (!name.empty()) names.insert(name);
  }
  return {names.begin(), names.end()};
}

std::string upload_order_number(std::string_view number, std::string_view name) {
  // The leading "<digits>-<digits>" of "1024-7/2".
  std::size_t i = 0;
  while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i]))) ++i;
  if (i > 0 && i < number.size() && number[i] == '-') {
    std::size_t j = i + 1;
    while (j < number.size() && std::isdigit(static_cast<unsigned char>(number[j]))) ++j;
    // Digits must follow the dash too. "12-3-4" is cut to "12-3", while "1024-" and "A-15/2" stay
    // as they are.
    if (j > i + 1) number = number.substr(0, j);
  }
  std::string whole = std::string(number) + "_" + std::string(name);
  // Trimming acts on the joined text, so blanks next to the "_" survive: " 7-1 " and "a\tb " give
  // "7-1__a_b".
  std::string_view trimmed = ui::trim(whole);
  std::string out;
  bool in_blank = false;
  for (char c : trimmed) {
    if (is_blank(c)) {
      // A run of blanks yields one underscore; underscores already in the text are copied and not
      // merged.
      if (!in_blank) out.push_back('_');
      in_blank = true;
    } else {
      out.push_back(c);
      in_blank = false;
    }
  }
  return out;
}

std::string upload_client_name(std::string_view client_name) {
  return client_name.empty() ? std::string("Без_Клієнта") : std::string(client_name);
}

std::string mockup_text(const ui::PickedFile& file) {
  std::string b64 = ui::base64_encode(file.bytes);
  return ends_with_pdf(file.name) ? "PDF:" + b64 : b64;
}

bool is_pdf_mockup(std::string_view text) {
  // "JVBERi" is how Base64 of content beginning with "%PDF-" starts, which catches a PDF stored
  // without the prefix.
  return starts_with(text, "PDF:") || starts_with(text, "JVBERi");
}

std::optional<FullSize> full_size(std::string_view text) {
  FullSize out;
  std::string_view payload;
  if (starts_with(text, "data:")) {
    auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view header = text.substr(5, comma - 5);
    // Without a ";" find returns npos and the whole header becomes the type.
    out.media_type = std::string(header.substr(0, header.find(';')));
    // A data URL that names no type means text/plain by the standard.
    if (out.media_type.empty()) out.media_type = "text/plain";
    payload = text.substr(comma + 1);
  } else if (starts_with(text, "PDF:")) {
    out.media_type = "application/pdf";
    payload = text.substr(4);
  } else {
    out.media_type = starts_with(text, "JVBERi") ? "application/pdf" : "image/png";
    payload = text;
  }
  auto bytes = ui::base64_decode(payload);
  if (!bytes) return std::nullopt;
  out.bytes = std::move(*bytes);
  return out;
}

std::string die_number(std::string_view card) {
  if (auto n = labelled(card, "Номер штанця")) return *n;
  // The costing card names the die on its own line; "a new die" and "an
  // existing one" name none.
  if (auto n = labelled(card, "Висічний ніж")) {
    if (!n->empty() && *n != "Новий штамп" && *n != "Існуючий" && *n != "—") return *n;
  }
  return kDieNotFound;
}

const Json* find_die(const Json& dies, std::string_view number) {
  if (!dies.is_array()) return nullptr;
  std::string key = ui::lower(number);
  for (const Json& d : dies) {
    if (!d.is_object()) continue;
    std::string name = ui::lower(ui::trim(ui::jtext(d, "name")));
    // An empty name is a prefix of every number and would match them all.
    if (name.empty()) continue;
    // The first hit in list order wins, even if a later name matches more fully. The pointer leads
    // into `dies`, so it is valid only while that value lives unchanged.
    if (name == key || starts_with(key, name)) return &d;
  }
  return nullptr;
}

}  // namespace prepress
