#pragma once
// Pieces of the register's screens shared by the table and the details.

#include <string>
#include <string_view>

#include "ui/core/json.hpp"
#include "ui/core/node.hpp"

namespace orders {

inline constexpr const char* kDash = "—";

// The register's badge of a status (colours of the order reader).
ui::Node status_badge_view(std::string_view status);
// A run-type badge reading `text`.
ui::Node run_type_badge_view(std::string text, std::string_view run_type);
// An ISO date of the order as day.month.year (with the time when asked),
// else the fallback.
std::string date_text(const ui::Json& order, std::string_view key, bool with_time,
                      std::string_view fallback);
// "<quantity, grouped> шт."
std::string quantity_text(const ui::Json& order);
// estimatedPrintMeters, 0 when missing.
double metres_of(const ui::Json& order);
// "<price, grouped> грн", "0 грн" when missing or 0.
std::string price_text(const ui::Json& order);

}  // namespace orders
