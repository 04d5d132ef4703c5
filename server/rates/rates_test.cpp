/*
 * Exercises rate storage, the HTTP range query, file import, the fetcher and the demo history. The
 * fetcher tests, apart from the one for a closed port, talk to FakeBank, a small blocking HTTP
 * server on its own thread, whose reply function decides status and body and whose counter shows
 * how often it was asked. Rows are planted with put and counted with count_rates, so the checks
 * see what reached the table as well as what a call returned. The demo test needs neither server
 * nor store.
 */
#include "server/rates/rates.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <sstream>
#include <thread>

#include "server/commands.hpp"
#include "server/rates/family.hpp"
#include "server/rates/fetcher.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro::rates {
namespace {

using testing::TestServer;

void put(TestServer& server, const std::string& code, Date day, double rate) {
  server.app().store().write([&](store::Tx& tx) { store_rate(tx, Rate{code, day, rate}); });
}

std::size_t count_rates(store::Store& store) {
  return store.read([](store::Connection& db) {
    auto s = db.query("SELECT COUNT(*) FROM exchange_rates");
    s.step();
    return static_cast<std::size_t>(s.integer(0));
  });
}

TEST(ExchangeRate, AnswersTheRangeNewestFirstWithBothBoundsIncluded) {
  TestServer server;
  // Days 1 to 5 get 41.1 to 41.5. The query for days 2 to 4 must leave out both neighbours and the
  // EUR row that falls on day 3.
  for (int d = 1; d <= 5; ++d) put(server, "USD", Date{2026, 12, d}, 41.0 + d / 10.0);
  put(server, "EUR", Date{2026, 12, 3}, 44.5);
  auto c = server.logged_in_client();
  auto answer = c.get("/api/ExchangeRate?start=20261202&end=20261204&valcode=usd");
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json(), nlohmann::json::parse(R"([
    {"rate": 41.4, "exchangedate": "04.12.2026", "cc": "USD"},
    {"rate": 41.3, "exchangedate": "03.12.2026", "cc": "USD"},
    {"rate": 41.2, "exchangedate": "02.12.2026", "cc": "USD"}])"));
  // Upper case is accepted as well as lower case, and the whole month holds one EUR row beside the
  // five USD rows.
  auto euro = c.get("/api/ExchangeRate?start=20261201&end=20261231&valcode=EUR");
  EXPECT_EQ(euro.json().size(), 1u);
  auto empty = c.get("/api/ExchangeRate?start=20270101&end=20270131&valcode=eur");
  EXPECT_EQ(empty.body, "[]");
}

TEST(ExchangeRate, BadDatesAndUnknownCodesAreRefusedWithText) {
  TestServer server;
  auto c = server.logged_in_client();
  const char* queries[] = {
      "start=2026-12-01&end=20261231&valcode=usd",  // not 8 digits
      "start=20261301&end=20261231&valcode=usd",    // month 13
      "start=20260230&end=20260301&valcode=usd",    // no such day
      "start=20261231&end=20261201&valcode=usd",    // start after end
      "start=20261201&end=20261231&valcode=gbp",    // not a plant currency
      "start=20261201&end=20261231",                // no currency
  };
  for (const char* q : queries) {
    auto answer = c.get(std::string("/api/ExchangeRate?") + q);
    EXPECT_EQ(answer.status, 400) << q;
    EXPECT_EQ(answer.header("Content-Type"), "text/plain; charset=utf-8") << q;
    EXPECT_FALSE(answer.body.empty()) << q;
  }
}

TEST(RateFiles, ImportReadsNbuJsonAndCsv) {
  TestServer server;
  auto dir = server.dir();
  std::ofstream(dir / "rates.json")
      << R"([{"r030":840,"txt":"Долар США","rate":41.1,"cc":"USD","exchangedate":"20.12.2026"},)"
      << R"({"r030":978,"txt":"Євро","rate":44.2,"cc":"EUR","exchangedate":"20.12.2026"},)"
      << R"({"r030":826,"txt":"Фунт","rate":52.0,"cc":"GBP","exchangedate":"20.12.2026"}])";
  std::ofstream(dir / "rates.csv") << "date,code,rate\n2026-12-18,usd,41.05\n19.12.2026,EUR,44.1\n";
  std::ofstream(dir / "broken.csv") << "2026-12-17,usd,41\n2026-12-16,usd,abc\n";
  // The commands are pointed at the running server's own database, so count_rates below sees what
  // they wrote.
  auto db = server.app().settings().db.string();
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(
      run_command({"rates", "import", (dir / "rates.json").string(), "--db", db}, in, out, err), 0)
      << err.str();
  EXPECT_EQ(
      run_command({"rates", "import", (dir / "rates.csv").string(), "--db", db}, in, out, err), 0)
      << err.str();
  // out collects both runs. The JSON file has three entries, but GBP is skipped, so it reports 2;
  // the heading of the CSV file is not counted either.
  EXPECT_EQ(out.str(), "Збережено курсів: 2\nЗбережено курсів: 2\n");
  EXPECT_NE(
      run_command({"rates", "import", (dir / "broken.csv").string(), "--db", db}, in, out, err), 0);
  EXPECT_NE(err.str().find("рядок 2"), std::string::npos) << err.str();
  // Two rows from each good file cover four different currency and day pairs. The valid first line
  // of broken.csv would make a fifth if rows were stored as they are parsed.
  EXPECT_EQ(count_rates(server.app().store()), 4u) << "a broken file stores nothing";
}

// A stand-in for the bank on loopback: answers each request with `reply`.
class FakeBank {
 public:
  using Reply = std::function<std::pair<int, std::string>(const std::string& target)>;
  // Port 0 lets the system pick a free port, which url() reads back. The thread starts in the
  // constructor body, once m_stop and m_requests, declared after it, are initialised.
  explicit FakeBank(Reply reply)
      : m_reply(std::move(reply)),
        m_acceptor(m_ioc, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
    m_thread = std::thread([this] { serve(); });
  }
  // serve() blocks in accept, so setting m_stop is not enough: the connection made here wakes it,
  // and it sees the flag and returns. Without that, join could wait forever.
  ~FakeBank() {
    m_stop = true;
    boost::system::error_code ec;
    boost::asio::ip::tcp::socket poke(m_ioc);
    poke.connect(m_acceptor.local_endpoint(), ec);
    m_thread.join();
  }
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(m_acceptor.local_endpoint().port()) + "/exchange";
  }
  int requests() const { return m_requests; }

 private:
  void serve() {
    namespace http = boost::beast::http;
    while (!m_stop) {
      boost::asio::ip::tcp::socket socket(m_ioc);
      boost::system::error_code ec;
      m_acceptor.accept(socket, ec);
      if (ec || m_stop) return;
      boost::beast::flat_buffer buffer;
      http::request<http::string_body> request;
      http::read(socket, buffer, request, ec);
      if (ec) continue;
      // Counted once a request has been read in full, so the destructor's wake-up connection does
      // not add to it.
      ++m_requests;
      auto [status, body] = m_reply(std::string(request.target()));
      http::response<http::string_body> response(static_cast<http::status>(status), 11);
      response.body() = body;
      response.keep_alive(false);
      response.prepare_payload();
      http::write(socket, response, ec);
    }
  }
  Reply m_reply;
  boost::asio::io_context m_ioc;
  boost::asio::ip::tcp::acceptor m_acceptor;
  std::thread m_thread;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_requests{0};
};

// Answers like the bank: the asked currency on the asked day.
std::pair<int, std::string> bank_answer(const std::string& target) {
  auto value_of = [&](const std::string& key) {
    auto at = target.find(key + "=");
    if (at == std::string::npos) return std::string();
    auto from = at + key.size() + 1;
    // For the last parameter find gives npos; the length is then still larger than what remains,
    // and substr stops at the end.
    return target.substr(from, target.find('&', from) - from);
  };
  auto day = parse_compact_date(value_of("date"));
  std::string code = value_of("valcode");
  if (!day || target.find("&json") == std::string::npos) return {400, "bad"};
  // The day makes the rate recognisable: USD on the 20th is 41.20, EUR on the 3rd is 44.03.
  double rate = code == "USD" ? 41.0 + day->day / 100.0 : 44.0 + day->day / 100.0;
  nlohmann::json entry = {{"r030", code == "USD" ? 840 : 978},
                          {"txt", "x"},
                          {"rate", rate},
                          {"cc", code},
                          {"exchangedate", day->dotted()}};
  return {200, nlohmann::json::array({entry}).dump()};
}

TEST(RateFetcher, FillsOnlyTheMissingDays) {
  TestServer server;
  Date today{2026, 12, 20};
  put(server, "USD", Date{2026, 12, 18}, 40.5);
  FakeBank bank(bank_answer);
  Fetcher fetcher(server.app().store(), bank.url(), 5, [](const std::string&) {});
  auto round = fetcher.run_once(today);
  // Five days from 16 to 20 December for two currencies make ten pairs, and the USD rate of the
  // 18th is already there.
  EXPECT_EQ(round.stored, 9);
  EXPECT_EQ(round.failed, 0);
  EXPECT_EQ(bank.requests(), 9) << "the stored day is not asked again";
  EXPECT_EQ(count_rates(server.app().store()), 10u);
  auto usd = server.app().store().read(
      [&](store::Connection& db) { return rates_between(db, "USD", today.plus(-4), today); });
  ASSERT_EQ(usd.size(), 5u);
  // Newest first: index 0 is the 20th with the bank's 41.20, index 2 the 18th with the planted
  // 40.5, where the bank would have given 41.18.
  EXPECT_DOUBLE_EQ(usd[0].rate, 41.20);
  EXPECT_DOUBLE_EQ(usd[2].rate, 40.5) << "a stored rate is kept";

  auto again = fetcher.run_once(today);
  EXPECT_EQ(again.stored, 0);
  EXPECT_EQ(bank.requests(), 9);
}

TEST(RateFetcher, FailingOrMalformedBankChangesNothing) {
  struct Case {
    const char* name;
    FakeBank::Reply reply;
  } cases[] = {
      {"server error",
       [](const std::string&) {
         return std::pair{500, std::string("oops")};
       }},
      {"not json",
       [](const std::string&) {
         return std::pair{200, std::string("<html>")};
       }},
      {"wrong shape",
       [](const std::string&) {
         return std::pair{200, std::string(R"([{"rate":"x"}])")};
       }},
  };
  for (auto& c : cases) {
    TestServer server;
    put(server, "EUR", Date{2026, 12, 19}, 44.0);
    FakeBank bank(c.reply);
    // Declared before the fetcher, whose callback refers to it, so that the fetcher is destroyed
    // first.
    std::vector<std::string> said;
    Fetcher fetcher(server.app().store(), bank.url(), 3,
                    [&](const std::string& l) { said.push_back(l); });
    auto round = fetcher.run_once(Date{2026, 12, 20});
    EXPECT_EQ(round.stored, 0) << c.name;
    EXPECT_GE(round.failed, 1) << c.name;
    EXPECT_FALSE(said.empty()) << c.name << ": a failure is reported";
    EXPECT_EQ(count_rates(server.app().store()), 1u) << c.name;
  }
}

TEST(RateFetcher, UnreachableBankEndsTheRoundAfterOneTry) {
  TestServer server;
  // Binding to port 0 and closing the acceptor at the end of the block yields a port on which this
  // test no longer listens.
  std::uint16_t closed_port;
  {
    boost::asio::io_context ioc;
    boost::asio::ip::tcp::acceptor a(ioc, {boost::asio::ip::make_address("127.0.0.1"), 0});
    closed_port = a.local_endpoint().port();
  }
  Fetcher fetcher(server.app().store(), "http://127.0.0.1:" + std::to_string(closed_port), 100,
                  [](const std::string&) {});
  auto round = fetcher.run_once(Date{2026, 12, 20});
  // With 100 empty days and two currencies, 200 requests would be due; a single failure shows that
  // the round stopped at the first.
  EXPECT_EQ(round.failed, 1);
  EXPECT_EQ(count_rates(server.app().store()), 0u);
}

TEST(RateDemo, HistoryIsRepeatableAndPlausible) {
  Date today{2026, 12, 20};
  auto usd = demo_history("USD", today, 120);
  auto eur = demo_history("EUR", today, 120);
  ASSERT_EQ(usd.size(), 120u);
  EXPECT_EQ(usd.back().date, today);
  EXPECT_EQ(usd.front().date, today.plus(-119));
  for (const auto& r : usd) {
    EXPECT_GE(r.rate, 41.0);
    EXPECT_LE(r.rate, 42.0);
  }
  for (const auto& r : eur) {
    EXPECT_GE(r.rate, 43.0);
    EXPECT_LE(r.rate, 45.0);
  }
  for (std::size_t i = 1; i < usd.size(); ++i) {
    EXPECT_LT(std::abs(usd[i].rate - usd[i - 1].rate), 0.3) << "smooth at day " << i;
  }
  // A fresh call must give the identical double, hence EXPECT_EQ rather than a tolerance.
  EXPECT_EQ(demo_history("USD", today, 120)[57].rate, usd[57].rate);
}

}  // namespace
}  // namespace tevaro::rates
