// The warehouse's pure rules: number forms, the category rule, balances and
// the order details' stations and swatches.
#include "ui/warehouse/stock.hpp"

#include <gtest/gtest.h>

#include "common/stock_units.hpp"
#include "ui/warehouse/order_details.hpp"

namespace {

using ui::Json;
using warehouse::Reservation;

TEST(WarehouseForms, EachValueInItsThreeForms) {
  struct Case {
    double v;
    const char* fixed3;
    const char* ukr;
    const char* rnd;
  } cases[] = {
      {0, "0.000", "0", "0"},
      {1234.5, "1234.500", "1\u00A0234,5", "1235"},
      {-2.5, "-2.500", "-2,5", "-3"},
      {0.0004, "0.000", "0", "0"},
      {1234567.891, "1234567.891", "1\u00A0234\u00A0567,891", "1234568"},
      {-0.4, "-0.400", "-0,4", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.v);
    EXPECT_EQ(warehouse::with_decimals(c.v, 3), c.fixed3);
    EXPECT_EQ(warehouse::uk(c.v), c.ukr);
    EXPECT_EQ(warehouse::rounded(c.v), c.rnd);
  }
  // With minimum and maximum both at 2, the zeros are kept even for a whole number.
  EXPECT_EQ(warehouse::uk(1500, 2, 2), "1\u00A0500,00");
}

TEST(WarehouseRecords, InksAreGroupedByWhatTheyAre) {
  // Padding and capitals in the category must not hide an ink, and the sub-category on the card is
  // overwritten.
  Json pantone = {{"name", "PANTONE 485 C"}, {"category", " ФАРБА "}, {"subCategory", "Інше"}};
  // This card spells its category key in PascalCase and has no sub-category at all, so the rule
  // has to find the one and add the other.
  Json base = {{"name", "Cyan"}, {"Category", "фарба"}};
  // The name mentions Pantone but the category is not ink, so nothing may change.
  Json paper = {{"name", "Pantone папір"}, {"category", "Самоклейка"}, {"subCategory", "X"}};
  for (Json* m : {&pantone, &base, &paper}) warehouse::apply_category_rule(*m);
  EXPECT_EQ(pantone["subCategory"], "Pantone");
  EXPECT_EQ(ui::jtext(base, "subCategory"), "Основні фарби");
  EXPECT_EQ(paper["subCategory"], "X");
}

TEST(WarehouseRecords, SupplierAnswerAsArrayOrValueObject) {
  Json list = Json::array({{{"Id", 1}, {"Name", "ТОВ Папір"}}, {{"Id", 2}, {"Name", "Фарби"}}});
  // Both shapes of the answer must read as the same list.
  EXPECT_EQ(warehouse::supplier_list(list), warehouse::supplier_list(Json{{"value", list}}));
  EXPECT_EQ(warehouse::supplier_list(list).size(), 2u);
  // A list under any other key is not searched for.
  EXPECT_TRUE(warehouse::supplier_list(Json{{"items", list}}).empty());
  EXPECT_TRUE(warehouse::supplier_list(Json("oops")).empty());
}

// Covers four unreadable materials lists: text that is not JSON, an empty text, a missing key, and
// valid JSON that is an object where an array is expected.
TEST(WarehouseRecords, BrokenOrEmptyMaterialsListReservesNothing) {
  Json answer = Json::array({{{"id", 1}, {"materialsJson", "not json"}},
                             {{"id", 2}, {"materialsJson", ""}},
                             {{"id", 3}},
                             {{"id", 4}, {"materialsJson", "{\"a\":1}"}}});
  auto rs = warehouse::read_reservations(answer);
  ASSERT_EQ(rs.size(), 4u) << "every reservation stays listed";
  for (const auto& r : rs) EXPECT_TRUE(r.materials.empty());
  std::vector<Json> materials = {{{"id", 9}, {"name", "Папір"}, {"quantity", 5}}};
  auto groups = warehouse::group_balances(materials, rs, {}, "");
  // The checked access makes a missing group or row fail the test at once, where plain indexing
  // would read past the end.
  EXPECT_EQ(groups.at(0).subs.at(0).rows.at(0).reserved, 0);
}

TEST(WarehouseRecords, ExecutorsEndWithAdmin) {
  EXPECT_EQ(warehouse::executors({}), std::vector<std::string>{"Admin"});
  // An employee with an empty name is left out and does not become a blank choice.
  EXPECT_EQ(warehouse::executors({{{"name", "Ігор"}}, {{"name", ""}}}),
            (std::vector<std::string>{"Ігор", "Admin"}));
}

TEST(WarehouseRecords, ReceiptCategoriesStartWithTheFixedList) {
  // "BOPP" is already among the fixed categories, so only "Картон" is added, after them.
  auto c = warehouse::receipt_categories({{{"category", "BOPP"}}, {{"category", "Картон"}}});
  EXPECT_EQ(c, (std::vector<std::string>{"Фарба", "Самоклейка", "Клей", "BOPET", "BOPP",
                                         "Фольга для тиснення", "Картон"}));
}

// Stock and reservations shared by the balance tests. The materials cover a zero average price, a
// negative balance, a zero balance, two prices at once, and a missing category. The list is a
// member because the balance rows point into it and would dangle if it were a temporary.
struct Balances : ::testing::Test {
  std::vector<Json> materials = {
      {{"id", 1},
       {"name", "Папір А"},
       {"category", "Самоклейка"},
       {"subCategory", "Напівглянець"},
       {"quantity", 100},
       {"averagePrice", 0},
       {"pricePerUnit", 10},
       {"supplierId", 7}},
      {{"id", 2}, {"name", "Плівка"}, {"category", "BOPP"}, {"quantity", -5}, {"averagePrice", 2}},
      {{"id", 3}, {"name", "Нуль"}, {"category", "BOPP"}, {"quantity", 0}},
      {{"id", 4},
       {"name", "Папір Б"},
       {"category", "Самоклейка"},
       {"subCategory", "Напівглянець"},
       {"quantity", 3},
       {"averagePrice", 4},
       {"pricePerUnit", 9}},
      {{"id", 5}, {"name", "Без групи"}, {"quantity", 1}},
  };
  // The entries mix both key spellings, and one names its material without an id. Material 1 is
  // reserved by two separate orders.
  std::vector<Reservation> reservations = warehouse::read_reservations(Json::array({
      {{"id", 10},
       {"materialsJson",
        R"([{"MaterialId":1,"CalculatedQuantity":30},{"materialName":"Плівка","calculatedQuantity":2}])"}},
      {{"id", 11}, {"materialsJson", R"([{"MaterialId":1,"CalculatedQuantity":25.5}])"}},
  }));
  std::map<std::int64_t, std::string> suppliers = {{7, "ТОВ Постачальник"}};
};

TEST_F(Balances, GroupsReservesAndFreeAmounts) {
  auto groups = warehouse::group_balances(materials, reservations, suppliers, "");
  // Material 3 has a zero balance and is dropped. Its group "BOPP" still exists because of
  // material 2.
  ASSERT_EQ(groups.size(), 3u);
  EXPECT_EQ(groups[0].name, "Самоклейка");
  EXPECT_EQ(groups[1].name, "BOPP");
  EXPECT_EQ(groups[2].name, "Без категорії");
  EXPECT_EQ(groups[2].subs[0].name, "Без підкатегорії");
  const auto& papers = groups[0].subs.at(0).rows;
  ASSERT_EQ(papers.size(), 2u) << "materials keep list order inside their group";
  // 30 from the first order and 25.5 from the second, which leaves 100 - 55.5 = 44.5 free.
  EXPECT_DOUBLE_EQ(papers[0].reserved, 55.5) << "two orders add up";
  EXPECT_DOUBLE_EQ(papers[0].free, 44.5);
  // The average is 0, so 100 is priced at 10. The other paper has both prices and takes the
  // average, 3 × 4 = 12, not 3 × 9.
  EXPECT_DOUBLE_EQ(papers[0].value, 1000) << "last price when there is no average";
  EXPECT_DOUBLE_EQ(papers[1].value, 12) << "the average wins";
  // 1000 + 12, the sum over both papers of the category.
  EXPECT_DOUBLE_EQ(groups[0].value, 1012);
  const auto& films = groups[1].subs.at(0).rows;
  ASSERT_EQ(films.size(), 1u) << "a balance of exactly 0 is not listed";
  EXPECT_DOUBLE_EQ(films[0].reserved, 2) << "an entry naming the material only by name counts";
  EXPECT_DOUBLE_EQ(films[0].free, -7) << "negative balance, negative free";
}

TEST_F(Balances, SearchByNameCategoryOrSupplier) {
  // Flattens the groups back into material names in display order, so one comparison checks both
  // what passed the search and how it is ordered.
  auto names = [&](std::string_view q) {
    std::vector<std::string> out;
    for (const auto& g : warehouse::group_balances(materials, reservations, suppliers, q))
      for (const auto& s : g.subs)
        for (const auto& r : s.rows) out.push_back(ui::jtext(*r.material, "name"));
    return out;
  };
  // The word stands only in the supplier's name, so this match goes through supplierId 7. The
  // spaces around it are trimmed first.
  EXPECT_EQ(names("  постачальник "), std::vector<std::string>{"Папір А"});
  // "Нуль" is in the same category, but its zero balance keeps it out of the search result too.
  EXPECT_EQ(names("bopp"), std::vector<std::string>{"Плівка"});
  // Lower-casing has to work for Cyrillic as well as for Latin letters.
  EXPECT_EQ(names("НАПІВГЛЯНЕЦЬ"), (std::vector<std::string>{"Папір А", "Папір Б"}));
  EXPECT_TRUE(names("нема такого").empty());
}

TEST(WarehouseRecords, RunningMetresOfABalance) {
  struct Case {
    Json m;
    double metres;
  } cases[] = {
      {{{"unit", "м.кв"}, {"quantity", 500}, {"width", 0.5}}, 1000},
      {{{"unit", "м.кв"}, {"quantity", 500}, {"width", 0}}, 0},
      {{{"unit", "м.кв"}, {"quantity", 500}}, 0},
      {{{"unit", "кг"}, {"quantity", 10}, {"width", 0.5}, {"thickness", 0.02}}, 1000},
      {{{"unit", "КГ"}, {"quantity", 10}, {"width", 0.5}, {"thickness", 0}}, 0},
      {{{"unit", "м.п."}, {"quantity", 333}, {"width", 0.3}}, 1110},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m.dump());
    EXPECT_DOUBLE_EQ(common::balance_running_metres(c.m), c.metres);
  }
}

TEST(WarehouseRecords, WriteOffBody) {
  Json b = warehouse::write_off_body(42, 2.5, "Admin", "Брак", {2026, 12, 21});
  // The whole object is compared, so an extra, missing or renamed key fails as well as a wrong
  // value.
  EXPECT_EQ(b, (Json{{"MaterialId", 42},
                     {"SupplierId", nullptr},
                     {"OperationType", "OUT"},
                     {"Quantity", 2.5},
                     {"Price", 0},
                     {"Width", 0},
                     {"Comment", "Брак"},
                     {"Manager", "Admin"},
                     {"InvoiceNumber", nullptr},
                     {"InvoiceDate", "2026-12-21T00:00:00.000Z"}}));
  // The last second of a UTC day and the first moment of the next. A shift to local time would
  // move one of the two dates.
  EXPECT_EQ(warehouse::utc_today(1798329599000), (ui::Date{2026, 12, 26}));
  EXPECT_EQ(warehouse::utc_today(1798329600000), (ui::Date{2026, 12, 27}));
}

// The rules are tried in order, so an ink that fits several takes the first. Among these cases
// only black and white ask for a rim.
TEST(OrderDetails, InkSwatchesFirstRuleWins) {
  struct Case {
    const char* ink;
    const char* css;
    bool rim;
  } cases[] = {
      {"Фарба Cyan", "#06b6d4", false},
      {"Пурпурна", "#ec4899", false},
      {"Жовта", "#facc15", false},
      {"Лак lak UV", "#000000", true},  // the Latin k matches black first
      {"Лак глянцевий", "rgba(186, 230, 253, 0.7)", false},
      {"Білий", "#ffffff", true},
      {"Праймер", "rgba(165, 180, 252, 0.7)", false},
      {"Pantone 485 C", "hsl(77, 70%, 45%)", false},
      {"Оранжева", "linear-gradient(135deg, #3b82f6, #6366f1)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ink);
    auto s = warehouse::ink_swatch(c.ink);
    EXPECT_EQ(s.css, c.css);
    EXPECT_EQ(s.rim, c.rim);
  }
  // The same hue 77 appears in the swatch above. Both spellings give it, so a change of letter
  // case on a card does not change its colour.
  EXPECT_EQ(warehouse::pantone_hue("Pantone 485 C"), 77);
  EXPECT_EQ(warehouse::pantone_hue("pantone 485 c"), 77) << "the lower-cased name counts";
}

TEST(OrderDetails, StationsComeFromInksWhenTheOrderHasNone) {
  Json order = {
      {"materialsJson",
       R"([{"MaterialName":"Папір Напівглянець"},{"MaterialName":"Фарба Cyan"},{"MaterialName":"Клей"}])"}};
  // Three materials give two stations, since the paper is passed over. Numbering counts the
  // stations kept, not list positions: the ink is second in the list but becomes station 1.
  auto st = warehouse::stations_to_show(order);
  ASSERT_EQ(st.size(), 2u);
  EXPECT_EQ(st[0].station_number, 1);
  EXPECT_EQ(st[0].ink_name, "Фарба Cyan");
  // The fallback of -1 tells a coverage that is absent from one that is present and 0.
  EXPECT_EQ(st[0].coverage_percent.value_or(-1), 0);
  EXPECT_EQ(st[0].protocol_number, "—");
  EXPECT_EQ(st[1].station_number, 2);
  // A broken materials text gives no stations and does not throw.
  EXPECT_TRUE(warehouse::stations_to_show(Json{{"materialsJson", "[broken"}}).empty());
  // The order has its own colours as well as an ink among its materials. Its own list is used
  // alone; the two are not merged.
  Json own = {{"colorsJson", R"([{"StationNumber":3,"InkName":"Black"}])"},
              {"materialsJson", R"([{"MaterialName":"Фарба Cyan"}])"}};
  ASSERT_EQ(warehouse::stations_to_show(own).size(), 1u);
  EXPECT_EQ(warehouse::stations_to_show(own)[0].ink_name, "Black");
}

}  // namespace
