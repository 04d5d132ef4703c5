/*
 * Checks the pricing functions against the figures of example1, whose net cost at 10000 labels is
 * 11075.35 and whose margin is 30. The mode tests feed derived margins back into calculate to see
 * that the price returns, and the matrix tests compare rows with direct calls of the functions
 * they are built from.
 */
#include "ui/costing/model/pricing.hpp"

#include <gtest/gtest.h>

#include "ui/costing/model/test_examples.hpp"

namespace costing {
namespace {

TEST(PricingModes, MarginFromAPricePerLabelAndBack) {
  // The unrounded price is needed here: 1.4398 would give about 30.0004 %, far outside the 1e-9
  // tolerance.
  EXPECT_NEAR(margin_for_price(1.4397955, 10000, 11075.35), 30, 1e-9);
  EXPECT_EQ(margin_for_price(0, 10000, 11075.35), -100);  // a price of 0 gives the client price 0
  EXPECT_EQ(price_for_margin(11075.35, 30, 10000), 1.4398);
  EXPECT_EQ(price_for_margin(0, 30, 10000), 0);
  EXPECT_EQ(price_for_margin(11075.35, 30, 0), 0);
}

TEST(PricingModes, PriceOfZeroMakesTheClientPriceZero) {
  auto e = testing::example1();
  // A margin of -100 makes the factor 1 + margin / 100 zero.
  auto out = calculate(e.inputs, e.ref, e.machines, 10000, margin_for_price(0, 10000, 11075.35));
  ASSERT_TRUE(out);
  EXPECT_EQ(out.result->final_client_price, 0);
}

TEST(PricingModes, QuantityChangeInPriceModeKeepsThePricePerLabel) {
  auto e = testing::example1();
  e.inputs.mode = PricingMode::Price;
  e.inputs.price_per_label = 1.2;
  // Price 1.2 becomes a margin at the net cost of 20000 labels, and calculate must lead from that
  // margin back to 1.2.
  auto margin = margin_after_change(e.inputs, e.ref, e.machines, 20000);
  ASSERT_TRUE(margin);
  auto out = calculate(e.inputs, e.ref, e.machines, 20000, *margin);
  ASSERT_TRUE(out);
  EXPECT_NEAR(out.result->price_per_label, 1.2, 1e-9);

  e.inputs.mode = PricingMode::Margin;
  // Comparing the optional with 30 also fails if it is empty, so no separate presence check is
  // needed.
  EXPECT_EQ(margin_after_change(e.inputs, e.ref, e.machines, 20000), 30);
  e.inputs.mode = PricingMode::Price;
  e.inputs.label_length = 0;  // no net cost: nothing to recalculate
  EXPECT_EQ(margin_after_change(e.inputs, e.ref, e.machines, 20000), std::nullopt);
}

TEST(PriceMatrix, EightRunLengthsAtTheCurrentMargin) {
  auto e = testing::example1();
  auto rows = price_matrix(e.inputs, e.ref, e.machines);
  ASSERT_EQ(rows.size(), 8u);
  for (size_t i = 0; i < rows.size(); ++i) {
    // Rows must follow the order of kMatrixQuantities; the falling-cost loop below relies on
    // quantities that grow.
    EXPECT_EQ(rows[i].quantity, kMatrixQuantities[i]);
    EXPECT_EQ(rows[i].margin, 30);
    EXPECT_NEAR(rows[i].net_cost,
                net_cost_for_quantity(e.inputs, e.ref, e.machines, rows[i].quantity).net_cost,
                1e-9);
    EXPECT_EQ(rows[i].price_per_label, price_for_margin(rows[i].net_cost, 30, rows[i].quantity));
  }
  EXPECT_NEAR(rows[0].net_cost, 11075.35, 1e-6);
  EXPECT_EQ(rows[0].price_per_label, 1.4398);
  // Larger runs spread the die and plates: the cost per label falls.
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_LT(rows[i].net_cost_per_label(), rows[i - 1].net_cost_per_label());

  // Length and height stay valid, so the missing repeat alone has to empty the matrix.
  e.inputs.repeat_id = "";
  EXPECT_TRUE(price_matrix(e.inputs, e.ref, e.machines).empty());
}

TEST(PriceMatrix, EnteredPriceSetsTheRealMargin) {
  auto e = testing::example1();
  MatrixRow row = with_entered_price(matrix_row(e.inputs, e.ref, e.machines, 10000, 30), 1.5);
  EXPECT_EQ(row.margin, 35.44);  // (15000 - 11075.35) / 11075.35 = 35.4359 %
  EXPECT_NEAR(row.real_margin(), 35.4359, 1e-4);
  EXPECT_EQ(row.sales_from_price(), 15000);
  // Quantity and net cost are both 0, so an unguarded division would be 0 / 0; both margins must
  // come out as 0.
  MatrixRow empty = with_entered_price(MatrixRow{0, 30, 0, 0}, 1.5);
  EXPECT_EQ(empty.margin, 0);
  EXPECT_EQ(empty.real_margin(), 0);
}

}  // namespace
}  // namespace costing
