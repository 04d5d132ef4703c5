/*
 * Tests the list reader with the JSON library as the reference. Well-formed documents must give
 * the same values as Json::parse, both from the kept keys and from the remembered spans. Malformed
 * ones must be refused whichever keys are kept. The small filters at the top choose which path of
 * the reader a test drives: keeping a key builds its value, dropping it only skips over it.
 */
#include "ui/orders/order_list.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orders {
namespace {

using ui::Json;

bool keep_all(std::string_view) {
  return true;
}
bool keep_none(std::string_view) {
  return false;
}
bool keep_name(std::string_view key) {
  return key == "name";
}

// Whatever the reader builds, kept whole, is what the JSON library reads.
TEST(OrderList, KeptWholeEqualsTheLibrarysReading) {
  // Covers the value kinds with a path of their own: integers, fractions, exponents, plain and
  // escaped strings, words and nested containers. The escaped key below decodes to name, so it
  // collides with the plain one and the later value must remain.
  const char* documents[] = {
      "[]",
      " [ ] ",
      R"([{}])",
      R"([{"id": 1, "name": "Кефір", "n": -0.5e+3, "big": 12345678901234, "f": 1.25,
          "ok": true, "no": false, "none": null, "list": [1, [2, {"a": []}], "x"],
          "obj": {"k": {"l": "m"}}, "esc": "рядок\n\"лапки\" \\ \u0041\t/", "e": 1E2}])",
      R"([{"na\u006de": "escaped key", "name": "last wins"}])",
      R"([1, "text", null, [{"id": 2}], {"id": 3}])",
      "[\n\t{\"id\" :\r\n 4 } ,{ \"id\":5}\n]",
  };
  for (const char* doc : documents) {
    auto read = read_order_list(doc, &keep_all);
    ASSERT_TRUE(read) << doc;
    Json expected = Json::parse(doc);
    // Asserted rather than expected, since the loop below indexes both lists by the same i.
    ASSERT_EQ(read->size(), expected.size()) << doc;
    for (std::size_t i = 0; i < read->size(); ++i) {
      EXPECT_EQ((*read)[i].keys, expected[i]) << doc << " #" << i;
      // The span is the element itself: read whole, it is the same value.
      EXPECT_EQ(read_listed_order(doc, (*read)[i]), expected[i]) << doc << " #" << i;
    }
  }
}

TEST(OrderList, SkipsWhatItDoesNotKeepButRemembersWhereItIs) {
  // Inside the raw literal \n is a JSON escape of two characters; the expected text further down
  // holds the real line break it decodes to.
  std::string doc = R"([{"name": "A", "card": "довгий\nтекст", "materials": [{"id": 1}]},
                        {"materials": {"x": [true]}, "name": "B"}])";
  auto read = read_order_list(doc, &keep_name);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].keys, Json::parse(R"({"name": "A"})"));
  EXPECT_EQ((*read)[1].keys, Json::parse(R"({"name": "B"})"));
  EXPECT_EQ(read_listed_order(doc, (*read)[0])["card"], "довгий\nтекст");
  EXPECT_EQ(read_listed_order(doc, (*read)[1])["materials"]["x"][0], true);
  // With no keys kept an order is still listed, as an empty object.
  EXPECT_EQ(read_order_list(doc, &keep_none)->at(1).keys, Json::object());
}

// Malformed anywhere, kept or skipped, is malformed: the list is refused.
TEST(OrderList, RefusesMalformedText) {
  const char* bad[] = {
      "",
      "null",
      R"({"id": 1})",
      "[1,",
      "[1,]",
      "[1 2]",
      R"([{"id": 1,}])",
      R"([{"id" 1}])",
      R"([{id: 1}])",
      R"([{"skip": [1, 2}])",
      R"([{"skip": {"a": 1]}])",
      R"([{"skip": "unterminated}])",
      "[{\"skip\": \"raw\ncontrol\"}]",
      R"([{"skip": "\x"}])",
      R"([{"skip": "\u12G4"}])",
      R"([{"skip": 01}])",
      R"([{"skip": 1.}])",
      R"([{"skip": -}])",
      R"([{"skip": 1e}])",
      R"([{"skip": tru}])",
      R"([{"skip": nul}])",
      R"([{"id": 1}] trailing)",
      R"([{"id": 1}]])",
  };
  for (const char* doc : bad) {
    // Both filters are needed: keep_none sends the broken value through skip_value, keep_all
    // through value(), and each must refuse it.
    EXPECT_FALSE(read_order_list(doc, &keep_none)) << doc;
    EXPECT_FALSE(read_order_list(doc, &keep_all)) << doc;
  }
  // Nesting deeper than any answer is refused, not a stack overflow.
  std::string deep = "[{\"skip\": " + std::string(100000, '[') + std::string(100000, ']') + "}]";
  // The value is skipped, so the refusal comes at level 513, long before the 100000 brackets are
  // used up.
  EXPECT_FALSE(read_order_list(deep, &keep_none));
}

}  // namespace
}  // namespace orders
