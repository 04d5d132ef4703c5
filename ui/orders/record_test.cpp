/*
 * Pins down how the order readers treat a JSON record: keys in either letter case, lists stored as
 * text that may be broken, defaults for missing values, and the rules that turn a status into a
 * badge, a group or a queue. The tests pass small records or plain statuses to free functions of
 * the orders namespace and share no state, so they can run in any order. Table-driven cases stream
 * their name, status or number into the expectation, so a failure tells which row broke.
 */
#include "ui/orders/record.hpp"

#include <gtest/gtest.h>

namespace {

using orders::BadgeColour;
using orders::Json;
using orders::Stage;

// Malformed text throws here, so a typo in a test record fails the test instead of passing as an
// empty order. Broken text inside a string value, as in the materialsJson cases, still parses and
// reaches the reader under test.
Json order(const char* text) {
  return Json::parse(text);
}

// The first record has upper-case keys only. The second holds both spellings with different
// values, so the result shows which one was read: "1-1" comes from orderNumber, "9-9" would mean
// that OrderNumber had won.
TEST(OrderRecord, EitherCaseKeysLowerCaseFirst) {
  Json upper = order(R"({"Id": 7, "OrderNumber": "12-3", "OrderStatus": "В друці",
                         "RunType": "Повтор", "ClientName": "ТОВ Агро", "IsTechApproved": true})");
  EXPECT_EQ(orders::id(upper), 7);
  EXPECT_EQ(orders::order_number(upper), "12-3");
  EXPECT_EQ(orders::status(upper), "В друці") << "upper-case status is understood";
  EXPECT_EQ(orders::run_type(upper), "Повтор");
  EXPECT_EQ(orders::client_name(upper), "ТОВ Агро");
  EXPECT_TRUE(orders::is_tech_approved(upper));

  Json both = order(R"({"orderNumber": "1-1", "OrderNumber": "9-9",
                        "orderStatus": "Новий", "OrderStatus": "Архів"})");
  EXPECT_EQ(orders::order_number(both), "1-1");
  EXPECT_EQ(orders::status(both), "Новий");
}

// A missing status and an empty one both become "Новий", and a manager of one blank counts as no
// manager.
TEST(OrderRecord, RegisterFallbacks) {
  EXPECT_EQ(orders::status_or_new(order("{}")), "Новий");
  EXPECT_EQ(orders::status_or_new(order(R"({"orderStatus": ""})")), "Новий");
  EXPECT_EQ(orders::status_or_new(order(R"({"orderStatus": "Готово"})")), "Готово");
  EXPECT_EQ(orders::manager_or_default(order(R"({"manager": " "})")), "Адміністратор");
  EXPECT_EQ(orders::mounting_numbers_or_dash(order("{}")), "—");
  // An array has no keys to look up; the reader has to answer with empty text instead of throwing.
  EXPECT_EQ(orders::status(Json::array()), "") << "not an object";
}

TEST(OrderRecord, MaterialsListIsReadLeniently) {
  struct Case {
    const char* name;
    const char* record;
    std::size_t entries;
  };
  // Unreadable input gives an empty list, not an error. The broken text holds the start of one
  // entry, yet counts 0: nothing is salvaged from it. An empty object still counts as an entry, so
  // the upper-case case gives 2, while the number and the string in the mixed list are dropped and
  // leave 1.
  const Case cases[] = {
      {"missing", R"({})", 0},
      {"null", R"({"materialsJson": null})", 0},
      {"empty text", R"({"materialsJson": ""})", 0},
      {"broken text", R"({"materialsJson": "[{\"materialId\": 3,"})", 0},
      {"not a list", R"({"materialsJson": "{\"materialId\": 3}"})", 0},
      {"a number", R"({"materialsJson": 5})", 0},
      {"non-objects skipped", R"({"materialsJson": "[1, \"x\", {\"materialId\": 2}]"})", 1},
      {"upper-case key", R"({"MaterialsJson": "[{\"MaterialId\": 2}, {}]"})", 2},
      {"array stored directly", R"({"materialsJson": [{"materialId": 2}]})", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(orders::materials(order(c.record)).size(), c.entries) << c.name;
}

TEST(OrderRecord, MaterialEntryInEitherCase) {
  // The raw string becomes the value of materialsJson as text, so the reader has to parse it a
  // second time. Building the record this way saves escaping the inner quotes.
  Json rec = {{"materialsJson",
               R"([{"materialId": 14, "materialName": "Напівглянець / 0.330",
                    "calculatedQuantity": 412.5, "linearMeters": 1250},
                   {"MaterialId": 0, "MaterialName": "Фарба для розрахунку",
                    "CalculatedQuantity": 1.2, "Unit": "кг",
                    "SubstitutedMaterialName": "Фарба Cyan", "SubstitutedCalculatedQuantity": 1.1}])"}};
  auto list = orders::materials(rec);
  // Stops the test on a wrong size, because indexing a shorter vector below would be undefined
  // behaviour.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].material_id, 14);
  EXPECT_EQ(list[0].material_name, "Напівглянець / 0.330");
  EXPECT_DOUBLE_EQ(list[0].calculated_quantity, 412.5);
  EXPECT_TRUE(list[0].is_web());
  EXPECT_DOUBLE_EQ(*list[0].linear_meters, 1250);
  EXPECT_FALSE(list[1].is_web()) << "no linearMeters: not a web material";
  EXPECT_EQ(list[1].unit, "кг");
  EXPECT_EQ(list[1].substituted_material_name, "Фарба Cyan");
  EXPECT_DOUBLE_EQ(*list[1].substituted_calculated_quantity, 1.1);
}

TEST(OrderRecord, PrintStationsInEitherCase) {
  // Three entries cover upper-case keys, mixed keys with a null, and an entry with little more
  // than an ink name.
  Json rec = {{"colorsJson",
               R"([{"StationNumber": 1, "InkName": "Cyan", "AniloxId": 4, "ProtocolNumber": ""},
                   {"stationNumber": 2, "inkName": "Лак", "aniloxId": null, "AniloxId": 9,
                    "coveragePercent": 35.5},
                   {"InkName": "Magenta"}])"}};
  auto list = orders::stations(rec);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].anilox_id, 4);
  EXPECT_FALSE(list[0].coverage_percent);
  EXPECT_EQ(list[1].ink_name, "Лак");
  EXPECT_EQ(list[1].anilox_id, 0) << "a present lower-case key wins, even null";
  EXPECT_DOUBLE_EQ(*list[1].coverage_percent, 35.5);
  EXPECT_EQ(list[2].station_number, 1) << "default station number";
  // An empty list and text that is not JSON look the same to the caller: no stations.
  EXPECT_TRUE(orders::stations(order(R"({"colorsJson": "[]"})")).empty());
  EXPECT_TRUE(orders::stations(order(R"({"colorsJson": "not json"})")).empty());

  // The comparison is on the exact text, so it fixes the upper-case key names, their sorted order
  // and the values written for gaps: the null anilox goes out as 0 and the protocol number, absent
  // from the entry, as "".
  Json back = orders::to_json(list[1]);
  EXPECT_EQ(
      back.dump(),
      R"({"AniloxId":0,"CoveragePercent":35.5,"InkName":"Лак","ProtocolNumber":"","StationNumber":2})");
}

TEST(OrderRecord, PlanningKeysLowerCaseWinsEvenWhenNull) {
  // Each pair of keys tests one rule. A null printQueueIndex hides the 4 beside it, PostQueueIndex
  // stands alone and gives 2, and an empty slitQueueIndex counts as no index.
  Json rec = order(R"({"printQueueIndex": null, "PrintQueueIndex": 4, "PostQueueIndex": 2,
                       "slitQueueIndex": "", "printMachine": null, "PrintMachine": "Orthotec",
                       "EstimatedPrintMinutes": 95, "estimatedSlitMinutes": null,
                       "EstimatedSlitMinutes": 40})");
  EXPECT_FALSE(orders::queue_index(rec, Stage::print));
  EXPECT_EQ(orders::queue_index(rec, Stage::post), 2);
  EXPECT_FALSE(orders::queue_index(rec, Stage::slit)) << "empty value";
  EXPECT_FALSE(orders::print_machine(rec));
  EXPECT_EQ(orders::print_machine(order(R"({"PrintMachine": "Lielhol 6k"})")), "Lielhol 6k");
  // Estimates have no "missing" result: an absent key and a null both read as 0. For slitting, the
  // lower-case null hides the 40.
  EXPECT_EQ(orders::estimate_minutes(rec, Stage::print), 95);
  EXPECT_EQ(orders::estimate_minutes(rec, Stage::post), 0);
  EXPECT_EQ(orders::estimate_minutes(rec, Stage::slit), 0);
}

TEST(OrderRecord, StatusBadges) {
  struct Case {
    const char* status;
    BadgeColour colour;
    bool pulsing;
  };
  // Only the print plan and printing itself pulse. The last three rows share grey, so a status
  // with no colour of its own, even an unknown one, still gets a badge.
  const Case cases[] = {
      {"Новий", BadgeColour::sky, false},
      {"Затверджено", BadgeColour::indigo, false},
      {"Очікування матеріалів", BadgeColour::amber, false},
      {"План друку", BadgeColour::blue, true},
      {"В друці", BadgeColour::green, true},
      {"Виконаний", BadgeColour::teal, false},
      {"Відвантажений", BadgeColour::slate, false},
      {"Відхилено", BadgeColour::red, false},
      {"План пост-обробки", BadgeColour::grey, false},
      {"Шаблон", BadgeColour::grey, false},
      {"Щось нове", BadgeColour::grey, false},
  };
  for (const Case& c : cases) {
    auto b = orders::status_badge(c.status);
    EXPECT_EQ(b.colour, c.colour) << c.status;
    EXPECT_EQ(b.pulsing, c.pulsing) << c.status;
  }
  EXPECT_EQ(orders::run_type_badge("Новий"), BadgeColour::blue);
  EXPECT_EQ(orders::run_type_badge("З виправленням"), BadgeColour::amber);
  EXPECT_EQ(orders::run_type_badge("Повтор"), BadgeColour::purple);
  // An empty run type takes the same colour as a repeat.
  EXPECT_EQ(orders::run_type_badge(""), BadgeColour::purple);
  EXPECT_NE(orders::badge_classes(BadgeColour::red), orders::badge_classes(BadgeColour::grey));
}

TEST(OrderRecord, LaminationFirstPart) {
  struct Case {
    const char* number;
    bool first;
  };
  // The number has to end in "/1" once trailing blanks are ignored. "12-40/11" guards against a
  // plain search for "/1", which would accept it.
  const Case cases[] = {{"12-40/1", true},   {"12-40/1 ", true}, {"12-40/2", false},
                        {"12-40/11", false}, {"12-41", false},   {"", false}};
  for (const Case& c : cases)
    EXPECT_EQ(orders::is_lamination_first_part(Json{{"OrderNumber", c.number}}), c.first)
        << c.number;
}

TEST(OrderRecord, StatusGroups) {
  EXPECT_TRUE(orders::is_register_active("В друці"));
  EXPECT_FALSE(orders::is_register_active("Готово"));
  EXPECT_TRUE(orders::is_register_completed("Архів"));
  EXPECT_FALSE(orders::is_register_completed("Відхилено"));

  struct Case {
    const char* name;
    const char* record;
    bool prepress, tech, fin;
  };
  // Part "/1" of a laminated order stays out of all three queues, while part "/2" is in all of
  // them. An approval flag takes the order out of its own queue only, and "Готово" ends prepress
  // but leaves both approvals open. The last two records have no order number, which must not
  // count as a lamination part.
  const Case cases[] = {
      {"new order", R"({"orderStatus": "Новий", "orderNumber": "3-1"})", true, true, true},
      {"lamination part", R"({"orderStatus": "Новий", "orderNumber": "3-1/1"})", false, false,
       false},
      {"print part", R"({"orderStatus": "Новий", "orderNumber": "3-1/2"})", true, true, true},
      {"archived", R"({"OrderStatus": "Архів", "orderNumber": "3-2"})", false, false, false},
      {"done", R"({"orderStatus": "Готово", "orderNumber": "3-3"})", false, true, true},
      {"tech approved", R"({"orderStatus": "Новий", "isTechApproved": true})", true, false, true},
      {"prepress approved", R"({"orderStatus": "Новий", "IsPrepressApproved": true})", false, true,
       true},
  };
  for (const Case& c : cases) {
    Json o = order(c.record);
    EXPECT_EQ(orders::in_prepress_queue(o), c.prepress) << c.name;
    EXPECT_EQ(orders::in_approval_queue(o, orders::ApprovalRole::tech), c.tech) << c.name;
    EXPECT_EQ(orders::in_approval_queue(o, orders::ApprovalRole::fin), c.fin) << c.name;
  }

  Json queued = order(R"({"orderStatus": "В порізці"})");
  EXPECT_TRUE(orders::is_in_queue(queued, Stage::slit));
  EXPECT_FALSE(orders::is_in_queue(queued, Stage::print));
  // The raw string needs the delimiter j because its text contains a bracket followed by a quote,
  // which would end a plain raw string early.
  EXPECT_TRUE(orders::is_ready_for_plan(order(R"j({"orderStatus": "На затвердженні (Препрес)"})j"),
                                        Stage::print));
  EXPECT_TRUE(orders::is_ready_for_plan(order(R"({"orderStatus": "Очікування пост-обробки"})"),
                                        Stage::post));
  // An order already in the print plan is no longer ready to be planned for printing.
  EXPECT_FALSE(orders::is_ready_for_plan(order(R"({"orderStatus": "План друку"})"), Stage::print));
  EXPECT_TRUE(orders::is_in_progress("В пост-обробці"));
}

}  // namespace
