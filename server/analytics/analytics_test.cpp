// Plan against fact, the key figures of a period and the dashboard, through HTTP.
#include <gtest/gtest.h>

#include <chrono>

#include "server/orders/test_fixture.hpp"
#include "server/reference/seed.hpp"
#include "server/stock/test_plant.hpp"

namespace tevaro::analytics {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using orders::test::order_body;
using orders::test::order_path;
using orders::test::Plant;
using orders::test::put;
using stock::testing::book;
using stock::testing::new_material;
using stock::testing::operation;

// A plant with round figures, so the costs of an order can be worked by hand: a press and a
// slitter of known power, one printer and one slitter operator with hourly rates, and one roll
// each of paper and ink taken in at a known price. It also gives the tests direct ways to rewrite
// an order's document, move the clock and log in again.
struct Shop : Plant {
  std::int64_t paper = 0, ink = 0;
  std::string paper_roll, ink_roll;

  Shop() {
    // Worked hours are the differences of the server's clock in whole
    // seconds: a clock that ran on between two requests would add one.
    server.app().clock().stand_still();
    // Press: 20 kW running, 5 kW a lamp, 4 UAH per kWh; slitter 5 kW.
    json press = c.get("/api/MachineProfiles/1").json();
    // The profile is read from the server and only these keys replaced, so the PUT sends the
    // remaining fields back as they were.
    press.update({{"machineName", "Press A"},
                  {"category", "Друкарське обладнання"},
                  {"idlePowerKw", 20},
                  {"lampPowerKw", 5},
                  {"printSpeedMMin", 100},
                  {"electricityPriceKwh", 4}});
    // Inside a constructor gtest allows EXPECT but not ASSERT, since a fatal assertion returns
    // from the function. A failed setup step is therefore reported while the test still runs on.
    EXPECT_EQ(put(c, "/api/MachineProfiles/1", press.dump()).status, 200);
    json slitter = reference::new_machine_profile("Slitter", "Порізка");
    slitter["slitterPowerKw"] = 5;
    EXPECT_EQ(c.post("/api/MachineProfiles", slitter).status, 201);
    // The two rates feed the wage figures: 2 h of printing × 200 gives 400, and 1 h of slitting ×
    // 100 gives the labour part of factSlit.
    for (auto [name, position, rate] :
         {std::tuple{"Друкар Перший", "Друкар", 200}, std::tuple{"Різчик Другий", "Різчик", 100}}) {
      EXPECT_EQ(
          c.post("/api/Employees", {{"name", name}, {"position", position}, {"hourlyRate", rate}})
              .status,
          201);
    }
    paper = new_material(c, "Напівглянець / 0.330", 0.33);
    // The price on this receipt, 10, is what the paper used later is valued at: 396 × 10 = 3960.
    // The value returned by book links the roll below to this receipt as its InvoiceId.
    auto receipt = book(c, operation("IN", paper, 2000, 10, 0.33));
    auto a = c.post("/api/Materials", {{"name", "UV Cyan"}, {"category", "Фарба"}, {"unit", "кг"}});
    ink = a.json()["id"].get<std::int64_t>();
    auto ink_receipt = book(c, operation("IN", ink, 10, 500));
    // The bulk endpoint takes an array, hence the extra braces around the single roll. The request
    // carries no barcode; the one in the answer is what finish-print needs to name a consumed
    // roll.
    auto roll = [&](std::int64_t material, double quantity, std::int64_t invoice) {
      json r = {{{"MaterialId", material},
                 {"InitialQuantity", quantity},
                 {"CurrentQuantity", quantity},
                 {"Status", "На складі"},
                 {"InvoiceId", invoice}}};
      return c.post("/api/Wms/rolls/bulk", r).json()[0]["Barcode"].get<std::string>();
    };
    paper_roll = roll(paper, 1000, receipt);
    ink_roll = roll(ink, 10, ink_receipt);
  }

  // Rewrites top-level keys of a stored order in one write transaction, without going through
  // HTTP. The tests use it to give dates, queue positions and approvals the exact values they
  // need. A key already in the document is replaced, and the others stay.
  void edit(std::int64_t id, const json& keys) {
    server.app().store().write([&](store::Tx& tx) {
      json doc = orders::load_or_refuse(tx, id);
      doc.update(keys);
      orders::save_order(tx, id, doc);
    });
  }
  // Sessions expire while the clock runs on: a new one after each move.
  void advance(std::chrono::seconds by) { server.app().clock().advance(by); }
  // Replaces the shared client, so requests after this act as tester-1, then tester-2 and so on. A
  // test that checks who did a job by name has to take that into account.
  void relogin() { c = server.logged_in_client("tester-" + std::to_string(++logins)); }
  int logins = 0;
  // The date is taken from the server's own "now", which is already in plant time, so the tests do
  // not depend on the date or zone of the computer they run on. It makes a request, so the session
  // must still be valid.
  std::string today() {
    return c.get("/api/analytics/dashboard").json()["now"].get<std::string>().substr(0, 10);
  }
};

// The figures agree with each other: 4000 + 700 + 600 + 150 + 200 = 5650 net, a markup of 30% is
// 1695, and together they give the price 7345.
json plan_costs() {
  return {{"planMaterials", 4000},  {"planInks", 700},     {"planCliche", 600},
          {"planDie", 0},           {"planPost", 0},       {"planSlit", 150},
          {"planElectricity", 200}, {"planNetCost", 5650}, {"planMarkup", 1695},
          {"planFinalPrice", 7345}};
}

// One order walked through printing (2 h) and slitting (1 h), worked by hand:
//   materials 396 m² × 10 = 3960, inks 1.5 kg × 500 = 750, plates as planned 600,
//   energy 2 h × (20 + 2 stations × 5) kW × 4 = 240, the printer 2 h × 200 = 400,
//   slitting 1 h × (5 kW × 4 + 100) = 120; net 6070.
TEST(AnalyticsCosts, PlanAsLaunchedAgainstWhatTheShopFloorBooked) {
  Shop s;
  json body = order_body("ТОВ «Агро»", "Етикетка сир");
  body["finalPrice"] = 7345;
  body["planCosts"] = plan_costs();
  // The colours are stored as JSON text inside the order, not as a nested array. The two entries
  // are the two stations in the energy sum: 20 + 2 × 5 = 30 kW, times 2 h and 4 UAH, is 240.
  body["colorsJson"] =
      R"([{"StationNumber":1,"InkName":"UV Cyan"},{"StationNumber":2,"InkName":"UV Black"}])";
  auto id = s.create(body)["id"].get<std::int64_t>();
  // This must be the machineName of the profile set up in Shop, since the power and electricity
  // price behind factElectricity are those of that press.
  ASSERT_EQ(put(s.c, order_path(id, "machine?machine=Press%20A")).status, 200);
  s.force_status(id, "План друку");
  ASSERT_EQ(put(s.c, order_path(id, "start-print")).status, 200);
  // The clock otherwise stands still, so this step alone is the length of the print job. It has to
  // come between start-print and finish-print, or the energy and wage figures would be zero.
  s.advance(2h);
  // 396 is the net run of 1200 times the paper's 0.33. FactMeters and FactNetMeters differ on
  // purpose, so a mix-up of the two would show in the profitability row below.
  json finish = {{"FactMeters", 1300},
                 {"FactNetMeters", 1200},
                 {"ConsumedRolls",
                  {{{"Barcode", s.paper_roll}, {"ConsumedQuantity", 396}},
                   {{"Barcode", s.ink_roll}, {"ConsumedQuantity", 1.5}}}}};
  auto printed = put(s.c, order_path(id, "finish-print"), finish.dump());
  ASSERT_EQ(printed.status, 200) << printed.body;
  s.force_status(id, "План порізки");
  ASSERT_EQ(put(s.c, order_path(id, "start-slit")).status, 200);
  s.advance(1h);
  // Slitting reports a net of 1150 where printing reported 1200. The different number lets the
  // profitability check tell which stage the answer took it from.
  ASSERT_EQ(put(s.c, order_path(id, "finish-slit"),
                json({{"FactNetMeters", 1150}, {"FactMeters", 1200}}).dump())
                .status,
            200);
  // Today's prices change after the launch: the plan stays as it was.
  book(s.c, operation("IN", s.paper, 1000, 40, 0.33));

  auto a = s.c.get("/api/Analytics/" + std::to_string(id) + "/costs");
  ASSERT_EQ(a.status, 200) << a.body;
  json costs = a.json();
  struct Line {
    const char* key;
    double value;
  };
  const Line lines[] = {
      {"planMaterials", 4000}, {"planNetCost", 5650},    {"planFinalPrice", 7345},
      {"planSlit", 150},       {"factMaterials", 3960},  {"factInks", 750},
      {"factCliche", 600},     {"factElectricity", 240}, {"factSalary", 400},
      {"factPost", 0},         {"factSlit", 120},        {"factNetCost", 6070},
  };
  // The key is added to the message so that a failure inside the loop names the figure that is
  // wrong.
  for (const Line& l : lines) EXPECT_DOUBLE_EQ(costs[l.key].get<double>(), l.value) << l.key;

  // The plant day the order was taken on (three hours later may be the next).
  std::string day = s.get(id)["orderDate"].get<std::string>().substr(0, 10);
  auto rows = s.c.get("/api/analytics/profitability?startDate=" + day + "&endDate=" + day).json();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["id"], id);
  // The body above sets no planned metres; 1250 comes with the order as the fixture creates it.
  EXPECT_DOUBLE_EQ(rows[0]["estimatedPrintMeters"].get<double>(), 1250);
  EXPECT_DOUBLE_EQ(rows[0]["factTotalMeters"].get<double>(), 1300);
  EXPECT_DOUBLE_EQ(rows[0]["factNetMeters"].get<double>(), 1150) << "net from slitting";

  EXPECT_EQ(s.c.get("/api/Analytics/99999/costs").status, 404);
}

// Four orders fall on the chosen day besides a template. Revenue is 1000 + 2000 + 500 = 3500
// without the rejected one. The open order and the one finished three days after its due date are
// late, and the lead time is (2 + 3) / 2 = 2.5 days.
TEST(AnalyticsKpis, KeyFiguresOfAPeriod) {
  Shop s;
  auto order = [&](const char* client, const char* name, double price) {
    json b = order_body(client, name);
    b["finalPrice"] = price;
    return s.create(b)["id"].get<std::int64_t>();
  };
  // Lies three days before the period. Its price is far above the others, so it would be plain to
  // see in the revenue if it slipped in.
  auto early = order("Рання", "Поза періодом", 100000);
  s.advance(std::chrono::hours(24 * 3));
  // Has to come before the next request: today() already asks the server, and the old session does
  // not outlast three days.
  s.relogin();
  std::string day = s.today();
  auto shift = [&](int days) {
    auto d = common::parse_iso_date(day)->plus(days);
    return d.iso();
  };
  auto a = order("Сирна", "А", 1000);
  auto b = order("Молочна", "Б", 2000);
  auto c = order("Сирна", "В", 500);
  // Given a high price and, below, a due date ten days past, so it would change both the revenue
  // and the late count if rejected orders were not skipped.
  auto rejected = order("Відмова", "Г", 9999);
  json tpl = order_body("Шаблонна", "Ш");
  tpl["orderStatus"] = "Шаблон";
  s.create(tpl);
  auto created = s.get(a)["orderDate"].get<std::string>();
  auto plus_days = [&](int days) {
    // The order's own ISO time, moved by whole days (same offset).
    auto d = common::parse_iso_date(created.substr(0, 10))->plus(days);
    return d.iso() + created.substr(10);
  };
  // The completion times lie ahead of the standing clock. That does no harm here, because the lead
  // time is the difference of two stored times and lateness compares the completion day with the
  // due day.
  s.edit(a, {{"desiredShipDate", shift(5)}, {"completedDate", plus_days(2)}});  // on time, 2 days
  s.edit(b, {{"desiredShipDate", shift(-1)}});                                  // open and late
  s.edit(c, {{"desiredShipDate", shift(0)}, {"completedDate", plus_days(3)}});  // late, 3 days
  s.edit(rejected, {{"desiredShipDate", shift(-10)}, {"orderStatus", "Відхилено"}});
  s.force_status(rejected, "Відхилено");
  // Brings one order to printing so that finish-print can report its metres. It becomes the sole
  // order of the day with a print result, which is why the plan total is 1250 and not three times
  // that.
  s.force_status(a, "В друці");
  ASSERT_EQ(put(s.c, order_path(a, "finish-print"),
                json({{"FactMeters", 1100}, {"FactNetMeters", 1000}}).dump())
                .status,
            200);

  auto k = s.c.get("/api/analytics/kpis?startDate=" + day + "&endDate=" + day);
  ASSERT_EQ(k.status, 200) << k.body;
  json kpis = k.json()["kpis"];
  EXPECT_DOUBLE_EQ(kpis["totalRevenue"].get<double>(), 3500) << "rejected and templates left out";
  EXPECT_EQ(kpis["lateOrdersCount"], 2);
  EXPECT_DOUBLE_EQ(kpis["averageLeadTimeDays"].get<double>(), 2.5);
  EXPECT_DOUBLE_EQ(kpis["totalPlanMeters"].get<double>(), 1250) << "only the printed run";
  EXPECT_DOUBLE_EQ(kpis["totalFactMeters"].get<double>(), 1100);

  // The period is inclusive: a wider one takes the early order in.
  auto wide = s.c.get("/api/analytics/kpis?startDate=" + shift(-3) + "&endDate=" + day).json();
  // 100000 from the early order plus the 3500 of the day itself.
  EXPECT_DOUBLE_EQ(wide["kpis"]["totalRevenue"].get<double>(), 103500);

  auto rows = [&](const std::string& filter) {
    return s.c
        .get("/api/analytics/profitability?startDate=" + shift(-3) + "&endDate=" + day + filter)
        .json();
  };
  // The four are the early order and the three accepted ones of the day.
  EXPECT_EQ(rows("").size(), 4u) << "no rejected, no template";
  auto cheese = rows("&clientName=%D1%81%D0%B8%D1%80%D0%BD");  // "сирн", any case
  ASSERT_EQ(cheese.size(), 2u);
  // Both matches were taken on the same plant day, so the higher id decides and the order created
  // later comes first.
  EXPECT_EQ(cheese[0]["orderName"], "В") << "newest first";
  (void)early;
}

TEST(AnalyticsKpis, BadPeriodsAreRefused) {
  Shop s;
  struct Case {
    const char* query;
    const char* text;
  };
  // In turn: no dates, a missing end, a month that does not exist, a date in another notation, and
  // a start after the end. Where a date is unreadable, the message repeats it as it was sent.
  const Case cases[] = {
      {"", "Вкажіть період: startDate і endDate у форматі РРРР-ММ-ДД"},
      {"?startDate=2026-12-01", "Вкажіть період: startDate і endDate у форматі РРРР-ММ-ДД"},
      {"?startDate=2026-13-01&endDate=2026-12-31", "Некоректна дата початку періоду: 2026-13-01"},
      {"?startDate=2026-12-01&endDate=31.12.2026", "Некоректна дата кінця періоду: 31.12.2026"},
      {"?startDate=2026-12-31&endDate=2026-12-01", "Дата початку періоду пізніша за дату кінця"},
  };
  // Both endpoints read their period through the same function, so they must refuse with the same
  // texts.
  for (const char* path : {"/api/analytics/kpis", "/api/analytics/profitability"}) {
    for (const Case& k : cases) {
      auto a = s.c.get(std::string(path) + k.query);
      EXPECT_EQ(a.status, 400) << path << k.query;
      EXPECT_EQ(a.body, k.text) << path << k.query;
    }
  }
  // A time after the date is cut off, so this start counts as plain 2026-12-01.
  EXPECT_EQ(s.c.get("/api/analytics/kpis?startDate=2026-12-01T00:00:00&endDate=2026-12-31").status,
            200);
}

// A period of ten thousand orders: the first answer reads every document,
// a repeated one only what changed; both must add up to the same figures.
TEST(AnalyticsKpis, TenThousandOrdersAddUpOnFirstAndRepeatedReads) {
  Shop s;
  std::string day = s.today();
  json doc = order_body("ТОВ «Агро»", "Етикетка");
  doc["orderStatus"] = "Готово";
  doc["orderDate"] = day + "T09:00:00+02:00";
  doc["completedDate"] = day + "T18:00:00+02:00";
  doc["planCosts"] = plan_costs();
  doc["orderDetailsText"] = std::string(1500, 'x');  // an order card's size
  // The orders and their print facts go straight into the tables in a single transaction, which
  // avoids several requests for each of the ten thousand orders.
  s.server.app().store().write([&](store::Tx& tx) {
    for (int i = 0; i < 10000; ++i) {
      doc["orderNumber"] = "P-" + std::to_string(i);
      // The period query selects by the plant day stored with the row, so the day is passed as a
      // row key as well as being part of orderDate in the document.
      auto id = orders::insert_order(tx, doc, orders::RowKeys{day});
      tx.run(
          "INSERT INTO order_stage_facts (order_id, stage, started_at, finished_at, fact_meters, "
          "fact_net_meters, facts) VALUES (?, 'print', ?, ?, 1300, 1200, '{}')",
          id, day + "T09:00:00+02:00", day + "T11:00:00+02:00");
    }
  });
  // The two endpoints share one cache of parsed orders, so the very first request fills it and the
  // later ones draw on it. The total is 10000 × 1300 = 13000000 in both rounds.
  for (const char* round : {"first", "again"}) {
    for (const char* path : {"/api/analytics/kpis", "/api/analytics/profitability"}) {
      auto a = s.c.get(std::string(path) + "?startDate=" + day + "&endDate=" + day);
      ASSERT_EQ(a.status, 200) << path << " " << round;
    }
    EXPECT_DOUBLE_EQ(s.c.get("/api/analytics/kpis?startDate=" + day + "&endDate=" + day)
                         .json()["kpis"]["totalFactMeters"]
                         .get<double>(),
                     13000000)
        << round;
  }
}

TEST(AnalyticsDashboard, ShowsWhatThePlantDoesAndNothingElse) {
  Shop s;
  auto empty = s.c.get("/api/analytics/dashboard").json();
  EXPECT_TRUE(empty["printedMeters"].is_null()) << "no print finished: no figure";
  EXPECT_TRUE(empty["approvedLayoutsPercent"].is_null());
  EXPECT_EQ(empty["activeOrders"], 0);

  auto running = s.create(order_body("ТОВ «Агро»", "Кефір"))["id"].get<std::int64_t>();
  auto queued = s.create(order_body("ТОВ «Агро»", "Мед"))["id"].get<std::int64_t>();
  // Stays without a press and without a planned status. It is counted among the open orders, so
  // one approval out of three gives 33.3, but it appears in no queue.
  s.create(order_body("ТОВ «Агро»", "Сир"));
  for (auto id : {running, queued}) {
    ASSERT_EQ(put(s.c, order_path(id, "machine?machine=Press%20A")).status, 200);
    s.force_status(id, "План друку");
  }
  s.edit(queued, {{"printQueueIndex", 1}, {"isPrepressApproved", true}});
  ASSERT_EQ(put(s.c, order_path(running, "start-print")).status, 200);

  auto d = s.c.get("/api/analytics/dashboard").json();
  SCOPED_TRACE(d.dump());
  EXPECT_EQ(d["activeOrders"], 1);
  EXPECT_EQ(d["queuedOrders"], 1);
  EXPECT_DOUBLE_EQ(d["approvedLayoutsPercent"].get<double>(), 33.3);
  // Looked up by name, since the list also holds the other machines and the test should not rest
  // on their order.
  json press;
  for (const auto& m : d["machines"])
    if (m["name"] == "Press A") press = m;
  ASSERT_FALSE(press.is_null()) << d.dump();
  EXPECT_EQ(press["state"], "running");
  EXPECT_EQ(press["orderNumber"], s.get(running)["orderNumber"]);
  EXPECT_EQ(press["operator"], "tester") << "who started the job";
  EXPECT_DOUBLE_EQ(press["speed"].get<double>(), 100);
  // Machines without work add no bar, so the running and the queued order are the whole chart.
  ASSERT_EQ(d["chart"].size(), 2u);
  EXPECT_EQ(d["chart"][0]["state"], "running");
  EXPECT_EQ(d["chart"][1]["state"], "queued");
  EXPECT_DOUBLE_EQ(d["chart"][1]["start"].get<double>(), d["chart"][0]["end"].get<double>())
      << "the queue follows the running job";

  s.advance(1h);
  ASSERT_EQ(put(s.c, order_path(running, "finish-print"),
                json({{"FactMeters", 1320.5}, {"FactNetMeters", 1200}}).dump())
                .status,
            200);
  auto after = s.c.get("/api/analytics/dashboard").json();
  // The run finished just now: its metres are this shift's.
  ASSERT_TRUE(after["printedMeters"].is_number()) << after.dump();
  // The clock still stands at the second the run finished, so this also checks that a run ending
  // exactly now is counted.
  EXPECT_DOUBLE_EQ(after["printedMeters"].get<double>(), 1320.5);
}

}  // namespace
}  // namespace tevaro::analytics
