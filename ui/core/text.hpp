#pragma once
// Letter case and blanks for the texts the plant types: Latin (with Latin-1)
// and Cyrillic, Ukrainian letters included. Searches, name matching and the
// avatar letter all go through here so they agree on what "the same" means.
#include <string>
#include <string_view>

namespace ui {

char32_t lower_letter(char32_t c);
char32_t upper_letter(char32_t c);
// Lower-cases every letter; bytes that are not UTF-8 are kept as they are.
std::string lower(std::string_view text);
// Without the blanks (space, tab, line breaks) at both ends.
std::string_view trim(std::string_view text);
// The first letter upper-cased ("олена" -> "О"); empty for an empty text.
std::string first_letter_upper(std::string_view text);

}  // namespace ui
