// Two plant servers on one database, as a plant runs them behind a reverse
// proxy: numbering, balances and sessions must behave as on one server.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "server/orders/test_fixture.hpp"
#include "server/stock/test_plant.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

using nlohmann::json;
using testing::Client;
using testing::TestServer;

// Runs `count` calls of `work(i, client)` from eight threads, alternating
// between the two servers' clients.
template <class F>
void spread(int count, Client& a, Client& b, F work) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = t; i < count; i += 8) {
        Client c = i % 2 ? a : b;
        work(i, c);
      }
    });
  }
  for (auto& t : threads) t.join();
}

constexpr const char* kPortalSecret = "секрет порталу друкарні";

TEST(SharedDatabase, TwoServersNumberOrdersKeepBalancesAndShareSessions) {
  TestServer first([](Settings& s) {
    s.workers = 8;
    s.portal_secret = kPortalSecret;
  });
  TestServer second([&](Settings& s) {
    s.db = first.app().settings().db;
    s.workers = 8;
    s.portal_secret = kPortalSecret;
  });
  first.add_user("olena", "пароль-олени", "Менеджер");
  Client a = first.client();
  ASSERT_EQ(a.post("/api/Login", {{"Username", "olena"}, {"Password", "пароль-олени"}}).status,
            200);
  // The session made on the first server opens the second.
  Client b = second.client();
  b.set_cookie(a.cookie());
  ASSERT_EQ(b.get("/api/CalculatedOrders").status, 200);
  b.set_cookie("");
  ASSERT_EQ(b.get("/api/CalculatedOrders").status, 401);
  b.set_cookie(a.cookie());

  // A second factor begun on one server is finished on the other, and the
  // session it opens is good on both.
  first.add_user("boss", "correct horse", "Адміністратор", "boss-chat");
  Client begun = first.client();
  auto pending = begun.post("/api/Login", {{"Username", "boss"}, {"Password", "correct horse"}});
  ASSERT_EQ(pending.json().value("require2FA", false), true) << pending.body;
  std::string code;
  for (const auto& line : first.console()) {
    if (line.rfind("2FA code for boss: ", 0) == 0) code = line.substr(line.rfind(' ') + 1);
  }
  ASSERT_EQ(code.size(), 6u);
  Client finished = second.client();
  auto verified =
      finished.post("/api/Login/verify-2fa",
                    {{"SessionId", pending.json().value("sessionId", "")}, {"Code", code}});
  ASSERT_EQ(verified.status, 200) << verified.body;
  begun.set_cookie(finished.cookie());
  EXPECT_EQ(begun.get("/api/CalculatedOrders").status, 200);

  // A portal link handed out by one server opens the portal on the other.
  auto issued = a.post("/api/Files/generate-auth-token", {{"Secret", kPortalSecret}});
  ASSERT_EQ(issued.status, 200) << issued.body;
  std::string token = issued.json().value("token", "");
  Client portal = second.client();
  EXPECT_EQ(portal.get("/prepress/api/orders?token=" + token).status, 200);
  EXPECT_EQ(portal.get("/prepress/api/orders?token=" + token + "0").status, 401);

  auto client = a.post("/api/Clients", {{"name", "ТОВ «Фармлайн Україна»"}, {"clientCode", 1004}});
  ASSERT_EQ(client.status, 201) << client.body;
  std::vector<std::string> numbers(100);
  spread(100, a, b, [&](int i, Client& c) {
    auto answer =
        c.post("/api/CalculatedOrders",
               orders::test::order_body("ТОВ «Фармлайн Україна»", "Флакон " + std::to_string(i)));
    numbers[static_cast<std::size_t>(i)] =
        answer.status == 201 ? answer.json().value("orderNumber", "") : answer.body;
  });
  std::set<std::string> distinct(numbers.begin(), numbers.end()), expected;
  for (int i = 1; i <= 100; ++i) expected.insert("1004-" + std::to_string(i));
  EXPECT_EQ(distinct, expected);

  // The list the second server keeps answers the first server's next write.
  ASSERT_EQ(b.get("/api/CalculatedOrders").json().size(), 100u);
  ASSERT_EQ(a.post("/api/CalculatedOrders",
                   orders::test::order_body("ТОВ «Фармлайн Україна»", "Ще один флакон"))
                .status,
            201);
  auto listed = b.get("/api/CalculatedOrders").json();
  ASSERT_EQ(listed.size(), 101u);
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const json& o) {
    return o.value("orderName", "") == "Ще один флакон";
  }));

  // Receipts and write-offs from both servers at once: some write-offs are
  // refused, and whatever was accepted, the balance is the history's sum.
  std::vector<std::int64_t> materials{stock::testing::new_material(a, "Плівка А"),
                                      stock::testing::new_material(b, "Плівка Б")};
  spread(120, a, b, [&](int i, Client& c) {
    auto m = materials[static_cast<std::size_t>(i % 2)];
    bool in = i % 3 == 0;
    double quantity = in ? 10 + i % 7 : 4 + i % 5;
    c.post("/api/Stock/operation", stock::testing::operation(in ? "IN" : "OUT", m, quantity, 12));
  });
  std::map<std::int64_t, double> sums;
  int write_offs = 0;
  for (const auto& e : a.get("/api/Stock/history").json()) {
    double q = e["Quantity"].get<double>();
    sums[e["MaterialId"]] += e["OperationType"] == "IN" ? q : -q;
    write_offs += e["OperationType"] == "OUT";
  }
  EXPECT_GT(write_offs, 0);
  for (auto id : materials) {
    EXPECT_GE(sums[id], -1e-9);
    for (Client* c : {&a, &b}) {
      EXPECT_NEAR(stock::testing::material(*c, id)["quantity"].get<double>(), sums[id], 1e-6);
    }
  }
}

}  // namespace
}  // namespace tevaro
