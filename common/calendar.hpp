#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace common {

// A calendar day of the plant, the same for the server and the web UI.
// A calendar day. Days count from 1970-01-01 so ranges are plain integers.
struct Date {
  int year = 1970;
  int month = 1;
  int day = 1;

  std::int64_t days() const;
  static Date from_days(std::int64_t days);
  static Date today_local();
  Date plus(std::int64_t n) const { return from_days(days() + n); }

  std::string iso() const;      // 2026-12-20, the stored form
  std::string compact() const;  // 20261220, the request form
  std::string dotted() const;   // 20.12.2026, the NBU's answer form

  friend bool operator==(const Date&, const Date&) = default;
};

bool valid_date(int year, int month, int day);
// "yyyymmdd"; nullopt unless 8 digits naming a real day.
std::optional<Date> parse_compact_date(std::string_view text);
// "dd.mm.yyyy"
std::optional<Date> parse_dotted_date(std::string_view text);
// "yyyy-mm-dd"
std::optional<Date> parse_iso_date(std::string_view text);

}  // namespace common
