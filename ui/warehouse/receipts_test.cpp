// The receipt form's arithmetic and its records: roll groups, running
// metres, the total, the body sent and the rolls asked for.
#include "ui/warehouse/receipts.hpp"

#include <gtest/gtest.h>

namespace {

using ui::Json;
using warehouse::ReceiptForm;
using warehouse::RollGroup;

// Follows one roll group through both of its uses. follow_groups turns it into the form's quantity
// text, and receipt_rolls turns it into one record per roll.
TEST(Receipts, GroupsMakeTheQuantityAndTheRolls) {
  // 2 rolls of 500 running metres of a 0.5 m square-metre material.
  ReceiptForm f;
  f.width = "0.5";
  f.labels = true;
  f.groups = {RollGroup{"2", "500"}};
  // 2 rolls × 500 running metres × 0.5 m of width make 500 square metres. The expected quantity
  // therefore equals the size typed for one roll only by coincidence of these numbers.
  warehouse::follow_groups(f, "м.кв");
  EXPECT_EQ(f.quantity, "500");
  f.material = 4;
  // The target 40 differs from the form's material 4 on purpose: the server may book a receipt to
  // another material, and the rolls have to follow that one. Each roll carries 500 × 0.5 = 250
  // square metres, not the whole 500.
  auto rolls = warehouse::receipt_rolls(f, "м.кв", 40, 9);
  ASSERT_EQ(rolls.size(), 2u);
  for (const Json& r : rolls) {
    EXPECT_EQ(r["MaterialId"], 40) << "booked to the server's target";
    EXPECT_EQ(r["InitialQuantity"], 250);
    EXPECT_EQ(r["CurrentQuantity"], 250);
    EXPECT_EQ(r["Status"], "На складі");
    EXPECT_TRUE(r["RackId"].is_null());
    EXPECT_EQ(r["InvoiceId"], 9);
  }
  // Kilograms and other units count the sizes as they are.
  f.groups = {RollGroup{"3", "20"}, RollGroup{"1", "5"}};
  // 3 × 20 + 1 × 5 = 65. The form still has width 0.5, so this also shows that the width does not
  // enter for these units.
  EXPECT_EQ(warehouse::groups_quantity(f, "кг"), "65");
  EXPECT_EQ(warehouse::groups_quantity(f, "шт"), "65");
  f.groups = {RollGroup{"x", "20"}};
  // A count that is not a number adds nothing, which leaves the text "0" and not an empty string.
  EXPECT_EQ(warehouse::groups_quantity(f, "кг"), "0");
}

// For square units the proposed size is the quantity divided by the width, 50 / 0.5 = 100 running
// metres. A zero quantity gives 1000, and a zero width leaves the quantity undivided.
TEST(Receipts, TurningLabelsOnProposesOneRoll) {
  struct Case {
    const char* quantity;
    const char* width;
    const char* unit;
    const char* size;
  } cases[] = {
      {"50", "0.5", "м.кв", "100"},                                 // running metres of the area
      {"50", "0.5", "м2", "100"},    {"0", "0.5", "м.кв", "1000"},  // nothing to size from
      {"12.5", "0.5", "кг", "12.5"}, {"50", "0", "м.кв", "50"},     // no width: the quantity itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quantity) + " " + c.unit + " @" + c.width);
    ReceiptForm f;
    f.quantity = c.quantity;
    f.width = c.width;
    // A fresh form already has one group of size "1". No case expects that size, so a call that
    // left the default group alone would fail here.
    warehouse::start_labels(f, c.unit);
    ASSERT_EQ(f.groups.size(), 1u);
    EXPECT_EQ(f.groups[0].count, "1");
    EXPECT_EQ(f.groups[0].size, c.size);
  }
}

TEST(Receipts, RunningMetresAndTotal) {
  // 500 square metres / 0.5 m of width = 1000 running metres. The thickness of 0 does not matter
  // for an area.
  EXPECT_EQ(warehouse::receipt_running_metres(500, "м.кв", 0.5, 0), 1000);
  // Kilograms are divided by width times thickness: 40 / (0.5 × 0.08) = 1000.
  EXPECT_EQ(warehouse::receipt_running_metres(40, "кг", 0.5, 0.08), 1000);
  EXPECT_EQ(warehouse::receipt_running_metres(40, "кг", 0.5, 0), 0)
      << "kilograms without thickness";
  // Pieces have no running length, even with both width and thickness at hand.
  EXPECT_EQ(warehouse::receipt_running_metres(40, "шт", 0.5, 0.08), 0);
  // The group form answers with an empty optional where receipt_running_metres gives 0, so a
  // caller has to test it before reading the value.
  EXPECT_FALSE(warehouse::group_running_metres(20, 0.5, 0).has_value());
  EXPECT_EQ(*warehouse::group_running_metres(20, 0.5, 0.08), 500);
  // 10 × 5 = 50, and VAT adds a fifth of it to make 60.
  EXPECT_DOUBLE_EQ(warehouse::receipt_total(10, 5, true), 60);
  EXPECT_DOUBLE_EQ(warehouse::receipt_total(10, 5, false), 50);
}

// Each case spoils or changes one field and leaves the others at their defaults, which have to
// pass on their own: quantity "1", price "0" and width "0". A quantity needs at least 0.001, while
// price and width may be 0. A decimal comma is accepted.
TEST(Receipts, BadNumbersAreRefusedAtTheirFields) {
  struct Case {
    const char* field;
    const char* text;
    const char* error;  // nullptr: accepted
  } cases[] = {
      {"quantity", "abc", "Кількість: Введіть число"},
      {"quantity", "0", "Кількість: Значення має бути не менше 0,001"},
      {"quantity", "-3", "Кількість: Значення має бути не менше 0,001"},
      {"quantity", "", "Кількість: заповніть поле"},
      {"quantity", "2,5", nullptr},
      {"price", "дорого", "Ціна: Введіть число"},
      {"price", "-1", "Ціна: Значення має бути не менше 0"},
      {"price", "0", nullptr},  // a free delivery is still a receipt
      {"width", "-0.3", "Ширина: Значення має бути не менше 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = '" + c.text + "'");
    ReceiptForm f;
    if (std::string(c.field) == "quantity") f.quantity = c.text;
    if (std::string(c.field) == "price") f.price = c.text;
    if (std::string(c.field) == "width") f.width = c.text;
    bool ok = warehouse::check_receipt(f);
    EXPECT_EQ(ok, c.error == nullptr);
    if (c.error) {
      // Indexing the map adds an empty text when the field has no reason, so a missing error shows
      // up as a mismatch here.
      EXPECT_EQ(f.errors[c.field], c.error);
    }
  }
  ReceiptForm f;
  f.labels = true;
  // The first group has a fractional count and the second a size of 0. Each is refused under its
  // own key, made of the field name and the group's position counted from 0: "count0" and "size1".
  f.groups = {RollGroup{"1,5", "10"}, RollGroup{"2", "0"}};
  EXPECT_FALSE(warehouse::check_receipt(f));
  EXPECT_TRUE(f.errors.count("count0"));
  EXPECT_TRUE(f.errors.count("size1"));
}

TEST(Receipts, NewAndCorrectedFormsStartFromTheirSources) {
  ui::Date today{2026, 12, 21};
  std::vector<Json> suppliers = {{{"Id", 3}, {"Name", "ТОВ Папір"}}};
  std::vector<Json> employees = {{{"id", 1}, {"name", "Олена"}, {"position", "Комірник"}}};
  auto fresh = warehouse::new_receipt({"Фарба", "Самоклейка"}, suppliers, employees, today);
  EXPECT_EQ(fresh.category, "Фарба");
  EXPECT_EQ(fresh.sub, "Усі");
  EXPECT_FALSE(fresh.material);
  EXPECT_EQ(fresh.supplier, "3");
  EXPECT_EQ(fresh.quantity, "1");
  EXPECT_EQ(fresh.price, "0");
  EXPECT_EQ(fresh.executor, "Олена");
  EXPECT_EQ(fresh.invoice_date, "2026-12-21");
  // With no employees the executor falls back to "Admin", and with no categories the category
  // falls back to "Самоклейка".
  EXPECT_EQ(warehouse::new_receipt({}, {}, {}, today).executor, "Admin");
  EXPECT_EQ(warehouse::new_receipt({}, {}, {}, today).category, "Самоклейка");

  std::vector<Json> materials = {
      {{"id", 7}, {"name", "BOPP 30"}, {"category", "BOPP"}, {"subCategory", "Прозорий"}}};
  // MaterialId 99 is not in the list above, so the material can only be found through
  // MaterialName.
  Json entry = {{"Id", 12},
                {"MaterialId", 99},
                {"MaterialName", "BOPP 30"},
                {"Quantity", 250.5},
                {"Price", 14.2},
                {"Width", 0.33},
                {"SupplierId", 3},
                {"Manager", "Петро"},
                {"InvoiceNumber", "ВН-5"},
                {"InvoiceDate", "2026-11-30T00:00:00.000Z"},
                {"Comment", "партія 2"}};
  auto fix = warehouse::correcting(entry, materials, today);
  EXPECT_EQ(fix.entry_id, 12);
  EXPECT_EQ(fix.material, 7) << "found by name when the id is gone";
  EXPECT_EQ(fix.category, "BOPP");
  EXPECT_EQ(fix.sub, "Прозорий");
  EXPECT_EQ(fix.quantity, "250.5");
  EXPECT_EQ(fix.width, "0.33");
  EXPECT_EQ(fix.supplier, "3");
  EXPECT_EQ(fix.executor, "Петро");
  EXPECT_EQ(fix.invoice_date, "2026-11-30");
  ASSERT_EQ(fix.groups.size(), 1u);
  // The single roll group starts at the entry's full quantity, not at the default size "1".
  EXPECT_EQ(fix.groups[0].size, "250.5");
  // An entry with only an Id keeps its executor empty, unlike a new receipt, which would propose
  // "Admin". Its date falls back to today and its quantity to "0".
  auto bare = warehouse::correcting(Json{{"Id", 1}}, materials, today);
  EXPECT_EQ(bare.category, "Самоклейка");
  EXPECT_EQ(bare.quantity, "0");
  EXPECT_EQ(bare.executor, "");
  EXPECT_EQ(bare.invoice_date, "2026-12-21");

  bare.material = 7;
  // An empty supplier or date text has to reach the server as null, not as an empty string.
  bare.supplier.clear();
  bare.invoice_date.clear();
  Json body = warehouse::receipt_body(bare);
  EXPECT_TRUE(body["SupplierId"].is_null());
  EXPECT_TRUE(body["InvoiceDate"].is_null());
  EXPECT_EQ(body["OperationType"], "IN");
  bare.invoice_date = "2026-11-30";
  // The day typed in the form is sent as UTC midnight, the same shape the entry above came in.
  EXPECT_EQ(warehouse::receipt_body(bare)["InvoiceDate"], "2026-11-30T00:00:00.000Z");
}

TEST(Receipts, MaterialChoicesAndSubCategories) {
  std::vector<Json> materials = {
      {{"id", 1}, {"name", "Папір"}, {"category", "Самоклейка"}, {"subCategory", "Напівглянець"}},
      {{"id", 2}, {"name", "Папір Еко"}, {"category", "Самоклейка"}, {"subCategory", "Еко"}},
      {{"id", 3}, {"name", "Клей Х"}, {"category", "Клей"}},
  };
  auto subs = warehouse::sub_categories("Самоклейка", materials);
  // No material in the list has this sub-category, so it can only come from the predefined ones.
  EXPECT_EQ(subs.front(), "Термо-папір");
  EXPECT_EQ(subs.back(), "Еко") << "found ones after the predefined, once each";
  EXPECT_EQ(std::count(subs.begin(), subs.end(), "Напівглянець"), 1);
  EXPECT_EQ(warehouse::receipt_materials(materials, "", "Усі").size(), 3u);
  EXPECT_EQ(warehouse::receipt_materials(materials, "Самоклейка", "Еко").size(), 1u);
  EXPECT_EQ(warehouse::material_choice_text(materials[0]), "Папір (Самоклейка | Напівглянець)");
  EXPECT_EQ(warehouse::material_choice_text(materials[2]), "Клей Х (Клей )");
}

TEST(Receipts, RollsOfAnAnswerAreNormalised) {
  // The two rolls spell their keys in different cases, and only the second names its material. The
  // result has one spelling, and the fallback id 4 fills the gap in the first without replacing
  // the 8 of the second.
  Json wrapped = {{"value", Json::array({{{"barcode", "ROLL-1"}, {"currentQuantity", 5}},
                                         {{"Barcode", "ROLL-2"}, {"MaterialId", 8}}})}};
  auto rolls = warehouse::roll_list(wrapped, 4);
  ASSERT_EQ(rolls.size(), 2u);
  EXPECT_EQ(rolls[0]["Barcode"], "ROLL-1");
  EXPECT_EQ(rolls[0]["CurrentQuantity"], 5);
  EXPECT_EQ(rolls[0]["MaterialId"], 4) << "the entry's material";
  EXPECT_EQ(rolls[0]["MaterialWidth"], 0);
  EXPECT_EQ(rolls[1]["MaterialId"], 8);
  EXPECT_EQ(warehouse::roll_list(Json::array({{{"Barcode", "ROLL-3"}}}), 1).size(), 1u);
  // An answer that is neither an array nor a value object gives no rolls and does not throw.
  EXPECT_TRUE(warehouse::roll_list(Json("oops"), 1).empty());
}

}  // namespace
