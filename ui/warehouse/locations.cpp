/*
 * Interprets location names and picks rolls by place. The rack is not stored separately: racks_of
 * and table_rolls both take it from the name through spot_of, so they group locations alike. Rolls
 * refer to a location by the number in RackId. The roll selections return pointers into the
 * caller's vector, valid only while that vector is unchanged.
 */
#include "ui/warehouse/locations.hpp"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <set>

#include "ui/core/text.hpp"

namespace warehouse {

namespace {

// "01" gives 1, "2b" gives 2, and "x", an empty part or a number too large for int gives 1. The
// trim is needed because from_chars does not skip leading spaces.
int part_number(std::string_view text) {
  text = ui::trim(text);
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // As a lenient integer reading: leading digits count, nothing else does.
  if (ec != std::errc() || end == text.data()) return 1;
  return v;
}

std::string roll_text(const Json& r, const char* key) {
  const Json* v = ui::jget_exact(r, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// A missing or null RackId becomes nullopt, which means the roll matches no location.
std::optional<std::int64_t> roll_rack(const Json& r) {
  const Json* v = ui::jget_exact(r, "RackId");
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<std::int64_t>();
}

}  // namespace

Spot spot_of(std::string_view name) {
  Spot s;
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t dash = name.find('-', start);
    // The piece is stored before the end test, so parts has at least one element and parts[0]
    // exists even for an empty name. Pieces after the third are ignored.
    parts.push_back(name.substr(start, dash == std::string_view::npos ? dash : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  s.rack = std::string(ui::trim(parts[0]));
  if (parts.size() > 1) s.shelf = part_number(parts[1]);
  if (parts.size() > 2) s.place = part_number(parts[2]);
  return s;
}

std::int64_t location_id(const Json& l) {
  return ui::jint(l, "id");
}
std::string location_name(const Json& l) {
  return ui::jtext(l, "name");
}
std::string location_barcode(const Json& l) {
  return ui::jtext(l, "barcode");
}

std::vector<std::string> racks_of(const std::vector<Json>& locations) {
  std::set<std::string> racks;  // std::string compares by byte, as character codes order UTF-8
  // "D-1-1" and "D-2-1" both add "D". Case is kept, so "d" would be a rack of its own.
  for (const Json& l : locations) racks.insert(spot_of(location_name(l)).rack);
  return {racks.begin(), racks.end()};
}

bool name_taken(const std::vector<Json>& locations, std::string_view name) {
  std::string wanted = ui::lower(ui::trim(name));
  for (const Json& l : locations)
    if (ui::lower(ui::trim(location_name(l))) == wanted) return true;
  return false;
}

std::vector<const Json*> table_rolls(const std::vector<Json>& rolls,
                                     const std::vector<Json>& locations,
                                     std::optional<std::int64_t> location, const std::string& rack,
                                     std::string_view search) {
  std::set<std::int64_t> of_rack;
  // The ids are gathered only when the rack decides; a selected location takes precedence over it.
  if (!location && !rack.empty())
    for (const Json& l : locations)
      if (spot_of(location_name(l)).rack == rack) of_rack.insert(location_id(l));
  std::string needle = ui::lower(search);
  bool searching = !ui::trim(search).empty();
  std::vector<const Json*> out;
  for (const Json& r : rolls) {
    auto on = roll_rack(r);
    if (location) {
      // Comparing the optionals also drops rolls without a rack, since nullopt differs from a set
      // location.
      if (on != location) continue;
    } else if (!rack.empty()) {
      if (!on || !of_rack.count(*on)) continue;
    }
    if (searching && ui::lower(roll_text(r, "MaterialName")).find(needle) == std::string::npos &&
        ui::lower(roll_text(r, "Barcode")).find(needle) == std::string::npos)
      continue;
    out.push_back(&r);
  }
  return out;
}

// Unlike the table, this also requires the in-stock status, compared exactly. A roll without a
// rack never equals the given id.
std::vector<const Json*> rolls_on(const std::vector<Json>& rolls, std::int64_t location) {
  std::vector<const Json*> out;
  for (const Json& r : rolls)
    if (roll_rack(r) == location && roll_text(r, "Status") == "На складі") out.push_back(&r);
  return out;
}

// The first match wins, so a name with both "herma" and "pp" is amber.
Tint chip_tint(std::string_view material_name) {
  std::string n = ui::lower(material_name);
  auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
  if (has("напівглянець") || has("самоклеіка") || has("herma")) return Tint::amber;
  if (has("плівка") || has("pp") || has("bopp")) return Tint::blue;
  if (has("фольга")) return Tint::grey;
  if (has("фарба") || has("color")) return Tint::purple;
  return Tint::neutral;
}

// The array reference fixes the length at four bytes. The high half of a byte is written first: 0A
// 1B 2C 3D becomes "RACK-0A1B2C3D".
std::string rack_barcode(const unsigned char (&bytes)[4]) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "RACK-";
  for (unsigned char b : bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

std::optional<std::string> new_rack_barcode() {
  unsigned char bytes[4];
  // getentropy is the system's random source natively and the browser's
  // crypto.getRandomValues under WebAssembly.
  if (getentropy(bytes, sizeof bytes) != 0) return std::nullopt;
  return rack_barcode(bytes);
}

}  // namespace warehouse
