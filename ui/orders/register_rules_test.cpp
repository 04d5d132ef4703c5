/*
 * Checks the register's screen-free rules against tables of inputs and expected answers, with no
 * server or DOM involved. Orders and answers are written as Json values, or as raw text for the
 * parser, and handed straight to the rule; the message of a failed case names its input. The
 * search tests follow the order real use needs: build an index from the whole list, lower-case the
 * typed text, then ask by the order's position in that list. The sample data mixes lower-case and
 * upper-case first letters of the keys, since the rules accept both.
 */
#include "ui/orders/register_rules.hpp"

#include <gtest/gtest.h>

#include <set>

#include "ui/core/text.hpp"

namespace orders {
namespace {

// Every filter button against every status: the set of filters that keep it.
TEST(RegisterFilters, EveryButtonAgainstEveryStatus) {
  const std::string all = kFilterAll, active = kFilterActive, done = kFilterCompleted;
  struct Case {
    const char* status;
    // Names the filters that must keep the status; any button filter missing from the set must
    // reject it, so one row checks both directions.
    std::set<std::string> kept_by;
  };
  // A status with its own button is listed under its own text as well: "План друку" is kept by
  // all, active and "План друку". The last row is a text no rule knows, which only the all filter
  // keeps.
  const Case cases[] = {
      {"Шаблон", {all}},
      {"Новий", {all, active, "Новий"}},
      {"На затвердженні (Препрес)", {all}},
      {"Затверджено", {all, active}},
      {"Очікування матеріалів", {all, active}},
      {"План друку", {all, active, "План друку"}},
      {"В друці", {all, active, "В друці"}},
      {"Очікування пост-обробки", {all}},
      {"План пост-обробки", {all}},
      {"В пост-обробці", {all}},
      {"Очікування порізки", {all}},
      {"План порізки", {all}},
      {"В порізці", {all}},
      {"Готово", {all}},
      {"Виконаний", {all, done}},
      {"Відвантажений", {all, done}},
      {"Відхилено", {all}},
      {"Архів", {all, done}},
      {"Щось нове", {all}},
  };
  // Three group filters plus three single statuses make six. The loop below visits just the
  // buttons it is given, so a lost button would go unnoticed without this check.
  ASSERT_EQ(filter_buttons().size(), 6u);
  for (const Case& c : cases) {
    for (const FilterButton& b : filter_buttons()) {
      // For "Архів" and the completed button count gives 1, so the filter must keep it; for
      // "Архів" and the active button it gives 0, so the filter must reject it.
      EXPECT_EQ(filter_keeps(b.filter, c.status), c.kept_by.count(b.filter) == 1)
          << "status " << c.status << ", button " << b.label;
    }
  }
}

TEST(RegisterSearch, MatchesNumberClientNameOrManagerIgnoringCase) {
  // The third order carries a null client and a numeric name, to fix how values that are not text
  // are searched: 42 is found by typing "42", while null adds no searchable "null".
  std::vector<Json> list = {
      {{"orderNumber", "12-40"},
       {"clientName", "Молокія"},
       {"orderName", "Кефір 1л"},
       {"manager", "Олена"}},
      {{"OrderNumber", "7-3/2"}, {"clientName", "Агро"}, {"orderName", "Мед"}},
      {{"orderNumber", "7-4"}, {"clientName", nullptr}, {"orderName", 42}},
  };
  SearchIndex index = SearchIndex::for_register(list);
  struct Case {
    const char* typed;
    // One expected answer per order, in list order, because the index is asked by position.
    std::vector<bool> matches;
  };
  const Case cases[] = {
      {"", {true, true, true}},
      {"12-4", {true, false, false}},
      {"МОЛОК", {true, false, false}},
      {"кефір", {true, false, false}},
      {"ОЛЕНА", {true, false, false}},
      {"7-3/2", {false, true, false}},  // number in upper-case spelling
      {"7-", {false, true, true}},
      {"42", {false, false, true}},
      {"мед", {false, true, false}},
      // A search text never spans two fields.
      {"молокіякефір", {false, false, false}},
      {"null", {false, false, false}},
  };
  for (const Case& c : cases) {
    // The index holds lower-cased keys and expects a lower-cased needle, so "МОЛОК" has to become
    // "молок" before it can be found in "молокія".
    std::string needle = ui::lower(c.typed);
    for (std::size_t i = 0; i < list.size(); ++i)
      EXPECT_EQ(index.matches(i, needle), c.matches[i]) << "typed " << c.typed << ", order " << i;
  }
}

TEST(RegisterSearch, ApprovalsSearchNameClientAndNumberInEitherCase) {
  std::vector<Json> list = {
      {{"OrderName", "Йогурт"},
       {"ClientName", "Галичина"},
       {"OrderNumber", "3-1"},
       {"manager", "Петро"}},
  };
  // The manager is in the data on purpose: an index made by for_register would find "Петро", this
  // one must not.
  SearchIndex index = SearchIndex::for_approvals(list);
  EXPECT_TRUE(index.matches(0, ui::lower("ЙОГ")));
  EXPECT_TRUE(index.matches(0, ui::lower("галич")));
  EXPECT_TRUE(index.matches(0, "3-1"));
  EXPECT_FALSE(index.matches(0, ui::lower("Петро")));  // the manager is not searched here
}

TEST(RegisterStageActions, OfferedOnlyInTheirStates) {
  struct Case {
    const char* status;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {"Новий", {"Затвердити замовлення", "Відхилити замовлення"}},
      {"Затверджено", {"Відправити у план друку", "Відхилити замовлення"}},
      {"План друку", {"Позначити як Виконаний", "Відхилити замовлення"}},
      {"В друці", {"Позначити як Виконаний", "Відхилити замовлення"}},
      {"Готово", {"Позначити як Виконаний", "Відхилити замовлення"}},
      {"Відхилено", {"Відхилити замовлення"}},
      {"Очікування матеріалів", {"Відхилити замовлення"}},
      {"Виконаний", {"Відхилити замовлення"}},
      {"План пост-обробки", {"Відхилити замовлення"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> labels;
    for (const StageAction& a : stage_actions(c.status)) labels.push_back(a.label);
    // Compares whole vectors, so the order of the buttons counts as well as their presence.
    EXPECT_EQ(labels, c.labels) << c.status;
  }
  // Copies the action, because the vector it comes from is a temporary that is gone after this
  // statement. The status pointer read below must therefore outlive that vector.
  auto approve = stage_actions("Новий").front();
  EXPECT_EQ(approve.kind, StageAction::Kind::set_status);
  EXPECT_STREQ(approve.status, "Затверджено");
  EXPECT_EQ(stage_actions("Затверджено").front().kind, StageAction::Kind::send_to_production);
  EXPECT_STREQ(stage_actions("В друці").front().status, "Виконаний");
  EXPECT_STREQ(stage_actions("Новий").back().status, "Відхилено");
}

TEST(RegisterMockup, KeySpellingsAndDataPrefix) {
  struct Case {
    const char* name;
    Json answer;
    std::optional<std::string> source;
  };
  // The rows also fix the precedence: with both spellings present "L" beats "U", and an empty
  // string counts as no image, so the search goes on to "M".
  const Case cases[] = {
      {"bare base64 is a PNG", {{"imageBase64", "iVBORw0K"}}, "data:image/png;base64,iVBORw0K"},
      {"data address unchanged",
       {{"imageBase64", "data:image/jpeg;base64,/9j/4A"}},
       "data:image/jpeg;base64,/9j/4A"},
      {"upper-case key", {{"ImageBase64", "AAAA"}}, "data:image/png;base64,AAAA"},
      {"third spelling", {{"mockupBase64", "BBBB"}}, "data:image/png;base64,BBBB"},
      {"lower-case key wins",
       {{"imageBase64", "L"}, {"ImageBase64", "U"}},
       "data:image/png;base64,L"},
      {"empty first key falls through",
       {{"imageBase64", ""}, {"mockupBase64", "M"}},
       "data:image/png;base64,M"},
      {"nothing", Json::object(), std::nullopt},
      {"null", {{"imageBase64", nullptr}}, std::nullopt},
      {"not an object", Json::array(), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(mockup_source(c.answer), c.source) << c.name;
}

TEST(RegisterList, KeepsOnlyTheKeysTheScreensRead) {
  // The nested object repeats the keys id and orderName; they must vanish with it and not replace
  // the outer id 1.
  auto list = parse_order_list(R"([
    {"id": 1, "OrderNumber": "1-1", "orderStatus": "Новий", "materialsJson": "[{\"materialId\":1}]",
     "colorsJson": "[]", "nested": {"id": 5, "orderName": "inner"}, "isTechApproved": true,
     "orderDetailsText": "рядок\n  рядок", "printMachine": null},
    {"ID": 2, "iD": 3}
  ])");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  const Json& o = (*list)[0];
  // The null printMachine stays as a key with a null value: keys are chosen by name, whatever they
  // hold.
  EXPECT_EQ(o,
            Json::parse(R"({"id":1,"OrderNumber":"1-1","orderStatus":"Новий","isTechApproved":true,
                               "orderDetailsText":"рядок\n  рядок","printMachine":null})"));
  // An order left without any known key still takes its place as an empty object, so positions in
  // the list do not shift.
  EXPECT_EQ((*list)[1], Json::object()) << "only the first letter may change case";
  // Valid JSON of another kind, such as an object or null, is refused just like broken text.
  for (const char* bad : {"", "{not json", "{\"id\":1}", "[1,", "null"})
    EXPECT_FALSE(parse_order_list(bad)) << bad;
  // An empty array is a successful parse with no orders, distinct from nullopt.
  EXPECT_EQ(parse_order_list("[]")->size(), 0u);
}

}  // namespace
}  // namespace orders
