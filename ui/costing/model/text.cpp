#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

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

char32_t lower_code(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0x0410 && c <= 0x042F) return c + 0x20;             // А..Я
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;             // Ѐ..Џ (Є, І, Ї, Ё)
  if (c >= 0x0460 && c <= 0x04FF && c % 2 == 0) return c + 1;  // Ґ and the other pairs
  return c;
}

}  // namespace

std::string lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) {  // not UTF-8: keep the byte
      out += text[i++];
      continue;
    }
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    append_utf8(out, lower_code(c));
    i += len;
  }
  return out;
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (auto& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return out;
}

std::string_view trim(std::string_view text) {
  const char* blanks = " \t\r\n\f\v";
  auto start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  auto end = text.find_last_not_of(blanks);
  return text.substr(start, end - start + 1);
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool contains_ci(std::string_view text, std::string_view part) {
  return lower(text).find(lower(part)) != std::string::npos;
}

bool equals_ci_trimmed(std::string_view a, std::string_view b) {
  return lower(trim(a)) == lower(trim(b));
}

}  // namespace costing
