/*
 * Checks the rounding of label counts and web widths and the limits of the gap search with worked
 * sizes, many of them chosen at or near a rounding edge.
 */
#include "ui/costing/model/layout.hpp"

#include <gtest/gtest.h>

namespace costing {
namespace {

TEST(Layout, LabelsAroundAreRoundedNotTruncated) {
  EXPECT_EQ(labels_around(330, 90), 4);       // 3.67
  EXPECT_EQ(labels_around(304.8, 101.6), 3);  // exactly 3
  EXPECT_EQ(labels_around(300, 120), 3);      // 2.5: halves up
  // 330 / 700 is 0.47, which rounds to 0.
  EXPECT_EQ(labels_around(330, 700), 0);      // does not fit
  EXPECT_EQ(labels_around(330, 0), 0);
}

TEST(Layout, WebWidthToTheNearestFiveMillimetres) {
  struct Case {
    int streams;
    int width;
  } cases[] = {{3, 175}, {2, 120}, {1, 65}};
  for (const auto& c : cases)
    EXPECT_EQ(web_width_mm(50, 4, c.streams), c.width) << c.streams << " streams";
  // 64 x 3 - 4 + 15 = 203, which goes up to 205.
  EXPECT_EQ(web_width_mm(60, 4, 3), 205);
  EXPECT_EQ(web_width_mm(52.5, 4, 1), 70);  // 67.5 rounds up
  EXPECT_EQ(web_width_mm(51, 4, 1), 65);    // 66 rounds down
}

// Uses a pitch that divides the repeat exactly (304.8 / 101.6 = 3), so the 9 labels are simply 3
// around times 3 streams.
TEST(Layout, CombinesPitchCountsAndWidth) {
  Layout l = label_layout(304.8, 100, 1.6, 60, 4, 3);
  EXPECT_DOUBLE_EQ(l.pitch, 101.6);
  EXPECT_EQ(l.labels_around, 3);
  EXPECT_EQ(l.labels_per_repeat, 9);
  EXPECT_EQ(l.web_width, 205);
}

TEST(Layout, GapVariantsFromTwoToFifteenMillimetres) {
  std::vector<Repeat> repeats = {{"1", 104, 330}, {"2", 100, 317.5}};
  // 330 / 3 leaves 10 mm and 317.5 / 3 leaves 5.83 mm. Two around would leave gaps far above 15,
  // and four would make them negative.
  auto variants = gap_variants(repeats, 100);
  ASSERT_EQ(variants.size(), 2u);
  EXPECT_EQ(variants[0].repeat_id, "1");
  EXPECT_EQ(variants[0].count_around, 3);
  EXPECT_DOUBLE_EQ(variants[0].gap, 10);
  EXPECT_EQ(variants[1].z, 100);
  EXPECT_EQ(variants[1].count_around, 3);
  EXPECT_DOUBLE_EQ(variants[1].gap, 5.83);

  // Several counts per repeat come in ascending order; 2 and 15 are inside.
  auto small = gap_variants({{"7", 80, 240}}, 28);  // 240/n - 28: n=8 gives 2, n=6 gives 12
  std::vector<int> counts;
  for (const auto& v : small) counts.push_back(v.count_around);
  // 5 around would leave 20 mm and 9 a negative gap, so both neighbours drop out.
  EXPECT_EQ(counts, (std::vector<int>{6, 7, 8}));
  EXPECT_DOUBLE_EQ(small.back().gap, 2);
  // One label around: 215 - 200 sits on the upper limit.
  EXPECT_EQ(gap_variants({{"8", 80, 215}}, 200).size(), 1u);  // 15 exactly
}

}  // namespace
}  // namespace costing
