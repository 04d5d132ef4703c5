// The order's road through HTTP: status moves, the stage actions, queues,
// the production lists, reservations and the hooks of other families.
#include "server/orders/hooks.hpp"
#include "server/orders/test_fixture.hpp"

namespace tevaro::orders::test {
namespace {

// Percent-encodes the UTF-8 bytes one by one, so that Cyrillic statuses and spaces can stand in a
// query: a space becomes %20 and П, the bytes D0 9F, becomes %D0%9F.
std::string encoded(const std::string& text) {
  std::string out;
  const char* hex = "0123456789ABCDEF";
  // Unsigned matters: a negative char would be invalid for isalnum() and would give a negative
  // index into hex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// One row of the table below: an order put into the first status gets one PUT, whose answer and
// effect are then compared. Refused rows leave the last field empty.
struct Move {
  const char* from;
  const char* action;  // path tail after /<id>/
  int status;
  const char* to;  // the status after it ("" = unchanged)
};

// Each row gets an order of its own, so no move depends on the one before and rows can be added or
// reordered freely.
TEST(OrderRoad, EachMoveAllowedOrRefusedFromItsStatus) {
  Plant p;
  const Move moves[] = {
      {"Новий", "status?status=Затверджено", 200, "Затверджено"},
      {"Новий", "status?status=План друку", 200, "План друку"},
      {"На затвердженні (Препрес)", "status?status=План друку", 200, "План друку"},
      {"В друці", "status?status=План друку", 200, "План друку"},
      {"План друку", "status?status=Затверджено", 200, "Затверджено"},
      {"План друку", "status?status=Виконаний", 200, "Виконаний"},
      {"В друці", "status?status=Виконаний", 200, "Виконаний"},
      {"Новий", "status?status=Виконаний", 409, ""},
      {"Архів", "status?status=Відхилено", 200, "Відхилено"},
      {"Шаблон", "status?status=Відхилено", 200, "Відхилено"},
      {"Шаблон", "status?status=План друку", 409, ""},
      {"Новий", "status?status=Готово", 409, ""},
      {"Новий", "status?status=В друці", 409, ""},
      {"Новий", "status?status=Архів", 409, ""},
      {"Виконаний", "status?status=Архів", 200, "Архів"},
      {"Готово", "status?status=Відвантажений", 200, "Відвантажений"},
      {"Очікування пост-обробки", "status?status=План пост-обробки", 200, "План пост-обробки"},
      {"В пост-обробці", "status?status=Очікування пост-обробки", 200, "Очікування пост-обробки"},
      {"Новий", "status?status=План пост-обробки", 409, ""},
      {"Очікування порізки", "status?status=План порізки", 200, "План порізки"},
      {"План друку", "status?status=План порізки", 409, ""},
      {"Новий", "status?status=Щось інше", 400, ""},
      {"Новий", "status", 400, ""},
      {"Затверджено", "send-to-production", 200, "План друку"},
      {"Новий", "send-to-production", 409, ""},
      {"План друку", "start-print", 200, "В друці"},
      {"Затверджено", "start-print", 409, ""},
      {"План пост-обробки", "start-post", 200, "В пост-обробці"},
      {"План друку", "start-post", 409, ""},
      {"План порізки", "start-slit", 200, "В порізці"},
      {"Очікування порізки", "start-slit", 409, ""},
      {"В пост-обробці", "finish-post", 200, "Очікування порізки"},
      {"План пост-обробки", "finish-post", 409, ""},
      {"В порізці", "finish-slit", 200, "Готово"},
      {"План порізки", "finish-slit", 409, ""},
      {"План друку", "finish-print", 409, ""},
  };
  // Numbered names keep the orders apart; the hooks test below shows that the same client and name
  // can replace an order instead.
  int n = 0;
  for (const Move& m : moves) {
    json created = p.create(order_body("Клієнт", "Рух " + std::to_string(n++)));
    std::int64_t id = created["id"];
    p.force_status(id, m.from);
    std::string tail = m.action;
    // Encodes just the value. In "status?status=..." the search finds position 7, and the 7
    // characters of "status=" are kept as they are. The row without a query and the stage actions
    // pass unchanged.
    if (auto q = tail.find("status="); q != std::string::npos)
      tail = tail.substr(0, q + 7) + encoded(tail.substr(q + 7));
    auto a = put(p.c, order_path(id, tail));
    std::string label = std::string(m.from) + " → " + m.action;
    EXPECT_EQ(a.status, m.status) << label << ": " << a.body;
    // Read back from the server, so a refusal that had still written something would show. An
    // empty expected status means the starting one.
    json after = p.get(id);
    EXPECT_EQ(after["orderStatus"], *m.to ? m.to : m.from) << label;
    if (a.status == 409) {
      EXPECT_NE(a.body.find(m.from), std::string::npos) << label << " names the current status";
    }
  }
}

// start-print needs a planned order, and this one is new. The message has to name the status it is
// in and the one asked for, and the start time must stay null, so a refused action leaves no
// trace.
TEST(OrderRoad, RefusalNamesBothStatusesAndChangesNothing) {
  Plant p;
  json created = p.create(order_body("Клієнт", "Кава"));
  std::int64_t id = created["id"];
  auto a = put(p.c, order_path(id, "start-print"));
  EXPECT_EQ(a.status, 409);
  EXPECT_NE(a.body.find("«Новий»"), std::string::npos) << a.body;
  EXPECT_NE(a.body.find("«В друці»"), std::string::npos) << a.body;
  json after = p.get(id);
  EXPECT_TRUE(after["printStartTime"].is_null());
  EXPECT_EQ(after["orderStatus"], "Новий");
}

// The estimated minutes decide where a printed order goes. Post comes first if it has minutes,
// then slitting, and with neither the order is done straight away.
TEST(OrderRoad, FinishPrintPassesToTheNextStageItNeeds) {
  Plant p;
  struct Case {
    int post, slit;
    const char* next;
  };
  // 45 and 30 lead to post although slitting is needed too; 0 and 30 skip post; 0 and 0 skip both.
  const Case cases[] = {
      {45, 30, "Очікування пост-обробки"}, {0, 30, "Очікування порізки"}, {0, 0, "Готово"}};
  int n = 0;
  for (const Case& c : cases) {
    json body = order_body("Клієнт", "Друк " + std::to_string(n++));
    body["estimatedPostMinutes"] = c.post;
    body["estimatedSlitMinutes"] = c.slit;
    std::int64_t id = p.create(body)["id"];
    p.force_status(id, "План друку");
    ASSERT_EQ(put(p.c, order_path(id, "start-print")).status, 200);
    json started = p.get(id);
    EXPECT_TRUE(started["printStartTime"].is_string()) << c.next;
    auto a = put(p.c, order_path(id, "finish-print"),
                 R"({"FactNetMeters": 1180.5, "FactMeters": 1302.4, "ConsumedRolls": [],
                      "Shift": {"OperatorName": "Коваленко", "ShiftNo": 2}})");
    ASSERT_EQ(a.status, 200) << a.body;
    // The answer to finish-print is the updated order itself, so no second request is needed here.
    json done = a.json();
    EXPECT_EQ(done["orderStatus"], c.next);
    EXPECT_EQ(done["printFacts"]["FactMeters"], 1302.4) << "facts kept with their keys as sent";
    EXPECT_EQ(done["printFacts"]["Shift"]["OperatorName"], "Коваленко") << "nested keys too";
    EXPECT_TRUE(done["printFacts"]["ConsumedRolls"].is_array());
    EXPECT_TRUE(done["printFinishTime"].is_string());
    // Compares two truths: the completion date is null exactly when the next status is not the
    // done one, so of the three cases just the last has a date.
    EXPECT_EQ(done["completedDate"].is_null(), std::string(c.next) != "Готово") << c.next;
  }
}

// The facts are compared as a whole object, so an added, dropped or renamed key would fail. The
// second call finds the order done and gets 409, which keeps a repeated request from overwriting
// the facts.
TEST(OrderRoad, FinishSlitKeepsTheFactsAndTheOrderIsDone) {
  Plant p;
  std::int64_t id = p.create(order_body("Клієнт", "Порізка"))["id"];
  p.force_status(id, "В порізці");
  auto a = put(p.c, order_path(id, "finish-slit"), R"({"FactNetMeters": 950, "FactMeters": 1000})");
  ASSERT_EQ(a.status, 200) << a.body;
  json done = p.get(id);
  EXPECT_EQ(done["orderStatus"], "Готово");
  EXPECT_EQ(done["slitFacts"], (json{{"FactNetMeters", 950}, {"FactMeters", 1000}}));
  EXPECT_TRUE(done["slitFinishTime"].is_string());
  EXPECT_EQ(put(p.c, order_path(id, "finish-slit"), "{}").status, 409) << "finished once";
}

// Moving back to the plan must clear the start time that start-print set, or the order would sit
// in the queue looking as if it were running. The check in between proves there was a time to
// clear.
TEST(OrderRoad, SetBackFromPrintingIsNotStartedAnyMore) {
  Plant p;
  std::int64_t id = p.create(order_body("Клієнт", "Назад"))["id"];
  p.force_status(id, "План друку");
  ASSERT_EQ(put(p.c, order_path(id, "start-print")).status, 200);
  ASSERT_TRUE(p.get(id)["printStartTime"].is_string());
  ASSERT_EQ(put(p.c, order_path(id, "status?status=" + encoded("План друку"))).status, 200);
  EXPECT_TRUE(p.get(id)["printStartTime"].is_null());
}

TEST(OrderRoad, CompletedDateSetOnceAndReservationsFollowTheStatus) {
  Plant p;
  std::int64_t id = p.create(order_body("Клієнт", "Чай"))["id"];
  // Asks the server anew at each call, so the same check works before and after a status move.
  auto reserved = [&] {
    for (const auto& o : p.c.get("/api/CalculatedOrders/reserved-materials").json())
      if (o["id"] == id) return true;
    return false;
  };
  EXPECT_TRUE(reserved()) << "a new order holds its materials";
  p.force_status(id, "В друці");
  ASSERT_EQ(put(p.c, order_path(id, "status?status=" + encoded("Виконаний"))).status, 200);
  json completed = p.get(id);
  ASSERT_TRUE(completed["completedDate"].is_string());
  EXPECT_FALSE(reserved()) << "completed: released";
  ASSERT_EQ(put(p.c, order_path(id, "status?status=" + encoded("Архів"))).status, 200);
  EXPECT_EQ(p.get(id)["completedDate"], completed["completedDate"]) << "set only the first time";

  std::int64_t other = p.create(order_body("Клієнт", "Кава"))["id"];
  // Releases by its own action, without a status move. The empty list also confirms that the first
  // order, archived by now, is still released.
  ASSERT_EQ(p.c.send("POST", order_path(other, "cancel-reserve")).status, 200);
  EXPECT_EQ(p.c.get("/api/CalculatedOrders/reserved-materials").json().size(), 0u);

  json tmpl = order_body("Клієнт", "Шаблонна");
  tmpl["orderStatus"] = "Шаблон";
  p.create(tmpl);
  EXPECT_EQ(p.c.get("/api/CalculatedOrders/reserved-materials").json().size(), 0u)
      << "a template reserves nothing";
}

// The position in the sent list becomes the queue index, and the printing list has to come back in
// that order. An order already in print is queued together with the planned ones.
TEST(OrderRoad, QueueStoredInOneGoAndListsFollowIt) {
  Plant p;
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 4; ++i) {
    std::int64_t id = p.create(order_body("Клієнт", "Черга " + std::to_string(i)))["id"];
    p.force_status(id, i == 3 ? "В друці" : "План друку");
    ids.push_back(id);
  }
  // One id is sent as text on purpose: the route takes both forms.
  json order = json::array({ids[2], std::to_string(ids[3]), ids[0], ids[1]});
  ASSERT_EQ(put(p.c, "/api/CalculatedOrders/update-queue/print", order.dump()).status, 204);
  auto printing = p.c.get("/api/CalculatedOrders/production/printing").json();
  ASSERT_EQ(printing.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // The server answers with numeric ids, so the one sent as text is converted before comparing.
    EXPECT_EQ(printing[i]["id"],
              order[i].is_string() ? json(std::stoll(order[i].get<std::string>())) : order[i]);
    EXPECT_EQ(printing[i]["printQueueIndex"], i);
  }

  // A card taken back to the ready column: out of the queue, the rest renumbered.
  ASSERT_EQ(put(p.c, order_path(ids[2], "status?status=" + encoded("Затверджено"))).status, 200);
  // The stage name is accepted in capitals as well. The new list leaves out the order just taken
  // back, and ids[1] moves from place 3 to 2.
  ASSERT_EQ(put(p.c, "/api/CalculatedOrders/update-queue/PRINT",
                json::array({ids[3], ids[0], ids[1]}).dump())
                .status,
            204);
  EXPECT_TRUE(p.get(ids[2])["printQueueIndex"].is_null());
  EXPECT_EQ(p.get(ids[1])["printQueueIndex"], 2);
  // The four are one approved order, two planned and one in print.
  auto ready = p.c.get("/api/CalculatedOrders/production/ready-for-plan").json();
  EXPECT_EQ(ready.size(), 4u) << "ready and queued orders of every stage";

  struct Bad {
    const char* path;
    const char* body;
    int status;
  };
  // An object instead of a list, a repeated id and text that is no number are bad requests, while
  // an unknown stage is not found even with an empty list.
  const Bad bad[] = {{"/api/CalculatedOrders/update-queue/print", R"({"ids":[1]})", 400},
                     {"/api/CalculatedOrders/update-queue/print", "[1, 1]", 400},
                     {"/api/CalculatedOrders/update-queue/print", "[\"x\"]", 400},
                     {"/api/CalculatedOrders/update-queue/pack", "[]", 404}};
  for (const Bad& b : bad) EXPECT_EQ(put(p.c, b.path, b.body).status, b.status) << b.body;
  EXPECT_EQ(p.get(ids[1])["printQueueIndex"], 2) << "a refused queue changes nothing";
}

// Makes all the edits on one order and reads it once at the end, so an edit that wiped the result
// of another would show up too.
TEST(OrderEdits, PrepressAndProductionKeys) {
  Plant p;
  std::int64_t id = p.create(order_body("Клієнт", "Правки"))["id"];
  EXPECT_EQ(put(p.c, order_path(id, "approve?role=tech")).status, 200);
  EXPECT_EQ(put(p.c, order_path(id, "approve?role=fin")).status, 200);
  EXPECT_EQ(put(p.c, order_path(id, "approve?role=boss")).status, 400);
  EXPECT_EQ(
      put(p.c, order_path(id, "approve-prepress?comment=" + encoded("Кольори звірено"))).status,
      200);
  // Keys are accepted with either a capital or a small first letter. The path is trimmed at both
  // ends, and null is stored as an empty string.
  EXPECT_EQ(put(p.c, order_path(id, "prepress-files"),
                R"({"FileAddressDie": " \\\\srv\\die.pdf ", "fileAddressEmboss": null})")
                .status,
            200);
  EXPECT_EQ(put(p.c, order_path(id, "colors"),
                R"({"ColorsJson": "[{\"StationNumber\":1,\"InkName\":\"Pantone 186 C\"}]"})")
                .status,
            200);
  // The text must itself parse as a list. The ink checked further down shows that this refusal
  // left the earlier colours in place.
  EXPECT_EQ(put(p.c, order_path(id, "colors"), R"({"ColorsJson": "не список"})").status, 400);
  EXPECT_EQ(
      put(p.c, order_path(id, "prepress?envelope=K-12&mounting=" + encoded("М-1, М-2"))).status,
      200);
  json o = p.get(id);
  EXPECT_EQ(o["isTechApproved"], true);
  EXPECT_EQ(o["isFinApproved"], true);
  EXPECT_EQ(o["isPrepressApproved"], true);
  EXPECT_EQ(o["prepressComment"], "Кольори звірено");
  EXPECT_EQ(o["fileAddressDie"], "\\\\srv\\die.pdf");
  EXPECT_EQ(o["fileAddressEmboss"], "");
  EXPECT_NE(o["colorsJson"].get<std::string>().find("Pantone 186 C"), std::string::npos);
  EXPECT_EQ(o["clicheEnvelope"], "K-12");
  EXPECT_EQ(o["mountingNumbers"], "М-1, М-2");
  EXPECT_EQ(put(p.c, order_path(9999, "approve?role=tech")).status, 404);
}

// Held by shared_ptr because the listeners keep copies of it, and it is read after both servers
// are gone.
struct HookLog {
  std::vector<std::string> events;
};

// A listener returns nullopt to let the operation go on, or a text to refuse it; the text becomes
// the body of a 409 and the changes are rolled back.
TEST(OrderHooks, ListenersRunInsideTheOperationAndMayRefuseIt) {
  auto log = std::make_shared<HookLog>();
  {
    // Listeners are registered with the first server alone, so an order created on the second must
    // add nothing to the log.
    Plant p, other;
    auto& hooks = p.server.app().order_hooks();
    // Beside the stock family's own listeners, which book nothing here (no rolls sent).
    hooks.on_materials_set(
        "test", [log](store::Tx&, const OrderEvent& e) -> std::optional<std::string> {
          log->events.push_back("reserve " + e.order["orderNumber"].get<std::string>() +
                                (e.replaced ? " replaced" : ""));
          return std::nullopt;
        });
    hooks.on_reservations_released(
        "test", [log](store::Tx&, const OrderEvent& e) -> std::optional<std::string> {
          log->events.push_back("release " + std::to_string(static_cast<int>(e.reason)));
          return std::nullopt;
        });
    hooks.on_print_finished(
        "test", [log](store::Tx&, const OrderEvent& e) -> std::optional<std::string> {
          // The body may be absent, so the pointer is tested before the key. A body without
          // ConsumedRolls passes, which is how the second finish-print below succeeds.
          if (e.body && e.body->contains("ConsumedRolls") && (*e.body)["ConsumedRolls"].empty())
            return std::string("Не відскановано жодного рулону");
          log->events.push_back("printed");
          return std::nullopt;
        });
    std::int64_t id = p.create(order_body("Клієнт", "Гачки"))["id"];
    // Same client and name with forceUpdate: the order keeps number 0-1 and the listener sees it
    // as replaced, so the next new order is 0-2.
    p.create(order_body("Клієнт", "Гачки"), 200, "?forceUpdate=true");
    p.force_status(id, "В друці");
    auto refused = put(p.c, order_path(id, "finish-print"), R"({"ConsumedRolls": []})");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body, "Не відскановано жодного рулону");
    json after = p.get(id);
    EXPECT_EQ(after["orderStatus"], "В друці") << "rolled back";
    EXPECT_FALSE(after.contains("printFacts"));
    EXPECT_EQ(put(p.c, order_path(id, "finish-print"), R"({"FactMeters": 1302.4})").status, 200);
    std::int64_t removed = p.create(order_body("Клієнт", "Видалити"))["id"];
    EXPECT_EQ(p.c.send("DELETE", order_path(removed)).status, 204);
    // Another server in the same process has listeners of its own.
    other.create(order_body("Клієнт", "Інший сервер"));
  }
  // The refused finish leaves no entry, because its listener returns before logging and no release
  // follows. On success the print listener runs before the reservations are released, and deleting
  // an order releases them with a reason of its own.
  std::vector<std::string> expected = {
      "reserve 0-1", "reserve 0-1 replaced",
      "printed",     "release " + std::to_string(int(ReleaseReason::printed)),
      "reserve 0-2", "release " + std::to_string(int(ReleaseReason::deleted))};
  EXPECT_EQ(log->events, expected);
}

}  // namespace
}  // namespace tevaro::orders::test
