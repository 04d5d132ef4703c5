/*
 * Checks the stock ledger, material cards, ink recipes and suppliers from the outside, mostly
 * through HTTP requests to a fresh test server. Ledger tests book receipts and write-offs, then
 * compare the served balance, average price and history with figures worked out by hand or, in the
 * random test, rebuilt from the history. Edits and deletes of old entries are checked for the same
 * agreement, as the later entries have to remain possible. The supplier test is the exception in
 * its setup: it fills a database by command line and then starts a server on that file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "server/commands.hpp"
#include "server/stock/test_plant.hpp"
#include "server/stock/variants.hpp"

namespace tevaro::stock {
namespace {

using namespace testing;
using tevaro::testing::TestServer;

std::string at(const char* path, std::int64_t id) {
  return std::string(path) + "/" + std::to_string(id);
}

// Worked by hand: the average moves only with receipts, a write-off leaves
// it, and a receipt into an empty balance starts again at its own price.
TEST(StockLedger, ReceiptsAndWriteOffsGiveBalanceAndMovingAverage) {
  TestServer server;
  auto c = server.logged_in_client();
  auto id = new_material(c, "Напівглянець 80");
  struct Step {
    const char* type;
    double quantity, price;
    double balance, average, last_price;
  };
  // Each row is one operation and the figures expected right after it. The rows build on each
  // other, so changing one shifts the expected values of those that follow. The third and fifth
  // rows show that a write-off leaves the last price alone as well as the average.
  const Step steps[] = {
      {"IN", 100, 10, 100, 10, 10},  // first receipt sets the average
      {"IN", 50, 16, 150, 12, 16},   // (1000 + 800) / 150
      {"OUT", 30, 0, 120, 12, 16},   // write-off: average unchanged
      {"IN", 80, 9, 200, 10.8, 9},   // (120 × 12 + 80 × 9) / 200
      {"OUT", 200, 0, 0, 10.8, 9},   // down to nothing
      {"IN", 10, 20, 10, 20, 20},    // empty balance: the receipt's price
      {"OUT", 2.5, 0, 7.5, 20, 20}, {"IN", 2.5, 24, 10, 21, 24},  // (7.5 × 20 + 2.5 × 24) / 10
  };
  int n = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("step " + std::to_string(++n));
    book(c, operation(s.type, id, s.quantity, s.price));
    json m = material(c, id);
    EXPECT_DOUBLE_EQ(m["quantity"].get<double>(), s.balance);
    EXPECT_DOUBLE_EQ(m["averagePrice"].get<double>(), s.average);
    EXPECT_DOUBLE_EQ(m["pricePerUnit"].get<double>(), s.last_price);
  }
  // The stock path serves the same figures.
  for (const auto& m : c.get("/api/Stock/materials").json()) {
    if (m["id"] == id) {
      EXPECT_DOUBLE_EQ(m["quantity"].get<double>(), 10);
    }
  }
  auto history = c.get("/api/Stock/history?materialId=" + std::to_string(id)).json();
  // One history entry per step also proves that no step was booked twice or dropped.
  ASSERT_EQ(history.size(), std::size(steps));
  EXPECT_EQ(history[0]["Quantity"], 2.5);  // newest first
  EXPECT_EQ(history[0]["OperationType"], "IN");
  EXPECT_EQ(history[0]["Unit"], "м.кв");
  EXPECT_EQ(history[0]["MaterialName"], "Напівглянець 80");
  EXPECT_EQ(history.back()["Quantity"], 100);
}

TEST(StockLedger, RefusalsBookNothing) {
  TestServer server;
  auto c = server.logged_in_client();
  auto id = new_material(c, "Термо ECO");
  book(c, operation("IN", id, 10, 5));
  struct Case {
    const char* name;
    json body;
    int status;
    const char* text;
  };
  // The bodies differ from an acceptable operation in one respect each, so the expected text ties
  // the refusal to that one reason. Only the first case clashes with the current stock and answers
  // 409; the rest are bad input and answer 400.
  const Case cases[] = {
      {"beyond balance", operation("OUT", id, 10.5), 409, "Недостатньо матеріалу"},
      {"zero quantity", operation("OUT", id, 0), 400, "Кількість має бути більшою за 0"},
      {"negative receipt", operation("IN", id, -3, 5), 400, "Кількість має бути більшою за 0"},
      {"negative price", operation("IN", id, 3, -5), 400, "Ціна не може бути від'ємною"},
      {"unknown type", operation("MOVE", id, 1), 400, "Тип операції"},
      {"unknown material", operation("IN", 99999, 1, 1), 400, "Матеріал не знайдено"},
      {"no material", operation("IN", 0, 1, 1), 400, "Оберіть матеріал"},
      {"bad invoice date",
       [&] {
         json o = operation("IN", id, 1, 1);
         o["InvoiceDate"] = "вчора";
         return o;
       }(),
       400, "Некоректна дата накладної"},
      {"unknown supplier",
       [&] {
         json o = operation("IN", id, 1, 1);
         o["SupplierId"] = 777;
         return o;
       }(),
       400, "Постачальника не знайдено"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto a = c.post("/api/Stock/operation", k.body);
    EXPECT_EQ(a.status, k.status) << a.body;
    EXPECT_NE(a.body.find(k.text), std::string::npos) << a.body;
  }
  // Only the opening receipt of 10 may be in the history after all the refusals.
  EXPECT_EQ(c.get("/api/Stock/history").json().size(), 1u);
  EXPECT_DOUBLE_EQ(material(c, id)["quantity"].get<double>(), 10);
  // Exactly the balance, summed from tenths, can be written off.
  book(c, operation("IN", id, 0.1, 5));
  book(c, operation("IN", id, 0.2, 5));
  // 0.1 and 0.2 have no exact binary form, so the running sum may miss 10.3 by a rounding error.
  // The write-off must still pass, and the balance must then read 0 rather than a tiny remainder,
  // since the comparison below allows practically no distance from zero.
  book(c, operation("OUT", id, 10.3));
  EXPECT_DOUBLE_EQ(material(c, id)["quantity"].get<double>(), 0);
}

// The three entries give 200 received at an average of (1000 + 2000) / 200 = 15, less 150 written
// off. Each later change is judged by whether the whole sequence still works, not just by the
// current balance.
TEST(StockLedger, EditAndDeleteReplayTheHistory) {
  TestServer server;
  auto c = server.logged_in_client();
  auto id = new_material(c, "Папір крейдований");
  auto receipt = book(c, operation("IN", id, 100, 10));
  auto second = book(c, operation("IN", id, 100, 20));
  auto out = book(c, operation("OUT", id, 150));
  ASSERT_DOUBLE_EQ(material(c, id)["quantity"].get<double>(), 50);
  ASSERT_DOUBLE_EQ(material(c, id)["averagePrice"].get<double>(), 15);

  // Cutting the first receipt to 40 would leave the write-off overdrawn.
  auto refused =
      send_json(c, "PUT", at("/api/Stock/history", receipt), operation("IN", id, 40, 10));
  EXPECT_EQ(refused.status, 409) << refused.body;
  EXPECT_NE(refused.body.find("від'ємним"), std::string::npos) << refused.body;
  EXPECT_DOUBLE_EQ(material(c, id)["quantity"].get<double>(), 50);

  // A corrected price and amount replays the average and the balance.
  auto edited = send_json(c, "PUT", at("/api/Stock/history", receipt), operation("IN", id, 60, 14));
  ASSERT_EQ(edited.status, 200) << edited.body;
  EXPECT_EQ(edited.json()["HistoryId"], receipt);
  json m = material(c, id);
  EXPECT_DOUBLE_EQ(m["quantity"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(m["averagePrice"].get<double>(), 17.75);  // (840 + 2000) / 160
  auto history = c.get("/api/Stock/history?materialId=" + std::to_string(id)).json();
  // History is served newest first, so index 2 of three entries is the oldest. An edit that moved
  // the entry to the end would change the average replayed for everything after it.
  EXPECT_EQ(history[2]["Id"], receipt);  // still the oldest: it kept its place
  EXPECT_EQ(history[2]["Quantity"], 60);

  // Deleting a receipt the write-off depends on is refused; the write-off
  // itself can go, and then the receipt.
  auto kept = c.send("DELETE", at("/api/Stock/history", second));
  EXPECT_EQ(kept.status, 409) << kept.body;
  EXPECT_EQ(c.send("DELETE", at("/api/Stock/history", out)).status, 204);
  EXPECT_DOUBLE_EQ(material(c, id)["quantity"].get<double>(), 160);
  EXPECT_EQ(c.send("DELETE", at("/api/Stock/history", second)).status, 204);
  m = material(c, id);
  EXPECT_DOUBLE_EQ(m["quantity"].get<double>(), 60);
  EXPECT_DOUBLE_EQ(m["averagePrice"].get<double>(), 14);
  EXPECT_EQ(c.send("DELETE", at("/api/Stock/history", 9999)).status, 404);
}

// The width in a receipt decides which material is booked: the chosen one if it matches or no
// width is given, otherwise a sibling of that width, created when none exists. The answer names
// the material that was used, and the test follows the stock through it.
TEST(StockLedger, ReceiptOfAnotherWidthBooksToItsVariant) {
  TestServer server;
  auto c = server.logged_in_client();
  auto base = new_material(c, "Напівглянець Avery", 0.33);
  auto old_form = new_material(c, "Напівглянець Avery / 0.25", 0.25);

  auto same = c.post("/api/Stock/operation", operation("IN", base, 100, 12, 0.33));
  EXPECT_EQ(same.json()["TargetMaterialId"], base);
  // Width 0 means none was stated, so the receipt stays with the chosen material. Together with
  // the one before it, this makes the 200 the base is checked for below.
  auto none = c.post("/api/Stock/operation", operation("IN", base, 100, 12, 0));
  EXPECT_EQ(none.json()["TargetMaterialId"], base);

  auto a = c.post("/api/Stock/operation", operation("IN", base, 500, 11, 0.205));
  ASSERT_EQ(a.status, 201) << a.body;
  auto variant = a.json()["TargetMaterialId"].get<std::int64_t>();
  EXPECT_NE(variant, base);
  json v = material(c, variant);
  EXPECT_EQ(v["name"], "Напівглянець Avery / 0.205");
  EXPECT_DOUBLE_EQ(v["width"].get<double>(), 0.205);
  EXPECT_EQ(v["category"], "Самоклейка");  // the base's catalogue fields
  EXPECT_EQ(v["unit"], "м.кв");
  EXPECT_DOUBLE_EQ(v["quantity"].get<double>(), 500);
  EXPECT_DOUBLE_EQ(material(c, base)["quantity"].get<double>(), 200);

  // The next receipt of that width, chosen from the base or the variant,
  // finds it; an existing variant in the two-decimal form is found by width.
  auto again = c.post("/api/Stock/operation", operation("IN", variant, 5, 11, 0.205));
  EXPECT_EQ(again.json()["TargetMaterialId"], variant);
  auto from_base = c.post("/api/Stock/operation", operation("IN", base, 5, 11, 0.2050));
  EXPECT_EQ(from_base.json()["TargetMaterialId"], variant);
  // The existing card is named with 0.25 while a created one carries three decimals, as in 0.205;
  // matching by name text alone could miss it and create a second card for the same width.
  auto quarter = c.post("/api/Stock/operation", operation("IN", base, 5, 11, 0.25));
  EXPECT_EQ(quarter.json()["TargetMaterialId"], old_form);

  // Correcting the width moves the receipt to the new variant.
  auto history_id = a.json()["HistoryId"].get<std::int64_t>();
  // The material sent is still the base; the new width alone redirects the entry. The variant had
  // 500 + 5 + 5 and keeps 10, while the older card goes from 5 to 505.
  auto moved = send_json(c, "PUT", at("/api/Stock/history", history_id),
                         operation("IN", base, 500, 11, 0.25));
  ASSERT_EQ(moved.status, 200) << moved.body;
  EXPECT_EQ(moved.json()["TargetMaterialId"], old_form);
  EXPECT_DOUBLE_EQ(material(c, variant)["quantity"].get<double>(), 10);
  EXPECT_DOUBLE_EQ(material(c, old_form)["quantity"].get<double>(), 505);
}

// The part after the slash counts as a width only if it reads as a number, with a point or a
// comma. Otherwise the slash belongs to the name and the whole text is the base, as with two film
// names joined by one.
TEST(StockLedger, VariantNamesSplitAtTheLastSlash) {
  struct Case {
    const char* name;
    const char* base;
    double width;  // 0 = none
  };
  const Case cases[] = {
      {"Напівглянець / 0.330", "Напівглянець", 0.33},
      {"Напівглянець/0,2", "Напівглянець", 0.2},
      {"BOPP / PET", "BOPP / PET", 0},
      {"Фольга", "Фольга", 0},
  };
  for (const auto& k : cases) {
    auto v = split_variant_name(k.name);
    EXPECT_EQ(v.base, k.base) << k.name;
    EXPECT_DOUBLE_EQ(v.width.value_or(0), k.width) << k.name;
  }
}

TEST(StockLedger, ExpensesCostWriteOffsAtTheAverageOfTheirTime) {
  TestServer server;
  auto c = server.logged_in_client();
  auto id = new_material(c, "Фарба Cyan UV", 0, "кг");
  book(c, operation("IN", id, 10, 400));
  auto first = book(c, operation("OUT", id, 2));
  // The first write-off left 8 of the 10 in stock, which is why the old price weighs 8 here. It
  // keeps its cost of 2 × 400 = 800 although the average rises afterwards, and the second costs 4
  // × 445 = 1780.
  book(c, operation("IN", id, 8, 490));  // average (8 × 400 + 8 × 490) / 16 = 445
  auto second = book(c, operation("OUT", id, 4));
  auto expenses = c.get("/api/Stock/expenses").json();
  ASSERT_EQ(expenses.size(), 2u);
  EXPECT_EQ(expenses[0]["Id"], second);
  EXPECT_DOUBLE_EQ(expenses[0]["Price"].get<double>(), 445);
  EXPECT_DOUBLE_EQ(expenses[0]["TotalSum"].get<double>(), 1780);
  EXPECT_EQ(expenses[1]["Id"], first);
  EXPECT_DOUBLE_EQ(expenses[1]["TotalSum"].get<double>(), 800);
  EXPECT_EQ(expenses[1]["MaterialCategory"], "Самоклейка");
  // A write-off booked by hand has no order, and the field is then empty text rather than missing.
  EXPECT_EQ(expenses[1]["OrderNumber"], "");
  EXPECT_EQ(expenses[1]["Unit"], "кг");
}

// Random receipts, write-offs, edits and deletes: whatever was accepted or
// refused, every balance is the sum of its history and never below zero.
TEST(StockLedger, RandomOperationsKeepBalancesEqualToTheHistory) {
  TestServer server;
  auto c = server.logged_in_client();
  std::vector<std::int64_t> materials;
  for (int i = 0; i < 3; ++i) materials.push_back(new_material(c, "М" + std::to_string(i)));
  // The seed is fixed so that a failing step can be reached again by running the test once more.
  std::mt19937 rng(20261221);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int refused = 0;
  for (int step = 0; step < 150; ++step) {
    std::int64_t m = materials[pick(3)];
    // Gives 1.0 to 40.9 in tenths, which brings rounding errors into the sums on purpose of the
    // check below.
    double quantity = 1 + pick(40) + pick(10) / 10.0;
    double price = 5 + pick(20);
    int kind = pick(10);
    auto history = c.get("/api/Stock/history").json();
    // Of ten equally likely kinds, four are receipts, three write-offs, two edits and one a
    // delete. Edits and deletes need an entry to work on, so with an empty history such a step
    // changes nothing.
    if (kind < 4) {
      book(c, operation("IN", m, quantity, price));
    } else if (kind < 7) {
      refused += c.post("/api/Stock/operation", operation("OUT", m, quantity)).status == 409;
    } else if (!history.empty()) {
      const json& e = history[pick(static_cast<int>(history.size()))];
      auto path = at("/api/Stock/history", e["Id"].get<std::int64_t>());
      // An edit keeps the entry's type and material and replaces only quantity and price. Both
      // kinds may be refused with 409, for example when a receipt shrinks below what later
      // write-offs took.
      int status = kind < 9
                       ? send_json(c, "PUT", path,
                                   operation(e["OperationType"], e["MaterialId"], quantity, price))
                             .status
                       : c.send("DELETE", path).status;
      EXPECT_TRUE(status == 200 || status == 204 || status == 409) << status;
      refused += status == 409;
    }
    // Rebuilt from the served history after each step, so the check does not depend on the test
    // keeping its own record of what was accepted.
    std::map<std::int64_t, double> sums;
    std::map<std::int64_t, std::vector<json>> per_material;
    for (const auto& e : c.get("/api/Stock/history").json()) {
      double q = e["Quantity"].get<double>();
      sums[e["MaterialId"]] += e["OperationType"] == "IN" ? q : -q;
      per_material[e["MaterialId"]].push_back(e);
    }
    for (auto id : materials) {
      double served = material(c, id)["quantity"].get<double>();
      // The tolerance absorbs rounding in sums of tenths. A material without entries gets 0 from
      // the map lookup, which is the balance expected of it.
      ASSERT_NEAR(served, sums[id], 1e-6) << "step " << step;
      // Oldest first, the running balance never goes below zero.
      double running = 0;
      auto& entries = per_material[id];
      // Walks backwards because the history comes newest first. A correct final sum is not enough:
      // a write-off placed before the receipt that covers it would pass the check above and fail
      // here.
      for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        double q = (*it)["Quantity"].get<double>();
        running += (*it)["OperationType"] == "IN" ? q : -q;
        ASSERT_GE(running, -1e-6) << "step " << step;
      }
    }
  }
  EXPECT_GT(refused, 0);  // the sequence did reach the refusals
}

// Creates cards from bodies in different spellings, then checks the two delete paths. A starting
// quantity sent to the stock path becomes a ledger entry, while one sent to the catalogue path is
// not taken as stock.
TEST(StockMaterials, CreateListAndDeleteWithItsHistory) {
  TestServer server;
  auto c = server.logged_in_client();
  // The ink recipe dialog's body, PascalCase.
  auto created = c.post("/api/stock/materials", {{"Name", "Pantone 485 C"},
                                                 {"Category", "Фарба"},
                                                 {"SubCategory", "Pantone"},
                                                 {"Unit", "кг"},
                                                 {"PricePerUnit", 512.5},
                                                 {"AveragePrice", 512.5},
                                                 {"Quantity", 0},
                                                 {"MinQuantity", 0},
                                                 {"Width", 0},
                                                 {"Thickness", 0},
                                                 {"Currency", "UAH"},
                                                 {"OriginalPrice", 512.5}});
  ASSERT_EQ(created.status, 201) << created.body;
  auto id = created.json()["id"].get<std::int64_t>();
  // The card came with quantity 0, so no opening receipt was written for it.
  EXPECT_EQ(c.get("/api/Stock/history").json().size(), 0u);
  // Costing's composite: lower-case keys, "кв.м.".
  auto composite = c.post("/api/Stock/materials", {{"name", "Композит 0.2"},
                                                   {"category", "Самоклейка"},
                                                   {"unit", "кв.м."},
                                                   {"pricePerUnit", 21.4},
                                                   {"minQuantity", 0},
                                                   {"width", 0.2}});
  ASSERT_EQ(composite.status, 201) << composite.body;
  // A card with a starting quantity gets it as its first receipt.
  auto opening = c.post("/api/Stock/materials", {{"Name", "Лак UV"},
                                                 {"Category", "Фарба"},
                                                 {"Unit", "кг"},
                                                 {"AveragePrice", 300},
                                                 {"Quantity", 12}});
  ASSERT_EQ(opening.status, 201);
  EXPECT_DOUBLE_EQ(opening.json()["quantity"].get<double>(), 12);
  EXPECT_DOUBLE_EQ(opening.json()["averagePrice"].get<double>(), 300);

  book(c, operation("IN", id, 2, 500));
  auto refused = c.send("DELETE", at("/api/Stock/materials", id));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body, "Матеріал має залишок на складі і не може бути видалений");
  // Brings the balance to 0 but leaves two history entries, the state in which the two delete
  // paths answer differently.
  book(c, operation("OUT", id, 2));
  // The catalogue path keeps history from dangling; the warehouse's deletes
  // the material with it.
  EXPECT_EQ(c.send("DELETE", at("/api/Materials", id)).status, 409);
  EXPECT_EQ(c.send("DELETE", at("/api/Stock/materials", id)).status, 204);
  EXPECT_EQ(c.get(at("/api/Materials", id)).status, 404);
  EXPECT_EQ(c.get("/api/Stock/history?materialId=" + std::to_string(id)).json().size(), 0u);

  // A card that carries a quantity of its own has no stock by it: the
  // catalogue shows and deletes by the history's balance.
  auto card = c.post("/api/Materials", {{"name", "Картка з залишком"},
                                        {"category", "Самоклейка"},
                                        {"quantity", 500},
                                        {"averagePrice", 9}});
  ASSERT_EQ(card.status, 201);
  EXPECT_DOUBLE_EQ(card.json()["quantity"].get<double>(), 0);
  // Deleting succeeds because no history exists for the card; the 500 in its body never counted as
  // a balance.
  EXPECT_EQ(c.send("DELETE", at("/api/Materials", card.json()["id"].get<std::int64_t>())).status,
            204);
}

// Saves a recipe under one spelling and reads it under another, then checks replacement, refusals
// and the hold a recipe has on its materials. The asterisk is part of the name, so the same name
// without it finds nothing.
TEST(StockCatalog, RecipesAreFoundByNameInAnyCase) {
  TestServer server;
  auto c = server.logged_in_client();
  auto cyan = new_material(c, "Cyan", 0, "кг");
  auto white = new_material(c, "White", 0, "кг");
  auto saved = c.post("/api/stock/recipe", {{"PantoneName", "Pantone 4975*"},
                                            {"Components",
                                             {{{"MaterialId", cyan}, {"QuantityGrams", 600}},
                                              {{"MaterialId", white}, {"QuantityGrams", 400}}}}});
  ASSERT_EQ(saved.status, 201) << saved.body;
  auto read = c.get("/api/stock/recipe/pantone%204975*");
  ASSERT_EQ(read.status, 200) << read.body;
  auto j = read.json();
  ASSERT_EQ(j.size(), 2u);
  EXPECT_EQ(j[0]["materialId"], cyan);
  EXPECT_EQ(j[0]["totalQuantity"], 600);
  EXPECT_EQ(c.get("/api/stock/recipe/Pantone%204975").status, 404);
  // A new mix of the same name replaces the recipe.
  c.post("/api/stock/recipe", {{"PantoneName", "PANTONE 4975*"},
                               {"Components", {{{"MaterialId", white}, {"QuantityGrams", 50}}}}});
  // The first mix had two components, so a single one shows that the second mix replaced it
  // instead of being merged in or stored beside it.
  EXPECT_EQ(c.get("/api/stock/recipe/Pantone%204975*").json().size(), 1u);
  struct Case {
    json body;
    const char* text;
  };
  // The bodies fail in turn on a name that is only the bare word, an empty component list, a
  // material that does not exist and the same material listed twice.
  const Case refused[] = {
      {{{"PantoneName", "pantone"}, {"Components", {{{"MaterialId", cyan}, {"QuantityGrams", 1}}}}},
       "Вкажіть назву"},
      {{{"PantoneName", "P 1"}, {"Components", json::array()}}, "хоча б один"},
      {{{"PantoneName", "P 1"}, {"Components", {{{"MaterialId", 4242}, {"QuantityGrams", 1}}}}},
       "не знайдено"},
      {{{"PantoneName", "P 1"},
        {"Components",
         {{{"MaterialId", cyan}, {"QuantityGrams", 1}},
          {{"MaterialId", cyan}, {"QuantityGrams", 2}}}}},
       "повторюватися"},
  };
  for (const auto& k : refused) {
    auto a = c.post("/api/stock/recipe", k.body);
    EXPECT_EQ(a.status, 400) << k.body.dump();
    EXPECT_NE(a.body.find(k.text), std::string::npos) << a.body;
  }
  // A material in a recipe cannot be deleted out from under it.
  auto del = c.send("DELETE", at("/api/Stock/materials", white));
  // White has no stock movements here, so the recipe is what blocks the delete, and the message
  // names it in the spelling saved last.
  EXPECT_EQ(del.status, 409);
  EXPECT_NE(del.body.find("PANTONE 4975*"), std::string::npos) << del.body;
}

}  // namespace
}  // namespace tevaro::stock

namespace tevaro::stock {
namespace {

// Exit codes tell the outcomes apart: 0 for done, 1 for a refused name and 2 for a command that is
// not complete or known. The server started afterwards must list what the commands wrote to the
// same database file.
TEST(StockCatalog, SuppliersComeFromTheCommandLine) {
  auto dir =
      std::filesystem::temp_directory_path() / ("tevaro-suppliers-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::string db = (dir / "plant.db").string();
  // Appends the database option to every command and joins both output streams, so a test can
  // search the text without knowing which stream a message went to.
  auto run = [&](std::vector<std::string> args, std::string& out_text) {
    args.push_back("--db");
    args.push_back(db);
    std::istringstream in;
    std::ostringstream out, err;
    int code = run_command(args, in, out, err);
    out_text = out.str() + err.str();
    return code;
  };
  std::string text;
  EXPECT_EQ(run({"supplier", "add", "ТОВ «Полімер-Трейд»"}, text), 0) << text;
  // Differs from the first name only in letter case and outer spaces, and is refused as a
  // duplicate.
  EXPECT_EQ(run({"supplier", "add", "  тов «полімер-трейд» "}, text), 1);
  EXPECT_NE(text.find("уже є"), std::string::npos) << text;
  EXPECT_EQ(run({"supplier", "add", "   "}, text), 1);
  EXPECT_EQ(run({"supplier", "add", "ПП «Фарби»"}, text), 0);
  EXPECT_EQ(run({"supplier", "list"}, text), 0);
  EXPECT_NE(text.find("ПП «Фарби»"), std::string::npos) << text;
  EXPECT_EQ(run({"supplier", "delete"}, text), 2);

  TestServer server([&](Settings& s) { s.db = db; });
  auto c = server.logged_in_client();
  auto list = c.get("/api/Stock/suppliers").json();
  // Two of the four add commands succeeded, so the refused ones must have left no row behind.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["Name"], "ПП «Фарби»");  // by name
  EXPECT_TRUE(list[0]["Id"].is_number_integer());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tevaro::stock
