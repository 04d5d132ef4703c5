#include "ui/core/text.hpp"

#include "ui/core/encoding.hpp"

namespace ui {

char32_t lower_letter(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // Latin-1
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;             // А..Я
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;             // Ѐ..Џ (Є, І, Ї among them)
  if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 0)
    return c + 1;  // paired letters, Ґ -> ґ among them
  return c;
}

char32_t upper_letter(char32_t c) {
  if (c >= U'a' && c <= U'z') return c - 0x20;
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

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\f\v";
  auto start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  auto end = text.find_last_not_of(blanks);
  return text.substr(start, end - start + 1);
}

std::string first_letter_upper(std::string_view text) {
  auto points = utf8_decode(text);
  if (points.empty()) return {};
  return utf8_encode(upper_letter(points.front()));
}

}  // namespace ui
