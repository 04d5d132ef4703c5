#pragma once
// Letter case and blanks for the texts the plant types: Latin (with Latin-1)
// and Cyrillic, Ukrainian letters included. Searches, name matching, user
// names and the avatar letter all go through here so the server and the web
// UI agree on what "the same" means.
#include <string>
#include <string_view>
#include <vector>

namespace common {

char32_t lower_letter(char32_t c);
char32_t upper_letter(char32_t c);
// Lower-cases every letter; bytes that are not UTF-8 are kept as they are
// and only ASCII letters among them change.
std::string lower(std::string_view text);
// Without the blanks (space, tab, line breaks) at both ends.
std::string_view trim(std::string_view text);
// ASCII-only case-insensitive equality: header names, media types, keys of
// the plant's records. Non-ASCII bytes must match exactly.
bool ascii_iequals(std::string_view a, std::string_view b);
// trim, then lower: the form two names are compared in.
std::string match_key(std::string_view text);
// The first letter upper-cased ("олена" -> "О"); empty for an empty text.
std::string first_letter_upper(std::string_view text);

// UTF-8 both ways. A broken sequence decodes as U+FFFD.
std::vector<char32_t> utf8_decode(std::string_view text);
std::string utf8_encode(char32_t cp);
bool is_valid_utf8(std::string_view text);

}  // namespace common
