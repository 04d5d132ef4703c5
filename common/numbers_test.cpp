/*
 * Checks number reading with two tables: one for the bare parser, one for the parser combined with
 * a range rule. Each failure message carries the row's text or name, and the checks are non-fatal,
 * so one run reports every failing row.
 */
#include "common/numbers.hpp"

#include <gtest/gtest.h>

namespace {

// The no-break rows split their literals because a hex escape takes all hex digits that follow:
// \xA0 and 500 in one literal would merge. "1.234,5" is refused since the point already counts as
// the decimal mark.
TEST(ParseDecimal, ReadsWhatPeopleType) {
  struct Case {
    const char* text;
    // An empty want means the text must be refused.
    std::optional<double> want;
  } cases[] = {
      {"7,5", 7.5},
      {"4,2", 4.2},
      {"7.5", 7.5},
      {" 12 ", 12},
      {"-3,25", -3.25},
      {"+8", 8},
      {",5", 0.5},
      {"5,", 5},
      {"1 500,25", 1500.25},
      {"1\xC2\xA0"
       "500",
       1500},
      {"1\xE2\x80\xAF"
       "500",
       1500},
      {"1e3", 1000},
      {"2,5E-1", 0.25},
      {"99999999999999999999", 1e20},
      // Refused, never reduced to their digits.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"7,5 кг", std::nullopt},
      {"12a", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1.234,5", std::nullopt},
      {"--1", std::nullopt},
      {"1-", std::nullopt},
      {"-", std::nullopt},
      {",", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"0x10", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"1e999", std::nullopt},
      {"1 ", 1},
      {"1  500", std::nullopt},
      {" 1 500 ", 1500},
      {"1 ,5", std::nullopt},
  };
  // Compares optionals exactly, without tolerance, so an unexpected refusal fails as well as a
  // wrong value.
  for (const auto& c : cases)
    EXPECT_EQ(common::parse_decimal(c.text), c.want) << '"' << c.text << '"';
}

// "-0,4" truncates to zero before the check against the minimum of 0; checked first, it would be
// below. The huge integer stays a double throughout and is reported as above.
TEST(ReadNumber, RangesAndTruncation) {
  const common::NumberRule speed{0, 1000, true};
  const common::NumberRule price{0, 1e7, false};
  const common::NumberRule code{1, 999999999, true};
  using S = common::NumberReading::Status;
  struct Case {
    const char* name;
    const char* text;
    common::NumberRule rule;
    S status;
    // Compared only when the reading is ok, so the zeros in refused rows are placeholders.
    double value;
    const char* error;
  } cases[] = {
      {"integer truncated", "120,9", speed, S::ok, 120, ""},
      {"negative zero stored as zero", "-0,4", speed, S::ok, 0, ""},
      {"huge integer refused", "99999999999999999999", speed, S::above, 0,
       "Значення має бути не більше 1000"},
      {"negative code refused", "-5", code, S::below, 0, "Значення має бути не менше 1"},
      {"price 1e300 refused", "1e300", price, S::above, 0, "Значення має бути не більше 10000000"},
      {"decimal comma price", "12,75", price, S::ok, 12.75, ""},
      {"words refused", "дванадцять", price, S::not_a_number, 0, "Введіть число"},
      {"empty is neither", "  ", price, S::empty, 0, ""},
      {"upper bound itself", "1000", speed, S::ok, 1000, ""},
  };
  for (const auto& c : cases) {
    auto r = common::read_number(c.text, c.rule);
    EXPECT_EQ(r.status, c.status) << c.name;
    if (r.ok()) {
      EXPECT_DOUBLE_EQ(r.value, c.value) << c.name;
    }
    // Checked for ok and empty readings too, which must carry no error text.
    EXPECT_EQ(r.error, c.error) << c.name;
  }
  EXPECT_EQ(common::bound_text(0.5), "0,5");
}

}  // namespace
