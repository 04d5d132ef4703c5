// The die registry's rules: calculator, description, order sheet values.
#include "ui/directories/dies_rules.hpp"

#include <gtest/gtest.h>

namespace {

using directories::calculate_dies;
using directories::CalculatorInput;
using ui::Json;

// Turns each pair into a JSON record holding `z` and `repeatLength`, the two keys the calculator
// takes from a repeat. The list's order is kept, and the tests on sorting and ties depend on that,
// because they put a larger z in front of a smaller one.
std::vector<Json> repeats(std::initializer_list<std::pair<int, double>> list) {
  std::vector<Json> out;
  for (auto [z, length] : list) out.push_back({{"z", z}, {"repeatLength", length}});
  return out;
}

// The expected widths all fit height × lanes + side gap × (lanes − 1) + 15, rounded to the nearest
// 5. One lane of 80 gives 95, and the side gap of 3 plays no part. Two lanes give 160 + 3 + 15 =
// 178, which is 35.6 steps of 5 and so becomes 180.
TEST(DieCalculator, WidthAndVariantsFollowTheLabel) {
  auto rs = repeats({{88, 279.4}, {96, 304.8}});
  struct Case {
    const char* name;
    CalculatorInput in;
    double width;
  } cases[] = {
      {"46 x 80, one lane", {"46", "80", "1", "3"}, 95},
      {"46 x 80, two lanes: 35.6 rounds to 36", {"46", "80", "2", "3"}, 180},
      {"blank lanes mean one", {"46", "80", "", "3"}, 95},
      {"a blank side gap is 0", {"46", "80", "2", ""}, 175},
      {"decimal lanes are cut to whole ones", {"46", "80", "2.7", "3"}, 180},
      {"halves round up: 97.5 -> 100", {"46", "82.5", "1", "0"}, 100},
  };
  for (const auto& c : cases) {
    auto r = calculate_dies(c.in, rs);
    ASSERT_TRUE(r.valid) << c.name;
    EXPECT_DOUBLE_EQ(r.width, c.width) << c.name;
    // A length of 46 yields three variants on these repeats (gaps 9.88, 14.96 and 4.8), so the
    // loop has something to check. The width is the same in each variant because it comes from
    // height and lanes, not from the cylinder.
    for (const auto& v : r.variants) {
      EXPECT_GE(v.gap, 2) << c.name;
      EXPECT_LE(v.gap, 15) << c.name;
      EXPECT_DOUBLE_EQ(v.width, c.width) << c.name;
    }
  }
}

TEST(DieCalculator, EveryRepeatGivesEachCountWhoseGapFits) {
  // The z 96 repeat is passed first, so the wanted order can only come from sorting. Four labels
  // on 279.4 fail at the upper limit: 69.85 − 46 = 23.85 is above 15.
  auto r = calculate_dies({"46", "80", "1", "3"}, repeats({{96, 304.8}, {88, 279.4}}));
  // 279.4 / n - 46 within 2..15: n = 5 (9.88), n = 6 (0.57) fails, n = 5 only;
  // 304.8: n = 6 (4.8), n = 5 (14.96).
  std::vector<std::tuple<std::int64_t, int, double>> got;
  for (const auto& v : r.variants) got.emplace_back(v.z, v.around, v.gap);
  // The tuples compare doubles exactly, which works because gaps are rounded to 2 decimals. A raw
  // 279.4 / 5 − 46 may differ from 9.88 in its last bits.
  std::vector<std::tuple<std::int64_t, int, double>> want = {
      {88, 5, 9.88}, {96, 5, 14.96}, {96, 6, 4.8}};
  EXPECT_EQ(got, want) << "sorted by z, each repeat by n";
}

TEST(DieCalculator, GapLimitsAreInclusive) {
  // 100 / 2 - 48 = 2 and 100 / 1 - 85 = 15 exactly.
  EXPECT_EQ(calculate_dies({"48", "50", "1", "3"}, repeats({{31, 100}})).variants.size(), 1u);
  auto r = calculate_dies({"85", "50", "1", "3"}, repeats({{31, 100}}));
  // Stops the test before the index below if the limit of 15 were treated as exclusive. Two labels
  // around cannot add a variant, since 100 / 2 − 85 is negative.
  ASSERT_EQ(r.variants.size(), 1u);
  EXPECT_DOUBLE_EQ(r.variants[0].gap, 15);
}

TEST(DieCalculator, EqualTeethKeepTheRepeatsOrder) {
  // Both z 96 repeats allow 5 and 6 labels: 304.8 leaves 14.96 and 4.8, and 300 leaves 14 and 4.
  // Sorting must therefore be stable on z; ordering ties by length or by gap would mix or swap the
  // two pairs.
  auto r = calculate_dies({"46", "80", "1", "3"}, repeats({{96, 304.8}, {88, 279.4}, {96, 300.0}}));
  std::vector<double> order;
  for (const auto& v : r.variants)
    if (v.z == 96) order.push_back(v.repeat_length);
  ASSERT_EQ(order, (std::vector<double>{304.8, 304.8, 300.0, 300.0}))
      << "the 304.8 repeat is listed first, so its variants come first";
}

// Each row breaks one condition of a valid calculation and leaves the others satisfied. `valid` is
// checked along with the empty list because a correct label may also find no variant, and callers
// need to tell the two apart.
TEST(DieCalculator, NothingWithoutALabelOrRepeats) {
  auto rs = repeats({{88, 279.4}});
  struct Case {
    const char* name;
    CalculatorInput in;
    std::vector<Json> repeats;
  } cases[] = {
      {"empty length", {"", "80", "1", "3"}, rs},
      {"zero height", {"46", "0", "1", "3"}, rs},
      {"negative length", {"-46", "80", "1", "3"}, rs},
      {"not a number", {"abc", "80", "1", "3"}, rs},
      {"no repeats loaded", {"46", "80", "1", "3"}, {}},
  };
  for (const auto& c : cases) {
    auto r = calculate_dies(c.in, c.repeats);
    EXPECT_FALSE(r.valid) << c.name;
    EXPECT_TRUE(r.variants.empty()) << c.name;
  }
}

TEST(DieCalculator, NameCarriesTheTeethSizeAndNote) {
  // An empty note must leave no space at the end of the name.
  EXPECT_EQ(directories::calculated_die_name(88, 46, 80, ""), "z88 46x80");
  // The size is written with only the decimals it needs: 46.5 keeps its half while 80 shows no
  // point.
  EXPECT_EQ(directories::calculated_die_name(96, 46.5, 80, "Медовий край"),
            "z96 46.5x80 Медовий край");
}

TEST(DieDescription, TwelveLinesWithDashesForMissingValues) {
  // A `z` of 0 and an empty `orderName` both count as missing and print a dash. The twelve lines
  // are the title, the rule of 50 hyphens and ten bullets, with no line break after the last.
  Json die = {{"name", "00241 z88 279x77"},
              {"z", 0},
              {"lengthRepeat", 46},
              {"heightFormat", 80},
              {"labelsAround", 5},
              {"labelsAcross", 1},
              {"gapRepeat", 9.88},
              {"gapFormat", 3},
              {"webWidth", 330},
              {"orderName", ""}};
  EXPECT_EQ(directories::die_description(die), "Ніж/Штанець: 00241 z88 279x77\n" +
                                                   std::string(50, '-') +
                                                   "\n• Параметр Z: —\n"
                                                   "• Довжина по рапорту: 46 мм\n"
                                                   "• Висота по формату: 80 мм\n"
                                                   "• Етикеток по рапорту: 5 шт.\n"
                                                   "• Кількість струмків: 1 шт.\n"
                                                   "• Зазор по рапорту: 9.88 мм\n"
                                                   "• Зазор по формату: 3 мм\n"
                                                   "• Формат матеріалу БЕЗ металізації: 330 мм\n"
                                                   "• Формат матеріалу З МЕТАЛІЗАЦІЄЮ: 335 мм\n"
                                                   "• Примітка / Замовлення: —");
  EXPECT_EQ(directories::metallised_width(die), "335");
  // An empty string is not a number, so the result is a dash and not "5". The next check shows
  // that a width stored as text still counts: "200" gives "205".
  EXPECT_EQ(directories::metallised_width(Json{{"webWidth", ""}}), "—");
  EXPECT_EQ(directories::metallised_width(Json{{"webWidth", "200"}}), "205");
  // A record without any keys must still give a full text. The unit stays behind the dash, so the
  // line reads "— мм".
  auto bare = directories::die_description(Json::object());
  EXPECT_NE(bare.find("З МЕТАЛІЗАЦІЄЮ: — мм"), std::string::npos);
}

TEST(DieDrawing, TextBecomesADataUrl) {
  // Text that is already a data URL passes through unchanged. Bare Base64 gets the PDF prefix when
  // it is recognised as a PDF and the PNG prefix otherwise.
  EXPECT_EQ(directories::drawing_data_url("data:image/jpeg;base64,/9j/"),
            "data:image/jpeg;base64,/9j/");
  EXPECT_EQ(directories::drawing_data_url("JVBERi0x"), "data:application/pdf;base64,JVBERi0x");
  EXPECT_EQ(directories::drawing_data_url("iVBORw0"), "data:image/png;base64,iVBORw0");
  EXPECT_TRUE(directories::is_pdf_url("data:application/pdf;base64,JVBERi0x"));
  EXPECT_FALSE(directories::is_pdf_url("data:image/png;base64,iVBORw0"));
}

TEST(DieOrderSheet, CircumferenceDropsTrailingZeros) {
  EXPECT_EQ(directories::circumference_text(88), "279.4");
  EXPECT_EQ(directories::circumference_text(96), "304.8");
  EXPECT_EQ(directories::circumference_text(100), "317.5");
  // 80 × 3.175 is exactly 254, so the point goes along with the zeros. With 89 all three decimals
  // are needed and stay.
  EXPECT_EQ(directories::circumference_text(80), "254");
  EXPECT_EQ(directories::circumference_text(89), "282.575");
}

TEST(DieOrderSheet, EveryTemplateFieldGetsItsValue) {
  directories::OrderValues v;
  v.date = "21.12.2026";
  // Around and across have different counts, 5 and 2, so a mix-up of the two shows in the table
  // below. Their product, 10, is the total number of labels.
  v.die = {{"z", 88},           {"lengthRepeat", 46}, {"heightFormat", 80},
           {"labelsAround", 5}, {"labelsAcross", 2},  {"gapRepeat", 9.88},
           {"gapFormat", 3},    {"webWidth", 180},    {"orderName", "Медовий край"}};
  v.final_name = "00240 z88 46x80 PG";
  v.cut_material = "плівка";
  v.label_shape = "овал";
  v.material = "PP білий глянцевий";
  v.backing = "60";
  v.comments = "Терміново";
  v.delivery = "м. Львів";
  // Most values are reached by two field names. `label_shape` receives the chosen word as it is,
  // while `nutzenform` receives its German term. The last two rows are fixed texts that come from
  // nothing in `v`.
  struct Case {
    const char* field;
    const char* value;
  } cases[] = {
      {"date", "21.12.2026"},
      {"Datum", "21.12.2026"},
      {"labels_total", "10"},
      {"Nutzenanzahl", "10"},
      {"z", "88"},
      {"Zahnezahl", "88"},
      {"u", "279.4"},
      {"umfang", "279.4"},
      {"across", "2"},
      {"rund", "2"},
      {"around", "5"},
      {"quer", "5"},
      {"material_cut", "плівка"},
      {"ausführung", "Supercut für Folie"},
      {"height", "80"},
      {"B", "80"},
      {"length", "46"},
      {"L", "46"},
      {"label_shape", "овал"},
      {"nutzenform", "Oval"},
      {"gap_w", "3"},
      {"A1", "3"},
      {"label_material", "PP білий глянцевий"},
      {"material", "PP білий глянцевий"},
      {"gap_l", "9.88"},
      {"A2", "9.88"},
      {"backing", "60"},
      {"trägermaterial", "60"},
      {"name", "00240 z88 46x80 PG"},
      {"text auf stanze", "00240 z88 46x80 PG"},
      {"web", "180"},
      {"blechbreite", "180"},
      {"comments", "Терміново"},
      {"Kontaktperson", "Терміново"},
      {"delivery", "м. Львів"},
      {"versand", "м. Львів"},
      // Names of other sheets the rules know.
      {"Матеріал (ширина)", "180"},
      {"Назва клієнта", "Медовий край"},
      {"Spaltmaß", "0,48"},
      {"Maschinentyp", "Omet iFlex370 2021"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(directories::order_field_value(c.field, v), std::optional<std::string>(c.value))
        << c.field;
  // An unknown name yields nullopt and not an empty string, so the caller can leave that field of
  // the sheet as it was.
  EXPECT_EQ(directories::order_field_value("signature", v), std::nullopt);

  // Changes only the two choices that are translated, to cover another branch of each.
  v.cut_material = "папір";
  v.label_shape = "спеціальна";
  EXPECT_EQ(directories::order_field_value("ausführung", v), "Standard für Papier");
  EXPECT_EQ(directories::order_field_value("nutzenform", v), "Sonderform");
}

TEST(DieOrderSheet, DownloadNameKeepsOnlySafeCharacters) {
  EXPECT_EQ(directories::order_file_name("00240 z94 21x70 PG/SQ"), "00240_z94_21x70_PG_SQ.pdf");
  // Five Cyrillic letters give five underscores although they take ten bytes in UTF-8, so the
  // replacement must not work byte by byte.
  EXPECT_EQ(directories::order_file_name("Штамп-1_a"), "_____-1_a.pdf");
  // The space gives one underscore and the emoji two, as it would when counted in UTF-16 units.
  // Counting whole code points would give "die__.pdf" and fail here.
  EXPECT_EQ(directories::order_file_name("die 🔪"), "die___.pdf");
}

}  // namespace
