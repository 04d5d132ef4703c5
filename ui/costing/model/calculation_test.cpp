/*
 * Checks the cost model from inputs to order card against two worked examples. The calculation
 * tests build an example with example1() or example2(), change a few inputs, reference records or
 * machine settings, run calculate() and compare figures, material lines or fragments of the card
 * text. Since an example is returned by value, a change made for one case does not reach the next.
 * The smaller entry points, for printer winding, die price, net cost and input ranges, are called
 * directly. Many expected values depend on the exact order of rounding, so a change to where the
 * model rounds shows up here first.
 */
#include "ui/costing/model/calculation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/test_examples.hpp"

namespace costing {
namespace {

using testing::example1;
using testing::example2;

// One expected number of a result, with the label that a failure prints.
struct Figure {
  const char* name;
  // The double return type lets integer fields such as z and the minutes share one table with the
  // money and metre fields.
  std::function<double(const CalcResult&)> get;
  double expected;
};

// The tolerance of 1e-6 is far below a hundredth of a hryvnia, so a group that is summed first and
// rounded later fails. In example 1 one ink station costs 83.1475, rounded to 83.15, and four of
// them make 332.60; rounding only the sum would give 332.59.
void expect_figures(const CalcResult& r, const std::vector<Figure>& figures) {
  for (const auto& f : figures) EXPECT_NEAR(f.get(r), f.expected, 1e-6) << f.name;
}

// The figures build on one another. Metres: 339 clean + 200 setup + 0 splice = 539. Die: 134 euros
// x 43 = 5762.00. Net cost: 2762.25 + 332.60 + 1849.53 + 5762.00 + 0 + 94.25 + 274.72 = 11075.35.
// A markup of 30 % adds 3322.605, giving 14397.955, which is rounded to 14398 for the client but
// divided unrounded by 10000 labels for the price per label.
TEST(Calculation, Example1ReproducesEveryFigure) {
  auto e = example1();
  auto out = calculate(e.inputs, e.ref, e.machines);
  // ASSERT leaves the test on a refusal, so the empty optional is not dereferenced on the next
  // line.
  ASSERT_TRUE(out) << out.message();
  const CalcResult& r = *out.result;
  expect_figures(r, {
                        {"labels per repeat", [](auto& r) { return r.total_labels_per_rev; }, 9},
                        {"web width", [](auto& r) { return r.material_web_width; }, 205},
                        {"clean metres", [](auto& r) { return r.clean_meters; }, 339},
                        {"setup metres", [](auto& r) { return r.setup_meters; }, 200},
                        {"splice metres", [](auto& r) { return r.roll_change_meters; }, 0},
                        {"total metres", [](auto& r) { return r.total_meters; }, 539},
                        {"print metres", [](auto& r) { return r.estimated_print_meters; }, 539},
                        {"materials", [](auto& r) { return r.total_material_cost; }, 2762.25},
                        {"inks", [](auto& r) { return r.total_ink_cost; }, 332.60},
                        {"plates", [](auto& r) { return r.total_cliche_cost; }, 1849.53},
                        {"die", [](auto& r) { return r.total_die_cost; }, 5762.00},
                        {"die price", [](auto& r) { return r.die_price_eur; }, 134},
                        {"post-press", [](auto& r) { return r.orthotec_cost; }, 0},
                        {"slitting", [](auto& r) { return r.slitter_cost; }, 94.25},
                        {"print energy", [](auto& r) { return r.total_print_energy_cost; }, 274.72},
                        {"net cost", [](auto& r) { return r.subtotal_cost; }, 11075.35},
                        {"markup", [](auto& r) { return r.markup; }, 3322.605},
                        {"client price", [](auto& r) { return r.final_client_price; }, 14398},
                        {"price per label", [](auto& r) { return r.price_per_label; }, 1.4397955},
                        {"print minutes", [](auto& r) { return r.estimated_print_minutes; }, 75},
                        {"post minutes", [](auto& r) { return r.estimated_post_minutes; }, 0},
                        {"slit minutes", [](auto& r) { return r.estimated_slit_minutes; }, 74},
                        {"printer winding", [](auto& r) { return r.printer_winding; }, 1},
                        {"z", [](auto& r) { return r.z; }, 96},
                        {"repeat", [](auto& r) { return r.repeat; }, 304.8},
                    });
  // One self-adhesive line followed by one ink line for each of the four colours; the checks below
  // rely on that order.
  ASSERT_EQ(r.used_materials.size(), 5u);
  EXPECT_EQ(r.used_materials[0].material_id, 12);
  EXPECT_EQ(r.used_materials[0].material_name, "Папір Напівглянець / 0.205");
  // 0.205 m x 539 m = 110.495 m², listed as 110.49. The material cost uses the listed value
  // (110.49 x 25 = 2762.25), while the ink weights use the unrounded area.
  EXPECT_DOUBLE_EQ(r.used_materials[0].calculated_quantity, 110.49);
  // Comparing the optional with a number also requires it to hold a value.
  EXPECT_EQ(r.used_materials[0].linear_meters, 539);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(r.used_materials[i].material_id, 0);
    EXPECT_EQ(r.used_materials[i].material_name, "Фарба для розрахунку");
    // 110.495 m² x 5 x 0.35 x 0.5 / 1000 = 0.096683 kg, hence the wide tolerance around 0.0967.
    EXPECT_NEAR(r.used_materials[i].calculated_quantity, 0.0967, 1e-4);
    EXPECT_FALSE(r.used_materials[i].linear_meters.has_value());
  }
  // The whole text is compared, so spacing and key order count: StationNumber comes first, which a
  // serializer that sorts keys would break. A station with no anilox chosen is written with id 0
  // and an empty protocol number.
  EXPECT_EQ(
      r.colors_json,
      R"([{"StationNumber":1,"InkName":"Фарба для розрахунку","AniloxId":0,"ProtocolNumber":""},)"
      R"({"StationNumber":2,"InkName":"Фарба для розрахунку","AniloxId":0,"ProtocolNumber":""},)"
      R"({"StationNumber":3,"InkName":"Фарба для розрахунку","AniloxId":0,"ProtocolNumber":""},)"
      R"({"StationNumber":4,"InkName":"Фарба для розрахунку","AniloxId":0,"ProtocolNumber":""}])");
}

// Covers what example 1 leaves at zero: a laminating film, post-press work and its waste metres.
// Metres: 508 + 50 + 0 + 200 = 758. Net cost: 3820.32 + 1234.44 + 3322.19 + 244.97 = 8621.92, and
// 8621.92 x 1.25 = 10777.40 becomes a client price of 10777.
TEST(Calculation, Example2ReproducesEveryFigure) {
  auto e = example2();
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out) << out.message();
  const CalcResult& r = *out.result;
  expect_figures(r,
                 {
                     {"web width", [](auto& r) { return r.material_web_width; }, 180},
                     {"clean metres", [](auto& r) { return r.clean_meters; }, 508},
                     {"setup metres", [](auto& r) { return r.setup_meters; }, 50},
                     {"splice metres", [](auto& r) { return r.roll_change_meters; }, 0},
                     {"waste metres", [](auto& r) { return r.orthotec_waste_meters; }, 200},
                     {"total metres", [](auto& r) { return r.total_meters; }, 758},
                     {"materials", [](auto& r) { return r.total_material_cost; }, 3411.00 + 409.32},
                     {"inks", [](auto& r) { return r.total_ink_cost; }, 0},
                     {"plates", [](auto& r) { return r.total_cliche_cost; }, 1234.44},
                     {"die", [](auto& r) { return r.total_die_cost; }, 0},
                     {"die price", [](auto& r) { return r.die_price_eur; }, 0},
                     {"post-press", [](auto& r) { return r.orthotec_cost; }, 3322.19},
                     {"slitting", [](auto& r) { return r.slitter_cost; }, 0},
                     {"print energy", [](auto& r) { return r.total_print_energy_cost; }, 244.97},
                     {"net cost", [](auto& r) { return r.subtotal_cost; }, 8621.92},
                     {"client price", [](auto& r) { return r.final_client_price; }, 10777},
                     {"print minutes", [](auto& r) { return r.estimated_print_minutes; }, 82},
                     {"post minutes", [](auto& r) { return r.estimated_post_minutes; }, 1005},
                     {"slit minutes", [](auto& r) { return r.estimated_slit_minutes; }, 0},
                     {"printer winding", [](auto& r) { return r.printer_winding; }, 1},
                 });
  ASSERT_EQ(r.used_materials.size(), 2u);
  // 0.180 m x 758 m = 136.44 m², so the waste metres of post-press are charged as material too.
  EXPECT_DOUBLE_EQ(r.used_materials[0].calculated_quantity, 136.44);
  EXPECT_EQ(r.used_materials[1].material_name, "BOPP Прозорий 20 / 0.180");
  EXPECT_NEAR(r.used_materials[1].calculated_quantity, 2.7288, 1e-9);  // kg
  // With no colours the stations are still valid JSON, an empty array and not an empty string.
  EXPECT_EQ(r.colors_json, "[]");
  // The screen ink and the foil are costed in the post-press group, not listed.
  EXPECT_NE(r.orthotec_breakdown.find("➤ Трафарет (Фарба трафаретна біла): 0.409 кг = 368.39 грн"),
            std::string::npos);
  // The foil is charged by area, 95.40 m² x 12 = 1144.80, whereas the screen ink above is charged
  // by weight.
  EXPECT_NE(
      r.orthotec_breakdown.find("➤ Гаряча Фольга (Фольга золото): Площа 95.40 м² = 1144.80 грн"),
      std::string::npos);
}

// A refusal has to leave the result empty and carry both the error code and its text. A repeat id
// that is set but not listed differs from an empty one: it gets its own code and an empty message.
TEST(Calculation, ValidationRefusesWithTheCalculatorsMessages) {
  struct Case {
    const char* name;
    std::function<void(CalcInputs&)> change;
    CalcError error;
    const char* message;
  } cases[] = {
      {"no length", [](CalcInputs& in) { in.label_length = 0; }, CalcError::MissingSizeOrRepeat,
       "Будь ласка, введіть розміри та рапорт!"},
      {"no height", [](CalcInputs& in) { in.label_height = 0; }, CalcError::MissingSizeOrRepeat,
       "Будь ласка, введіть розміри та рапорт!"},
      {"no repeat", [](CalcInputs& in) { in.repeat_id = ""; }, CalcError::MissingSizeOrRepeat,
       "Будь ласка, введіть розміри та рапорт!"},
      {"no streams", [](CalcInputs& in) { in.streams = 0; }, CalcError::NoStreams,
       "Введіть кількість струмків!"},
      {"label longer than the repeat", [](CalcInputs& in) { in.label_length = 700; },
       CalcError::LabelTooLarge, "Етикетка занадто велика для цього рапорта!"},
      {"repeat no longer listed", [](CalcInputs& in) { in.repeat_id = "99"; },
       CalcError::RepeatNotFound, ""},
  };
  // Each case spoils one input of a fresh, valid example, so the refusal can have no other cause.
  for (const auto& c : cases) {
    auto e = example1();
    c.change(e.inputs);
    auto out = calculate(e.inputs, e.ref, e.machines);
    EXPECT_FALSE(out) << c.name;
    EXPECT_EQ(out.error, c.error) << c.name;
    EXPECT_EQ(out.message(), c.message) << c.name;
  }
}

// The include flags remove a group from the sum, not from the work: ink lines stay in the material
// list and the card still prints the amount left out.
TEST(Calculation, ExcludedGroupsCountZeroButKeepTheirQuantities) {
  auto e = example1();
  // The flags are filled by position, so reordering the fields of the include structure would
  // change this test without a compile error. Post-press, the one group left on, costs 0 in
  // example 1, which is why the net cost below equals the materials alone.
  e.inputs.include = {false, false, true, false, false, false};  // all but post-press
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  EXPECT_EQ(out.result->total_ink_cost, 0);
  EXPECT_EQ(out.result->total_die_cost, 0);
  EXPECT_EQ(out.result->total_cliche_cost, 0);
  EXPECT_EQ(out.result->slitter_cost, 0);
  EXPECT_EQ(out.result->total_print_energy_cost, 0);
  EXPECT_DOUBLE_EQ(out.result->subtotal_cost, 2762.25);  // materials are always in
  EXPECT_EQ(out.result->used_materials.size(), 5u);
  // The card shows the cost as it was before the flag zeroed it, so the group cost has to be
  // computed first and excluded afterwards.
  EXPECT_NE(out.result->inks_breakdown.find("▶ Вартість (332.60 грн) — ВИМКНЕНО З РОЗРАХУНКУ"),
            std::string::npos);
  EXPECT_NE(out.result->die_breakdown.find("▶ Вартість (5762.00 грн) — ВИМКНЕНО"),
            std::string::npos);
  EXPECT_NE(out.result->time_breakdown.find("▶ Вартість енергії (274.72 грн) — ВИМКНЕНО"),
            std::string::npos);
}

// One field holds a price in either currency, and its size decides which. At 0.1 the 2499.36 cm²
// cost 2499.36 x 0.1 x 43 = 10747.25, at 0.11 only 274.93, so moving the limit or making it
// exclusive changes the price about forty times.
TEST(Calculation, PlatePriceThresholdSplitsEurosFromHryvnias) {
  struct Case {
    double price;
    double expected;
  } cases[] = {
      {0.1, 2499.36 * 0.1 * 43},  // exactly the threshold: euros per cm²
      {0.11, 2499.36 * 0.11},     // above it: hryvnias per cm²
  };
  for (const auto& c : cases) {
    auto e = example1();
    e.machines.finance.cliche_price_cm2 = c.price;
    auto out = calculate(e.inputs, e.ref, e.machines);
    ASSERT_TRUE(out);
    // The model's cost is rounded to two decimals and the expected product is not, so the
    // tolerance is half of the last decimal.
    EXPECT_NEAR(out.result->total_cliche_cost, c.expected, 0.005) << c.price;
  }
}

// The step lies between 5 and 6 colours: 60 minutes up to and including five, 90 from six.
TEST(Calculation, PrintSetupIsLongerAboveFiveColours) {
  for (auto [colours, setup] : {std::pair{5, 60}, std::pair{6, 90}}) {
    auto e = example1();
    e.inputs.colors = colours;
    // The rows are resized along with the colour count so that every station has one.
    e.inputs.ink_rows.assign(colours, InkRow{});
    auto out = calculate(e.inputs, e.ref, e.machines);
    ASSERT_TRUE(out);
    // Searching backwards from position 0 can match only at the start, so this also requires the
    // time section to open with its heading and the setup line.
    EXPECT_EQ(out.result->time_breakdown.rfind(
                  "⏱️ ЧАС ТА ЕЛЕКТРОЕНЕРГІЯ\n➤ Приладка: " +
                      std::to_string(setup),
                  0),
              0u)
        << colours;
  }
}

// Every full 2000 clean metres adds 50 m. 118081 x 0.3048 / 9 = 3999.01 counts as 3999 and gives
// one splice, 50 m; 118110 labels come to 4000 and give two, 100 m.
TEST(Calculation, SpliceAllowancePerFullTwoThousandMetres) {
  // 9 labels per 304.8 mm: quantities chosen so the clean metres land on 3999 and 4000.
  for (auto [quantity, clean, splices] :
       {std::tuple{118081, 3999, 1}, std::tuple{118110, 4000, 2}}) {
    auto e = example1();
    e.inputs.quantity = quantity;
    auto out = calculate(e.inputs, e.ref, e.machines);
    ASSERT_TRUE(out);
    EXPECT_EQ(out.result->clean_meters, clean) << quantity;
    EXPECT_EQ(out.result->roll_change_meters, splices * 50) << quantity;
  }
}

// Both sides of each limit are tried: 650 labels per roll still run at 60 m/min and 651 at 90,
// 1500 still at 90 and 1501 at 120.
TEST(Calculation, SlittingSpeedRangesIncludeTheirLimits) {
  for (auto [per_roll, speed] :
       {std::pair{650, 60}, std::pair{651, 90}, std::pair{1500, 90}, std::pair{1501, 120}}) {
    auto e = example1();
    e.inputs.labels_per_roll = per_roll;
    auto out = calculate(e.inputs, e.ref, e.machines);
    ASSERT_TRUE(out);
    std::string line = "➤ Швидкість порізки: " + std::to_string(speed) + " м/хв";
    EXPECT_NE(out.result->slitter_breakdown.find(line), std::string::npos) << per_roll;
  }
}

// When a roll is wider than the tube its cores are cut from, a whole-number division gives zero
// cores per tube. The count is held at one or more, because the number of tubes is found by
// dividing by it.
TEST(Calculation, VeryTallLabelStillGetsOneCorePerTube) {
  auto e = example1();
  e.inputs.label_height = 1300;
  // One stream keeps the web to a single label of this height.
  e.inputs.streams = 1;
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  // 10 rolls of 1000, one core from each 70 грн tube.
  EXPECT_NE(out.result->slitter_breakdown.find("➤ Вартість втулок: 700.00 грн"), std::string::npos);
}

// With nothing to print there is no ink and no stroke, and the price per label is 0, not a
// division by zero. The calculation itself still succeeds.
TEST(Calculation, ZeroQuantityHasNoInksNoStrokesAndNoPricePerLabel) {
  auto e = example2();
  e.inputs.quantity = 0;
  // Example 2 has no ink cost to begin with, so a colour is added; the zero below then comes from
  // the quantity and not from a lack of stations.
  e.inputs.colors = 1;
  e.inputs.ink_rows.assign(1, InkRow{});
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  EXPECT_EQ(out.result->total_ink_cost, 0);
  EXPECT_TRUE(out.result->inks_breakdown.empty());
  EXPECT_NE(out.result->orthotec_breakdown.find("➤ Тактів всього: 0 |"), std::string::npos);
  EXPECT_EQ(out.result->price_per_label, 0);
}

// Strokes per shift are a divisor of the run time, so a zero in the machine profile would
// otherwise make time and cost infinite.
TEST(Calculation, PostPressProfileWithZeroStrokesStaysFinite) {
  auto e = example2();
  e.machines.post_press->hot_stamping_strokes = 0;
  e.machines.post_press->screen_strokes = 0;
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  // The stopped operations run at their usual output (6000 and 20000 a shift).
  EXPECT_EQ(out.result->estimated_post_minutes, 1005);
  EXPECT_TRUE(std::isfinite(out.result->subtotal_cost));
}

// Three kinds of row side by side: a listed ink and anilox, ids that match no record, and empty
// ids. The last two are not errors; the calculation carries on with nominal values.
TEST(Calculation, MissingInkAndAniloxFallBackToNominalValues) {
  auto e = example1();
  e.ref.materials.push_back(
      {"7", "Cyan", "Фарба", std::nullopt, 1000.0, std::nullopt, "", std::nullopt});
  e.ref.aniloxes.push_back({"3", 400.0, 10.0, ""});
  // Each row is ink id, anilox id and coverage in percent; 50 is the factor 0.5 in the weight.
  e.inputs.ink_rows = {{"7", "3", 50}, {"77", "33", 50}, {"", "", 50}, {"", "", 50}};
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  // Known ink and anilox: 110.495 m² x 10 x 0.35 x 0.5 / 1000 = 0.1934 kg at 1000 грн.
  EXPECT_NEAR(out.result->used_materials[1].calculated_quantity, 0.19337, 1e-4);
  // Ids are text in the reference data but numbers in the material list and in the station JSON.
  EXPECT_EQ(out.result->used_materials[1].material_id, 7);
  // Unknown ids: the calculation ink at 20 € / kg and volume 5.
  EXPECT_EQ(out.result->used_materials[2].material_name, "Фарба для розрахунку");
  EXPECT_NE(out.result->inks_breakdown.find("➤ Секція 1 (Cyan): 0.193 кг = 193.37 грн"),
            std::string::npos);
  // 0.096683 kg x 20 € x 43 = 83.15 грн. The card numbers this row as section 2, so an unknown id
  // does not shift the stations.
  EXPECT_NE(
      out.result->inks_breakdown.find("➤ Секція 2 (Фарба для розрахунку): 0.097 кг = 83.15 грн"),
      std::string::npos);
  EXPECT_NE(out.result->colors_json.find(R"("InkName":"Cyan","AniloxId":3)"), std::string::npos);
}

// The material is bought by width, so a record named after the base material and the web width
// replaces the base record. Here its id 99 and price 30 replace 12 and 25. The stored name has
// outer spaces and small letters, so the match ignores both.
TEST(Calculation, WidthSpecificRecordGivesItsIdAndPrice) {
  auto e = example1();
  e.ref.materials.push_back({"99", " папір напівглянець / 0.205 ", "Самоклейка", 0.205, 30.0,
                             std::nullopt, "", std::nullopt});
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  EXPECT_EQ(out.result->used_materials[0].material_id, 99);
  EXPECT_DOUBLE_EQ(out.result->total_material_cost, 110.49 * 30);
}

// Under a BOPET film the self-adhesive web is 5 mm wider, 205 + 5 = 210, while the film keeps the
// 205 mm width. Both use the full 539 m.
TEST(Calculation, BopetLaminationWidensTheSelfAdhesive) {
  auto e = example1();
  e.ref.materials.push_back(
      {"50", "BOPET Металізований", "BOPET", std::nullopt, 200.0, 0.015, "", std::nullopt});
  e.inputs.bopet_id = "50";
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  EXPECT_EQ(out.result->used_materials[0].material_name, "Папір Напівглянець / 0.210");
  EXPECT_DOUBLE_EQ(out.result->used_materials[0].calculated_quantity, 113.19);  // 0.21 x 539
  EXPECT_EQ(out.result->used_materials[1].material_name, "BOPET Металізований / 0.205");
  // The catalogue value 0.015 is taken as kg per m²: 110.495 x 0.015 = 1.657 kg.
  EXPECT_NEAR(out.result->used_materials[1].calculated_quantity, 110.495 * 0.015, 1e-9);
}

// The rewinds are the finishing operations plus one for slitting. Scheme 4 with one operation and
// slitting has two, an even count, and turns to 8; scheme 3 with three operations and no slitting
// stays 3. Schemes 9 and 10 have no opposite side and stay as they are, even at an even count.
TEST(PrinterWinding, EvenRewindsTurnToTheOtherSide) {
  struct Case {
    int client, operations;
    bool slitting;
    int printer;
  } cases[] = {
      {1, 0, true, 1}, {1, 0, false, 5}, {5, 0, false, 1}, {4, 1, true, 8},
      {8, 1, true, 4}, {3, 3, false, 3}, {9, 0, false, 9}, {10, 1, true, 10},
  };
  for (const auto& c : cases)
    EXPECT_EQ(printer_winding(c.client, c.operations, c.slitting), c.printer)
        << c.client << " with " << c.operations << " operations, slitting " << c.slitting;
}

// Tells the two empty answers apart: 0 replaces the shown price when no new die is wanted, nullopt
// leaves it alone while the layout is incomplete.
TEST(DiePriceTrigger, FollowsTheLayout) {
  auto e = example1();
  EXPECT_EQ(die_price_for(e.inputs, e.ref), 134);
  e.inputs.new_die = false;
  EXPECT_EQ(die_price_for(e.inputs, e.ref), 0);
  // The new die is switched back on so that the missing length is the only cause of the nullopt.
  e.inputs.new_die = true;
  e.inputs.label_length = 0;
  EXPECT_EQ(die_price_for(e.inputs, e.ref), std::nullopt);
}

// The short path has to agree with calculate() to the kopeck, since the price matrix and the card
// show the same job. It reports a bad layout as a cost of 0 and has no error code.
TEST(NetCostForQuantity, MatchesTheCalculationAndRefusesBadLayouts) {
  auto e = example1();
  auto net = net_cost_for_quantity(e.inputs, e.ref, e.machines, 10000);
  EXPECT_NEAR(net.net_cost, 11075.35, 1e-6);
  EXPECT_EQ(net.total_meters, 539);
  e.inputs.streams = 0;  // an older snapshot: no division by zero, just no cost
  EXPECT_EQ(net_cost_for_quantity(e.inputs, e.ref, e.machines, 10000).net_cost, 0);
  // Restores the streams, so the next zero is due to the empty repeat alone.
  e = example1();
  e.inputs.repeat_id = "";
  EXPECT_EQ(net_cost_for_quantity(e.inputs, e.ref, e.machines, 10000).net_cost, 0);
}

}  // namespace
}  // namespace costing

namespace costing {
namespace {

// Example 2's lamination slot (180 mm x 758 m = 136.44 m²) with films of
// either family, catalogued in micrometres or (older records) in kg per m².
TEST(FilmWeight, MicrometresAndOlderKilogramValuesGiveKilograms) {
  // A thickness of 20 is read as micrometres and needs a density: 136.44 x 20 x 0.91 / 1000 =
  // 2.4832 kg for BOPP, 3.7930 kg at 1.39 for BOPET. A value of 0.02 already is kg per m², so both
  // families give 2.7288 kg. A density in the record takes the place of the family's.
  struct Case {
    const char* what;
    const char* category;
    double thickness;
    std::optional<double> density;
    double kg;
  } cases[] = {
      {"BOPP 20 µm", "BOPP", 20, std::nullopt, 136.44 * 20 * 0.91 / 1000},
      {"BOPET 20 µm", "BOPET", 20, std::nullopt, 136.44 * 20 * 1.39 / 1000},
      {"BOPP 0.02 kg/m²", "BOPP", 0.02, std::nullopt, 2.7288},
      {"BOPET 0.02 kg/m²", "BOPET", 0.02, std::nullopt, 2.7288},
      {"own density", "BOPP", 20, 0.95, 136.44 * 20 * 0.95 / 1000},
  };
  for (const auto& c : cases) {
    auto e = example2();
    // A reference into the example's own list, so the edits reach calculate(). It relies on the
    // film being the second record there.
    Material& film = e.ref.materials[1];
    film.category = c.category;
    film.thickness = c.thickness;
    film.density = c.density;
    auto out = calculate(e.inputs, e.ref, e.machines);
    ASSERT_TRUE(out) << c.what;
    const MaterialUse& use = out.result->used_materials[1];
    EXPECT_NEAR(use.calculated_quantity, c.kg, 1e-9) << c.what;
    // The cost is taken from the unrounded weight and then rounded: 2.483208 x 150 = 372.48. The
    // 3411.00 is the self-adhesive, which does not change.
    EXPECT_NEAR(out.result->total_material_cost, 3411.00 + round_to(c.kg * 150, 2), 1e-9) << c.what;
  }
}

// The density arrives as JSON text and must still be read as a number: 20 x 0.95 / 1000 = 0.019 kg
// per m².
TEST(FilmWeight, ReadsTheDensityFromTheRecord) {
  auto ref = CostingReference::from_json(
      Json::array(),
      Json::parse(
          R"([{"id":7,"name":"Плівка","category":"BOPP","thickness":20,"density":"0.95"}])"),
      Json::array(), Json::array());
  ASSERT_EQ(ref.materials.size(), 1u);
  EXPECT_NEAR(ref.materials[0].mass_per_square_metre(), 0.019, 1e-12);
}

// A variant is found by its exact three-decimal name or by the same width
// written otherwise after the slash; another base or width is not it.
TEST(WidthVariant, FoundByExactNameOrByItsWidthAsANumber) {
  // The part after the slash is read in metres, with a comma or a point and with any trailing
  // zeros. So 33 is not 0.33, and a word there is no width at all.
  struct Case {
    const char* stored;
    bool found;
  } cases[] = {
      {"Папір Напівглянець / 0.330", true},  {"Папір Напівглянець / 0.33", true},
      {"папір напівглянець/0,33", true},     {" Папір Напівглянець /0.3300 ", true},
      {"Папір Напівглянець / 0.335", false}, {"Папір Глянець / 0.33", false},
      {"Папір Напівглянець / 33", false},    {"Папір Напівглянець / широкий", false},
  };
  for (const auto& c : cases) {
    auto e = example1();
    // The web is chosen to end in a zero: 0.330 and 0.33 are the same width but different text,
    // which is the case the numeric comparison exists for.
    e.inputs.label_height = 100;  // 3 x 104 - 4 + 15 = 323 -> web 325; +5 under BOPET = 330
    e.ref.materials.push_back(
        {"60", "BOPET Прозорий", "BOPET", std::nullopt, 160.0, 12, "", std::nullopt});
    e.inputs.bopet_id = "60";
    e.ref.materials.push_back(
        {"99", c.stored, "Самоклейка", 0.33, 30.0, std::nullopt, "", std::nullopt});
    auto out = calculate(e.inputs, e.ref, e.machines);
    ASSERT_TRUE(out) << c.stored;
    const MaterialUse& paper = out.result->used_materials[0];
    // The listed name is built from the base name and the computed width, so it is the same
    // whether or not a variant was found. Only the id, 99 or the base record's 12, tells which
    // record was used.
    EXPECT_EQ(paper.material_name, "Папір Напівглянець / 0.330") << c.stored;
    EXPECT_EQ(paper.material_id, c.found ? 99 : 12) << c.stored;
  }
}

// The station list describes how the press is set up, so it must not depend on the ink weights,
// which are absent at quantity 0.
TEST(Stations, CarryTheChosenInksWhateverTheQuantity) {
  for (int quantity : {0, 10000}) {
    auto e = example1();
    e.ref.materials.push_back(
        {"31", "UV Cyan", "Фарба", std::nullopt, 1200.0, std::nullopt, "", std::nullopt});
    e.ref.aniloxes.push_back({"4", 300.0, 4.5, ""});
    e.inputs.ink_rows[0] = {"31", "4", 50};
    e.inputs.ink_rows[2] = {"404", "", 50};  // no longer listed: the nominal ink
    e.inputs.quantity = quantity;
    auto out = calculate(e.inputs, e.ref, e.machines);
    ASSERT_TRUE(out);
    Json stations = Json::parse(out.result->colors_json);
    // One entry per colour; the station whose ink is no longer listed keeps its place.
    ASSERT_EQ(stations.size(), 4u) << quantity;
    EXPECT_EQ(stations[0]["InkName"], "UV Cyan") << quantity;
    EXPECT_EQ(stations[0]["AniloxId"], 4) << quantity;
    EXPECT_EQ(stations[1]["InkName"], "Фарба для розрахунку") << quantity;
    EXPECT_EQ(stations[2]["InkName"], "Фарба для розрахунку") << quantity;
    EXPECT_EQ(stations[3]["StationNumber"], 4) << quantity;
  }
}

// Each case changes one input, so the first refusal found must name that input. A length of 0
// means not entered and passes here, leaving the message to calculate(), while 0.01 is an entered
// value below the range. NaN compares false with both bounds, so a check written only as below or
// above would let it through.
TEST(InputRanges, RefuseOutsideAndKeepTheBounds) {
  struct Case {
    const char* what;
    std::function<void(CalcInputs&)> change;
    const char* key;  // nullptr: accepted
  } cases[] = {
      {"defaults", [](CalcInputs&) {}, nullptr},
      {"quantity at the bound", [](CalcInputs& in) { in.quantity = 100000000; }, nullptr},
      {"quantity above", [](CalcInputs& in) { in.quantity = 100000001; }, "quantity"},
      {"label of 0.01 mm", [](CalcInputs& in) { in.label_length = 0.01; }, "lengthRepeat"},
      {"label not entered", [](CalcInputs& in) { in.label_length = 0; }, nullptr},
      {"100 000 streams", [](CalcInputs& in) { in.streams = 100000; }, "labelsAcross"},
      {"labels per roll", [](CalcInputs& in) { in.labels_per_roll = 2000000; }, "labelsPerRoll"},
      {"station coverage", [](CalcInputs& in) { in.ink_rows[1].coverage = 0; }, "coverage"},
      {"margin -100", [](CalcInputs& in) { in.margin = -100; }, nullptr},
      {"margin NaN", [](CalcInputs& in) { in.margin = std::nan(""); }, "marginPercent"},
  };
  for (const auto& c : cases) {
    auto e = example1();
    c.change(e.inputs);
    auto refusal = first_range_error(e.inputs);
    if (c.key == nullptr) {
      // The streamed message is evaluated only when the expectation fails, which is just when the
      // refusal holds a value.
      EXPECT_FALSE(refusal) << c.what << ": " << refusal->message;
    } else {
      ASSERT_TRUE(refusal) << c.what;
      EXPECT_EQ(refusal->key, c.key) << c.what;
    }
  }
  // The field's label and both bounds come from the range entry, so changing a limit changes this
  // text as well.
  EXPECT_EQ(range_message(*input_range("labelsAcross")), "«Струмків»: допустимо від 1 до 100");
}

}  // namespace
}  // namespace costing
