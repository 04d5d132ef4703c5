/*
 * Checks letter-case folding of names and the lookups of stages and statuses, including inputs
 * they must refuse.
 */
#include "common/order_status.hpp"

#include <gtest/gtest.h>

#include "common/letter_case.hpp"

namespace {

TEST(LetterCase, NamesMatchWithoutCaseAndBlanks) {
  EXPECT_EQ(common::match_key("  ТОВ «Агро-Їжа» Ltd\t"), "тов «агро-їжа» ltd");
  EXPECT_EQ(common::match_key("ҐЕНЕЗА Є"), "ґенеза є");
  // The last byte makes the whole text invalid, so even the well-formed À stays upper case.
  EXPECT_EQ(common::lower("ÀB\xff"), "Àb\xff") << "not UTF-8: only ASCII letters change";
  EXPECT_EQ(common::lower("x\xd0"), "x\xd0") << "a cut sequence is not UTF-8";
  EXPECT_EQ(common::match_key("   "), "");
}

TEST(OrderStatus, StagesByName) {
  EXPECT_EQ(common::stage_by_name("PRINT"), common::Stage::print);
  EXPECT_EQ(common::stage_by_name("slit"), common::Stage::slit);
  // This is the print stage's list segment, not its name.
  EXPECT_FALSE(common::stage_by_name("printing"));
  EXPECT_TRUE(common::is_status("План порізки"));
  EXPECT_FALSE(common::is_status("план порізки")) << "statuses are exact texts";
}

}  // namespace
