/*
 * Drives the warehouse API through test clients: the access code, bulk creation of rolls, racks
 * and placing, the remote scan queue and repeated requests. Each test starts its own TestServer
 * and creates the users, materials and receipts it needs. State that the tests do not set through
 * the API is changed directly, by a write to the store or by advancing the server's clock. Many
 * refusals are checked both by their answer and by reading back that nothing changed.
 */
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "server/stock/test_plant.hpp"
#include "server/wms/access.hpp"

namespace tevaro::wms {
namespace {

using namespace stock::testing;
using tevaro::testing::TestServer;

constexpr const char* kCode = "24680";

// Writes the code straight to the store in its own transaction. A failed ASSERT returns from this
// helper only, so the calling test records the failure but runs on.
void set_code(TestServer& server, const std::string& code) {
  auto done = server.app().store().write([&](store::Tx& tx) { return set_access_code(tx, code); });
  ASSERT_TRUE(done) << done.error();
}

// A null body means a request without one. An empty JSON object is not null and is sent, which the
// test of a missing RackId relies on.
Answer with_code(Client& c, const std::string& method, const std::string& path,
                 const std::string& code = kCode, const json& body = nullptr) {
  std::vector<std::pair<std::string, std::string>> headers{{"X-WMS-Auth", code}};
  if (body.is_null()) return c.send(method, path, {}, headers);
  return send_json(c, method, path, body, headers);
}

// Describes an unused roll, with the current quantity equal to the initial one. The invoice
// decides the stock booking: with a receipt id the roll belongs to goods already booked, with null
// the bulk call books it in as a return.
json roll(std::int64_t material, double quantity, json invoice = nullptr) {
  return {{"MaterialId", material}, {"InitialQuantity", quantity}, {"CurrentQuantity", quantity},
          {"Status", "На складі"},  {"RackId", nullptr},           {"InvoiceId", invoice}};
}

// A wrong code answers 409 and not 401, which is the answer for a missing session. The two must
// stay apart, since the logged-in client has to keep working after a mistyped code.
TEST(WmsAccess, WarehouseRoutesNeedTheCodeAndAWrongOneKeepsTheSession) {
  TestServer server;
  set_code(server, kCode);
  auto c = server.logged_in_client();
  const char* guarded[][2] = {{"GET", "/api/Wms/racks"},
                              {"GET", "/api/Wms/rolls"},
                              {"GET", "/api/Wms/rolls?invoiceId=1"},
                              {"DELETE", "/api/Wms/rolls/ROLL-0000000000"},
                              {"DELETE", "/api/Wms/racks/1"},
                              {"POST", "/api/Wms/racks"}};
  for (const auto& [method, path] : guarded) {
    SCOPED_TRACE(std::string(method) + " " + path);
    // The wrong codes are near misses on purpose: none at all, another number, one digit short,
    // one digit too many, and a letter O in place of the final zero. The empty one is sent without
    // the header.
    for (const char* wrong : {"", "13579", "2468", "246800", "2468O"}) {
      auto a =
          std::string(wrong).empty() ? c.send(method, path) : with_code(c, method, path, wrong);
      EXPECT_EQ(a.status, 409) << "code '" << wrong << "'";
      EXPECT_EQ(a.body, kWrongCode);
    }
  }
  // The session survived every refusal.
  EXPECT_EQ(c.get("/api/Materials").status, 200);
  EXPECT_EQ(with_code(c, "GET", "/api/Wms/racks").status, 200);
  EXPECT_EQ(with_code(c, "GET", "/api/Wms/rolls").status, 200);
  // The shop floor's calls need no code.
  auto m = new_material(c, "Напівглянець", 0.33);
  // Bulk creation and the lookup by barcode go out with the session alone, although listing the
  // same rolls is guarded.
  auto bulk = c.post("/api/wms/rolls/bulk", json::array({roll(m, 100)}));
  ASSERT_EQ(bulk.status, 201) << bulk.body;
  auto code = bulk.json()[0]["Barcode"].get<std::string>();
  EXPECT_EQ(c.get("/api/wms/info/" + code).status, 200);
  // Without a session the code alone opens nothing.
  auto anonymous = server.client();
  // The code is right here, so 401 shows that the session is required as well.
  EXPECT_EQ(with_code(anonymous, "GET", "/api/Wms/racks").status, 401);
}

// With no code stored, neither an empty header nor a plausible 00000 may match. An absent code
// must never compare equal to an empty one.
TEST(WmsAccess, NoCodeConfiguredOpensNothing) {
  TestServer server;
  auto c = server.logged_in_client();
  EXPECT_EQ(with_code(c, "GET", "/api/Wms/racks", "").status, 409);
  EXPECT_EQ(with_code(c, "GET", "/api/Wms/racks", "00000").status, 409);
  // A letter among the digits is refused when the code is set, so such a code never gets stored.
  auto refused =
      server.app().store().write([](store::Tx& tx) { return set_access_code(tx, "12a45"); });
  EXPECT_FALSE(refused);
}

TEST(WmsRolls, ThousandRollsInOneRequestGetUniqueBarcodes) {
  TestServer server;
  set_code(server, kCode);
  auto c = server.logged_in_client();
  auto m = new_material(c, "Термо ECO", 0.058, "м.кв", 70);
  // The receipt of 60000 equals the 1000 rolls of 60 posted below, so the rolls account for it
  // exactly.
  auto receipt = book(c, operation("IN", m, 60000, 3.2, 0.058));
  json batch = json::array();
  for (int i = 0; i < 1000; ++i) batch.push_back(roll(m, 60, receipt));
  auto a = c.post("/api/Wms/rolls/bulk", batch);
  ASSERT_EQ(a.status, 201) << a.body;
  auto rolls = a.json();
  ASSERT_EQ(rolls.size(), 1000u);
  std::set<std::string> codes;
  std::regex form("^ROLL-[0-9A-F]{10}$");
  for (const auto& r : rolls) {
    auto code = r["Barcode"].get<std::string>();
    EXPECT_TRUE(std::regex_match(code, form)) << code;
    codes.insert(code);
  }
  // The set drops duplicates, so its size reaches 1000 only if no two barcodes are equal.
  EXPECT_EQ(codes.size(), 1000u);
  const json& first = rolls[0];
  EXPECT_EQ(first["MaterialId"], m);
  EXPECT_EQ(first["MaterialName"], "Термо ECO");
  EXPECT_EQ(first["MaterialUnit"], "м2");  // "м.кв" is square metres
  EXPECT_DOUBLE_EQ(first["MaterialWidth"].get<double>(), 0.058);
  EXPECT_DOUBLE_EQ(first["MaterialThickness"].get<double>(), 0.07);  // 70 µm × 1.0 g/cm³
  EXPECT_EQ(first["Status"], "На складі");
  EXPECT_EQ(first["InvoiceId"], receipt);
  EXPECT_TRUE(first["RackId"].is_null());
  // Rolls of a receipt carry no second booking: the receipt holds them.
  EXPECT_DOUBLE_EQ(material(c, m)["quantity"].get<double>(), 60000);

  // The filter returns the receipt's own rolls, and an id that no receipt has gives an empty list,
  // not an error.
  auto of_receipt = with_code(c, "GET", "/api/Wms/rolls?invoiceId=" + std::to_string(receipt));
  EXPECT_EQ(of_receipt.json().size(), 1000u);
  EXPECT_EQ(with_code(c, "GET", "/api/Wms/rolls?invoiceId=424242").json().size(), 0u);

  auto code = first["Barcode"].get<std::string>();
  auto info = c.get("/api/wms/info/" + code);
  ASSERT_EQ(info.status, 200);
  EXPECT_EQ(info.json()["Barcode"], code);
  // Deleting is not silent on repetition: the first call answers 204, then both the lookup and a
  // second delete find nothing and answer 404.
  EXPECT_EQ(with_code(c, "DELETE", "/api/Wms/rolls/" + code).status, 204);
  EXPECT_EQ(c.get("/api/wms/info/" + code).status, 404);
  EXPECT_EQ(with_code(c, "DELETE", "/api/Wms/rolls/" + code).status, 404);
}

// Each case must answer 400 with its own message. The list read at the end proves that no case
// left a roll behind.
TEST(WmsRolls, BulkRefusalsCreateNothing) {
  TestServer server;
  auto c = server.logged_in_client();
  auto m = new_material(c, "Папір");
  struct Case {
    const char* name;
    json body;
    const char* text;
  };
  json bad_status = roll(m, 5);
  bad_status["Status"] = "Загублено";
  json over = roll(m, 5);
  over["CurrentQuantity"] = 6;
  // The unknown status sits second, after a valid roll. Together with the empty list at the end,
  // it shows that a batch is taken whole or not at all.
  const Case cases[] = {
      {"not an array", json::object(), "масив"},
      {"no material", json::array({roll(0, 5)}), "Оберіть матеріал"},
      {"unknown material", json::array({roll(987, 5)}), "Матеріал не знайдено"},
      {"zero quantity", json::array({roll(m, 0)}), "більшою за 0"},
      {"current above initial", json::array({over}), "від 0 до початкової"},
      {"unknown status", json::array({roll(m, 5), bad_status}), "Невідомий статус"},
      {"unknown receipt", json::array({roll(m, 5, 777)}), "Накладну не знайдено"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    auto a = c.post("/api/wms/rolls/bulk", k.body);
    EXPECT_EQ(a.status, 400) << a.body;
    EXPECT_NE(a.body.find(k.text), std::string::npos) << a.body;
  }
  // The code is set only now because the bulk calls did not need it and the list does.
  set_code(server, kCode);
  EXPECT_EQ(with_code(c, "GET", "/api/Wms/rolls").json().size(), 0u);
}

// Rolls without an InvoiceId are remnants coming back, so they raise the balance: 1000 + 39.6 +
// 26.4 = 1066. They enter at the current average, which leaves the price at 12.
TEST(WmsRolls, ShopFloorRemnantsReturnToStockAtTheAveragePrice) {
  TestServer server;
  auto c = server.logged_in_client();
  auto m = new_material(c, "Напівглянець / 0.330", 0.33);
  book(c, operation("IN", m, 1000, 12));
  auto a = c.post("/api/wms/rolls/bulk", json::array({{{"MaterialId", m},
                                                       {"InitialQuantity", 39.6},
                                                       {"CurrentQuantity", 39.6},
                                                       {"Status", "На складі"}},
                                                      {{"MaterialId", m},
                                                       {"InitialQuantity", 26.4},
                                                       {"CurrentQuantity", 26.4},
                                                       {"Status", "На складі"}}}));
  ASSERT_EQ(a.status, 201) << a.body;
  json mat = material(c, m);
  EXPECT_DOUBLE_EQ(mat["quantity"].get<double>(), 1066);
  EXPECT_DOUBLE_EQ(mat["averagePrice"].get<double>(), 12);
  auto history = c.get("/api/Stock/history").json();
  // The first history entry is the return and not the earlier receipt of 1000. One entry of 66
  // covers both rolls of the request.
  EXPECT_EQ(history[0]["OperationType"], "IN");
  EXPECT_DOUBLE_EQ(history[0]["Quantity"].get<double>(), 66);
}

// Deleting a receipt takes its rolls along as long as none has been used. Once one has, the answer
// is 409 and both receipt and rolls stay.
TEST(WmsRolls, AReceiptWhoseRollsWereUsedCannotBeDeleted) {
  TestServer server;
  set_code(server, kCode);
  auto c = server.logged_in_client();
  auto m = new_material(c, "BOPP 20", 0.33, "кг", 20);
  auto receipt = book(c, operation("IN", m, 100, 80));
  auto other = book(c, operation("IN", m, 50, 80));
  c.post("/api/Wms/rolls/bulk", json::array({roll(m, 50, receipt), roll(m, 50, receipt)}));
  c.post("/api/Wms/rolls/bulk", json::array({roll(m, 50, other)}));
  // Untouched rolls go with their receipt.
  EXPECT_EQ(c.send("DELETE", "/api/Stock/history/" + std::to_string(other)).status, 204);
  // Of three rolls, the one on the deleted receipt is gone and the two of the first receipt
  // remain.
  EXPECT_EQ(with_code(c, "GET", "/api/Wms/rolls").json().size(), 2u);
  // A roll partly used in production holds its receipt in place.
  server.app().store().write([](store::Tx& tx) {
    // The lowest id is the first roll created, which belongs to the receipt that is deleted next.
    // Dropping it from 50 to 20 marks it as partly used.
    tx.run("UPDATE wms_rolls SET current_quantity = 20 WHERE id = (SELECT MIN(id) FROM wms_rolls)");
  });
  auto refused = c.send("DELETE", "/api/Stock/history/" + std::to_string(receipt));
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.body.find("вже використано"), std::string::npos) << refused.body;
  EXPECT_EQ(with_code(c, "GET", "/api/Wms/rolls").json().size(), 2u);
}

TEST(WmsRacks, CreateListDeleteAndDuplicates) {
  TestServer server;
  set_code(server, kCode);
  auto c = server.logged_in_client();
  // Returns the whole answer, so each call below can check either the status or the message.
  auto make = [&](const char* name, const char* code) {
    return with_code(c, "POST", "/api/Wms/racks", kCode,
                     {{"Name", name}, {"Barcode", code}, {"Description", "біля воріт"}});
  };
  auto a = make("A-1-1", "RACK-0A1B2C3D");
  ASSERT_EQ(a.status, 201) << a.body;
  auto id = a.json()["Id"].get<std::int64_t>();
  // Names are compared without outer spaces and letter case, so " a-1-1 " clashes with A-1-1 even
  // though its barcode is new.
  EXPECT_EQ(make(" a-1-1 ", "RACK-11111111").body, "Локація з такою назвою вже існує!");
  EXPECT_EQ(make("A-1-2", "RACK-0A1B2C3D").body, "Локація з таким штрихкодом уже існує");
  EXPECT_EQ(make("", "RACK-22222222").status, 400);
  // A rack barcode must carry the RACK- prefix. One that starts with ROLL- is refused, which keeps
  // a scanned rack distinct from a scanned roll.
  EXPECT_EQ(make("A-1-3", "ROLL-22222222").status, 400);
  ASSERT_EQ(make("B-2-1", "RACK-33333333").status, 201);
  auto list = with_code(c, "GET", "/api/Wms/racks").json();
  // Four refusals stand between the two successful calls, and none of them added a location.
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["Name"], "A-1-1");
  EXPECT_EQ(list[0]["Barcode"], "RACK-0A1B2C3D");
  EXPECT_EQ(list[0]["Description"], "біля воріт");

  // A deleted location's rolls stay in stock, without a location.
  auto m = new_material(c, "Папір");
  json on_rack = roll(m, 10);
  on_rack["RackId"] = id;
  auto rolls = c.post("/api/wms/rolls/bulk", json::array({on_rack})).json();
  EXPECT_EQ(rolls[0]["RackName"], "A-1-1");
  EXPECT_EQ(with_code(c, "DELETE", "/api/Wms/racks/" + std::to_string(id)).status, 204);
  auto after = c.get("/api/wms/info/" + rolls[0]["Barcode"].get<std::string>()).json();
  // The lookup still finds the roll, so deleting the rack cleared the reference and kept the roll.
  EXPECT_TRUE(after["RackId"].is_null());
  EXPECT_EQ(with_code(c, "DELETE", "/api/Wms/racks/" + std::to_string(id)).status, 404);
}

TEST(WmsRolls, PlacedOnALocationByBarcode) {
  TestServer server;
  set_code(server, kCode);
  auto c = server.logged_in_client();
  auto rack = with_code(c, "POST", "/api/Wms/racks", kCode,
                        {{"Name", "C-2-1"}, {"Barcode", "RACK-00C0FFEE"}, {"Description", ""}})
                  .json()["Id"]
                  .get<std::int64_t>();
  auto m = new_material(c, "Плівка");
  // A written-off roll with nothing left. The bulk call accepts it, and it serves below as the
  // roll that may not be placed.
  json spent = roll(m, 5);
  spent["CurrentQuantity"] = 0;
  spent["Status"] = "Списано";
  auto rolls = c.post("/api/wms/rolls/bulk", json::array({roll(m, 10), spent})).json();
  std::string code = rolls[0]["Barcode"], gone = rolls[1]["Barcode"];
  std::string path = "/api/Wms/rolls/" + code + "/rack";

  EXPECT_EQ(with_code(c, "PUT", path, "00000", {{"RackId", rack}}).status, 409) << "code first";
  // The key is spelled rackId here and RackId elsewhere; both are accepted.
  auto placed = with_code(c, "PUT", path, kCode, {{"rackId", rack}});
  ASSERT_EQ(placed.status, 200) << placed.body;
  EXPECT_EQ(placed.json()["RackName"], "C-2-1");
  EXPECT_EQ(c.get("/api/wms/info/" + code).json()["RackId"], rack);

  // A null text means that only the status is compared. The cases cover an unknown roll, a spent
  // roll, a rack id that does not exist and a body without any RackId.
  struct Case {
    std::string path;
    json body;
    int status;
    const char* text;
  } refused[] = {
      {"/api/Wms/rolls/ROLL-NOPE/rack",
       {{"RackId", rack}},
       404,
       "Рулон ROLL-NOPE не знайдено на складі"},
      {"/api/Wms/rolls/" + gone + "/rack", {{"RackId", rack}}, 409, nullptr},
      {path, {{"RackId", rack + 100}}, 404, "Локацію не знайдено"},
      {path, json::object(), 400, "Вкажіть локацію рулону"},
  };
  for (const auto& r : refused) {
    auto a = with_code(c, "PUT", r.path, kCode, r.body);
    EXPECT_EQ(a.status, r.status) << r.path << " " << a.body;
    if (r.text) {
      EXPECT_EQ(a.body, r.text);
    }
  }
  EXPECT_EQ(c.get("/api/wms/info/" + code).json()["RackId"], rack) << "refusals change nothing";

  // An explicit null takes the roll off its rack, while leaving the key out is an error. A reader
  // of this body must keep the two apart.
  auto off = with_code(c, "PUT", path, kCode, {{"RackId", nullptr}});
  ASSERT_EQ(off.status, 200);
  EXPECT_TRUE(off.json()["RackId"].is_null());
}

// The queue belongs to a user name. The owner feeds and reads it, an administrator may feed it,
// and another user is refused both with 409, which leaves that session usable.
TEST(WmsRemoteScan, EachScanIsHandedOutOnceOldestFirstToItsOwnUser) {
  TestServer server;
  auto operator_client = server.logged_in_client("operator");
  auto stranger = server.logged_in_client("stranger");
  server.add_user("boss", "correct horse", "Адміністратор");
  auto admin = server.client();
  ASSERT_EQ(admin.post("/api/Login", {{"Username", "boss"}, {"Password", "correct horse"}}).status,
            200);
  // Reading takes the scan off the queue, so each call to this helper changes what the next one
  // returns.
  auto pop = [&] { return operator_client.get("/api/wms/remotescan/operator"); };

  // The operator's own phone, in any letter case of the name, and an administrator may scan.
  EXPECT_EQ(
      operator_client.post("/api/wms/remotescan/Operator", {{"barcode", "ROLL-00000000AA"}}).status,
      201);
  // The spaces around the barcode are trimmed: the second pop below returns it without them.
  EXPECT_EQ(admin.post("/api/wms/remotescan/operator", {{"barcode", " ROLL-00000000BB "}}).status,
            201);
  // Anyone else may neither feed nor read the operator's queue, and keeps the session.
  auto refused = stranger.post("/api/wms/remotescan/operator", {{"barcode", "ROLL-00000000EE"}});
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body, "Сканувати можна лише для власного користувача");
  EXPECT_EQ(stranger.get("/api/wms/remotescan/operator").status, 409);
  EXPECT_EQ(stranger.get("/api/Materials").status, 200);
  // An administrator passes the ownership check, so a user who does not exist shows up as 404. A
  // barcode of blanks alone is refused with 400.
  EXPECT_EQ(admin.post("/api/wms/remotescan/nobody", {{"barcode", "X"}}).status, 404);
  EXPECT_EQ(operator_client.post("/api/wms/remotescan/operator", {{"barcode", "  "}}).status, 400);

  EXPECT_EQ(pop().json()["barcode"], "ROLL-00000000AA");
  EXPECT_EQ(pop().json()["barcode"], "ROLL-00000000BB");
  EXPECT_FALSE(pop().json().contains("barcode")) << "each scan is handed out once";

  // A scan nobody collected within ten minutes goes stale.
  operator_client.post("/api/wms/remotescan/operator", {{"barcode", "ROLL-00000000CC"}});
  server.app().clock().advance(std::chrono::minutes(9));
  operator_client.post("/api/wms/remotescan/operator", {{"barcode", "ROLL-00000000DD"}});
  // The clock now stands at minute 11. CC, sent at minute 0, is past the ten minutes, while DD,
  // sent at minute 9, is two minutes old and is the one handed out.
  server.app().clock().advance(std::chrono::minutes(2));
  EXPECT_EQ(pop().json()["barcode"], "ROLL-00000000DD");
  EXPECT_FALSE(pop().json().contains("barcode"));
}

// The limit counts scans still waiting: R0 to R99 fill the queue and R100 is refused until one of
// them is collected.
TEST(WmsRemoteScan, AQueueHoldsAHundredScans) {
  TestServer server;
  auto c = server.logged_in_client("operator");
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(c.post("/api/wms/remotescan/operator", {{"barcode", "R" + std::to_string(i)}}).status,
              201);
  }
  auto full = c.post("/api/wms/remotescan/operator", {{"barcode", "R100"}});
  EXPECT_EQ(full.status, 409);
  EXPECT_NE(full.body.find("не більше 100"), std::string::npos) << full.body;
  EXPECT_EQ(c.get("/api/wms/remotescan/operator").json()["barcode"], "R0");
  EXPECT_EQ(c.post("/api/wms/remotescan/operator", {{"barcode", "R100"}}).status, 201)
      << "a collected scan makes room";
  // Stale scans do not count against the limit.
  server.app().clock().advance(std::chrono::minutes(11));
  // After the pop and the repeated R100 the queue was full again. Eleven minutes later all those
  // scans are stale, so the new one is accepted and comes out first.
  EXPECT_EQ(c.post("/api/wms/remotescan/operator", {{"barcode", "fresh"}}).status, 201);
  EXPECT_EQ(c.get("/api/wms/remotescan/operator").json()["barcode"], "fresh");
}

// The Idempotency-Key header makes a bulk call repeatable: the same user and key get the first
// answer again, with the same barcodes and no second booking.
TEST(WmsBulkRolls, ARepeatedKeyAnswersTheFirstRollsAndCreatesNothing) {
  TestServer server;
  auto c = server.logged_in_client("operator");
  auto m = new_material(c, "Напівглянець / 0.33", 0.33);
  json remnants = json::array({roll(m, 39.6), roll(m, 26.4)});
  // Captures remnants by reference, so the later change to that variable changes what this helper
  // posts.
  auto send = [&](Client& client, const std::string& key) {
    return send_json(client, "POST", "/api/wms/rolls/bulk", remnants, {{"Idempotency-Key", key}});
  };
  auto first = send(c, "dlg-1");
  ASSERT_EQ(first.status, 201) << first.body;
  auto again = send(c, "dlg-1");
  ASSERT_EQ(again.status, 201) << again.body;
  EXPECT_EQ(again.json(), first.json());
  EXPECT_DOUBLE_EQ(material(c, m)["quantity"].get<double>(), 66) << "booked into stock once";

  // Another key, or the same key from another user, is a new return.
  auto other_key = send(c, "dlg-2");
  EXPECT_NE(other_key.json()[0]["Barcode"], first.json()[0]["Barcode"]);
  auto colleague = server.logged_in_client("colleague");
  auto theirs = send(colleague, "dlg-1");
  EXPECT_NE(theirs.json()[0]["Barcode"], first.json()[0]["Barcode"]);
  // Three separate returns of 66 are booked by now, dlg-1 and dlg-2 from the operator and dlg-1
  // from the colleague: 198 in all. The repeated dlg-1 added nothing.
  EXPECT_DOUBLE_EQ(material(c, m)["quantity"].get<double>(), 198);

  // A refused request stores no key: corrected, it goes through.
  json bad = json::array({roll(m, 10), roll(m, -1)});
  EXPECT_EQ(send_json(c, "POST", "/api/wms/rolls/bulk", bad, {{"Idempotency-Key", "dlg-3"}}).status,
            400);
  remnants = json::array({roll(m, 10)});
  EXPECT_EQ(send(c, "dlg-3").status, 201);
  EXPECT_DOUBLE_EQ(material(c, m)["quantity"].get<double>(), 208);
}

}  // namespace
}  // namespace tevaro::wms
