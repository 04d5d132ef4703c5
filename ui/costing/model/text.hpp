#pragma once
// Small text helpers for matching names the way the plant's users type them:
// Latin and Cyrillic letters compared without case, blanks around ignored.
#include <string>
#include <string_view>

namespace costing {

// Latin and Cyrillic (incl. Ukrainian letters); keeps the byte length.
std::string lower(std::string_view text);
std::string upper_ascii(std::string_view text);
std::string_view trim(std::string_view text);
bool contains(std::string_view text, std::string_view part);
bool contains_ci(std::string_view text, std::string_view part);
bool equals_ci_trimmed(std::string_view a, std::string_view b);

}  // namespace costing
