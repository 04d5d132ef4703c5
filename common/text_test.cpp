/*
 * Checks case folding, trimming, the upper-cased first letter and ASCII-only comparison on Latin
 * and Cyrillic samples.
 */
#include "common/text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Text, LowerCoversLatinAndUkrainianLetters) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  } cases[] = {
      {"latin", "Fasson PP White", "fasson pp white"},
      {"cyrillic", "ФАРБА Pantone", "фарба pantone"},
      {"ukrainian letters", "ЄІЇҐ", "єіїґ"},
      {"digits and marks kept", "BOPP / 0.205", "bopp / 0.205"},
      {"not utf-8 keeps bytes", "AB\xff", "ab\xff"},
  };
  for (const auto& c : cases) EXPECT_EQ(common::lower(c.in), c.out) << c.name;
}

TEST(Text, FirstLetterUpperAndTrim) {
  EXPECT_EQ(common::first_letter_upper("олена"), "О");
  // Ґ lies outside the main Cyrillic range, so this case reaches the rule for paired letters.
  EXPECT_EQ(common::first_letter_upper("ґава"), "Ґ");
  EXPECT_EQ(common::first_letter_upper("ivan"), "I");
  // An empty text has no first code point to read, so the result must be empty too.
  EXPECT_EQ(common::first_letter_upper(""), "");
  EXPECT_EQ(common::trim("  фарба \t"), "фарба");
  EXPECT_EQ(common::trim("   "), "");
}

// The characters [ and { differ by 0x20, just as the two cases of a letter do, so a fold that only
// flipped that bit would wrongly match them.
TEST(Text, AsciiIequalsFoldsOnlyLatinLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"Content-Type", "content-type", true},
      {"MULTIPART/form-data", "multipart/FORM-DATA", true},
      {"", "", true},
      {"Файл", "файл", false},  // Cyrillic is compared byte by byte
      {"Cookie", "Cookies", false},
      {"a[", "A{", false},  // neighbours of the letter ranges do not fold
  };
  for (const auto& c : cases)
    EXPECT_EQ(common::ascii_iequals(c.a, c.b), c.same) << c.a << " " << c.b;
}

}  // namespace
