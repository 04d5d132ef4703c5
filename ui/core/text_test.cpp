/*
 * Checks ui::contains against std::string::find over every pair of a set of texts and needles,
 * mostly Ukrainian, with empty, single-letter and overlong needles among them.
 */
#include "ui/core/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Text, ContainsAgreesWithFind) {
  const char* texts[] = {"", "кефір 900 г", "тов молочний світ, олена коваль",
                         "n-1234 pp white 0.330",
                         // The anchor byte of "к" after another lead byte (U+047A).
                         "\xD1\xBA\xD1\xBA", "aк", "ккк"};
  const char* needles[] = {"",  "к",    "кефір", "900 г", "ь",   "олена коваль", "коваль",
                           "н", "n-12", "0.330", "к ",    "ккк", "кккк",         "тов м",
                           "a", "aк",   "\xBA",  "світ,", "г",   "кефір 900 г!"};
  for (std::string_view text : texts) {
    for (std::string_view needle : needles) {
      // find() gives the expected answer, the empty needle included: it is found at 0 even in an
      // empty text.
      bool want = std::string(text).find(needle) != std::string::npos;
      EXPECT_EQ(ui::contains(text, needle), want) << '"' << text << "\" / \"" << needle << '"';
    }
  }
}

}  // namespace
