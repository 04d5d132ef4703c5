// What finishing a job counts: roll metres, allowed materials, bodies, remnants.
#include "ui/completion/rules.hpp"

#include <gtest/gtest.h>

namespace {

using completion::Json;

// Exercises the pure finishing rules on hand-made JSON, with no server or dialog. The print tests
// turn a roll answer into a row with scanned_roll, lower its consumed metres as an operator would,
// and pass the same row on to finish_print_body and print_remnants, so one set of figures is
// followed from scan to label. The slitting test filters a material list with return_materials,
// looks the job's material up among the survivors, and checks the width that converts metres into
// stock quantity. Jobs come from a small helper that stores the material list as serialized text
// inside the job and leaves the key out when the list is null. The tests share no state and may
// run in any order.
Json job_with(Json materials, std::string card = "") {
  Json job = {{"id", 5}, {"orderDetailsText", card}};
  if (!materials.is_null()) job["materialsJson"] = materials.dump();
  return job;
}

// Follows one partly used roll through the whole print path. The row is the only link between the
// steps: changing consumed is enough to change the body and the remnant label.
TEST(PrintRules, SquareMetreRollIsCountedInRunningMetresByItsWidth) {
  Json roll = {
      {"MaterialName", "Напівглянець / 0.33"}, {"CurrentQuantity", 500}, {"MaterialUnit", "м2"}};
  auto row = completion::scanned_roll(" ROLL-1 ", roll, "");
  // The blanks around the scanned code are trimmed, and the trimmed form is also what the body
  // sends.
  EXPECT_EQ(row.barcode, "ROLL-1");
  // 500 m² / 0.33 m is 1515.15..., kept to one decimal as 1515.2.
  EXPECT_DOUBLE_EQ(row.base_quantity, 1515.2);
  // A fresh row counts the whole roll as used until someone lowers the figure.
  EXPECT_DOUBLE_EQ(row.consumed, 1515.2);
  row.consumed = 1200;
  Json body = completion::finish_print_body(1100, {row});
  const Json& sent = body["ConsumedRolls"][0];
  // 1200 m × 0.33 m gives 396 m² in the roll's own unit; the linear figure is sent beside it
  // unconverted.
  EXPECT_DOUBLE_EQ(sent["ConsumedQuantity"].get<double>(), 396);
  EXPECT_DOUBLE_EQ(sent["ConsumedLinear"].get<double>(), 1200);
  EXPECT_DOUBLE_EQ(sent["BaseQty"].get<double>(), 1515.2);
  EXPECT_EQ(sent["Barcode"], "ROLL-1");
  // The total comes from the rows' consumed metres, not from the net 1100 passed in.
  EXPECT_DOUBLE_EQ(body["FactMeters"].get<double>(), 1200);
  auto remnants = completion::print_remnants({row});
  ASSERT_EQ(remnants.size(), 1u);
  // 1515.2 − 1200 leaves 315.2 running metres; the label stays in metres although the roll is
  // stocked by area.
  EXPECT_EQ(remnants[0].quantity_text, "315.2 пог.м");
  EXPECT_EQ(remnants[0].type_text, "РУЛОН (ЗАЛИШОК ДРУКУ)");
  EXPECT_EQ(remnants[0].name, "Напівглянець / 0.33");
}

TEST(PrintRules, AWholeRollIsWrittenOffExactly) {
  // 1000 m² at 0.7 m is 1428.6 m rounded; 1428.6 × 0.7 would ask 1000.02 m².
  auto row = completion::scanned_roll(
      "R", {{"MaterialName", "Плівка / 0.7"}, {"CurrentQuantity", 1000}, {"MaterialUnit", "м2"}},
      "");
  EXPECT_DOUBLE_EQ(row.base_quantity, 1428.6);
  // Only the roll's own-unit consumption is looked at here, so the net metres can be 0.
  auto sent = [](const completion::ScannedRoll& r) {
    return completion::finish_print_body(0, {r})["ConsumedRolls"][0]["ConsumedQuantity"]
        .get<double>();
  };
  EXPECT_DOUBLE_EQ(sent(row), 1000);
  row.consumed = 1428.5;
  // One decimetre below the base, the product is used again: 1428.5 × 0.7 = 999.95.
  EXPECT_DOUBLE_EQ(sent(row), 999.95);
  // 1000 m² at 0.45 m: 2222.2 m, all of it is still the whole roll.
  row = completion::scanned_roll(
      "R", {{"MaterialName", "Папір / 0.45"}, {"CurrentQuantity", 1000}, {"MaterialUnit", "м2"}},
      "");
  // Here rounding errs the other way: 2222.2 × 0.45 = 999.99, which would leave 0.01 m² on a
  // finished roll.
  EXPECT_DOUBLE_EQ(sent(row), 1000);
}

TEST(PrintRules, WidthAndUnitOfARoll) {
  struct Case {
    const char* name;
    Json roll;
    const char* card;
    double base, factor;
  } cases[] = {
      {"м.кв is square metres too",
       {{"materialName", "Папір / 0,5"}, {"currentQuantity", 100}, {"materialUnit", "м.кв"}},
       "",
       200,
       0.5},
      {"m2 in Latin letters",
       {{"MaterialName", "BOPP /0.25 м"}, {"CurrentQuantity", 10}, {"MaterialUnit", "m2"}},
       "",
       40,
       0.25},
      {"width from the card's format when the name has none",
       {{"MaterialName", "Термоеко"}, {"CurrentQuantity", 33}, {"MaterialUnit", "м2"}},
       "➤ Матеріал 1: Термоеко\nформат: 0,33 м\n",
       100,
       0.33},
      {"no width anywhere is 1",
       {{"MaterialName", "Термоеко"}, {"CurrentQuantity", 33}, {"MaterialUnit", "м2"}},
       "",
       33,
       1},
      {"kilograms are taken as metres",
       {{"MaterialName", "Плівка / 0.33"}, {"CurrentQuantity", 12.34}, {"MaterialUnit", "кг"}},
       "",
       12.3,
       1},
      {"no unit is running metres, no quantity 0", {{"MaterialName", "Плівка / 0.33"}}, "", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = completion::scanned_roll("R", c.roll, c.card);
    // The bases come from divisions such as 33 / 0.33, so they are compared with a tolerance.
    EXPECT_NEAR(row.base_quantity, c.base, 1e-9);
    EXPECT_NEAR(row.width_factor, c.factor, 1e-9);
  }
  // An answer without any fields still gives a row, with a placeholder name.
  EXPECT_EQ(completion::scanned_roll("R", Json::object(), "").material_name, "Невідомий матеріал");
}

TEST(PrintRules, MaterialCheck) {
  Json list = Json::array(
      {{{"MaterialName", "Напівглянець Raflatac / 0.33"}, {"SubstitutedMaterialName", "Термо ECO"}},
       {{"MaterialName", "Лак матовий УФ"}},
       {{"MaterialName", "Фарба Cyan"}}});
  auto allowed =
      completion::allowed_materials(job_with(list, "➤ Матеріал 1: PP White / 0.25\nінше"));
  // The card's material comes after the listed ones, lower-cased and cut before " / 0.25" with the
  // trailing blank removed.
  EXPECT_EQ(allowed.back(), "pp white");
  struct Case {
    const char* roll;
    bool passes;
  } cases[] = {
      {"Напівглянець Raflatac / 0.33", true},  // the same name
      {"напівглянець", true},                  // contained in a listed name
      {"Напівглянець Avery / 0.5", true},      // shares the first word
      {"термо eco", true},                     // the substitute
      {"PP White / 0.25", true},               // the card's first material
      {"Лак матовий УФ", false},               // varnishes never admit a roll
      {"Фарба Cyan", false},                   // neither do inks
      {"Крафт", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(completion::material_allowed(allowed, c.roll), c.passes) << c.roll;
  // Nothing listed and no card line: every roll is accepted.
  auto none = completion::allowed_materials(job_with(nullptr));
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(completion::material_allowed(none, "Що завгодно"));
}

TEST(PrintRules, RemnantsAboveFiveCentimetresOnly) {
  // The leftovers are 0.05, 0.1 and 0 m. The limit itself is excluded, so only the second roll
  // gets a label. The last field is the width; what the roll held stays 0 because remnants do not
  // need it.
  completion::ScannedRoll a{"A", "Папір", 100, 99.95, 1};
  completion::ScannedRoll b{"B", "Папір", 100, 99.9, 1};
  completion::ScannedRoll c{"C", "Папір", 100, 100, 1};
  auto labels = completion::print_remnants({a, b, c});
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].barcode, "B");
  EXPECT_EQ(labels[0].quantity_text, "0.1 пог.м");
}

TEST(SlitRules, ChoicesPreselectionAndWidth) {
  // Keys appear in both spellings, "id" and "Id", and both must be read. The ink falls out by its
  // category and the last entry by its lower-case first letter, leaving ids 2, 3 and 4 in their
  // original order.
  Json materials =
      Json::array({{{"id", 1}, {"name", "Фарба Cyan"}, {"category", "Фарби"}},
                   {{"id", 2}, {"name", "Напівглянець / 0.33"}, {"category", "Самоклейка"}},
                   {{"Id", 3}, {"Name", "BOPP білий"}, {"Category", "Плівка BOPP"}},
                   {{"id", 4}, {"name", "Крафт"}, {"category", "Папір"}},
                   {{"id", 5}, {"name", "Щось"}, {"category", "самоклейка"}}});
  auto choices = completion::return_materials(materials);
  ASSERT_EQ(choices.size(), 3u) << "category letter case matters";
  EXPECT_EQ(choices[1].id, 3);
  EXPECT_EQ(choices[1].name, "BOPP білий");
  EXPECT_EQ(completion::preselected_material(
                choices, job_with(Json::array({{{"MaterialName", "Напівглянець / 0.33"}}}))),
            2);
  EXPECT_EQ(completion::preselected_material(
                choices, job_with(Json::array({{{"MaterialName", "Напівглянець"}}}))),
            0)
      << "only an exact name preselects";
  EXPECT_EQ(completion::preselected_material(choices, job_with(nullptr)), 0);

  // A width that is missing, unreadable or zero falls back to 1, so metres are then taken over
  // unchanged instead of becoming 0.
  struct Case {
    const char* name;
    double factor;
  } widths[] = {{"Напівглянець / 0.33", 0.33},
                {"Папір / 0,5 м", 0.5},
                {"Крафт", 1},
                {"Дивний / ширина", 1},
                {"Нуль / 0", 1}};
  for (const Case& w : widths)
    EXPECT_DOUBLE_EQ(completion::slit_width_factor(w.name), w.factor) << w.name;

  // Two remnants of the same material give two entries in the order given: 120 m becomes 39.6 and
  // 80 m becomes 26.4.
  Json body = completion::remnant_rolls_body(2, 0.33, {120, 80});
  ASSERT_EQ(body.size(), 2u);
  EXPECT_DOUBLE_EQ(body[0]["InitialQuantity"].get<double>(), 120 * 0.33);
  EXPECT_DOUBLE_EQ(body[1]["CurrentQuantity"].get<double>(), 80 * 0.33);
  EXPECT_EQ(body[0]["MaterialId"], 2);
  EXPECT_EQ(body[0]["Status"], "На складі");
}

}  // namespace
