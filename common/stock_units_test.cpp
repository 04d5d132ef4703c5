/*
 * Pins down how unit spellings are classified and how quantities convert between kilograms, area
 * and length. The tests loop over tables of cases. The roll table sends each row through
 * roll_basis and then measure_roll, while stock balances need a single call. Rows with a thickness
 * also depend on the mass-per-area rule, so a change there can fail them.
 */
#include "common/stock_units.hpp"

#include <gtest/gtest.h>

namespace common {
namespace {

using nlohmann::json;

TEST(StockUnits, SquareMetresHaveSeveralSpellings) {
  struct Case {
    const char* unit;
    StockUnit expected;
  };
  const Case cases[] = {
      {"м2", StockUnit::SquareMetres},   {"м.кв", StockUnit::SquareMetres},
      {"М.КВ", StockUnit::SquareMetres}, {"кв.м.", StockUnit::SquareMetres},
      {"m2", StockUnit::SquareMetres},   {"м²", StockUnit::SquareMetres},
      {"кг", StockUnit::Kilograms},      {"КГ", StockUnit::Kilograms},
      {"kg", StockUnit::Kilograms},      {"м", StockUnit::Other},
      {"шт", StockUnit::Other},          {"л", StockUnit::Other},
  };
  for (const auto& c : cases) EXPECT_EQ(stock_unit(c.unit), c.expected) << c.unit;
  EXPECT_EQ(roll_unit_text("м.кв"), "м2");
  EXPECT_EQ(roll_unit_text("Кг"), "кг");
  // Pieces are neither kilograms nor square metres, so the text comes back unchanged.
  EXPECT_EQ(roll_unit_text("шт"), "шт");
}

// Each row ends with the quantity and the expected kilograms, square metres and running metres.
// For 10 kg at 0.02 kg/m² the area is 10 / 0.02 = 500 m², and at 0.5 m wide the length is 500 /
// 0.5 = 1000 m.
TEST(RollMeasures, EachUnitConvertsByWidthAndMassPerArea) {
  struct Case {
    const char* name;
    json roll;
    json material;  // null: not found
    double quantity, kg, m2, linear;
  };
  const json none = nullptr;
  // Two rows fix results of the mass rule. The one that falls through to the material expects 8 kg
  // for 100 m², so its thickness of 80 must become 0.08 kg/m². The BOPP row expects 500 m² from
  // 9.1 kg, so a thickness of 20 must become 0.0182 kg/m².
  const Case cases[] = {
      {"kilograms, thickness 0: no area, no length",
       {{"MaterialUnit", "кг"}, {"MaterialWidth", 0.33}},
       none,
       50,
       50,
       0,
       0},
      {"kilograms with thickness and width",
       {{"MaterialUnit", "кг"}, {"MaterialWidth", 0.5}, {"MaterialThickness", 0.02}},
       none,
       10,
       10,
       500,
       1000},
      {"square metres, width 0: full area, no length",
       {{"MaterialUnit", "м2"}, {"MaterialThickness", 0.08}},
       none,
       500,
       40,
       500,
       0},
      {"square metres with width",
       {{"MaterialUnit", "м2"}, {"MaterialWidth", 0.25}},
       none,
       500,
       0,
       500,
       2000},
      {"'м.кв' is square metres, not running metres",
       {{"MaterialUnit", "м.кв"}, {"MaterialWidth", 0.25}},
       none,
       500,
       0,
       500,
       2000},
      {"running metres",
       {{"MaterialUnit", "м"}, {"MaterialWidth", 0.2}, {"MaterialThickness", 0.1}},
       none,
       1000,
       20,
       200,
       1000},
      {"running metres without width",
       {{"MaterialUnit", "м"}, {"MaterialThickness", 0.1}},
       none,
       1000,
       0,
       0,
       1000},
      {"no unit anywhere: square metres", {{"MaterialWidth", 0.5}}, none, 100, 0, 100, 200},
      {"zeros and blanks fall through to the material",
       {{"MaterialUnit", ""}, {"MaterialWidth", 0}, {"MaterialThickness", 0}},
       {{"unit", "м.кв"}, {"width", 0.4}, {"thickness", 80}, {"name", "Напівглянець"}},
       100,
       8,
       100,
       250},
      {"catalogue micrometres of BOPP by the mass rule",
       {{"materialUnit", "кг"}},
       {{"width", 0.5}, {"thickness", 20}, {"name", "BOPP прозорий"}},
       9.1,
       9.1,
       500,
       1000},
      {"either case of the roll's keys",
       {{"materialUnit", "м2"}, {"materialWidth", 0.5}},
       none,
       10,
       0,
       10,
       20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A null json becomes a null pointer, so the path without a material is the one exercised.
    RollBasis b = roll_basis(c.roll, c.material.is_null() ? nullptr : &c.material);
    RollMeasure m = measure_roll(b, c.quantity);
    // Decimal fractions are inexact in binary, so the results are compared within a small
    // tolerance.
    EXPECT_NEAR(m.kilograms, c.kg, 1e-9);
    EXPECT_NEAR(m.square_metres, c.m2, 1e-9);
    EXPECT_NEAR(m.linear_metres, c.linear, 1e-9);
  }
}

// 500 m² at 0.33 m wide is 1515.15 m, rounded to 1515. The other zero results come from a missing
// thickness with kilograms, a missing width and a negative width.
TEST(RollMeasures, BalanceRunningMetres) {
  struct Case {
    json material;
    double expected;
  };
  const Case cases[] = {
      {{{"unit", "м.кв"}, {"width", 0.33}, {"quantity", 500}}, 1515},
      {{{"unit", "кг"}, {"width", 0.5}, {"thickness", 0.02}, {"quantity", 10}}, 1000},
      {{{"unit", "кг"}, {"width", 0.5}, {"quantity", 10}}, 0},
      {{{"unit", "м.кв"}, {"quantity", 500}}, 0},
      {{{"unit", "м.кв"}, {"width", -1}, {"quantity", 500}}, 0},
  };
  for (const auto& c : cases) {
    // No wider tolerance is needed, because the function returns whole metres.
    EXPECT_DOUBLE_EQ(balance_running_metres(c.material), c.expected) << c.material.dump();
  }
}

}  // namespace
}  // namespace common
