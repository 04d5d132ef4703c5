/*
 * Checks the split's rounding and naming helpers on fixed examples, without a calculator or
 * reference data.
 */
#include "ui/costing/manager/split.hpp"

#include <gtest/gtest.h>

namespace costing {
namespace {

TEST(LaminationSplit, MetresRoundUpToWholeRolls) {
  // 539 shows the minimum of one 2000 m step; exactly 2000 must not spill into a second step,
  // while one metre more does.
  struct Case {
    double total, expected;
  } cases[] = {{0, 2000}, {539, 2000}, {2000, 2000}, {2001, 4000}, {5999.5, 6000}};
  for (const auto& c : cases) EXPECT_EQ(lamination_meters(c.total), c.expected) << c.total;
}

TEST(LaminationSplit, WidthsInShortMetres) {
  EXPECT_EQ(short_metres((205 + 5) / 1000.0), "0.21");
  EXPECT_EQ(short_metres(205 / 1000.0), "0.205");
  EXPECT_EQ(short_metres(1.0), "1");
}

TEST(LaminationSplit, CompositeNameParts) {
  EXPECT_EQ(material_base_name("HERMA Напівглянець 62DPS / 0.33"), "Напівглянець 62DPS");
  // The second row shows the category deciding the film's name, the fourth the BOPP default, and
  // the last a name where only the capitals change.
  struct Case {
    const char *name, *category, *expected;
  } cases[] = {
      {"Поліетиленова плівка МЕТАЛІЗОВАНА 20 мкм / 0.2", "BOPET", "BOPET 20 мкм"},
      {"Поліетиленова плівка МЕТАЛІЗОВАНА / 0.2", "bopp плівки", "BOPP"},
      {"Поліпропіленова плівка МАТОВА 12 / 0.3", "BOPET", "BOPET Матова 12"},
      {"Поліпропіленова плівка ПРОЗОРА", "Плівка", "BOPP Прозора"},
      {"Плівка ПРОЗОРА 12 / 0.3", "BOPET", "Плівка Прозора 12"},
  };
  for (const auto& c : cases) EXPECT_EQ(film_base_name(c.name, c.category), c.expected) << c.name;
}

}  // namespace
}  // namespace costing
