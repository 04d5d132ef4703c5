/*
 * Checks the prepress rules with tables of inputs and expected results, one test per rule or
 * closely tied pair. Each table loop sets a SCOPED_TRACE, so a failure names the row it came from.
 * Inputs are small JSON values or strings built in place, with Cyrillic among them because the
 * labels, ink words and placeholders are Ukrainian.
 */
#include "ui/prepress/prepress_rules.hpp"

#include <gtest/gtest.h>

#include "ui/core/encoding.hpp"

namespace prepress {
namespace {

// Reduces stations to their ink names, so a table row can state its expectation as a plain list.
std::vector<std::string> inks(const std::vector<Station>& stations) {
  std::vector<std::string> out;
  for (const auto& s : stations) out.push_back(s.ink);
  return out;
}

// The rows walk down the fallback chain: own stations, then ink-like materials, then one empty
// station, which shows up as a single "" ink. Broken JSON in either field must move on to the next
// source and not fail.
TEST(InitialStations, TheOrdersOwnThenItsInksThenOneEmpty) {
  const std::string materials =
      R"([{"materialName":"PP білий / 0.330","linearMeters":1200},
          {"materialName":"Cyan Flexo"},{"materialName":"Лак UV глянець"},
          {"materialName":"Клей"}])";
  struct Case {
    const char* name;
    ui::Json order;
    std::vector<std::string> inks;
  } cases[] = {
      {"own stations",
       {{"colorsJson",
         R"([{"StationNumber":1,"InkName":"Black"},{"stationNumber":2,"inkName":"P 185"}])"},
        {"materialsJson", materials}},
       {"Black", "P 185"}},
      {"empty list falls to the materials",
       {{"colorsJson", "[]"},
        {"materialsJson",
         R"([{"materialName":"Папір"},{"materialName":"Cyan"},{"materialName":"Лак матовий"}])"}},
       {"Cyan", "Лак матовий"}},
      {"unreadable stations fall to the materials",
       {{"colorsJson", "[{broken"}, {"materialsJson", materials}},
       {"Cyan Flexo", "Лак UV глянець", "Клей"}},
      {"no ink among the materials", {{"materialsJson", R"([{"materialName":"Папір"}])"}}, {""}},
      {"nothing readable", {{"colorsJson", "oops"}, {"materialsJson", "{"}}, {""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto stations = initial_stations(c.order);
    EXPECT_EQ(inks(stations), c.inks);
    auto saved = stations_json(stations);
    // The length comes from the saved list, so the check holds for rows with one, two or three
    // stations.
    for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i]["StationNumber"], i + 1);
  }
}

// The blanks around " Black " and " M-7 " are removed on saving, and the incoming number 4 becomes
// 1 because stations are numbered by position.
TEST(InitialStations, KeepsMountingCoverageAndAniloxAndSavesThemTrimmed) {
  ui::Json order = {{"colorsJson",
                     R"([{"StationNumber":4,"InkName":" Black ","ProtocolNumber":" M-7 ",
                          "CoveragePercent":10,"coveragePercent":35,"AniloxId":3}])"}};
  auto stations = initial_stations(order);
  ASSERT_EQ(stations.size(), 1u);
  EXPECT_EQ(stations[0].coverage, 35);  // the lower-case key wins
  EXPECT_EQ(stations[0].anilox, 3);
  EXPECT_EQ(stations_json(stations),
            ui::Json::parse(R"([{"StationNumber":1,"InkName":"Black","ProtocolNumber":"M-7",
                                  "CoveragePercent":35,"AniloxId":3}])"));
}

// "1024-7/2" loses its "/2" because the part before it has digits on both sides of the dash.
// "A-15/2" begins with a letter and is kept whole. The last row pins the double underscore that
// arises when the number ends in a blank.
TEST(UploadOrderNumber, LeadingNumberPartThenNameWithBlanksAsUnderscores) {
  struct Case {
    const char* number;
    const char* name;
    const char* expected;
  } cases[] = {
      {"1024-7/2", "Milk label", "1024-7_Milk_label"},
      {"1024-7", "Молоко  2,5%", "1024-7_Молоко_2,5%"},
      {"12-3-4", "A", "12-3_A"},
      {"A-15/2", "Етикетка", "A-15/2_Етикетка"},
      {"1024-", "x", "1024-_x"},
      {" 7-1 ", "a\tb ", "7-1__a_b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(upload_order_number(c.number, c.name), c.expected);
  }
  EXPECT_EQ(upload_client_name(""), "Без_Клієнта");
  EXPECT_EQ(upload_client_name("ТОВ Молоко"), "ТОВ Молоко");
}

TEST(MockupText, PdfByNameInAnyCaseElsePlainBase64) {
  // The same bytes go into all three files, so the differing results can come only from the file
  // name.
  ui::Bytes bytes = {'%', 'P', 'D', 'F'};
  EXPECT_EQ(mockup_text({"МАКЕТ.PDF", "application/pdf", bytes}), "PDF:JVBERg==");
  EXPECT_EQ(mockup_text({"m.Pdf", "", bytes}), "PDF:JVBERg==");
  EXPECT_EQ(mockup_text({"m.png", "image/png", bytes}), "JVBERg==");
  EXPECT_TRUE(is_pdf_mockup("PDF:abc"));
  // Here the text has no prefix and is recognised by its Base64 beginning alone.
  EXPECT_TRUE(is_pdf_mockup("JVBERi0xLjQ="));
  EXPECT_FALSE(is_pdf_mockup("iVBORw0KGgo="));
}

TEST(FullSize, DataUrlsByTheirHeaderOtherTextsByTheMockupRule) {
  struct Case {
    std::string text;
    // An empty type marks a text that must not decode: a data URL with no comma, or a payload that
    // is not Base64.
    std::optional<std::string> type;
    std::string bytes;
  } cases[] = {
      {"data:image/jpeg;base64,/9j/", "image/jpeg", "\xff\xd8\xff"},
      {"data:application/pdf;base64,JVBERg==", "application/pdf", "%PDF"},
      {"PDF:JVBERg==", "application/pdf", "%PDF"},
      {"JVBERi0=", "application/pdf", "%PDF-"},
      {"iVBORw==", "image/png", "\x89PNG"},
      {"data:image/png;base64", std::nullopt, ""},
      {"PDF:###", std::nullopt, ""},
      {"не base64", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto got = full_size(c.text);
    // Has to be an ASSERT: with only one side filled, the code below would read an empty optional.
    ASSERT_EQ(got.has_value(), c.type.has_value());
    if (!got) continue;
    EXPECT_EQ(got->media_type, *c.type);
    EXPECT_EQ(std::string(got->bytes.begin(), got->bytes.end()), c.bytes);
  }
}

// The second row leaves out the colon, changes letter case and ends its line with "\r\n"; the
// third puts the value on the line after the label. The "Новий штамп" and "Існуючий" rows have a
// costing line that names no die.
TEST(DieNumber, FromTheCardLabelElseTheCostingLine) {
  struct Case {
    const char* card;
    const char* die;
  } cases[] = {
      {"Клієнт: X\nНомер штанця: 00241 z88 279x77\nТираж", "00241 z88 279x77"},
      {"номер ШТАНЦЯ 00241\r\nінше", "00241"},
      {"Номер штанця:\n  00777  \nінше", "00777"},
      {"➤ Висічний ніж: 00241 z88 279x77\n➤ Кількість", "00241 z88 279x77"},
      {"➤ Висічний ніж: Новий штамп\n", kDieNotFound},
      {"➤ Висічний ніж: Існуючий\n", kDieNotFound},
      {"", kDieNotFound},
      {"Штанц не вказано", kDieNotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.card);
    EXPECT_EQ(die_number(c.card), c.die);
  }
}

TEST(FindDie, SameNameOrTheNumberBeginsWithIt) {
  // The order of the list matters. Id 1 has an empty name, which must be passed over, and id 2
  // stands before id 3, so the full number "00241 z88 279x77" finds id 2 by prefix.
  auto dies = ui::Json::parse(R"([{"id":1,"name":""},{"id":2,"name":" 00241 Z88 "},
                                  {"id":3,"name":"00241 z88 279x77"},{"id":4,"name":"00300"}])");
  struct Case {
    const char* number;
    int id;
  } cases[] = {{"00241 z88", 2}, {"00241 z88 279x77", 2}, {"00300", 4}, {"0030", 0}, {"", 0}};
  // Id 0 stands for no match. "0030" finds nothing because a die's name may begin the number, but
  // the number may not merely begin the name.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    const ui::Json* d = find_die(dies, c.number);
    EXPECT_EQ(d ? (*d)["id"].get<int>() : 0, c.id);
  }
}

TEST(Deadline, TodayAndTomorrowAreSoonYesterdayIsOverdue) {
  // Half an hour before midnight, so a rule that counted elapsed hours instead of calendar days
  // would class some of these dates differently.
  ui::LocalDateTime now{2026, 12, 20, 23, 30, 0};
  struct Case {
    const char* date;
    Deadline expected;
  } cases[] = {{"2026-12-19", Deadline::overdue},
               {"2026-12-20", Deadline::soon},
               {"2026-12-21T00:00:00", Deadline::soon},
               {"2026-12-22", Deadline::later},
               {"", Deadline::none},
               {"скоро", Deadline::none}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    EXPECT_EQ(deadline_of({{"desiredShipDate", c.date}}, now), c.expected);
  }
}

}  // namespace
}  // namespace prepress
