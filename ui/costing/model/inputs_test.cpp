/*
 * Checks how snapshots are read and written, how the colour count drives rows and plates, and how
 * reference records, machine choice and the euro rate are resolved. Each test builds its own JSON
 * or structs in memory and shares no state with the others. Within the colour count, machine
 * choice and euro rate tests the steps build on each other, so their order matters.
 */
#include "ui/costing/model/inputs.hpp"

#include <gtest/gtest.h>

#include "ui/costing/model/reference.hpp"

namespace costing {
namespace {

// Covers the mode in which a stored zero or empty text means "not entered"; the expected figures
// are the initial values in `CalcInputs`.
TEST(Snapshot, StoredZerosComeBackAsDefaultsWhenLoadingADraft) {
  auto snap = Json::parse(
      R"({"gapFormat":0,"marginPercent":0,"quantity":0,"labelsAcross":0,"orthotecScreenCov":0,
                             "chkNewDie":false,"windingOrientation":0,"coreDiameter":"","selectedRaportId":""})");
  CalcInputs in = inputs_from_snapshot(snap, StoredZero::TakesDefault);
  EXPECT_EQ(in.gap_across, 4);
  EXPECT_EQ(in.margin, 30);
  EXPECT_EQ(in.quantity, 10000);
  EXPECT_EQ(in.streams, 1);
  // 20 and not 1: the zero is replaced by the default before the lower bound of 1 is applied.
  EXPECT_EQ(in.screen_coverage, 20);
  EXPECT_FALSE(in.new_die);  // a stored false stays false
  EXPECT_EQ(in.winding, 1);
  EXPECT_EQ(in.core_diameter, "76 мм");
}

// The same zeros as for a draft, now expected to survive.
TEST(Snapshot, KeptZerosAreTakenLiterally) {
  auto snap = Json::parse(R"({"gapFormat":0,"marginPercent":0,"quantity":0,"labelsAcross":0})");
  CalcInputs in = inputs_from_snapshot(snap, StoredZero::Kept);
  EXPECT_EQ(in.gap_across, 0);
  EXPECT_EQ(in.margin, 0);
  EXPECT_EQ(in.quantity, 0);
  // Reading does not lift this to 1, although 0 streams lie outside the field's range.
  EXPECT_EQ(in.streams, 0);
  EXPECT_TRUE(in.new_die);  // missing: on
}

// Mixes numbers, numeric texts and unusable values in one record, as ids and figures may arrive in
// either form.
TEST(Snapshot, ReadsTextIdsNumericTextsAndInkRows) {
  auto snap = Json::parse(
      R"({"selectedClient":"ТОВ Сік","orderName":"Сік","quantity":"25000","material1Id":12,
      "selectedRaportId":"5","lengthRepeat":"100.5","heightFormat":60,"labelsPerRoll":0,"tubePrice":"abc",
      "chkOrthotecScreen":true,"orthotecScreenMeshId":"4","runType":"Повтор",
      "inkRows":[{"inkId":"7","aniloxId":3,"coverage":0},{"inkId":"","aniloxId":"","coverage":"x"},"bad"]})");
  CalcInputs in = inputs_from_snapshot(snap, StoredZero::TakesDefault);
  EXPECT_EQ(in.client, "ТОВ Сік");
  EXPECT_EQ(in.quantity, 25000);
  EXPECT_EQ(in.material1_id, "12");
  EXPECT_EQ(in.repeat_id, "5");
  EXPECT_DOUBLE_EQ(in.label_length, 100.5);
  // A stored 0 labels per roll takes the default.
  EXPECT_EQ(in.labels_per_roll, 1000);
  // "abc" holds no number, so the price falls to the default as a missing one would.
  EXPECT_EQ(in.tube_price, 70);
  EXPECT_TRUE(in.screen);
  EXPECT_EQ(in.screen_mesh_id, "4");
  EXPECT_EQ(in.run_type, "Повтор");
  // Three entries give two rows because the text "bad" is not an object. The assertion stops the
  // test here if the size is wrong, before the rows are indexed.
  ASSERT_EQ(in.ink_rows.size(), 2u);
  EXPECT_EQ(in.ink_rows[0].anilox_id, "3");
  EXPECT_EQ(in.ink_rows[0].coverage, 1);   // below 1 becomes 1
  EXPECT_EQ(in.ink_rows[1].coverage, 50);  // invalid becomes 50
}

// These two fields have no snapshot key, so an empty snapshot has to leave them as `base` set
// them.
TEST(Snapshot, InputsOutsideTheSnapshotKeepTheirValues) {
  CalcInputs base;
  base.slitting_on = false;
  base.include.die = false;
  CalcInputs in = inputs_from_snapshot(Json::object(), StoredZero::TakesDefault, base);
  EXPECT_FALSE(in.slitting_on);
  EXPECT_FALSE(in.include.die);
}

// The values compared are non-zero, since reading with `TakesDefault` would replace a zero. Most
// also differ from the defaults, so a key lost on the way would show.
TEST(Snapshot, RoundTripsThroughItsOwnForm) {
  CalcInputs in;
  in.client = "Клієнт";
  in.material1_id = "12";
  in.label_length = 100;
  in.label_height = 60;
  in.gap_across = 3;
  in.streams = 2;
  // One row with `colors` still 0: the rows are stored and read back independently of the count.
  in.ink_rows = {{"7", "3", 40}};
  in.new_die = false;
  in.die_name = "Штанець";
  in.winding = 6;
  CalcInputs back = inputs_from_snapshot(snapshot_of(in), StoredZero::TakesDefault);
  EXPECT_EQ(back.client, in.client);
  EXPECT_EQ(back.material1_id, "12");
  EXPECT_EQ(back.gap_across, 3);
  EXPECT_EQ(back.streams, 2);
  EXPECT_EQ(back.ink_rows.size(), 1u);
  EXPECT_EQ(back.ink_rows[0].coverage, 40);
  EXPECT_FALSE(back.new_die);
  EXPECT_EQ(back.die_name, "Штанець");
  EXPECT_EQ(back.winding, 6);
  EXPECT_FALSE(is_older_snapshot(snapshot_of(in)));
  EXPECT_TRUE(is_older_snapshot(Json::parse(R"({"Quantity":1})")));
}

// One `in` runs through all the steps, so each expectation depends on the calls before it.
TEST(ColourCount, StationsFollowAndPlatesAreNeverLowered) {
  CalcInputs in;
  EXPECT_FALSE(set_colour_count(in, 4, 8));
  in.ink_rows[3].ink_id = "7";
  EXPECT_EQ(in.ink_rows.size(), 4u);
  EXPECT_EQ(in.new_cliches, 4);
  EXPECT_EQ(in.ink_rows[0].coverage, 50);

  EXPECT_FALSE(set_colour_count(in, 2, 8));  // the last two rows go, plates stay
  EXPECT_EQ(in.ink_rows.size(), 2u);
  EXPECT_EQ(in.new_cliches, 4);
  // Growing from 2 to 3 rows needs no new plates, since 4 are already there.
  EXPECT_FALSE(set_colour_count(in, 3, 8));
  EXPECT_EQ(in.ink_rows.size(), 3u);
  EXPECT_TRUE(in.ink_rows[2].ink_id.empty());  // a fresh row, not the one cut before
  EXPECT_EQ(in.new_cliches, 4);

  EXPECT_TRUE(set_colour_count(in, 9, 8));  // above the profile's limit: set back
  EXPECT_EQ(in.colors, 8);
  EXPECT_EQ(in.ink_rows.size(), 8u);
  // The plates rise from 4 to the clamped count of 8, not to the 9 asked for.
  EXPECT_EQ(in.new_cliches, 8);
  EXPECT_TRUE(set_colour_count(in, 11, std::nullopt));  // no maxColors: 10
  EXPECT_EQ(in.colors, 10);
  EXPECT_EQ(too_many_colours_message(8),
            "Кількість фарб не може бути більшою, ніж вказано в профілі машини (8)!");
}

TEST(Reference, ReadsEitherCaseAndNumericTexts) {
  // The four arrays are, in order, machine profiles, materials, aniloxes and repeats. Their keys
  // mix both capitalisations, sometimes within one record.
  auto ref = CostingReference::from_json(
      Json::parse(R"([{"Id":4,"MachineName":"Slit","Category":"Порізка","SlitterSpeed1":"70"}])"),
      Json::parse(R"([{"id":"12","Name":"Папір","pricePerUnit":"25.5","thickness":null}])"),
      Json::parse(R"([{"id":3,"lineature":400,"Volume":"3.5"}])"),
      Json::parse(R"([{"id":5,"Z":"96","repeatLength":304.8}])"));
  ASSERT_EQ(ref.profiles.size(), 1u);
  EXPECT_EQ(ref.profiles[0].kind(), MachineKind::Slitting);
  EXPECT_EQ(ref.profiles[0].slitter_speed1, 70);
  EXPECT_EQ(ref.material("12")->price_per_unit, 25.5);
  // A null thickness has to stay "no value" and not turn into 0.
  EXPECT_FALSE(ref.material("12")->thickness.has_value());
  EXPECT_EQ(ref.anilox("3")->volume, 3.5);
  EXPECT_EQ(ref.repeat("5")->z, 96);
  // An empty id means nothing was chosen, so it finds no record.
  EXPECT_EQ(ref.material(""), nullptr);
  // The name lookup ignores case and outer spaces. Pointers are compared, so it must be the very
  // same record and not an equal one.
  EXPECT_EQ(ref.material_named("  ПАПІР "), ref.material("12"));
}

// The ids are listed out of order (7, 3, 1), so the choice has to follow category and id and not
// the place in the list.
TEST(Reference, MachineChoiceAndFinancialSource) {
  auto profiles = CostingReference::from_json(Json::parse(R"([
      {"id":7,"machineName":"Slit","category":"Порізка"},
      {"id":3,"machineName":"Press A"},
      {"id":1,"machineName":"Orthotec","category":"Пост-обробка","euroRate":44}])"),
                                              Json(), Json(), Json())
                      .profiles;
  MachineChoice m = default_machines(profiles);
  EXPECT_EQ(m.print.id, 3);  // no category counts as a press
  EXPECT_EQ(m.post_press->id, 1);
  EXPECT_EQ(m.slitting->id, 7);
  EXPECT_EQ(m.finance.id, 1);  // constants live in profile 1, whatever its kind

  // Removes the last entry, id 1, which was both the post-press machine and the source of the
  // constants.
  profiles.pop_back();
  EXPECT_EQ(default_machines(profiles).finance.id, 3);  // else the first press
  EXPECT_FALSE(default_machines(profiles).post_press.has_value());
  // With no profiles at all a built-in one fills the print and finance places.
  MachineChoice builtin = default_machines({});
  EXPECT_EQ(builtin.print.machine_name, "Orthotec");
  EXPECT_EQ(builtin.finance.cliche_price_cm2, 0.74);
}

// Walks through the four outcomes: the rate passed in, the fallback without one, the manual rate,
// and the fallback for a manual rate of 0.
TEST(Reference, EffectiveEuroRate) {
  MachineProfile finance;
  finance.euro_rate = 45;
  EXPECT_EQ(effective_euro_rate(finance, 41.2), 41.2);  // manual flag off: NBU
  // The profile's own 45 is not used while the manual flag is off, even when no other rate is
  // there.
  EXPECT_EQ(effective_euro_rate(finance, std::nullopt), 43);
  finance.use_manual_euro_rate = true;
  EXPECT_EQ(effective_euro_rate(finance, 41.2), 45);
  finance.euro_rate = 0;
  // With the flag on, a zero rate does not go back to the 41.2 passed in.
  EXPECT_EQ(effective_euro_rate(finance, 41.2), 42.5);
}

}  // namespace
}  // namespace costing
