/*
 * Table-driven checks of the field rules that need no server: one table puts each value through
 * both numeric readers, the other puts whole records through check_fields. The row's name is
 * printed when a comparison fails, so a new case needs only a new row.
 */
#include "server/reference/fields.hpp"

#include <gtest/gtest.h>

namespace tevaro::reference {
namespace {

using nlohmann::json;

// Each value carries two expected results because the readers differ. "1e3" is 1000.0 as a number
// but no integer, since integer_value takes only a sign and digits from text. The twenty-digit
// text exceeds its limit of 15 digits, yet is still a finite double.
TEST(ReferenceFields, NumbersMayArriveAsText) {
  struct Case {
    const char* name;
    json value;
    std::optional<double> number;
    std::optional<std::int64_t> integer;
  } cases[] = {
      {"json integer", 360, 360.0, 360},
      {"json decimal", 4.5, 4.5, std::nullopt},
      {"integral decimal", 12.0, 12.0, 12},
      {"digits", "123", 123.0, 123},
      {"padded digits", " 123 ", 123.0, 123},
      {"decimal comma", "12,5", 12.5, std::nullopt},
      {"decimal point", "0.205", 0.205, std::nullopt},
      {"negative", "-3", -3.0, -3},
      {"exponent", "1e3", 1000.0, std::nullopt},
      {"two commas", "1,2,3", std::nullopt, std::nullopt},
      {"word", "abc", std::nullopt, std::nullopt},
      {"number then word", "12 шт", std::nullopt, std::nullopt},
      {"infinity", "inf", std::nullopt, std::nullopt},
      {"not a number", "nan", std::nullopt, std::nullopt},
      {"hex", "0x10", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt, std::nullopt},
      {"true", true, std::nullopt, std::nullopt},
      {"null", nullptr, std::nullopt, std::nullopt},
      {"array", json::array({1}), std::nullopt, std::nullopt},
      {"too many digits", "12345678901234567890", 12345678901234567890.0, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_value(c.value), c.number) << c.name;
    EXPECT_EQ(integer_value(c.value), c.integer) << c.name;
  }
}

// Blanks are settled before the kind is looked at: an empty rate passes although it is no number,
// while a name of three spaces counts as missing. "Name" must satisfy the rule for "name", so the
// key lookup has to ignore letter case.
TEST(ReferenceFields, RequiredAndOptionalFields) {
  const std::vector<Field> fields = {
      {"name", Kind::Text, true, "Вкажіть назву"},
      {"rate", Kind::Number, false, "Ставка має бути числом"},
      {"managerId", Kind::RecordId, false, "Менеджер має бути номером"},
      {"manual", Kind::Flag, false, "Ознака має бути true або false"},
  };
  struct Case {
    const char* name;
    json record;
    std::optional<std::string> refusal;
  } cases[] = {
      {"complete",
       {{"name", "A"}, {"rate", "12,5"}, {"managerId", 3}, {"manual", true}},
       std::nullopt},
      {"optional ones empty", {{"name", "A"}, {"rate", ""}, {"managerId", nullptr}}, std::nullopt},
      {"upper-case key", {{"Name", "A"}}, std::nullopt},
      {"name missing", {{"rate", 1}}, "Вкажіть назву"},
      {"name blank", {{"name", "   "}}, "Вкажіть назву"},
      {"name an object", {{"name", {{"x", 1}}}}, "Вкажіть назву"},
      {"rate a word", {{"name", "A"}, {"rate", "багато"}}, "Ставка має бути числом"},
      {"manager a decimal", {{"name", "A"}, {"managerId", 2.5}}, "Менеджер має бути номером"},
      {"flag as text", {{"name", "A"}, {"manual", "так"}}, "Ознака має бути true або false"},
  };
  for (const auto& c : cases) EXPECT_EQ(check_fields(c.record, fields), c.refusal) << c.name;
}

}  // namespace
}  // namespace tevaro::reference
