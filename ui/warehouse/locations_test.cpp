// Locations and rolls: where a name puts a location, which rolls each view
// shows, the chip tints and the barcode of a new location.
#include "ui/warehouse/locations.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

using ui::Json;
using warehouse::Tint;

// A missing or non-numeric shelf or place counts as 1, so "D" and "A-x-y" both land on shelf 1,
// place 1. Blanks around the rack are dropped, and parts after the third are ignored.
TEST(Locations, NamesGiveRackShelfAndPlace) {
  struct Case {
    const char* name;
    const char* rack;
    int shelf, place;
  } cases[] = {
      {"D-2-1", "D", 2, 1},  {"D", "D", 1, 1},     {" B -3", "B", 3, 1},
      {"D-2-01", "D", 2, 1}, {"A-x-y", "A", 1, 1}, {"C-10-4-extra", "C", 10, 4},
      {"", "", 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = warehouse::spot_of(c.name);
    EXPECT_EQ(s.rack, c.rack);
    EXPECT_EQ(s.shelf, c.shelf);
    EXPECT_EQ(s.place, c.place);
  }
}

// "D-2-1" and "D-2-01" are different names although both give the same spot, so the duplicate
// check must compare the text and not the parsed position.
TEST(Locations, DuplicatesByCaseOrBlanksButNotByLeadingZero) {
  std::vector<Json> locations = {{{"Id", 1}, {"Name", "D-2-1"}}};
  EXPECT_TRUE(warehouse::name_taken(locations, "d-2-1"));
  EXPECT_TRUE(warehouse::name_taken(locations, "  D-2-1 "));
  EXPECT_FALSE(warehouse::name_taken(locations, "D-2-01"));
  // Both spellings of the key, "name" and "Name", are read. Racks come back sorted with capitals
  // first, and "B" and "b" stay two racks even though the duplicate check ignores case.
  EXPECT_EQ(warehouse::racks_of({{{"name", "b-1"}}, {{"Name", "A-1"}}, {{"Name", "B-2"}}}),
            (std::vector<std::string>{"A", "B", "b"}));
}

TEST(Locations, RollTableSelectionRules) {
  std::vector<Json> locations = {{{"Id", 1}, {"Name", "A-1-1"}}, {{"Id", 2}, {"Name", "B-1-1"}}};
  std::vector<Json> rolls = {
      {{"Barcode", "ROLL-1"}, {"MaterialName", "Папір"}, {"RackId", 1}, {"Status", "На складі"}},
      {{"Barcode", "ROLL-2"},
       {"MaterialName", "Плівка"},
       {"RackId", 1},
       {"Status", "У виробництві"}},
      {{"Barcode", "ROLL-3"}, {"MaterialName", "Фольга"}, {"RackId", 2}, {"Status", "На складі"}},
      {{"Barcode", "ROLL-4"},
       {"MaterialName", "Папір"},
       {"RackId", nullptr},
       {"Status", "На складі"}},
  };
  // Reduces the returned pointers to barcodes so that both the choice of rolls and their order are
  // compared.
  auto codes = [&](std::optional<std::int64_t> loc, const std::string& rack,
                   std::string_view search) {
    std::vector<std::string> out;
    for (const Json* r : warehouse::table_rolls(rolls, locations, loc, rack, search))
      out.push_back((*r)["Barcode"]);
    return out;
  };
  EXPECT_EQ(codes(1, "A", ""), (std::vector<std::string>{"ROLL-1", "ROLL-2"})) << "any status";
  EXPECT_EQ(codes(std::nullopt, "B", ""), std::vector<std::string>{"ROLL-3"});
  // ROLL-1 and ROLL-4 are both "Папір"; the lower-case search matches them, and the rack filter
  // then drops ROLL-4 because its RackId is null.
  EXPECT_EQ(codes(std::nullopt, "A", "папір"), std::vector<std::string>{"ROLL-1"})
      << "a roll without a location is left out while a rack is chosen";
  EXPECT_EQ(codes(std::nullopt, "", "roll-4"), std::vector<std::string>{"ROLL-4"});
  EXPECT_EQ(codes(std::nullopt, "", "   ").size(), 4u) << "a blank search keeps all";

  auto on = warehouse::rolls_on(rolls, 1);
  // Must stop the test on failure, since the next check reads the first element.
  ASSERT_EQ(on.size(), 1u) << "a roll in production is not on the card";
  EXPECT_EQ((*on[0])["Barcode"], "ROLL-1");
}

// "HERMA плівка" is amber while "Плівка BOPP" is blue, so the amber words have to be tried before
// the film words.
TEST(Locations, ChipTintsFirstMatchWins) {
  struct Case {
    const char* name;
    Tint tint;
  } cases[] = {{"Папір Напівглянець", Tint::amber}, {"HERMA плівка", Tint::amber},
               {"Плівка BOPP", Tint::blue},         {"Supp", Tint::blue},
               {"Фольга золото", Tint::grey},       {"Фарба Cyan", Tint::purple},
               {"Color Black", Tint::purple},       {"Картон", Tint::neutral}};
  for (const auto& c : cases) EXPECT_EQ(warehouse::chip_tint(c.name), c.tint) << c.name;
}

TEST(Locations, NewBarcodesAreRackAndEightUpperHexDigits) {
  // The first byte is below 0x10 to prove that its leading zero is kept: 0x0a must print as "0A",
  // or the code would have seven digits.
  const unsigned char bytes[4] = {0x0a, 0xbc, 0xde, 0xf1};
  EXPECT_EQ(warehouse::rack_barcode(bytes), "RACK-0ABCDEF1");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    auto code = warehouse::new_rack_barcode();
    ASSERT_TRUE(code);
    EXPECT_TRUE(std::regex_match(*code, std::regex("RACK-[0-9A-F]{8}"))) << *code;
    seen.insert(*code);
  }
  // Fifty draws from 2^32 values practically never repeat, so 46 distinct codes is a loose bound
  // that a constant or a short cycle would still fail.
  EXPECT_GT(seen.size(), 45u) << "drawn at random";
}

}  // namespace
