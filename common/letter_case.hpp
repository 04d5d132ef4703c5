#pragma once
// Letter case and blanks for the plant server's name matching (the same
// client or order typed twice), Latin with Latin-1 and Cyrillic with the
// Ukrainian letters, so "ТОВ Агро" and " тов агро " are one client.
#include <string>
#include <string_view>

namespace common {

// Lower-cases every letter; text that is not UTF-8 changes only its ASCII letters.
std::string lower(std::string_view text);
// Without the blanks (space, tab, line breaks) at both ends.
std::string_view trim(std::string_view text);
// trim, then lower: the form two names are compared in.
std::string match_key(std::string_view text);

}  // namespace common
