#pragma once
// Die drawings: what the working-die collection accepts as a drawing, and the
// drawings the demo plant is seeded with.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tevaro::reference {

// Largest drawing accepted, counted in decoded bytes: a scanned A3 sheet at
// print resolution fits, a stray video does not.
inline constexpr std::size_t kMaxDrawingBytes = 20u << 20;
// What the router lets the create and replace routes read: the drawing as
// Base64 (4 characters per 3 bytes) plus room for the record around it.
inline constexpr std::size_t kDrawingBodyLimit = kMaxDrawingBytes / 3 * 4 + (1u << 20);

// The list's stand-in for a drawing that is stored but not sent.
inline constexpr const char* kHasImage = "HAS_IMAGE";

// A refusal (Ukrainian) for a drawing text that is not a data URL or bare
// Base64 of a PDF or an image, is damaged or is too large; nullopt when it
// is acceptable. The empty text (no drawing) and the stand-in are
// acceptable.
std::optional<std::string> check_drawing(std::string_view text);

// The layout a demo drawing shows.
struct DieLayout {
  std::string name;
  int z = 0;
  double length = 0, height = 0;  // one label, mm
  int around = 1, across = 1;
  double gap_repeat = 0, gap_format = 0;
  double web_width = 0;
};

// A one-page A4 landscape PDF: the die's labels on the repeat, with its
// sizes, as bare Base64.
std::string demo_drawing_base64(const DieLayout& die);

}  // namespace tevaro::reference
