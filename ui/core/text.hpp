#pragma once
// Letter case and blanks, shared with the plant server (common/text.hpp).
#include <cstring>
#include <string_view>

#include "common/text.hpp"

namespace ui {

using common::first_letter_upper;
using common::lower;
using common::lower_letter;
using common::trim;
using common::upper_letter;

// Whether `text` holds `needle` (bytes, both already lower-cased): the
// search of long lists. std::string::find looks for the needle's first byte,
// which for a Cyrillic word is one of the two lead bytes all the letters
// share, so it stops at every other byte of Ukrainian text; this looks for
// the needle's first continuation byte, which names its letter.
inline bool contains(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  if (needle.size() > text.size()) return false;
  std::size_t anchor = 0;
  for (std::size_t k = 0; k < needle.size(); ++k) {
    if ((static_cast<unsigned char>(needle[k]) & 0xC0) == 0x80) {
      anchor = k;
      break;
    }
  }
  const char* begin = text.data();
  // Where the anchor byte of a match can lie: [first, end).
  const char* p = begin + anchor;
  const char* end = begin + text.size() - needle.size() + anchor + 1;
  while (p < end) {
    p = static_cast<const char*>(std::memchr(p, needle[anchor], static_cast<std::size_t>(end - p)));
    if (!p) return false;
    if (std::memcmp(p - anchor, needle.data(), needle.size()) == 0) return true;
    ++p;
  }
  return false;
}

}  // namespace ui
