/*
 * Checks the record rules behind the directories: lower-casing, width variants, the ink
 * sub-category, sorting, per-tab search, price conversion and the category lists. Most tests run a
 * local table of cases through one rule and stream the case's name or label, so a failure tells
 * which row broke. Records are plain JSON built in place, with no server, desk or screen involved.
 * Expected amounts and list sizes depend on the rules' built-in rates and lists, so changing those
 * means changing the figures here too.
 */
#include "ui/directories/rules.hpp"

#include <gtest/gtest.h>

namespace {

using directories::Json;

TEST(Rules, LowerCaseCoversUkrainianLetters) {
  // Ґ, Є, І, Ї and Ё lie outside the unbroken А-Я run in Unicode, so a fixed offset over that run
  // would miss them. Latin letters in the same text must fold as well.
  EXPECT_EQ(directories::lower("ҐЄІЇ Фарба PANTONE Ёж"), "ґєії фарба pantone ёж");
  // The needle is already in lower case; it is the searched text that gets folded.
  EXPECT_TRUE(directories::contains_lower("Самоклейка ПРОЗОРА", "прозора"));
  // An empty needle matches whatever the text, so an empty search box hides nothing by itself.
  EXPECT_TRUE(directories::contains_lower("anything", ""));
}

// A slash followed by a digit, with or without spaces between, marks a width variant. Digits
// before the slash do not count, as in "20/мкм", nor does a slash followed by a word.
TEST(Rules, WidthVariants) {
  struct Case {
    const char* name;
    bool variant;
  } cases[] = {
      {"Fasson PP White / 330", true},
      {"Fasson PP White/330", true},
      {"Папір /  0.33", true},
      {"Fasson PP White", false},
      {"BOPP 20/мкм", false},
      {"Клей / знімний", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(directories::is_width_variant(c.name), c.variant) << c.name;
}

// The category is matched without regard to case or outer spaces, and then the name alone decides:
// Cyan loses its earlier "Pantone" sub-category. Other categories keep theirs even when the name
// says Pantone.
TEST(Rules, InkSubCategoryFollowsTheName) {
  struct Case {
    const char* label;
    Json material;
    Json want;  // subCategory afterwards (null: untouched)
  } cases[] = {
      {"lower case with a trailing space",
       {{"category", "фарба "}, {"name", "Cyan"}, {"subCategory", "Pantone"}},
       "Основні фарби"},
      {"pantone in the name, any case",
       {{"category", "Фарба"}, {"name", "PANTONE 485 C"}},
       "Pantone"},
      {"PascalCase keys are read", {{"Category", "ФАРБА"}, {"Name", "Pantone 021"}}, "Pantone"},
      {"not an ink", {{"category", "Клей"}, {"name", "Pantone glue"}, {"subCategory", "x"}}, "x"},
  };
  // The loop variable is not const because the rule edits the record in place.
  for (auto& c : cases) {
    directories::apply_ink_rule(c.material);
    // The result is read under the camelCase key even for the record that came in with PascalCase
    // keys.
    EXPECT_EQ(c.material.value("subCategory", Json()), c.want) << c.label;
  }
}

// Two values that both read as numbers compare as numbers, so "9" comes before "10"; otherwise
// both compare as text without case. Were the empty text read as zero, it would sort after -1
// instead of before it.
TEST(Rules, SortComparison) {
  struct Case {
    const char* label;
    Json a, b;  // null stands for a missing value
    int sign;
  } cases[] = {
      {"numbers numerically", 9, 10, -1},
      {"numeric texts numerically", "9", "10", -1},
      {"number and numeric text", 9, "10", -1},
      {"texts without case", "альфа", "Бета", -1},
      {"equal without case", "ABC", "abc", 0},
      {"missing is the empty text", nullptr, "a", -1},
      {"empty text does not count as zero", "", -1, -1},
      {"mixed number and word as text", 100, "abc", -1},
  };
  for (const auto& c : cases) {
    // A missing value reaches the comparison as a null pointer, not as a JSON null.
    const Json* a = c.a.is_null() ? nullptr : &c.a;
    const Json* b = c.b.is_null() ? nullptr : &c.b;
    int got = directories::compare_values(a, b);
    // Only the sign is compared, since the size of the result is not part of the rule.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.label;
    // Swapping the arguments must flip the sign. A sort needs this consistency, or its order would
    // depend on which element is asked about first.
    int back = directories::compare_values(b, a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.label << " (reversed)";
  }
}

// The last argument asks for descending order. Case is ignored, giving C, b, a; by character codes
// the capital C would have ended up last.
TEST(Rules, SortRowsByNameDescending) {
  std::vector<Json> rows = {{{"name", "b"}}, {{"name", "C"}}, {{"name", "a"}}};
  directories::sort_rows(rows, "name", true);
  EXPECT_EQ(rows[0]["name"], "C");
  EXPECT_EQ(rows[2]["name"], "a");
}

// Each tab searches its own fields, and numbers are matched as text: code 1042 contains "104". A
// client's phone is not searched, and a material that is a width variant stays hidden even with an
// empty needle.
TEST(Rules, SearchByTab) {
  struct Case {
    const char* tab;
    Json rec;
    const char* needle;
    bool passes;
  } cases[] = {
      {"clients", {{"name", "ТОВ Ромашка"}}, "ромаш", true},
      {"clients", {{"clientCode", 1042}}, "104", true},
      {"clients", {{"contactPerson", "Олена"}, {"phone", "555"}}, "555", false},
      {"materials", {{"name", "Fasson"}, {"subCategory", "Напівглянець"}}, "глянець", true},
      {"materials", {{"name", "Fasson / 330"}}, "", false},
      {"aniloxes", {{"lineature", 360}}, "36", true},
      {"aniloxes", {{"comment", "Комірка A7"}}, "a7", true},
      {"employees", {{"position", "Друкар"}}, "друк", true},
      {"dies", {{"z", 96}}, "96", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(directories::passes_search(c.tab, c.rec, c.needle), c.passes)
        << c.tab << " " << c.rec.dump();
}

// A machine without a category counts as a print machine, so it shows under print and not under
// slitting. The name must still match: "Press 1" fails for "orthotec".
TEST(Rules, MachinesFilterByCategoryAndName) {
  Json no_category = {{"machineName", "Press 1"}};
  EXPECT_TRUE(directories::passes_search("machines", no_category, "", directories::kPrintCategory));
  EXPECT_FALSE(directories::passes_search("machines", no_category, "", directories::kSlitCategory));
  EXPECT_FALSE(
      directories::passes_search("machines", no_category, "orthotec", directories::kPrintCategory));
}

// With no rate loaded the euro counts as 43 and the dollar as 40, so 12.5 EUR gives 537.5 and 2
// USD gives 80. A manual euro rate wins over the loaded one: 10 EUR at 50 gives 500.
TEST(Rules, PriceConversion) {
  directories::Rates none;
  directories::Rates loaded{41.5, 45.0};
  // The 50 must have no effect while the manual flag is off: 10 EUR at the loaded 45 gives 450.
  directories::EuroSetting nbu{false, 50};
  directories::EuroSetting manual{true, 50};
  // A manual rate of zero goes to the built-in 43, not to the loaded 45, hence 430.
  directories::EuroSetting manual_zero{true, 0};
  struct Case {
    const char* label;
    Json price;
    const char* currency;
    directories::Rates rates;
    directories::EuroSetting euro;
    double original, per_unit;
  } cases[] = {
      {"euro with a comma, no rate loaded", "12,5", "EUR", none, nbu, 12.5, 537.5},
      {"euro at the NBU rate", "10", "EUR", loaded, nbu, 10, 450},
      {"euro at the manual rate", "10", "EUR", loaded, manual, 10, 500},
      {"manual rate of zero falls back", "10", "EUR", loaded, manual_zero, 10, 430},
      {"dollar without a rate", "2", "USD", none, nbu, 2, 80},
      {"dollar at the NBU rate", 2, "USD", loaded, nbu, 2, 83},
      {"hryvnia as is", "7.25", "UAH", loaded, manual, 7.25, 7.25},
      {"not a number is 0", "ціна", "EUR", none, nbu, 0, 0},
      {"missing is 0", nullptr, "USD", none, nbu, 0, 0},
      {"trailing text ignored", "3,5 грн", "UAH", none, nbu, 3.5, 3.5},
  };
  for (const auto& c : cases) {
    // The extra key shows that fields unrelated to the price survive the conversion.
    Json m = {{"currency", c.currency}, {"originalPrice", c.price}, {"keep", 1}};
    Json out = directories::priced_for_save(m, c.rates, c.euro);
    // The price is read back as a number although most cases enter it as text, some with a decimal
    // comma.
    EXPECT_DOUBLE_EQ(out["originalPrice"].get<double>(), c.original) << c.label;
    EXPECT_DOUBLE_EQ(out["pricePerUnit"].get<double>(), c.per_unit) << c.label;
    EXPECT_EQ(out["keep"], 1) << c.label;
  }
}

// Converted amounts show two decimals, as in 12.5 × 43 = 537.50, while a price already in hryvnia
// keeps its short form, 12.5. An empty price counts as zero.
TEST(Rules, HryvniaEquivalentText) {
  directories::Rates none;
  EXPECT_EQ(
      directories::hryvnia_equivalent({{"currency", "EUR"}, {"originalPrice", "12,5"}}, none, {}),
      "537.50 ₴");
  EXPECT_EQ(
      directories::hryvnia_equivalent({{"currency", "UAH"}, {"originalPrice", "12,5"}}, none, {}),
      "12.5 ₴");
  EXPECT_EQ(directories::hryvnia_equivalent({{"currency", "USD"}, {"originalPrice", ""}}, none, {}),
            "0.00 ₴");
}

TEST(Rules, OpenCategoryLists) {
  std::vector<Json> materials = {
      {{"category", "Самоклейка"}, {"subCategory", "Напівглянець"}},
      {{"category", "Картон"}, {"subCategory", "Крейдований"}},
      {{"category", "Самоклейка"}, {"subCategory", "Власний тип"}},
      {{"category", "Картон"}},
  };
  // Built-in categories come first and unknown ones found in the materials follow. "Самоклейка" is
  // built in and adds nothing; "Картон" occurs twice but is added once.
  auto cats = directories::category_list(materials);
  ASSERT_EQ(cats.size(), 7u) << "six built-in ones and one found, no repeats";
  EXPECT_EQ(cats.front(), "Фарба");
  EXPECT_EQ(cats.back(), "Картон");
  auto subs = directories::subcategory_list("Самоклейка", materials);
  EXPECT_EQ(subs.size(), 10u);
  EXPECT_EQ(subs.back(), "Власний тип");
  // This category has no built-in sub-categories, so the list holds just what the materials use.
  // The material without a sub-category adds no blank entry.
  EXPECT_EQ(directories::subcategory_list("Картон", materials),
            std::vector<std::string>{"Крейдований"});
}

}  // namespace
