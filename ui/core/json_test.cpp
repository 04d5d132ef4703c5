/*
 * Checks the record readers against one shared record that mixes key spellings, value types and
 * broken texts. Further tests cover parsing of malformed text and writing of strings that are not
 * valid UTF-8.
 */
#include "ui/core/json.hpp"

#include <gtest/gtest.h>

namespace {

// Each entry serves a case: both spellings of one key, a null beside a usable upper-case twin,
// numbers held as text, and lists held as text, one of them cut short.
const ui::Json kRec = ui::Json::parse(R"({
  "orderNumber": "A-1", "OrderNumber": "B-2", "Client": "ТОВ Етикет", "price": "12.5",
  "Qty": 3.9, "comma": "12,5", "bad": "12 кг", "nothing": null, "Nothing": "upper", "flag": "TRUE", "Done": true,
  "materialsJson": "[{\"id\":1}]", "broken": "[{", "list": [1, 2], "code": 360, "ratio": 4.5
})");

TEST(Json, LowerCaseKeyWinsThenUpperCase) {
  EXPECT_EQ(ui::jtext(kRec, "orderNumber"), "A-1");
  EXPECT_EQ(ui::jtext(kRec, "client"), "ТОВ Етикет");
  EXPECT_EQ(ui::jtext(kRec, "nothing"), "upper") << "null counts as missing";
  EXPECT_EQ(ui::jtext(kRec, "missing", "—"), "—");
  EXPECT_EQ(ui::jget_exact(kRec, "client"), nullptr);
}

TEST(Json, ReadersConvertWhereSensible) {
  EXPECT_EQ(ui::jtext(kRec, "code"), "360");
  EXPECT_EQ(ui::jtext(kRec, "ratio"), "4.5");
  EXPECT_EQ(ui::jnum(kRec, "price"), 12.5);
  EXPECT_EQ(ui::jnum(kRec, "comma", -1), 12.5) << "a decimal comma as people type it";
  EXPECT_EQ(ui::jnum(kRec, "bad", -1), -1) << "a text with a unit is no number";
  EXPECT_EQ(ui::jnum(kRec, "qty"), 3.9);
  EXPECT_EQ(ui::jint(kRec, "qty"), 3);
  // "A-1" is no number, so the fallback comes back rather than zero.
  EXPECT_EQ(ui::jint(kRec, "orderNumber", 7), 7);
  EXPECT_TRUE(ui::jbool(kRec, "flag"));
  EXPECT_TRUE(ui::jbool(kRec, "done"));
  EXPECT_EQ(ui::jarr(kRec, "list").size(), 2u);
  EXPECT_TRUE(ui::jarr(kRec, "orderNumber").empty());
  EXPECT_EQ(ui::jnested_list(kRec, "materialsJson").size(), 1u);
  EXPECT_TRUE(ui::jnested_list(kRec, "broken").empty());
  EXPECT_TRUE(ui::jtext(ui::Json::array(), "x").empty()) << "not an object";
}

TEST(Json, MalformedTextParsesToNothing) {
  EXPECT_FALSE(ui::parse_json("{\"a\":"));
  EXPECT_FALSE(ui::parse_json("<html>502</html>"));
  EXPECT_FALSE(ui::parse_json(""));
  ASSERT_TRUE(ui::parse_json("[]"));
}

TEST(Json, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  // "ї" cut after its first byte, and a lone surrogate as the page may pass it.
  ui::Json record{{"name", std::string("Київ").substr(0, 5)}, {"ink", "\xED\xB0\x80"}};
  // Keys come out sorted, so ink precedes name. The cut letter leaves one bad byte and one
  // replacement character; the three surrogate bytes are each replaced separately.
  EXPECT_EQ(ui::json_text(record),
            "{\"ink\":\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",\"name\":\"Ки\xEF\xBF\xBD\"}");
  EXPECT_EQ(ui::json_text(ui::Json{{"a", 1}}), R"({"a":1})");
}

}  // namespace
