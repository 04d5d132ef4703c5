/*
 * Drives the calculator as its screen does, one typed field or choice at a time, and checks what
 * follows from it: web width, die price, ink rows, plates, margins, alerts and results. Typed text
 * passes the entry rules first, and an accepted value goes into the inputs and may recompute what
 * depends on it. Order matters inside a test, because each step builds on the inputs left by the
 * steps before it. No calculator is shared between tests, so a test can be changed without
 * disturbing the others.
 */
#include "ui/costing/manager/calculator.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/costing/model/forms.hpp"

namespace costing {
namespace {

// The first two lengths are z x 3.175 mm (96 x 3.175 = 304.8), while the third is 330 where the
// same step would give 330.2. The die price check below is worked out from 330.
const char* kRaports =
    R"([{"id":3,"z":88,"repeatLength":279.4},{"id":5,"z":96,"repeatLength":304.8},
                           {"id":7,"z":104,"repeatLength":330}])";

// Three outcomes are told apart. Text that is no number gives the field's default (screen coverage
// "?" becomes 20), a number that is too low may be raised to the minimum ("0" becomes 1), and a
// number outside the range is refused. A decimal comma and a space between digits are accepted.
// Quantity drops its fraction (15000,7 becomes 15000), a label length is rounded to two decimals
// (7,556 becomes 7.56) and a price per label keeps four.
TEST(Entry, RulesForEmptyInvalidAndLowValuesThenTheRange) {
  struct Case {
    Entry entry;
    const char* typed;
    // Holds for refused entries too: the parsed number comes back beside the error, so the caller
    // decides whether to take it.
    double value;
    bool refused;
  } cases[] = {
      {Entry::Quantity, "abc", 0, false},
      {Entry::Quantity, "-5", 0, false},
      {Entry::Quantity, "12 500", 12500, false},
      {Entry::Quantity, "2e9", 2e9, true},
      {Entry::Quantity, "15000,7", 15000, false},
      {Entry::LabelsPerRoll, "", 1000, false},
      {Entry::LabelsPerRoll, "0", 1000, false},
      {Entry::LabelsPerRoll, "1e12", 1e12, true},
      {Entry::TubePrice, "", 70, false},
      {Entry::TubePrice, "0", 70, false},
      {Entry::TubePrice, "55,5", 55.5, false},
      {Entry::LabelLength, "7,556", 7.56, false},
      {Entry::LabelLength, "x", 0, false},
      {Entry::LabelLength, "0,01", 0.01, true},
      {Entry::LabelHeight, "1500", 1500, true},
      {Entry::Streams, "0", 1, false},
      {Entry::Streams, "100000", 100000, true},
      {Entry::ScreenCoverage, "0", 1, false},
      {Entry::ScreenCoverage, "?", 20, false},
      {Entry::ScreenCoverage, "150", 150, true},
      {Entry::InkCoverage, "", 50, false},
      {Entry::InkCoverage, "-3", 1, false},
      {Entry::Margin, "", 0, false},
      {Entry::Margin, "-100", -100, false},
      {Entry::Margin, "-150", -150, true},
      {Entry::PricePerLabel, "1,4398", 1.4398, false},
      {Entry::GapAcross, "4.2.1", 0, false},
  };
  for (const auto& c : cases) {
    EntryValue v = read_entry(c.entry, c.typed);
    // The loop goes on after a mismatch, so the message has to name the row by its key and typed
    // text.
    EXPECT_DOUBLE_EQ(v.value, c.value) << entry_key(c.entry) << " «" << c.typed << "»";
    EXPECT_EQ(v.error.has_value(), c.refused) << entry_key(c.entry) << " «" << c.typed << "»";
  }
}

// The category decides the list and the name decides whether a row is a width variant. Ids 2 and 3
// carry a slash or backslash with a suffix in the name and stay out of the list. Letter case
// counts for some categories: id 6 and id 10, written in lower case, are not offered, while id 4
// is offered although its category is spelled with Cyrillic letters that look Latin.
TEST(MaterialLists, CategoryRulesWithCyrillicLookAlikes) {
  Calculator calc;
  calc.set_materials(Json::parse(R"([
    {"id":1,"name":"Папір","category":"САМОКЛЕЙКА","width":1.0},
    {"id":2,"name":"Папір / 0.330","category":"Самоклейка","width":0.33},
    {"id":3,"name":"Папір \\ вузький","category":"самоклейка"},
    {"id":4,"name":"Плівка Л","category":"ВОРР"},
    {"id":5,"name":"Плівка Б","category":"BOPP"},
    {"id":6,"name":"Плівка мала","category":"bopp"},
    {"id":7,"name":"ПЕТ","category":"ВОРЕТ"},
    {"id":8,"name":"ПЕТ 2","category":"ПЕТ-плівка"},
    {"id":9,"name":"Фольга","category":"Фольга для тиснення"},
    {"id":10,"name":"фольга мала","category":"фольга"},
    {"id":11,"name":"Лак","category":"Лак UV"},
    {"id":12,"name":"Cyan","category":"Фарба"},
    {"id":13,"name":"Краска","category":"Краска"}])"));
  // Joins the option values in the order they are offered, so the comparisons below check the
  // order as well as the membership.
  auto ids = [&](MaterialList list) {
    std::string out;
    for (const auto& o : material_options(calc.reference().materials, list))
      out += (out.empty() ? "" : ",") + o.value;
    return out;
  };
  EXPECT_EQ(ids(MaterialList::SelfAdhesive), "1");
  EXPECT_EQ(ids(MaterialList::Bopp), "4,5");
  EXPECT_EQ(ids(MaterialList::Bopet), "7,8");
  EXPECT_EQ(ids(MaterialList::Foil), "9");
  // Varnish and both words for ink share one list, so a new category word for inks has to be
  // recognised there too.
  EXPECT_EQ(ids(MaterialList::Ink), "11,12,13");
  EXPECT_EQ(material_options(calc.reference().materials, MaterialList::SelfAdhesive)[0].text,
            "Папір (1 мм)");
}

// Example 1 of the price book with the prices of the plant: the variant of the
// paper is not offered, but the calculation finds it by name and prices it.
TEST(Calculator, WidthVariantOutOfTheListButCosted) {
  Calculator calc;
  calc.set_raports(Json::parse(kRaports));
  calc.set_materials(Json::parse(R"([
    {"id":12,"name":"Папір","category":"Самоклейка","pricePerUnit":25},
    {"id":13,"name":"Папір / 0.33","category":"Самоклейка","pricePerUnit":27}])"));
  // Guards the point of the test: only id 12 can be chosen, so id 13 in the result must come from
  // the calculation's own lookup.
  ASSERT_EQ(material_options(calc.reference().materials, MaterialList::SelfAdhesive).size(), 1u);
  calc.set_material(Slot::Material1, "12");
  calc.set_repeat("5");
  calc.type(Entry::LabelLength, "100");
  calc.type(Entry::LabelHeight, "100");
  calc.type(Entry::Streams, "3");  // 3 x 104 - 4 + 15 = 323 -> 325 mm
  calc.type(Entry::GapAcross, "4");
  calc.set_material(Slot::Bopet, "");
  // The extra 1.5 mm per stream moves the web from 325 to 330 mm, the width for which the list
  // holds a variant.
  calc.type(Entry::LabelHeight, "101,5");  // 3 x 105.5 - 4 + 15 = 327.5 -> 330 mm
  EXPECT_EQ(calc.inputs().web_width, 330);
  calc.calculate();
  ASSERT_TRUE(calc.result());
  // The chosen id was 12. The web of 330 mm is 0.330 m, which finds the variant written "/ 0.33",
  // so the match does not depend on trailing zeros, and the result carries the three-decimal
  // spelling.
  EXPECT_EQ(calc.result()->used_materials[0].material_id, 13);
  EXPECT_EQ(calc.result()->used_materials[0].material_name, "Папір / 0.330");
}

// The web is streams x (height + gap) - gap + 15, rounded up to the next 5 mm. With height 50 and
// gap 4, three streams need 3 x 54 - 4 + 15 = 173, so 175; two need 119, so 120; one needs exactly
// 65 and stays there.
TEST(Calculator, LayoutFollowsTheTypedSizes) {
  Calculator calc;
  calc.set_raports(Json::parse(kRaports));
  calc.type(Entry::LabelHeight, "50");
  calc.type(Entry::GapAcross, "4");
  const std::pair<const char*, int> widths[] = {{"3", 175}, {"2", 120}, {"1", 65}};
  // The last pass leaves one stream, and the 65 mm expected after the hand-typed width relies on
  // that.
  for (auto [streams, width] : widths) {
    calc.type(Entry::Streams, streams);
    EXPECT_EQ(calc.inputs().web_width, width) << streams << " streams";
  }
  // A hand-typed web width lasts until the next layout change.
  calc.set_web_width_typed("300");
  EXPECT_EQ(calc.inputs().web_width, 300);
  // The gap is already 4, so typing the same value again is enough to count as a layout change and
  // replace the typed width.
  calc.type(Entry::GapAcross, "4");
  EXPECT_EQ(calc.inputs().web_width, 65);

  // Die price: 330 mm repeat, 90 mm label, no gap: round(3.67) = 4 around.
  calc.set_repeat("7");
  calc.type(Entry::LabelLength, "90");
  EXPECT_EQ(calc.die_price_eur(), die_price_for(calc.inputs(), calc.reference()));
  EXPECT_GT(calc.die_price_eur(), 0);
  // With an existing die there is nothing to buy, so the price is 0 whatever the sizes are.
  calc.set_new_die(false);
  EXPECT_EQ(calc.die_price_eur(), 0);

  // A refused size is not taken: the last good one stays, the error is shown.
  calc.type(Entry::LabelLength, "0,01");
  // Stops the test here if there is no error, because the next check dereferences the pointer.
  ASSERT_NE(calc.error(Entry::LabelLength), nullptr);
  EXPECT_EQ(*calc.error(Entry::LabelLength),
            "«Довж. по рапорту»: 0 (не вказано) або від 1 до 1\u00A0000 мм");
  EXPECT_DOUBLE_EQ(calc.inputs().label_length, 90);
  // A field in error blocks the whole calculation, although the inputs still hold the good 90: no
  // result appears and the alert names the field.
  calc.calculate();
  EXPECT_FALSE(calc.result());
  auto alert = calc.take_alert();
  ASSERT_TRUE(alert);
  EXPECT_NE(alert->find("Довж. по рапорту"), std::string::npos);
  calc.type(Entry::LabelLength, "90");
  EXPECT_EQ(calc.error(Entry::LabelLength), nullptr);
}

// Ink rows follow the colour count both ways, but the count of new plates only rises with it: 4
// colours set 4 plates, and going to 2 and then 3 leaves them at 4. Changing the colours is
// therefore no way to lower the plates.
TEST(Calculator, ColoursRowsPlatesAndTheProfileLimit) {
  Calculator calc;  // no profiles: the built-in one, 8 colours
  EXPECT_EQ(calc.machines().print.machine_name, "Orthotec");
  EXPECT_EQ(calc.colour_limit(), 8);
  calc.type(Entry::Colours, "4");
  EXPECT_EQ(calc.inputs().ink_rows.size(), 4u);
  EXPECT_EQ(calc.inputs().new_cliches, 4);
  calc.type(Entry::Colours, "2");
  EXPECT_EQ(calc.inputs().ink_rows.size(), 2u);
  EXPECT_EQ(calc.inputs().new_cliches, 4);
  calc.type(Entry::Colours, "3");
  EXPECT_EQ(calc.inputs().new_cliches, 4);
  // One more than the limit is cut to 8 instead of being refused, and the manager is told.
  calc.type(Entry::Colours, "9");
  EXPECT_EQ(calc.inputs().colors, 8);
  EXPECT_EQ(calc.take_alert(),
            "Кількість фарб не може бути більшою, ніж вказано в профілі машини (8)!");

  // Switching to a press with fewer units sets the count back to its limit.
  calc.set_profiles(Json::parse(R"([
    {"id":1,"machineName":"Широка","category":"Друкарське обладнання","maxColors":8},
    {"id":2,"machineName":"Вузька","maxColors":5},
    {"id":3,"machineName":"Orthotec","category":"Пост-обробка"},
    {"id":4,"machineName":"Різка","category":"Порізка"}])"));
  // Profile 2 has no category and still counts as a press, so a missing category means printing.
  // Profiles 3 and 4 are sorted out by category, even though 3 bears the name of the built-in
  // press.
  EXPECT_EQ(calc.print_profiles().size(), 2u);
  ASSERT_TRUE(calc.machines().post_press);
  EXPECT_EQ(calc.machines().post_press->id, 3);
  ASSERT_TRUE(calc.machines().slitting);
  // The count stood at 8, so choosing a press with 5 units must cut both the colours and their
  // rows.
  calc.choose_print(2);
  EXPECT_EQ(calc.inputs().colors, 5);
  EXPECT_EQ(calc.inputs().ink_rows.size(), 5u);
  // Id 0 stands for no machine and clears the post-press choice.
  calc.choose_post(0);
  EXPECT_FALSE(calc.machines().post_press);
}

// The label is 70 x 100. Die 2 is 100 x 70, an exact match once turned; die 1 is 10 mm larger both
// ways and is listed as close; die 3 is 70 mm off in length as it lies and 40 mm off when turned,
// so it is left out.
TEST(Calculator, DiePickerMatchesTurnedDiesAndGapVariants) {
  Calculator calc;
  calc.set_raports(Json::parse(R"([{"id":5,"z":96,"repeatLength":304.8},
                                   {"id":7,"z":104,"repeatLength":330}])"));
  calc.set_working_dies(Json::parse(R"([
    {"id":1,"name":"Близький","lengthRepeat":80,"heightFormat":110,"z":96,"labelsAcross":2},
    {"id":2,"name":"Точний","lengthRepeat":100,"heightFormat":70,"gapRepeat":2,"gapFormat":3,
     "labelsAcross":4,"z":104},
    {"id":3,"name":"Далекий","lengthRepeat":140,"heightFormat":70}])"));
  // Without both sizes there is nothing to compare, so an empty optional comes back with an alert.
  // That differs from a search that finds no die.
  EXPECT_FALSE(calc.pick_dies());
  EXPECT_EQ(calc.take_alert(), "Введіть Довжину та Висоту етикетки!");

  calc.type(Entry::LabelLength, "70");
  calc.type(Entry::LabelHeight, "100");
  auto picks = calc.pick_dies();
  ASSERT_TRUE(picks);
  ASSERT_EQ(picks->working.size(), 2u);
  EXPECT_EQ(picks->working[0].die.name, "Точний");  // exact (turned) first
  EXPECT_TRUE(picks->working[0].exact);
  EXPECT_TRUE(picks->working[0].turned);
  EXPECT_EQ(picks->working[1].die.name, "Близький");
  // The label takes the die's own orientation, so 70 x 100 becomes 100 x 70. Streams come from the
  // die's labels across, and the repeat is found through its z: 104 belongs to id 7.
  calc.choose_working_die(picks->working[0]);
  EXPECT_DOUBLE_EQ(calc.inputs().label_length, 100);
  EXPECT_DOUBLE_EQ(calc.inputs().label_height, 70);
  EXPECT_EQ(calc.inputs().streams, 4);
  EXPECT_EQ(calc.inputs().repeat_id, "7");
  EXPECT_FALSE(calc.inputs().new_die);
  EXPECT_TRUE(calc.existing_die());
  EXPECT_EQ(calc.die_price_eur(), 0);
  EXPECT_EQ(calc.summary(5),
            "Існуючий штамп (Точний) • Розмір етикетки: 100x70 мм • Струмків: 4 • Зазор: 3 мм");

  // Label length 100: on 330 only n = 3 (gap 10); on 304.8 none lies in 2..15.
  picks = calc.pick_dies();
  // Gap = repeat / n - length. On 330, n = 3 gives 10 and n = 2 gives 65. On 304.8, n = 3 gives
  // 1.6, just under the lower bound, and n = 2 gives 52.4.
  ASSERT_EQ(picks->gaps.size(), 1u);
  EXPECT_EQ(picks->gaps[0].count_around, 3);
  EXPECT_DOUBLE_EQ(picks->gaps[0].gap, 10);
  // A gap variant needs a die of its own, so the existing die and its name are dropped.
  calc.choose_gap(picks->gaps[0]);
  EXPECT_TRUE(calc.inputs().new_die);
  EXPECT_EQ(calc.inputs().die_name, "");
  EXPECT_DOUBLE_EQ(calc.inputs().gap_along, 10);
}

// Example 1's order typed field by field (the screen forwards the same calls).
Calculator example1_typed() {
  Calculator calc;
  // The die is priced in euro, so the expected net cost holds for a rate of 43 only.
  calc.set_nbu_euro_rate(43);
  calc.set_raports(Json::parse(kRaports));
  calc.set_materials(Json::parse(
      R"([{"id":12,"name":"Папір Напівглянець","category":"Самоклейка","width":1,"pricePerUnit":25}])"));
  calc.set_repeat("5");
  calc.type(Entry::LabelLength, "100");
  calc.type(Entry::LabelHeight, "60");
  calc.type(Entry::GapAlong, "1,6");
  calc.type(Entry::GapAcross, "4");
  calc.type(Entry::Streams, "3");
  calc.type(Entry::Quantity, "10000");
  calc.type(Entry::Colours, "4");
  calc.set_material(Slot::Material1, "12");
  calc.type(Entry::Margin, "30");
  return calc;
}

// In margin mode the price follows the margin, in price mode the margin follows the price, and
// typing into either field selects the mode. Apart from the first calculation nothing calls
// calculate(), so each change must recalculate by itself.
TEST(Calculator, PricingModesDriveEachOther) {
  Calculator calc = example1_typed();
  calc.calculate();
  ASSERT_TRUE(calc.result());
  EXPECT_NEAR(calc.net_cost(), 11075.35, 1e-6);
  // 11075.35 x 1.3 = 14397.955, which becomes 14398 for the order and 1.4398 for each of 10000
  // labels.
  EXPECT_DOUBLE_EQ(calc.inputs().price_per_label, 1.4398);

  // Margin mode: a new margin recalculates at once.
  calc.type(Entry::Margin, "50");
  EXPECT_DOUBLE_EQ(calc.result()->final_client_price, 16613);  // 11075.35 x 1.5 = 16613.025

  // Price mode: the margin follows the price (2 decimals shown).
  calc.type(Entry::PricePerLabel, "2");
  EXPECT_EQ(calc.inputs().mode, PricingMode::Price);
  EXPECT_DOUBLE_EQ(calc.inputs().margin, 80.58);  // (20000 - 11075.35) / 11075.35
  EXPECT_DOUBLE_EQ(calc.result()->final_client_price, 20000);
  EXPECT_DOUBLE_EQ(calc.inputs().price_per_label, 2);

  // A new quantity in price mode keeps the price per label.
  calc.type(Entry::Quantity, "20000");
  EXPECT_DOUBLE_EQ(calc.inputs().price_per_label, 2);
  EXPECT_DOUBLE_EQ(calc.result()->final_client_price, 40000);

  // A price of 0 is a margin of -100: the client price becomes 0.
  calc.type(Entry::PricePerLabel, "0");
  EXPECT_DOUBLE_EQ(calc.inputs().margin, -100);
  EXPECT_DOUBLE_EQ(calc.result()->final_client_price, 0);

  // An include flag recalculates in the current mode.
  calc.type(Entry::Margin, "30");
  double before = calc.net_cost();
  calc.set_include(Include::Die, false);
  // Only the die changes between the two net costs, so their difference is its euro price at the
  // rate of 43.
  EXPECT_NEAR(before - calc.net_cost(), calc.die_price_eur() * 43.0, 1e-6);
}

// The rows are available without a calculation first, but need sizes and a repeat. The second
// argument of apply_matrix_row tells which table the row comes from: false applies it in margin
// mode, true in price mode.
TEST(Calculator, MatrixRowsApplyInBothTables) {
  Calculator calc;
  EXPECT_TRUE(calc.open_matrix().empty());
  EXPECT_EQ(calc.take_alert(), "Спочатку введіть розміри та оберіть рапорт!");
  calc = example1_typed();
  auto rows = calc.open_matrix();
  ASSERT_EQ(rows.size(), 8u);
  calc.apply_matrix_row(rows[1], false);
  EXPECT_EQ(calc.inputs().quantity, 25000);
  EXPECT_EQ(calc.inputs().mode, PricingMode::Margin);
  EXPECT_DOUBLE_EQ(calc.inputs().price_per_label, rows[1].price_per_label);
  // Entering a price changes the row's real margin, and the inputs then take that margin rounded
  // to two decimals.
  auto priced = with_entered_price(rows[2], 0.9);
  calc.apply_matrix_row(priced, true);
  EXPECT_EQ(calc.inputs().quantity, 50000);
  EXPECT_EQ(calc.inputs().mode, PricingMode::Price);
  EXPECT_DOUBLE_EQ(calc.inputs().margin, round_to(priced.real_margin(), 2));
}

TEST(Calculator, ResetKeepsMachinesAndSlittingSettings) {
  Calculator calc = example1_typed();
  calc.type(Entry::LabelsPerRoll, "500");
  calc.calculate();
  calc.reset();
  EXPECT_EQ(calc.inputs().repeat_id, "");
  EXPECT_EQ(calc.inputs().quantity, 10000);
  EXPECT_EQ(calc.inputs().colors, 0);
  EXPECT_TRUE(calc.inputs().ink_rows.empty());
  // Reset does clear the plates, which lowering the colours alone would leave in place.
  EXPECT_EQ(calc.inputs().new_cliches, 0);
  EXPECT_DOUBLE_EQ(calc.inputs().gap_across, 4);
  // The roll size survives the reset, unlike the repeat and the colours, because it is a slitting
  // setting.
  EXPECT_EQ(calc.inputs().labels_per_roll, 500);
  EXPECT_EQ(calc.card_text(), kResultPrompt);
  EXPECT_FALSE(calc.result());
  // Thousands are separated by a no-break space, so an ordinary space in the expected text would
  // not match.
  EXPECT_EQ(calc.summary(2), "Матеріал: Немає • Тираж: 10\u00A0000 шт. • Рапорт: Не обрано");
}

}  // namespace
}  // namespace costing
