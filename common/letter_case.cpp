/*
 * Maps letters between cases by code point ranges and builds the comparison form of a name from
 * that. match_key trims and then calls lower, which decodes each code point, maps it with
 * lower_letter and encodes it again. Text that fails to decode takes a separate ASCII path, so
 * lower gives a result for any bytes.
 */
#include "common/letter_case.hpp"

namespace common {

char32_t lower_letter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  // 0xD7 is the multiplication sign, not a letter. The range stops before ß (0xDF), which has no
  // capital 0x20 below it.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;             // А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;             // Ѐ..Џ (Є, І, Ї among them)
  // Here capitals are even and their small letters the next odd number: Ґ U+0490 becomes U+0491.
  // The gap from 0x482 to 0x489 holds a sign and combining marks, which have no case.
  if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 0)
    return c + 1;  // paired letters, Ґ -> ґ among them
  return c;
}

// Mirrors lower_letter range by range, so a change to one table needs the same change in the
// other. 0xF7 is the division sign.
char32_t upper_letter(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;             // а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;             // ѐ..џ (є, і, ї)
  if (((c >= 0x461 && c <= 0x481) || (c >= 0x48B && c <= 0x4BF)) && c % 2 == 1)
    return c - 1;  // paired letters, ґ -> Ґ among them
  return c;
}

namespace {

// Expects a valid code point. For example і, U+0456, becomes the bytes D1 96.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes the code point at text[i], advancing i; false on a broken sequence.
bool next_point(std::string_view text, std::size_t& i, char32_t& out) {
  auto b = static_cast<unsigned char>(text[i]);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  // The last continuation byte must lie inside the text: a two-byte lead at the final position is
  // refused before the loop reads past the end.
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size() + (extra == 0)) return false;
  char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k <= extra; ++k) {
    auto n = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    if ((n & 0xC0) != 0x80) return false;
    c = (c << 6) | (n & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if ((extra == 1 && c < 0x80) || (extra == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
      (extra == 3 && (c < 0x10000 || c > 0x10FFFF)))
    return false;
  // i moves only on success, so a failed call leaves it at the broken sequence.
  i += static_cast<std::size_t>(extra) + 1;
  out = c;
  return true;
}

}  // namespace

std::string lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = 0;
    if (!next_point(text, i, c)) {
      // Not UTF-8: keep the bytes, lower-case only ASCII letters.
      out.assign(text);
      for (auto& ch : out)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 0x20);
      return out;
    }
    append_utf8(out, lower_letter(c));
  }
  return out;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  auto start = text.find_first_not_of(blanks);
  // The result is a view into text, which must outlive it.
  if (start == std::string_view::npos) return {};
  auto end = text.find_last_not_of(blanks);
  return text.substr(start, end - start + 1);
}

std::string match_key(std::string_view text) {
  return lower(trim(text));
}

}  // namespace common
