#pragma once
// Locations and rolls as the warehouse's map reads them: rack, shelf and
// place from a location's name, the racks in order, the rolls a card or the
// roll table shows, the chip tints and the barcode of a new location.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/json.hpp"

namespace warehouse {

using ui::Json;

struct Spot {
  std::string rack;
  int shelf = 1;
  int place = 1;
};
// "D-2-1": rack "D", shelf 2, place 1; a part that is missing or not a
// number is 1 ("D" alone is shelf 1, place 1; "D-2-01" is place 1).
Spot spot_of(std::string_view name);

// Location keys, either case.
std::int64_t location_id(const Json& location);
std::string location_name(const Json& location);
std::string location_barcode(const Json& location);

// The distinct racks, sorted by character codes.
std::vector<std::string> racks_of(const std::vector<Json>& locations);
// True when a location has this name, trimmed and without case.
bool name_taken(const std::vector<Json>& locations, std::string_view name);

// The rolls of the roll table: of the selected location (any status), else
// of the chosen rack's locations, else all; then the search (material name
// or barcode, without case; a blank search keeps all).
std::vector<const Json*> table_rolls(const std::vector<Json>& rolls,
                                     const std::vector<Json>& locations,
                                     std::optional<std::int64_t> location, const std::string& rack,
                                     std::string_view search);
// The rolls a location's card shows: on it and "На складі".
std::vector<const Json*> rolls_on(const std::vector<Json>& rolls, std::int64_t location);

enum class Tint { amber, blue, grey, purple, neutral };
Tint chip_tint(std::string_view material_name);

// "RACK-" and eight upper-case hexadecimal digits from four random bytes.
std::string rack_barcode(const unsigned char (&bytes)[4]);
// The same from the system's cryptographic random source; nullopt when
// there is none.
std::optional<std::string> new_rack_barcode();

}  // namespace warehouse
