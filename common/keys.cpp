/*
 * Converts the first letter of record keys between the two spellings and measures how deep a JSON
 * text nests. normalise_keys rebuilds a parsed value recursively through lower_first, while
 * nesting_depth scans raw text in one loop, so it can run before anything is parsed.
 */
#include "common/keys.hpp"

namespace common {

namespace {

char lower_ascii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
char upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

std::string lower_first(std::string_view key) {
  std::string out(key);
  if (!out.empty()) out[0] = lower_ascii(out[0]);
  return out;
}

std::string upper_first(std::string_view key) {
  std::string out(key);
  if (!out.empty()) out[0] = upper_ascii(out[0]);
  return out;
}

std::string flip_first(std::string_view key) {
  std::string out(key);
  // A first character that is no ASCII letter comes back unchanged, since both conversions leave
  // it alone.
  if (!out.empty())
    out[0] = out[0] == lower_ascii(out[0]) ? upper_ascii(out[0]) : lower_ascii(out[0]);
  return out;
}

nlohmann::json normalise_keys(const nlohmann::json& value) {
  if (value.is_array()) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& item : value) out.push_back(normalise_keys(item));
    return out;
  }
  if (!value.is_object()) return value;
  nlohmann::json out = nlohmann::json::object();
  // Upper-case spellings first, so a lower-case duplicate overwrites them.
  for (int pass = 0; pass < 2; ++pass) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      bool starts_lower = key.empty() || !(key[0] >= 'A' && key[0] <= 'Z');
      // Pass 0 skips the lower-case keys and pass 1 the others. With OrderNumber 1 and orderNumber
      // 2, pass 0 stores 1 and pass 1 replaces it with 2.
      if ((pass == 0) == starts_lower) continue;
      out[lower_first(key)] = normalise_keys(it.value());
    }
  }
  return out;
}

int nesting_depth(std::string_view text, int stop_above) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      // The character after a backslash is skipped, so an escaped quote does not end the string.
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // Past the limit the result is stop_above + 1: "[[[1]]]" with a limit of 1 returns 2.
      if (deepest > stop_above) return deepest;
    } else if (c == ']' || c == '}') {
      // A stray closing bracket cannot push the depth below zero and hide later nesting.
      if (depth > 0) --depth;
    }
  }
  return deepest;
}

}  // namespace common
