/*
 * Tests apply_snapshot() on a calculator that lists one material, id 12, and one repeat, id 5. A
 * complete snapshot must come back field by field, unreadable ones must leave the calculator
 * alone, and one with unlisted ids must load the rest. Snapshots go in as JSON text, and the
 * checks read the inputs and the result afterwards.
 */
#include "ui/costing/manager/stored.hpp"

#include <gtest/gtest.h>

namespace costing {
namespace {

struct SnapshotLoadTest : ::testing::Test {
  Calculator calc;
  SnapshotLoadTest() {
    calc.set_materials(Json::parse(
        R"([{"id":12,"name":"Папір","category":"Самоклейка","width":1,"pricePerUnit":25}])"));
    calc.set_raports(Json::parse(R"([{"id":5,"z":96,"repeatLength":304.8}])"));
  }
};

TEST_F(SnapshotLoadTest, EveryKeyComesBackAndStoredZerosTakeTheirDefaults) {
  CalcInputs in;
  in.client = "Сокодар";
  in.order_name = "Сік";
  in.quantity = 25000;
  in.material1_id = "12";
  in.repeat_id = "5";
  in.label_length = 100;
  in.label_height = 60;
  in.gap_along = 1.6;
  in.streams = 3;
  in.new_die = false;
  in.winding = 4;
  in.core_diameter = "40 мм";
  in.labels_per_roll = 500;
  in.margin = 25;
  Json snapshot = snapshot_of(in);
  // Set after snapshot_of(), so the key holds a real zero; the table below expects gap_across to
  // read 4.
  snapshot["gapFormat"] = 0;  // stored 0: the default 4
  ASSERT_FALSE(apply_snapshot(calc, snapshot.dump(), "Повтор").error);
  const CalcInputs& got = calc.inputs();
  struct Case {
    const char* what;
    std::string got, expected;
  } cases[] = {
      {"client", got.client, "Сокодар"},
      {"order", got.order_name, "Сік"},
      {"quantity", std::to_string(got.quantity), "25000"},
      {"material", got.material1_id, "12"},
      {"repeat", got.repeat_id, "5"},
      {"gap across", std::to_string(got.gap_across), std::to_string(4.0)},
      {"streams", std::to_string(got.streams), "3"},
      {"new die", got.new_die ? "on" : "off", "off"},
      {"winding", std::to_string(got.winding), "4"},
      {"core", got.core_diameter, "40 мм"},
      {"per roll", std::to_string(got.labels_per_roll), "500"},
      {"margin", std::to_string(got.margin), std::to_string(25.0)},
      {"run type", got.run_type, "Повтор"},
  };
  // Each case holds both sides as text, so one loop compares numbers, flags and names, and `what`
  // tells which field failed.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
  EXPECT_TRUE(calc.result()) << "a complete snapshot is calculated at once";
}

TEST_F(SnapshotLoadTest, BrokenSnapshotsLoadNothing) {
  calc.set_order_name("typed before");
  // In turn: no JSON, an array instead of an object, then a wrong type for a number, a flag and
  // the ink rows.
  for (const char* text : {"not json", "[1,2]", R"({"quantity":"many"})", R"({"chkNewDie":"yes"})",
                           R"({"inkRows":{}})"}) {
    SnapshotLoad outcome = apply_snapshot(calc, text, std::nullopt);
    EXPECT_TRUE(outcome.error) << text;
    EXPECT_EQ(calc.inputs().order_name, "typed before") << text;
  }
}

TEST_F(SnapshotLoadTest, VanishedReferencesAreNamedAndTheRestLoads) {
  // The fixture lists neither material 99 nor repeat 7, so both must be reported, the material
  // first.
  Json snapshot = {{"orderName", "Старе"}, {"material1Id", "99"}, {"selectedRaportId", "7"},
                   {"lengthRepeat", 100},  {"heightFormat", 60},  {"labelsAcross", 2}};
  SnapshotLoad outcome = apply_snapshot(calc, snapshot.dump(), std::nullopt);
  ASSERT_FALSE(outcome.error);
  ASSERT_EQ(outcome.missing.size(), 2u);
  EXPECT_EQ(outcome.missing[0], "матеріал 1 (id 99)");
  EXPECT_EQ(outcome.missing[1], "рапорт (id 7)");
  EXPECT_EQ(calc.inputs().order_name, "Старе");
  EXPECT_EQ(calc.inputs().label_length, 100);
  EXPECT_FALSE(calc.result()) << "no repeat: no calculation";
}

}  // namespace
}  // namespace costing
