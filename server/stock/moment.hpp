#pragma once
// Date-times of the warehouse records: stored and answered as ISO 8601 in
// UTC ("2026-12-20T09:30:00Z"), so text order is time order.
#include <optional>
#include <string>
#include <string_view>

#include "server/clock.hpp"

namespace tevaro::stock {

std::string iso_utc(Clock::time_point when);
// An ISO 8601 date or date-time ("2026-12-20", "2026-12-20T00:00:00.000Z",
// "2026-12-20T02:00:00+02:00") as UTC in the stored form; nullopt when it is
// not one.
std::optional<std::string> parse_iso_moment(std::string_view text);

}  // namespace tevaro::stock
