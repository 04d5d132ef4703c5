/*
 * Converts between UTF-8 and code points and builds letter case, trimming and name comparison on
 * top. utf8_sequence alone judges whether bytes form a character, so decoding and validation agree
 * on what is broken. lower validates the text, then decodes it, folds each code point and encodes
 * it again; match_key trims first. Folding uses fixed code point ranges and no locale, and
 * characters outside them pass unchanged.
 */
#include "common/text.hpp"

namespace common {

namespace {

// Length of a valid UTF-8 sequence at s[i], 0 when invalid.
std::size_t utf8_sequence(std::string_view s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  std::size_t n;
  // The smallest code point that needs this many bytes. It exposes overlong forms: C1 81 would
  // decode to 0x41, which is below 0x80 and belongs in one byte.
  char32_t min;
  if ((c & 0xE0) == 0xC0) {
    n = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4, cp = c & 0x07, min = 0x10000;
  } else {
    // A continuation byte, or a byte from F8 up, cannot start a sequence.
    return 0;
  }
  // Must come before the loop, which reads up to byte i + n - 1.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Surrogates are refused too, since UTF-8 may not carry them.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}
}  // namespace

std::vector<char32_t> utf8_decode(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t n = utf8_sequence(text, i, cp);
    if (n == 0) {
      out.push_back(0xFFFD);
      // Moves on by one byte only, so good text right after a broken byte is still decoded. A cut
      // sequence such as E2 82 therefore yields two replacement characters.
      ++i;
    } else {
      out.push_back(cp);
      i += n;
    }
  }
  return out;
}

// Expects a valid code point and does not check it. For example 0x491 (ґ) takes the two-byte
// branch: 0xC0 | 0x12 and 0x80 | 0x11 give D2 91.
std::string utf8_encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    std::size_t n = utf8_sequence(text, i, cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

char32_t lower_letter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  // 0xD7 is the multiplication sign; adding 0x20 would turn it into the division sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;             // А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;             // Ѐ..Џ (Є, І, Ї among them)
  // Here a capital has an even number and its small letter is the next one. The gap from 0x482 to
  // 0x489 holds signs and marks, not letter pairs.
  if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 0)
    return c + 1;  // paired letters, Ґ -> ґ among them
  return c;
}

char32_t upper_letter(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
  // 0xFF is left out because its capital lies outside Latin-1.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;  // Latin-1
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;             // а..я
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;             // ѐ..џ (є, і, ї)
  if (((c >= 0x461 && c <= 0x481) || (c >= 0x48B && c <= 0x4BF)) && c % 2 == 1)
    return c - 1;  // paired letters, ґ -> Ґ among them
  return c;
}

std::string lower(std::string_view text) {
  if (!is_valid_utf8(text)) {
    // Keep the bytes; only ASCII letters change.
    std::string out(text);
    for (auto& ch : out)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 0x20);
    return out;
  }
  std::string out;
  out.reserve(text.size());
  for (char32_t c : utf8_decode(text)) out += utf8_encode(lower_letter(c));
  return out;
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  auto start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  // A non-blank character exists by now, so this search succeeds and end is never before start.
  auto end = text.find_last_not_of(blanks);
  return text.substr(start, end - start + 1);
}

std::string first_letter_upper(std::string_view text) {
  auto points = utf8_decode(text);
  if (points.empty()) return {};
  return utf8_encode(upper_letter(points.front()));
}

std::string match_key(std::string_view text) {
  return lower(trim(text));
}

}  // namespace common
