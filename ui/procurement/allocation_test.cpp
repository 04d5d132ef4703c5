// The substitution dialog's arithmetic, case by case.
#include "ui/procurement/allocation.hpp"

#include <gtest/gtest.h>

namespace procurement {
namespace {

// Builds an offer whose candidates get ids 1, 2, 3 in the order of the given metres, so an
// expected {2, 300} means the second roll. Candidate costs are 0 until a test sets them.
Offer offer(double need, std::vector<double> free_metres, double cost = 0) {
  Offer o;
  o.meters = need;
  o.cost = cost;
  std::int64_t id = 1;
  for (double m : free_metres) o.candidates.push_back({id++, "Рулон", 450, m, 0});
  return o;
}

// In the first row 1000 are needed: 300 and 500 are taken, 200 are left, and the roll of 800 is
// skipped whole. In the second, 100 and 300 leave 400, so the 500 is skipped and the need stays
// uncovered.
TEST(SubstitutionArithmetic, AutoPickTakesWholeRollsSmallestFirstAndNeverSplits) {
  struct Case {
    const char* name;
    double need;
    std::vector<double> free_metres;
    Allocations expected;
  };
  const Case cases[] = {
      {"skips the one that is too large", 1000, {800, 300, 500}, {{2, 300}, {3, 500}}},
      {"a larger roll after smaller ones", 800, {300, 500, 100}, {{3, 100}, {1, 300}}},
      {"covered by the small ones", 150, {150, 50, 100}, {{2, 50}, {3, 100}}},
      {"exact fit", 800, {300, 500}, {{1, 300}, {2, 500}}},
      {"nothing fits", 100, {300, 500}, {}},
      {"empty rolls are skipped", 500, {0, 200}, {{2, 200}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(auto_pick(offer(k.need, k.free_metres)), k.expected);
  }
  Offer no_id = offer(500, {100});
  // The roll of 100 would fit into 500, so the missing id is the only reason it can be left out.
  no_id.candidates[0].material_id.reset();
  EXPECT_TRUE(auto_pick(no_id).empty()) << "a candidate without MaterialId is skipped";
}

TEST(SubstitutionArithmetic, QuickButtonCompletesOrTakesAllAndTogglesOff) {
  Offer o = offer(1000, {300, 500, 800});
  // Leaves 200 of the 1000 open, which sets up the completing press on the third roll.
  Allocations a = auto_pick(o);  // 300 + 500
  QuickButton big = quick_button(o, a, o.candidates[2]);
  EXPECT_TRUE(big.complete) << "800 free for 200 left: Доповнити";
  EXPECT_DOUBLE_EQ(big.fill, 200);
  press_quick(o, a, o.candidates[2]);
  EXPECT_DOUBLE_EQ(a.at(3), 200);
  EXPECT_DOUBLE_EQ(allocated_total(a), 1000);

  // "Вся" pressed twice on the same candidate clears its allocation.
  Allocations b;
  // With nothing allocated, 1000 are left and the roll has 300, so it is taken whole and does not
  // complete the need.
  EXPECT_FALSE(quick_button(o, b, o.candidates[0]).complete);
  press_quick(o, b, o.candidates[0]);
  EXPECT_DOUBLE_EQ(b.at(1), 300);
  // The allocation of 300 equals the fill, so this press removes the entry from the map and does
  // not store a 0.
  press_quick(o, b, o.candidates[0]);
  EXPECT_TRUE(b.empty());
}

// Needing 1000, the question starts below 990, so 995 passes silently, as does an exact 1000.
// Above the need there is no tolerance, and 1000.5 already asks.
TEST(SubstitutionArithmetic, BookingQuestions) {
  struct Case {
    double total;
    const char* question;
  };
  const Case cases[] = {
      {995, ""},
      {1000, ""},
      {980, "Ви виділили тільки 980 м.п. із необхідних 1000 м.п. Продовжити?"},
      {1000.5,
       "Ви виділили на 0.5 м.п. більше, ніж необхідно (1000.5 м.п. замість 1000 м.п.). "
       "Продовжити?"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.total);
    EXPECT_EQ(booking_question(k.total, 1000), k.question);
  }
}

TEST(SubstitutionArithmetic, TotalsPriceTheDonorAgainstTheOriginal) {
  Offer o = offer(1000, {600, 600}, 10000);
  o.candidates[0].cost = 15000;  // 15 UAH per metre against the original's 10
  // 400 metres cost 400 * 15 = 6000 from the substitute and 400 * 10 = 4000 from the original, so
  // the excess is 2000, or 50 percent of 4000.
  Totals t = totals(o, {{1, 400}});
  EXPECT_DOUBLE_EQ(t.diff, 600);
  EXPECT_DOUBLE_EQ(t.donor, 6000);
  EXPECT_DOUBLE_EQ(t.share, 4000);
  EXPECT_DOUBLE_EQ(t.over, 2000);
  EXPECT_DOUBLE_EQ(t.over_percent, 50);

  // A need of 0 would be a divisor in both prices, so donor and share must come out as 0 and not
  // as infinity or NaN.
  Offer zero = offer(0, {600}, 10000);
  zero.candidates[0].cost = 15000;
  Totals z = totals(zero, {{1, 100}});
  EXPECT_DOUBLE_EQ(z.donor, 0) << "no need, no donor cost";
  EXPECT_DOUBLE_EQ(z.share, 0);
  EXPECT_DOUBLE_EQ(z.over, 0);
  EXPECT_DOUBLE_EQ(z.over_percent, 0);
}

// Keys mix both letter cases within one answer. The second candidate has no id yet is still read,
// an empty object gives an offer without candidates, and an array gives no offer at all.
TEST(SubstitutionArithmetic, OfferReadsEitherCaseAndMissingParts) {
  auto o = read_offer(ui::Json::parse(
      R"({"originalWidth":330,"OriginalMeters":900,"Candidates":[{"MaterialId":7,"materialName":"A / 0.450","Width":450,"AvailableMeters":400,"EstimatedCost":8100},{"MaterialName":"без id"}]})"));
  ASSERT_TRUE(o);
  EXPECT_DOUBLE_EQ(o->width, 330);
  EXPECT_DOUBLE_EQ(o->meters, 900);
  EXPECT_DOUBLE_EQ(o->cost, 0) << "missing cost is 0";
  ASSERT_EQ(o->candidates.size(), 2u);
  EXPECT_EQ(o->candidates[0].material_id, 7);
  EXPECT_EQ(o->candidates[0].name, "A / 0.450");
  EXPECT_FALSE(o->candidates[1].material_id);
  EXPECT_TRUE(read_offer(ui::Json::parse("{}"))->candidates.empty());
  EXPECT_FALSE(read_offer(ui::Json::parse("[]")));
}

}  // namespace
}  // namespace procurement
