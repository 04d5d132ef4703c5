/*
 * Checks the number and date formatters against tables of inputs with their expected texts,
 * printing the input when a row fails. The tables share some awkward values, because the functions
 * round by different rules: 1.005 at two decimals gives 1.00 where the double as held decides, but
 * 1,01 where its shortest decimal text does. Date checks cover padding, steps across month and
 * year ends, and ISO texts that must be refused.
 */
#include "ui/core/format.hpp"

#include <gtest/gtest.h>

#include "ui/core/json.hpp"

namespace {

// Expected texts are what the browser prints (checked with node).
TEST(Format, RoundHalfAwayJudgesTheDoubleAsHeld) {
  // Rows are compared with exact equality, so the result must be the very double that the literal
  // in want stands for, not one merely close to it.
  struct Case {
    double v;
    int n;
    double want;
    const char* why;
  } cases[] = {
      {1.005, 2, 1.00, "held 1.00499999..."},
      {2.675, 2, 2.67, "held 2.67499999..."},
      {110.495, 2, 110.50, "held 110.49500000000000454..."},
      {0.125, 2, 0.13, "exact half goes away from zero"},
      {-0.125, 2, -0.13, "negative half goes away from zero"},
      {2.5, 0, 3.0, "integer half"},
      {-2.5, 0, -3.0, "negative integer half"},
      {1.0049999, 2, 1.0, "below half"},
      {8.345, 2, 8.35, "held 8.34500000000000063..."},
      {123.456, 0, 123.0, "no decimals"},
      {1e17, 2, 1e17, "nothing left to round"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::round_half_away(c.v, c.n), c.want) << c.v << " at " << c.n << ": " << c.why;
}

// The sign of a value that rounds to zero stays (-0.001 gives "-0.00"), while negative zero itself
// prints without one. 1.45 gives "1.4" because the double lies just below the half, and 1e21
// leaves fixed form for an exponent.
TEST(Format, FixedMatchesToFixed) {
  struct Case {
    double v;
    int n;
    const char* want;
  } cases[] = {
      {1234.5, 2, "1234.50"}, {1.005, 2, "1.00"},   {110.495, 2, "110.50"},
      {0.125, 2, "0.13"},     {2.5, 0, "3"},        {-2.5, 0, "-3"},
      {0.5, 0, "1"},          {-0.001, 2, "-0.00"}, {-0.0, 2, "0.00"},
      {8.345, 2, "8.35"},     {1.45, 1, "1.4"},     {0.000001, 7, "0.0000010"},
      {1e21, 2, "1e+21"},     {1e-10, 3, "0.000"},  {-1.005, 2, "-1.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::fmt_fixed(c.v, c.n), c.want) << c.v << " at " << c.n;
}

// 1.45 gives "1,5" here, unlike the fixed form above. 999.995 carries through all its digits and
// gains a group, and -0.001 keeps its sign although no digit is left.
TEST(Format, UkrainianNumbersMatchToLocaleString) {
  struct Case {
    double v;
    int min, max;
    const char* want;
  } cases[] = {
      {11075.35, 0, 2, "11\u00a0075,35"},
      {3322.605, 2, 3, "3\u00a0322,605"},
      {-1234.5, 2, 2, "-1\u00a0234,50"},
      {1234, 0, 0, "1\u00a0234"},
      {999, 0, 0, "999"},
      {1.005, 0, 2, "1,01"},  // the browser rounds the shortest decimal text
      {1.015, 0, 2, "1,02"},
      {1.45, 0, 1, "1,5"},
      {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},
      {999.995, 2, 2, "1\u00a0000,00"},
      {0.0005, 0, 3, "0,001"},
      {1e-7, 0, 3, "0"},
      {-0.001, 0, 2, "-0"},
      {0.1, 2, 2, "0,10"},
      {1e21, 0, 0, "1\u00a0000\u00a0000\u00a0000\u00a0000\u00a0000\u00a0000\u00a0000"},
      {1234.56789, 0, 3, "1\u00a0234,568"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::fmt_uk(c.v, c.min, c.max), c.want) << c.v << " " << c.min << ".." << c.max;
}

TEST(Format, GroupedIntegers) {
  EXPECT_EQ(ui::fmt_grouped(0), "0");
  EXPECT_EQ(ui::fmt_grouped(1234567), "1\u00a0234\u00a0567");
  EXPECT_EQ(ui::fmt_grouped(-1000), "-1\u00a0000");
  EXPECT_EQ(ui::fmt_grouped(100), "100");
}

TEST(Format, JavaScriptNumberText) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {{360, "360"},
               {4.5, "4.5"},
               {0.1 + 0.2, "0.30000000000000004"},
               {-0.000001, "-0.000001"},
               {1.5e-7, "1.5e-7"},
               {1e21, "1e+21"},
               {123456789012345680000.0, "123456789012345680000"},
               {9007199254740994.0, "9007199254740994"},
               {-0.0, "0"}};
  for (const auto& c : cases) EXPECT_EQ(ui::js_number_text(c.v), c.want) << c.want;
}

// Ten days before 5 March is 23 February in 2026 but 24 February in the leap year 2024. A negative
// count steps forward.
TEST(Format, DatesAndCalendar) {
  EXPECT_EQ(ui::fmt_date_dmy(2026, 1, 5), "05.01.2026");
  EXPECT_EQ(ui::fmt_datetime({2026, 12, 20, 9, 5, 7}), "20.12.2026 09:05:07");
  EXPECT_EQ(ui::yyyymmdd({2026, 3, 9}), "20260309");
  struct Case {
    ui::Date from;
    int minus;
    ui::Date want;
  } cases[] = {{{2026, 12, 20}, 10, {2026, 12, 10}}, {{2026, 3, 5}, 10, {2026, 2, 23}},
               {{2024, 3, 5}, 10, {2024, 2, 24}},    {{2026, 1, 5}, 90, {2025, 10, 7}},
               {{2026, 1, 1}, 1, {2025, 12, 31}},    {{2026, 1, 1}, -31, {2026, 2, 1}}};
  for (const auto& c : cases)
    EXPECT_EQ(ui::minus_days(c.from, c.minus), c.want) << ui::yyyymmdd(c.from) << " - " << c.minus;
}

TEST(Format, IsoTextsFromTheServer) {
  EXPECT_EQ(ui::iso_to_dmy("2026-12-20T10:00:00"), "20.12.2026");
  EXPECT_EQ(ui::iso_to_dmy("2026-12-20"), "20.12.2026");
  EXPECT_EQ(ui::iso_to_dmy("2026-12-20T10:00:00.123Z"), "20.12.2026");
  auto t = ui::parse_iso("2026-12-20 07:08:09");
  // Stops the test on an empty optional, so the dereference below needs no check.
  ASSERT_TRUE(t);
  EXPECT_EQ(ui::fmt_datetime(*t), "20.12.2026 07:08:09");
  // Refused are a wrong field order, month 13, a day its month lacks and fields without zero
  // padding.
  for (const char* bad : {"", "20.12.2026", "2026-13-01", "2026-02-30", "2026-1-5", "сьогодні"})
    EXPECT_FALSE(ui::parse_iso(bad)) << bad;
  EXPECT_EQ(ui::iso_to_dmy("не дата"), "не дата");
}

}  // namespace
