// Creating orders through HTTP: numbers, the same order twice, keys.
#include <set>
#include <thread>

#include "server/orders/numbering.hpp"
#include "server/orders/test_fixture.hpp"
#include "server/reference/family.hpp"

namespace tevaro::orders::test {
namespace {

std::string number_of(const json& order) {
  return order.is_object() && order.contains("orderNumber")
             ? order["orderNumber"].get<std::string>()
             : std::string("<none>");
}

// Each client code has its own running count, so orders of two clients may alternate without
// disturbing each other: 1001-1, 1001-2, 1002-1, 1001-3. A buyer who is not registered falls under
// code 0, which counts from 1 in the same way.
TEST(OrderNumbers, RunningCountPerClientNeverReused) {
  Plant p;
  p.add_client("ТОВ «Агро-Смак»", 1001);
  p.add_client("ПП «Медовий край»", 1002);
  EXPECT_EQ(number_of(p.create(order_body("ТОВ «Агро-Смак»", "Соус"))), "1001-1");
  EXPECT_EQ(number_of(p.create(order_body("  тов «агро-смак» ", "Кетчуп"))), "1001-2")
      << "client found trimmed and without letter case";
  EXPECT_EQ(number_of(p.create(order_body("ПП «Медовий край»", "Мед"))), "1002-1");
  json third = p.create(order_body("ТОВ «Агро-Смак»", "Майонез"));
  EXPECT_EQ(number_of(third), "1001-3");
  EXPECT_EQ(number_of(p.create(order_body("Новий покупець", "Пробна"))), "0-1")
      << "no such client: code 0";

  // The order deleted is the newest of its client, 1001-3. A number worked out from the orders
  // still stored would give 1001-3 again; 1001-4 shows that the count does not go back.
  auto del = p.c.send("DELETE", order_path(third["id"]));
  EXPECT_EQ(del.status, 204);
  EXPECT_EQ(number_of(p.create(order_body("ТОВ «Агро-Смак»", "Гірчиця"))), "1001-4")
      << "a deleted order's number stays spent";
}

// Asks client_code_for directly inside a read, so the lookups spend no order numbers. That is why
// the one order created at the end still gets 1004-1.
TEST(OrderNumbers, ClientFoundByNameTrimmedWithoutLetterCase) {
  Plant p;
  // Adds clients through HTTP, so the server itself writes the compared form of the name. The
  // check is EXPECT and not ASSERT because the lambda returns a value, and ASSERT works only where
  // the function returns void.
  auto add = [&](const std::string& name, int code) {
    auto a = p.c.post("/api/Clients", {{"name", name}, {"clientCode", code}});
    EXPECT_EQ(a.status, 201) << a.body;
    return a.json()["id"].get<std::int64_t>();
  };
  std::int64_t agro = add("ТОВ «Агро-Смак»", 1001);
  add("ПП «Їжак і Ґудзик»", 1003);
  add("Flexo Label GmbH", 1004);
  std::int64_t east = add("Друкарня Схід", 1005);
  // The same name as the client before it once blanks and letter case are dropped. The different
  // code, 1006, makes it visible which of the two rows a lookup picked.
  add(" ДРУКАРНЯ СХІД ", 1006);
  auto code = [&](const std::string& name) {
    return p.server.app().store().read(
        [&](store::Connection& db) { return client_code_for(db, name); });
  };
  struct Case {
    const char* sent;
    const char* code;
    const char* why;
  };
  const Case cases[] = {
      {"ТОВ «Агро-Смак»", "1001", "as stored"},
      {"  тов «агро-смак»\t", "1001", "blanks at the ends and letter case"},
      {"ТОВ  «Агро-Смак»", "0", "blanks inside are part of the name"},
      {"пп «їжак і ґудзик»", "1003", "Ukrainian letters lower-cased"},
      {"ПП «ЇЖАК І ҐУДЗИК»", "1003", "and upper-cased"},
      {"FLEXO LABEL GMBH", "1004", "Latin letters"},
      {"друкарня схід", "1005", "two clients of one name: the older"},
      {"   ", "0", "a blank name is no client"},
      {"Агро-Смак", "0", "a part of a name is no client"},
  };
  for (const Case& c : cases) EXPECT_EQ(code(c.sent), c.code) << c.why << ": " << c.sent;

  // A rename has to change the compared form together with the name: the old name must then give 0
  // and the new one 1001, the code being sent unchanged.
  ASSERT_EQ(put(p.c, "/api/Clients/" + std::to_string(agro),
                json{{"name", "ТОВ «Агро-Смак Плюс»"}, {"clientCode", 1001}}.dump())
                .status,
            200);
  EXPECT_EQ(code("ТОВ «Агро-Смак»"), "0") << "renamed: the old name is free";
  EXPECT_EQ(code("тов «агро-смак плюс»"), "1001") << "renamed: found by the new name";
  // With 1005 gone, the lookup must reach the second row, whose stored name has blanks around it
  // and is all upper-case.
  ASSERT_EQ(p.c.send("DELETE", "/api/Clients/" + std::to_string(east)).status, 204);
  EXPECT_EQ(code("Друкарня Схід"), "1006") << "the older deleted: the other";

  // Rows written before the names were kept in their compared form.
  p.server.app().store().write([](store::Tx& tx) { tx.run("UPDATE clients SET name_key = NULL"); });
  // Has to run before key_client_names: at this point every name_key is NULL, so the client can
  // only be found by a way that does not depend on that column.
  EXPECT_EQ(code("пп «їжак і ґудзик»"), "1003") << "a row not keyed yet is still found";
  reference::key_client_names(p.server.app().store());
  // No row may be left without a key, whatever blanks or letter case its stored name has.
  EXPECT_EQ(p.server.app().store().read([](store::Connection& db) {
    auto s = db.query("SELECT COUNT(*) FROM clients WHERE name_key IS NULL");
    s.step();
    return s.integer(0);
  }),
            0);
  EXPECT_EQ(code("FLEXO label gmbh"), "1004");
  EXPECT_EQ(number_of(p.create(order_body("flexo label gmbh ", "Пляшка"))), "1004-1");
}

// A split order is two records sharing one base number. The base is handed out first by
// generate-number, then each part is created with the base plus "/1" or "/2". A number sent by the
// client is kept only in that case; otherwise the server gives the next one of its own.
TEST(OrderNumbers, LaminationSplitKeepsHandedOutBaseOnly) {
  Plant p;
  p.add_client("ТОВ «Косметик-Плюс»", 1008);
  // The client's name travels percent-encoded in the query. The code 1008 in the answer shows that
  // it was decoded and matched to the client added above.
  auto base = p.c.get(
      "/api/CalculatedOrders/"
      "generate-number?clientName=%D0%A2%D0%9E%D0%92%20%C2%AB%D0%9A%D0%BE%D1%81%D0%BC%D0%B5%D1%82%"
      "D0%B8%D0%BA-%D0%9F%D0%BB%D1%8E%D1%81%C2%BB&orderName=x");
  ASSERT_EQ(base.status, 200) << base.body;
  EXPECT_EQ(base.json()["orderNumber"], "1008-1");
  EXPECT_EQ(p.c.get("/api/CalculatedOrders/generate-number?clientName=x").json()["orderNumber"],
            "0-1");

  // The "/2" part is created before the "/1" part, so the parts are accepted in either order.
  json print = order_body("ТОВ «Косметик-Плюс»", "Крем");
  print["orderNumber"] = "1008-1/2";
  EXPECT_EQ(number_of(p.create(print)), "1008-1/2");
  json lamination = order_body("ТОВ «Косметик-Плюс»", "Металізація для Крем");
  // The key is spelled OrderNumber here and orderNumber for the other part; both spellings must be
  // read.
  lamination["OrderNumber"] = "1008-1/1";
  EXPECT_EQ(number_of(p.create(lamination)), "1008-1/1");

  EXPECT_EQ(number_of(p.create(order_body("ТОВ «Косметик-Плюс»", "Шампунь"))), "1008-2")
      << "the base was consumed";

  struct Case {
    const char* sent;
    const char* why;
  };
  // None of these is refused: the order is created, but under the next number of the count instead
  // of the one sent.
  const Case forged[] = {{"1008-77/1", "a base never handed out"},
                         {"1008-1/2", "already used by an order"},
                         {"1008-1/3", "not a split part"},
                         {"1008-1", "the base itself"},
                         {"ABC", "not a number at all"}};
  // 1008-1 and 1008-2 are spent by now, so the five cases get 1008-3 to 1008-7 in turn. The sent
  // text is part of each order's name, which keeps the orders from counting as the same order sent
  // twice.
  int n = 3;
  for (const Case& f : forged) {
    json body = order_body("ТОВ «Косметик-Плюс»", std::string("Підробка ") + f.sent);
    body["orderNumber"] = f.sent;
    EXPECT_EQ(number_of(p.create(body)), "1008-" + std::to_string(n++)) << f.why;
  }
}

// Runs creates on eight workers at once to show that taking a number and storing the order cannot
// interleave between two requests.
TEST(OrderNumbers, FiftySimultaneousCreatesGetConsecutiveNumbers) {
  Plant p([](Settings& s) { s.workers = 8; });
  p.add_client("ТОВ «Фармлайн Україна»", 1004);
  // Sized before the threads start and never resized, so each thread can write its own element
  // without a lock; the elements are read only after every join.
  std::vector<std::string> numbers(50);
  std::vector<std::thread> threads;
  for (int i = 0; i < 50; ++i) {
    threads.emplace_back([&, i] {
      Client c = p.c;
      // The names must differ, or the second create of the day would be answered with 409 as the
      // same order.
      auto a = c.post("/api/CalculatedOrders",
                      order_body("ТОВ «Фармлайн Україна»", "Флакон " + std::to_string(i)));
      // On failure the answer's text takes the number's place, so the comparison below prints the
      // reason.
      numbers[static_cast<std::size_t>(i)] = a.status == 201 ? number_of(a.json()) : a.body;
    });
  }
  for (auto& t : threads) t.join();
  // Fifty results equal to the set 1004-1 to 1004-50 mean each number was given once: a duplicate
  // would leave the set one short, and a gap would bring in a number above 50.
  std::set<std::string> distinct(numbers.begin(), numbers.end());
  std::set<std::string> expected;
  for (int i = 1; i <= 50; ++i) expected.insert("1004-" + std::to_string(i));
  EXPECT_EQ(distinct, expected);
}

TEST(SameOrderTwice, RefusedTheSameDayThenForcedOverwrite) {
  Plant p;
  p.add_client("ТОВ «Агро-Смак»", 1001);
  json body = order_body("ТОВ «Агро-Смак»", "Соус томатний");
  // A key the later body does not send, so the forced overwrite can show that it is kept.
  body["customerNote"] = "перша версія";
  json first = p.create(body);
  std::int64_t id = first["id"];
  // Gives the order an approval and a prepress file address: the forced overwrite must clear the
  // first and leave the second.
  ASSERT_EQ(put(p.c, order_path(id, "approve?role=tech")).status, 200);
  ASSERT_EQ(
      put(p.c, order_path(id, "prepress-files"), R"({"FileAddressLabel":"\\\\srv\\a.pdf"})").status,
      200);

  // The same client and order name once trimmed and compared without letter case; the new quantity
  // tells the two bodies apart later.
  json again = order_body(" тов «агро-смак»", "СОУС ТОМАТНИЙ ");
  again["quantity"] = 25000;
  auto refused = p.c.post("/api/CalculatedOrders", again);
  EXPECT_EQ(refused.status, 409);
  EXPECT_NE(refused.body.find("1001-1"), std::string::npos) << refused.body;
  EXPECT_EQ(p.c.get("/api/CalculatedOrders").json().size(), 1u) << "nothing created";

  json template_body = again;
  template_body["orderStatus"] = "Шаблон";
  EXPECT_EQ(number_of(p.create(template_body)), "1001-2") << "a template is not the same order";

  // Answers 200 and not 201, because the existing order is rewritten: its id, number and date
  // stay, and the quantity becomes 25000.
  json forced = p.create(again, 200, "?forceUpdate=true");
  EXPECT_EQ(forced["id"], id);
  EXPECT_EQ(forced["orderNumber"], "1001-1");
  EXPECT_EQ(forced["orderDate"], first["orderDate"]);
  EXPECT_EQ(forced["quantity"], 25000) << "content replaced";
  EXPECT_EQ(forced["isTechApproved"], false) << "approvals cleared";
  EXPECT_EQ(forced["customerNote"], "перша версія") << "unknown keys survive";
  EXPECT_EQ(forced["fileAddressLabel"], "\\\\srv\\a.pdf") << "prepress's keys are not costing's";
  EXPECT_EQ(p.c.get("/api/CalculatedOrders").json().size(), 2u);

  // Takes 1001-3, since the template took 1001-2 and the overwrite spent no number. Once it is
  // rejected, the same body creates 1001-4 on the same day.
  json rejected = p.create(order_body("ТОВ «Агро-Смак»", "Кетчуп"));
  ASSERT_EQ(
      put(p.c, order_path(rejected["id"],
                          "status?status=%D0%92%D1%96%D0%B4%D1%85%D0%B8%D0%BB%D0%B5%D0%BD%D0%BE"))
          .status,
      200);
  EXPECT_EQ(number_of(p.create(order_body("ТОВ «Агро-Смак»", "Кетчуп"))), "1001-4")
      << "a rejected order does not block sending it again";
}

TEST(SameOrderTwice, NextPlantDayIsANewOrder) {
  // The clock is about to jump 24 hours; the longer idle limit keeps the login valid across the
  // jump.
  Plant p([](Settings& s) { s.session_idle = std::chrono::hours(72); });
  p.create(order_body("ТОВ «Агро-Смак»", "Соус"));
  p.server.app().clock().advance(std::chrono::hours(24));
  EXPECT_EQ(number_of(p.create(order_body("ТОВ «Агро-Смак»", "Соус"))), "0-2");
  EXPECT_EQ(number_of(p.create(order_body("ТОВ «Агро-Смак»", "Кетчуп"), 201, "?forceUpdate=true")),
            "0-3")
      << "forceUpdate with nothing to overwrite creates";
}

TEST(OrderKeys, UpperCaseBodyLowerCaseAnswerServerKeysIgnored) {
  Plant p;
  // Mixes ordinary keys in upper-case form, keys only the server may write (Id, OrderDate,
  // IsTechApproved and the two times) and one key the server does not know, PlantRemark.
  json body = {{"ClientName", "ТОВ «Зоря»"},
               {"OrderName", "Йогурт"},
               {"Quantity", 4000},
               {"MaterialsJson", json::array({{{"MaterialId", 5}, {"CalculatedQuantity", 10}}})},
               {"Id", 777},
               {"OrderDate", "1999-01-01T00:00:00"},
               {"IsTechApproved", true},
               {"CompletedDate", "1999-01-02"},
               {"PrintStartTime", "1999-01-03"},
               {"PlantRemark", "пакувати по 10"}};
  json created = p.create(body);
  EXPECT_NE(created["id"], 777);
  EXPECT_NE(created["orderDate"], "1999-01-01T00:00:00");
  EXPECT_EQ(created["isTechApproved"], false);
  EXPECT_TRUE(created["completedDate"].is_null());
  EXPECT_TRUE(created["printStartTime"].is_null());
  EXPECT_EQ(created["clientName"], "ТОВ «Зоря»");
  EXPECT_EQ(created["orderStatus"], "Новий");
  EXPECT_TRUE(created["materialsJson"].is_string()) << "a list sent as an array is kept as text";
  EXPECT_FALSE(created.contains("ClientName"));

  std::int64_t id = created["id"];
  // Any operation that loads and saves the document would do here; it shows that the unknown key
  // outlives a rewrite of the record.
  ASSERT_EQ(put(p.c, order_path(id, "machine?machine=Lielhol%206k")).status, 200);
  json read = p.get(id);
  EXPECT_EQ(read["plantRemark"], "пакувати по 10") << "unknown keys survive an operation";
  EXPECT_EQ(read["printMachine"], "Lielhol 6k");
  // Keys that were never sent must still be present in the answer, empty by their kind.
  for (const char* key : {"orderNumber", "completedDate", "printQueueIndex", "isFinApproved",
                          "fileAddressProtocol", "slitStartTime", "clicheEnvelope"})
    EXPECT_TRUE(read.contains(key)) << key;
}

TEST(OrderKeys, BadBodiesRefusedInUkrainian) {
  Plant p;
  struct Case {
    const char* why;
    json body;
    int status;
  };
  // Starts from a body that is otherwise accepted and changes one key, so the status can only come
  // from that key.
  auto with = [](const char* key, json value) {
    json b = order_body("ТОВ «Зоря»", "Сметана");
    b[key] = std::move(value);
    return b;
  };
  const Case cases[] = {
      {"no client", json{{"orderName", "x"}}, 400},
      {"unknown status", with("orderStatus", "Невідомий"), 400},
      {"created in production", with("orderStatus", "В друці"), 400},
      {"quantity as text", with("quantity", "багато"), 400},
      {"negative price", with("finalPrice", -1), 400},
      {"broken materials", with("materialsJson", "[{"), 400},
  };
  for (const Case& c : cases) {
    auto a = p.c.post("/api/CalculatedOrders", c.body);
    EXPECT_EQ(a.status, c.status) << c.why << ": " << a.body;
    EXPECT_FALSE(a.body.empty()) << c.why;
  }
  // Sent as raw text because the body is valid JSON but a list, not an object.
  EXPECT_EQ(p.c.send("POST", "/api/CalculatedOrders", "[1]", {{"Content-Type", "application/json"}})
                .status,
            400);
  // Every refusal above must have left the table empty.
  EXPECT_EQ(p.c.get("/api/CalculatedOrders").json().size(), 0u);
  EXPECT_EQ(p.c.get("/api/CalculatedOrders/999").status, 404);
}

}  // namespace
}  // namespace tevaro::orders::test
