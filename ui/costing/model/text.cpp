/*
 * Forwards case folding and trimming to the ui text helpers and builds the costing model's name
 * comparisons on them.
 */
#include "ui/costing/model/text.hpp"

#include "ui/core/text.hpp"

namespace costing {

std::string lower(std::string_view text) {
  return ui::lower(text);
}

std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (auto& ch : out)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
  return out;
}

std::string_view trim(std::string_view text) {
  return ui::trim(text);
}

// An empty part is found in every text.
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
