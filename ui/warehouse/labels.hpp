#pragma once
// What the label print dialog shows and prints: the location label, the roll
// label, the list of a location's rolls, and the print page's rules.

#include <string>
#include <vector>

#include "ui/core/json.hpp"
#include "ui/core/node.hpp"
#include "ui/core/ports.hpp"

namespace warehouse {

using ui::Json;

enum class PrintMode { location, roll, rack_content, bulk_rolls };

// "Друк етикетки локації", "Друк етикетки рулону", "Вміст локації",
// "Друк етикеток рулонів".
const char* print_title(PrintMode mode);

// The location's label: 374 px on screen, 110 × 110 mm printed.
ui::Node location_label(const Json& location);
// The roll's label (394 px on screen). `material` (may be null) fills the
// measures a roll does not carry; `date` is what "ДАТА НАДХОДЖЕННЯ:" shows.
ui::Node roll_label(const Json& roll, const Json* material, const std::string& date);
// The rolls in stock on a location (the caller picks them), headed by the
// name and `printed_at` ("21.12.2026, 10:05:09").
ui::Node location_content(const std::string& name, const std::vector<const Json*>& rolls,
                          const std::vector<Json>& materials, const std::string& printed_at);

// The print page's own rules: 110 mm square pages or A4 portrait.
std::string print_css(PrintMode mode);

// "21.12.2026, 10:05:09"
std::string printed_at(const ui::LocalDateTime& t);

// The material of a roll by MaterialId; nullptr when not loaded.
const Json* material_of(const Json& roll, const std::vector<Json>& materials);

}  // namespace warehouse
