/*
 * Checks the die price lookup at its column bounds, beyond both ends of the table and where prices
 * fall as size grows, and then the perimeter that feeds it.
 */
#include "ui/costing/model/die_price.hpp"

#include <gtest/gtest.h>

namespace costing {
namespace {

TEST(DiePrice, LooksUpTheCellAsItStands) {
  struct Case {
    const char* name;
    int labels;
    double perimeter;
    int price;
  } cases[] = {
      {"9 labels, 288 cm", 9, 288, 134},
      {"exactly on a bound takes that column", 9, 300, 134},
      {"just above a bound takes the next", 9, 300.1, 136},
      {"far above 2000 cm: last column", 1, 2500, 109},
      {"above 1800 cm: last column", 2, 1800.5, 135},
      {"1800 cm itself", 2, 1800, 129},
      {"tiny perimeter: first column", 12, 0.5, 110},
      {"0 labels priced as 1", 0, 2500, 109},
      {"60 labels priced as 50, first column", 60, 10, 171},
      {"60 labels priced as 50, last column", 60, 5000, 540},
      {"not monotone along row 21", 21, 1000, 280},
      {"not monotone along row 21, next column", 21, 1100, 274},
      {"not monotone down the 400 column", 26, 400, 225},
      {"row 27 below row 26", 27, 400, 220},
  };
  // The case name is printed on failure, since all rows share this one line.
  for (const auto& c : cases) EXPECT_EQ(die_price_eur(c.labels, c.perimeter), c.price) << c.name;
}

// One outline is 2 x (100 + 60) = 320 mm, or 32 cm, and nine of them make 288.
TEST(DiePrice, PerimeterIsTheSumOfAllOutlinesInCm) {
  EXPECT_DOUBLE_EQ(die_perimeter_cm(100, 60, 9), 288);
}

}  // namespace
}  // namespace costing
