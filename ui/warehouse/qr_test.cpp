// The coded label element: a level-H symbol drawn without quiet zone.
#include "ui/warehouse/qr.hpp"

#include <gtest/gtest.h>

#include <regex>

namespace {

// The error-correction level written in the symbol's own format bits
// (the copy beside the top-left finder): 0 M, 1 L, 2 H, 3 Q.
int format_level(const warehouse::QrSymbol& s) {
  int bit14 = s.at(0, 8), bit13 = s.at(1, 8);
  return ((bit14 ^ 1) << 1) | (bit13 ^ 0);
}

TEST(QrLabel, SymbolsAreLevelHWithTheFinderInTheCorner) {
  for (const char* text : {"RACK-0A1B2C3D", "ROLL-20261221-000042", "Стелаж D-2-1"}) {
    SCOPED_TRACE(text);
    auto s = warehouse::qr_symbol(text);
    ASSERT_TRUE(s);
    EXPECT_EQ(format_level(*s), 2) << "level H";
    // No quiet zone: the finder's dark ring starts at the very first module.
    for (int i = 0; i < 7; ++i) {
      EXPECT_TRUE(s->at(i, 0));
      EXPECT_TRUE(s->at(0, i));
    }
    EXPECT_FALSE(s->at(1, 1));
  }
  // 13 alphanumeric characters fit version 1 at every level but H.
  EXPECT_EQ(warehouse::qr_symbol("RACK-0A1B2C3D")->size, 25);
  EXPECT_FALSE(warehouse::qr_symbol(std::string(4000, 'x'))) << "too long for any symbol";
}

TEST(QrLabel, ThePathCoversExactlyTheDarkModules) {
  auto s = *warehouse::qr_symbol("ROLL-77");
  std::vector<char> drawn(s.dark.size(), 0);
  std::string d = warehouse::qr_path(s);
  std::regex run(R"(M(\d+) (\d+)h(\d+)v1h-(\d+)z)");
  for (auto it = std::sregex_iterator(d.begin(), d.end(), run); it != std::sregex_iterator();
       ++it) {
    int x = std::stoi((*it)[1]), y = std::stoi((*it)[2]), w = std::stoi((*it)[3]);
    for (int i = 0; i < w; ++i) {
      auto at = static_cast<std::size_t>(y * s.size + x + i);
      EXPECT_EQ(drawn[at], 0) << "drawn twice";
      drawn[at] = 1;
    }
  }
  EXPECT_EQ(drawn, s.dark);
  auto element = warehouse::qr_element("ROLL-77", 170);
  ASSERT_FALSE(element.children().empty());
  const ui::Node& square = element.children().front();
  EXPECT_EQ(*square.attr("width"), "170");
  EXPECT_EQ(*square.attr("viewBox"), "0 0 " + std::to_string(s.size) + " " + std::to_string(s.size))
      << "the symbol fills the square";
}

}  // namespace
