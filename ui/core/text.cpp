#include "ui/core/text.hpp"

#include "common/letter_case.hpp"
#include "ui/core/encoding.hpp"

namespace ui {

// The letter rules live in the shared library so the server matches names
// exactly as the UI searches them.
char32_t lower_letter(char32_t c) {
  return common::lower_letter(c);
}
char32_t upper_letter(char32_t c) {
  return common::upper_letter(c);
}
std::string lower(std::string_view text) {
  return common::lower(text);
}
std::string_view trim(std::string_view text) {
  return common::trim(text);
}

std::string first_letter_upper(std::string_view text) {
  auto points = utf8_decode(text);
  if (points.empty()) return {};
  return utf8_encode(upper_letter(points.front()));
}

}  // namespace ui
