/*
 * Runs the loader against a fake HTTP port and checks the requests made, the failures kept and
 * what reaches the calculator. Each test sets up the answers, starts the loader with a fixed date
 * and delivers until nothing is left. The three cases cover a full run, refused answers and a lost
 * connection.
 */
#include "ui/costing/manager/loader.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/fake_ports.hpp"

namespace costing {
namespace {

// Member order matters: the loader is given the server, log and calculator, so they are declared,
// and thus constructed, before it.
struct LoaderTest : ::testing::Test {
  ui::testing::FakeHttp http;
  ui::testing::MemoryLog log;
  frame::Server server{http, std::string("https://plant")};
  Calculator calc;
  int changes = 0;
  ListLoader loader{server, log, calc, [this] { ++changes; }};

  // Gives each of the eight requests a good answer. Tests call it first and then replace single
  // answers, relying on the later registration to win.
  void answer_all() {
    http.answer(
        "GET", "/api/MachineProfiles", 200,
        R"([{"id":1,"machineName":"Преса","category":"Друкарське обладнання","maxColors":6}])");
    // Matched by prefix because the requested path goes on with a query that holds the dates.
    http.answer_prefix("GET", "/api/ExchangeRate", 200, R"([{"rate":44.1},{"rate":43.9}])");
    http.answer("GET", "/api/Clients", 200, R"([{"id":1,"name":"ТОВ Сік","clientCode":1001}])");
    http.answer("GET", "/api/Raports", 200, R"([{"id":5,"z":96,"repeatLength":304.8}])");
    http.answer("GET", "/api/WorkingDies", 200, "[]");
    http.answer("GET", "/api/CalculatedDies", 200, "[]");
    http.answer("GET", "/api/Materials", 200,
                R"([{"id":12,"name":"Папір","category":"Самоклейка"}])");
    http.answer("GET", "/api/Aniloxes", 200, R"([{"id":3,"lineature":400,"volume":4}])");
  }
  // Cuts off the host, so expectations hold just the path and query.
  std::vector<std::string> paths() const {
    std::vector<std::string> out;
    for (const auto& r : http.requests())
      out.push_back(r.url.substr(std::string("https://plant").size()));
    return out;
  }
};

TEST_F(LoaderTest, AsksForEveryListInOrderAndFillsTheCalculator) {
  answer_all();
  loader.start({2026, 12, 21});
  // The next request goes out only while an answer is being handled, so the loop repeats until a
  // pass delivers nothing.
  while (http.deliver() > 0) {
  }
  // Ten days back from 21 December is the 11th, hence start=20261211.
  EXPECT_EQ(paths(),
            (std::vector<std::string>{"/api/MachineProfiles",
                                      "/api/ExchangeRate?start=20261211&end=20261221&valcode=eur",
                                      "/api/Clients", "/api/Raports", "/api/WorkingDies",
                                      "/api/CalculatedDies", "/api/Materials", "/api/Aniloxes"}));
  EXPECT_FALSE(loader.loading());
  EXPECT_TRUE(loader.failures().empty());
  EXPECT_EQ(calc.machines().print.machine_name, "Преса");
  EXPECT_EQ(calc.reference().nbu_euro_rate, 44.1);  // the first entry
  EXPECT_EQ(calc.clients().at(0).name, "ТОВ Сік");
  EXPECT_EQ(calc.reference().repeats.size(), 1u);
  EXPECT_EQ(calc.reference().materials.size(), 1u);
  EXPECT_EQ(calc.reference().aniloxes.size(), 1u);
}

TEST_F(LoaderTest, RefusedListIsEmptyAndTheSequenceGoesOn) {
  answer_all();
  http.answer("GET", "/api/MachineProfiles", 500, "упав");
  http.answer_prefix("GET", "/api/ExchangeRate", 502, "");
  loader.start({2026, 12, 21});
  while (http.deliver() > 0) {
  }
  // All eight rows were requested in spite of the two refusals.
  EXPECT_EQ(http.requests().size(), 8u);
  EXPECT_EQ(calc.machines().print.machine_name, "Orthotec");  // the built-in profile
  EXPECT_FALSE(calc.reference().nbu_euro_rate);
  ASSERT_EQ(loader.failures().size(), 1u) << "the rate is only logged";
  EXPECT_EQ(loader.failures()[0],
            "Не вдалося завантажити профілі обладнання: Помилка API: статус 500");
  EXPECT_TRUE(log.has_error_containing("Курс євро НБУ не отримано"));
  EXPECT_EQ(calc.reference().materials.size(), 1u);
}

TEST_F(LoaderTest, NetworkFailureStopsTheSequence) {
  answer_all();
  http.fail("GET", "/api/Raports");
  loader.start({2026, 12, 21});
  while (http.deliver() > 0) {
  }
  // Profiles, rate, clients and the failing repeats make four; nothing after them is requested.
  EXPECT_EQ(http.requests().size(), 4u);
  EXPECT_FALSE(loader.loading());
  ASSERT_EQ(loader.failures().size(), 1u);
  EXPECT_NE(loader.failures()[0].find("рапорти"), std::string::npos);
  EXPECT_EQ(calc.clients().size(), 1u) << "what was loaded stays";
  EXPECT_TRUE(calc.reference().materials.empty());
}

}  // namespace
}  // namespace costing
