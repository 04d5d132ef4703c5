/*
 * Drives orders and the warehouse together over HTTP to check how material is held, given back and
 * used up. Each test starts from a Warehouse with one material and two rolls, creates orders whose
 * materials list names that material, moves them on, and reads back the reserved total, rolls,
 * expenses and history. One test follows the ways a hold ends without production; the other two
 * put an order into printing and finish it, once with rolls that book and once with rolls that
 * must change nothing.
 */
#include <gtest/gtest.h>

#include "server/orders/test_fixture.hpp"
#include "server/stock/test_plant.hpp"

namespace tevaro::stock {
namespace {

using namespace stock::testing;
using orders::test::order_path;
using orders::test::Plant;

// The result is a JSON string, not an array: dump() turns the list into text, the form
// reserve_order parses. Only the first entry can reserve anything, since id 0 is below the lowest
// valid id and 987654 stands for a material the catalogue does not have.
json materials_list(std::int64_t material, double quantity) {
  return json::array(
             {{{"materialId", material},
               {"materialName", "Напівглянець / 0.330"},
               {"calculatedQuantity", quantity},
               {"linearMeters", 1250}},
              {{"materialId", 0}, {"materialName", "UV Cyan"}, {"calculatedQuantity", 2}},
              {{"materialId", 987654}, {"materialName", "Зниклий"}, {"calculatedQuantity", 5}}})
      .dump();
}

json order(const std::string& name, std::int64_t material, double quantity) {
  json o = orders::test::order_body("ТОВ «Агро»", name);
  o["materialsJson"] = materials_list(material, quantity);
  return o;
}

// Stock the tests share: 2000 received at price 10 and two rolls of 1000 tied to that receipt, so
// the rolls add up to the balance. Plant is constructed first, so its client c is ready when this
// constructor runs.
struct Warehouse : Plant {
  std::int64_t paper = 0;
  std::int64_t receipt = 0;
  std::vector<std::string> rolls;

  Warehouse() {
    paper = new_material(c, "Напівглянець / 0.330", 0.33);
    receipt = book(c, operation("IN", paper, 2000, 10, 0.33));
    json batch = json::array();
    for (int i = 0; i < 2; ++i) {
      batch.push_back({{"MaterialId", paper},
                       {"InitialQuantity", 1000},
                       {"CurrentQuantity", 1000},
                       {"Status", "На складі"},
                       {"InvoiceId", receipt}});
    }
    // The batch sends no barcodes, so the ones in the answer are kept in their order; tests pick a
    // roll by index.
    for (const auto& r : c.post("/api/Wms/rolls/bulk", batch).json()) rolls.push_back(r["Barcode"]);
  }
  double reserved() { return material(c, paper)["reservedQuantity"].get<double>(); }
  json roll(const std::string& code) { return c.get("/api/wms/info/" + code).json(); }
  std::size_t holders() { return c.get("/api/CalculatedOrders/reserved-materials").json().size(); }
};

TEST(StockReservations, FollowTheOrderThroughItsLife) {
  Warehouse w;
  auto& c = w.c;
  auto first = w.create(order("Етикетка мед", w.paper, 412.5))["id"].get<std::int64_t>();
  EXPECT_DOUBLE_EQ(w.reserved(), 412.5);  // only entries that name a known material
  EXPECT_DOUBLE_EQ(material(c, w.paper)["freeQuantity"].get<double>(), 1587.5);
  EXPECT_DOUBLE_EQ(material(c, w.paper)["quantity"].get<double>(), 2000);  // a virtual reserve
  EXPECT_EQ(w.holders(), 1u);

  // The same order sent again and forced re-reserves instead of adding.
  w.create(order("Етикетка мед", w.paper, 500), 409);
  w.create(order("Етикетка мед", w.paper, 500), 200, "?forceUpdate=true");
  EXPECT_DOUBLE_EQ(w.reserved(), 500);

  EXPECT_EQ(c.post(order_path(first, "cancel-reserve"), json::object()).status, 200);
  EXPECT_DOUBLE_EQ(w.reserved(), 0);
  EXPECT_EQ(w.holders(), 0u);

  struct End {
    const char* name;
    std::function<void(std::int64_t)> finish;
  };
  // Each ending gets its own order of 100, and the total must be back at 0 before the next begins,
  // so a hold left behind would also upset the following case.
  const End ends[] = {
      {"rejected",
       [&](std::int64_t id) {
         EXPECT_EQ(
             orders::test::put(
                 c, order_path(
                        id, "status?status=%D0%92%D1%96%D0%B4%D1%85%D0%B8%D0%BB%D0%B5%D0%BD%D0%BE"))
                 .status,
             200);
       }},
      {"deleted",
       [&](std::int64_t id) { EXPECT_EQ(c.send("DELETE", order_path(id)).status, 204); }},
      {"completed",
       [&](std::int64_t id) {
         w.force_status(id, "Готово");
         auto a = orders::test::put(
             c, order_path(id,
                           "status?status=%D0%92%D0%B8%D0%BA%D0%BE%D0%BD%D0%B0%D0%BD%D0%B8%D0%B9"));
         EXPECT_EQ(a.status, 200) << a.body;
       }},
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    auto id = w.create(order(std::string("Замовлення ") + end.name, w.paper, 100))["id"]
                  .get<std::int64_t>();
    EXPECT_DOUBLE_EQ(w.reserved(), 100);
    end.finish(id);
    EXPECT_DOUBLE_EQ(w.reserved(), 0);
  }
  // Reserved material cannot be deleted out from under an order.
  w.create(order("Ще одне", w.paper, 50));
  // Emptying the balance rules out a refusal for remaining stock, leaving the 50 still reserved as
  // the reason for the 409.
  book(c, operation("OUT", w.paper, 2000));
  auto refused = c.send("DELETE", "/api/Stock/materials/" + std::to_string(w.paper));
  EXPECT_EQ(refused.status, 409);
}

// Takes pairs rather than a map so that one barcode can appear twice in a body. The linear figure
// follows from the 0.33 width: 396 / 0.33 = 1200.
json finish_body(std::vector<std::pair<std::string, double>> rolls) {
  json consumed = json::array();
  for (const auto& [code, quantity] : rolls) {
    consumed.push_back({{"Barcode", code},
                        {"MaterialName", "Напівглянець / 0.330"},
                        {"ConsumedQuantity", quantity},
                        {"ConsumedLinear", quantity / 0.33},
                        {"BaseQty", 3030.3}});
  }
  return {{"FactNetMeters", 1100}, {"FactMeters", 1200}, {"ConsumedRolls", consumed}};
}

TEST(StockPrintBooking, ConsumedRollsAreWrittenOffAgainstTheOrder) {
  Warehouse w;
  auto& c = w.c;
  auto created = w.create(order("Етикетка сир", w.paper, 400));
  auto id = created["id"].get<std::int64_t>();
  w.force_status(id, "В друці");
  // The rolls use 1396 in total: the first keeps 1000 - 396 = 604, the second is emptied, and the
  // material drops from 2000 to 604. The order held only 400, yet nothing stays reserved, because
  // consuming closes the hold whatever amount was used.
  auto a = orders::test::put(c, order_path(id, "finish-print"),
                             finish_body({{w.rolls[0], 396}, {w.rolls[1], 1000}}).dump());
  ASSERT_EQ(a.status, 200) << a.body;

  json first = w.roll(w.rolls[0]);
  EXPECT_DOUBLE_EQ(first["CurrentQuantity"].get<double>(), 604);
  EXPECT_EQ(first["Status"], "На складі");
  EXPECT_EQ(w.roll(w.rolls[1])["Status"], "Списано");
  EXPECT_DOUBLE_EQ(w.roll(w.rolls[1])["CurrentQuantity"].get<double>(), 0);
  EXPECT_DOUBLE_EQ(material(c, w.paper)["quantity"].get<double>(), 604);
  EXPECT_DOUBLE_EQ(w.reserved(), 0);  // consumed by the run
  EXPECT_EQ(w.holders(), 0u);

  auto expenses = c.get("/api/Stock/expenses").json();
  ASSERT_EQ(expenses.size(), 2u);
  const json& e = expenses[1];  // the first roll, booked first
  EXPECT_EQ(e["OrderId"], id);
  EXPECT_EQ(e["OrderNumber"], created["orderNumber"]);
  EXPECT_EQ(e["OrderName"], "Етикетка сир");
  EXPECT_DOUBLE_EQ(e["Quantity"].get<double>(), 396);
  // 396 at the average price of 10.
  EXPECT_DOUBLE_EQ(e["TotalSum"].get<double>(), 3960);
  EXPECT_EQ(e["Manager"], "tester");
  EXPECT_NE(e["Comment"].get<std::string>().find(w.rolls[0]), std::string::npos);
}

TEST(StockPrintBooking, OneBadRollRefusesTheWholeFinish) {
  Warehouse w;
  auto& c = w.c;
  auto id = w.create(order("Етикетка вино", w.paper, 400))["id"].get<std::int64_t>();
  w.force_status(id, "В друці");
  // Spend one roll entirely first, through another order.
  auto other = w.create(order("Етикетка пиво", w.paper, 10))["id"].get<std::int64_t>();
  w.force_status(other, "В друці");
  ASSERT_EQ(orders::test::put(c, order_path(other, "finish-print"),
                              finish_body({{w.rolls[1], 1000}}).dump())
                .status,
            200);
  // Taken after the other order's finish, so its entries are already counted and growth can only
  // come from the refused requests.
  auto history_before = c.get("/api/Stock/history").json().size();

  struct Case {
    const char* name;
    json body;
    const char* text;
  };
  // The first three bodies open with a valid 300 from the first roll, so a refusal on the second
  // line shows whether the first was undone. In the first case 300 and 800 would each fit a roll
  // of 1000; only their sum of 1100 is too much.
  const Case cases[] = {
      {"more than the roll holds", finish_body({{w.rolls[0], 300}, {w.rolls[0], 800}}),
       "містить лише"},
      {"unknown barcode", finish_body({{w.rolls[0], 300}, {"ROLL-FFFFFFFFFF", 1}}), "не знайдено"},
      {"a written-off roll", finish_body({{w.rolls[0], 300}, {w.rolls[1], 1}}), "Списано"},
      {"negative consumption", finish_body({{w.rolls[0], -5}}), "невід'ємним"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto a = orders::test::put(c, order_path(id, "finish-print"), k.body.dump());
    EXPECT_EQ(a.status, 409) << a.body;
    EXPECT_NE(a.body.find(k.text), std::string::npos) << a.body;
    // Nothing was booked and the job is still printing.
    EXPECT_DOUBLE_EQ(w.roll(w.rolls[0])["CurrentQuantity"].get<double>(), 1000);
    EXPECT_EQ(c.get("/api/Stock/history").json().size(), history_before);
    EXPECT_EQ(w.get(id)["orderStatus"], "В друці");
    EXPECT_DOUBLE_EQ(w.reserved(), 400);
  }
}

}  // namespace
}  // namespace tevaro::stock
