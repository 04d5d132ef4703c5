#pragma once
// Letter case and blanks for the texts the plant types: Latin with Latin-1
// and Cyrillic with the Ukrainian letters, so "ТОВ Агро" and " тов агро " are
// one client. The one unit for both sides: the server's name matching and the
// UI's searches (ui/core/text) agree on what "the same" means.
#include <string>
#include <string_view>

namespace common {

char32_t lower_letter(char32_t c);
char32_t upper_letter(char32_t c);
// Lower-cases every letter; text that is not UTF-8 changes only its ASCII letters.
std::string lower(std::string_view text);
// Without the blanks (space, tab, line breaks) at both ends.
std::string_view trim(std::string_view text);
// trim, then lower: the form two names are compared in.
std::string match_key(std::string_view text);

}  // namespace common
