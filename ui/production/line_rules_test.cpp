/*
 * Pins the pure text and lookup rules of the shop floor by feeding them literal times, card texts
 * and job JSON. No clock, server or widget is involved: the current time and the zone offset are
 * passed in as numbers, so results do not depend on the machine's zone. Figures are read from a
 * card first and then handed to the tile choice, so the two are checked together.
 */
#include "ui/production/line_rules.hpp"

#include <gtest/gtest.h>

namespace production {
namespace {

TEST(Countdown, FormatsOverAndUnderAndNothingWithoutEstimate) {
  const std::int64_t start = 1'700'000'000'000;
  struct Case {
    const char* name;
    std::int64_t estimate, now_offset_ms;
    std::optional<std::string> text;
  };
  // Offsets count from the start, not from the estimate. The 26-hour row is 60 estimated minutes
  // plus 1565 minutes and 7 seconds, which leaves 26:05:07 over. At 59,500 ms of a one-minute
  // estimate 500 ms remain: the seconds are cut off to 00, yet the text still says time is left.
  const Case cases[] = {
      {"an hour left", 90, 30 * 60'000, "⏳ Залишилось: 01:00:00"},
      {"under a second left reads zero", 1, 59'500, "⏳ Залишилось: 00:00:00"},
      {"exactly at the estimate is overdue", 1, 60'000, "🔴 Прострочено на: 00:00:00"},
      {"26 h 5 min 7 s over", 60, (60 + 26 * 60 + 5) * 60'000LL + 7'000,
       "🔴 Прострочено на: 26:05:07"},
      {"estimate 0", 0, 0, std::nullopt},
      {"negative estimate", -5, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(countdown_text(start, c.estimate, start + c.now_offset_ms), c.text);
  }
}

TEST(Countdown, StartTimesWithAndWithoutZone) {
  auto base = instant_ms("2026-12-21T09:30:00Z", 0);
  ASSERT_TRUE(base);
  // 11:30 at +02:00 and 07:00 at -02:30 are both 09:30 UTC; the half-hour offset checks that its
  // minutes are applied with the same sign as its hours.
  EXPECT_EQ(instant_ms("2026-12-21T11:30:00+02:00", 0), base);
  EXPECT_EQ(instant_ms("2026-12-21T07:00:00-02:30", 0), base);
  // No zone: local time, two hours east of UTC.
  EXPECT_EQ(instant_ms("2026-12-21T11:30:00", 2 * 3'600'000), base);
  EXPECT_FALSE(instant_ms("", 0));
  EXPECT_FALSE(instant_ms("учора", 0));
}

TEST(JobTile, EstimateText) {
  EXPECT_EQ(tile_estimate_text(0), "");
  EXPECT_EQ(tile_estimate_text(45), "⏱️ 45хв");
  EXPECT_EQ(tile_estimate_text(65), "⏱️ 1г 5хв");
}

TEST(CardFigures, ReadsCostingCardAndLeavesAbsentOnesEmpty) {
  CardFigures f = card_figures(
      "Друкарський рапорт: Z 96 (304.8 мм)\n➤ Склейки рулонів: 12,5 м\n"
      "➤ Всього нових форм: 4 шт\nДРУКУВАТИ З НАМОТКОЮ: 5\nКлієнт отримає: 2\n");
  // Figures stay text: the decimal comma survives, while the "Z", the unit and the bracketed
  // millimetres are dropped.
  EXPECT_EQ(f.repeat, "96");
  EXPECT_EQ(f.splices, "12,5");
  EXPECT_EQ(f.new_plates, "4");
  EXPECT_EQ(f.die_number, "");
  EXPECT_EQ(f.total_metres, "");
  // Orientation 5 highlights no tile; the client's 2 does.
  for (int n = 1; n <= 4; ++n)
    EXPECT_EQ(unwinding_tile(n, f), n == 2 ? Tile::client : Tile::plain) << n;
  CardFigures g = card_figures(
      "Номер штанця:  D-17 \nна тираж: 1500\nДРУКУВАТИ З НАМОТКОЮ: 2\n"
      "Клієнт отримає: 2");
  EXPECT_EQ(g.die_number, "D-17");
  EXPECT_EQ(g.net_metres, "1500");
  EXPECT_EQ(unwinding_tile(2, g), Tile::print);  // the print tile wins over the client's
}

TEST(CardFigures, LabelsThatDoNotFitAreSkippedForALaterOne) {
  struct Case {
    const char* name;
    const char* card;
    std::string CardFigures::*field;
    const char* figure;
  };
  // Each row names one field through a member pointer, so a single loop can check different
  // figures. The total may follow on the next line, but the die number may not: "D-1" below its
  // label is not picked up.
  const Case cases[] = {
      {"the letter in either case", "Друкарський рапорт: z96", &CardFigures::repeat, "96"},
      {"no letter: no repeat", "Друкарський рапорт: 96", &CardFigures::repeat, ""},
      {"a figure on the next line", "Загальний метраж:\n  1.250,5 м", &CardFigures::total_metres,
       "1.250,5"},
      {"a later label with a figure", "Приладка друку: —\nПриладка друку: 40",
       &CardFigures::setup_metres, "40"},
      {"plates need their unit", "Всього нових форм: 4\nВсього нових форм: 6 шт",
       &CardFigures::new_plates, "6"},
      {"the capitalised label first", "На тираж: 900 м; на тираж: 100", &CardFigures::net_metres,
       "900"},
      {"the die number ends at the line", "Номер штанця:\t\r\nD-1", &CardFigures::die_number, ""},
      {"no digits after the winding", "ДРУКУВАТИ З НАМОТКОЮ: —", &CardFigures::print_winding, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(card_figures(c.card).*c.field, c.figure);
  }
}

TEST(PrintingMaterials, InksVarnishesAndGluesAreLeftOut) {
  // materialsJson is a JSON text inside the job, not a nested array. Of the six entries two
  // remain; "Fink paper" goes as well, its name containing "ink". The last entry mixes a
  // lower-case and a PascalCase key, and both must be read.
  ui::Json job = {{"materialsJson",
                   R"([{"MaterialName":"PP білий / 330 мм"},{"MaterialName":"Fink paper"},
                       {"MaterialName":"Лак UV"},{"MaterialName":"Клей"},{"MaterialName":"Cyan"},
                       {"materialName":"Папір","SubstitutedMaterialName":"Папір 2"}])"}};
  auto list = printing_materials(job);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].material_name, "PP білий / 330 мм");
  EXPECT_EQ(material_format(list[0].material_name), "330 мм");
  EXPECT_EQ(list[1].substituted_material_name, "Папір 2");
  EXPECT_EQ(material_format("Папір"), "");
}

}  // namespace
}  // namespace production
