#pragma once
// Text helpers both sides share: the letter rules (letter_case.hpp), the
// avatar letter and UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "common/letter_case.hpp"

namespace common {

// The first letter upper-cased ("олена" -> "О"); empty for an empty text.
std::string first_letter_upper(std::string_view text);

// UTF-8 both ways. A broken sequence decodes as U+FFFD.
std::vector<char32_t> utf8_decode(std::string_view text);
std::string utf8_encode(char32_t cp);
bool is_valid_utf8(std::string_view text);

}  // namespace common
