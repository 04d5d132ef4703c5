/*
 * Mounts the whole frame on the harness's fake HTTP, clock and DOM and checks what the header
 * shows: the rate badge, the clock, the user block and the history dialog. Answers are scripted
 * per request path, so each must be in place before the step that sends the request: start() for
 * the badge, a click for the dialog. Request counts then prove when the header loads and when it
 * stays quiet. The plain tests call the chart, change and request functions directly, without a
 * mounted frame.
 */
#include "ui/frame/header.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/frame/rate_history.hpp"
#include "ui/frame/root.hpp"
#include "ui/frame/session.hpp"

namespace {

using ui::testing::Harness;

// The fake clock's today is 20.12.2026.
std::string rates(const char* code, const char* start) {
  // The end date is fixed to the fake today, so the start date alone tells the periods apart:
  // 20261210 is 10 days back, 20261213 is 7, 20261120 is 30 and 20260921 is 90.
  return std::string("/api/ExchangeRate?start=") + start + "&end=20261220&valcode=" + code;
}
// Ten days is the badge's own range (HeaderBar::kRatesDays), so counts on these two paths see the
// badge's requests and not the dialog's, which asks for 7, 30 or 90 days.
const std::string kUsd10 = rates("usd", "20261210");
const std::string kEur10 = rates("eur", "20261210");

// The harness is declared before the root so that the root is destroyed first, while the ports it
// was built on still exist.
struct HeaderTest : ::testing::Test {
  Harness h;
  std::unique_ptr<ui::Component> root;
  // Kept apart from construction so that a test can script answers and set the clock first. The
  // login is stored before the root is made, because the tests expect the header right after
  // mounting. The name is in lower case, which lets UserBlock see the avatar letter being
  // upper-cased.
  void start() {
    frame::store_login(h.prefs, "олена", "Менеджер");
    root = frame::make_root(h.ports);
    h.mount(*root);
    h.advance(0);
  }
  // Looked up again on each call, so a test reads the badge as it stands after the latest redraw.
  ui::testing::Element badge() { return h.dom.by_attr("data-part", "rate-badge").at(0); }
  void choose(const char* currency) { h.click(h.dom.by_attr("data-currency", currency).at(0)); }
};

// The badge works by position, newest entry first, and needs no dates: 41.05 after 41.2 gives
// ▼0.15, the size without a sign, and the third entry (40) plays no part. With fewer than two
// entries, or no list at all, the dots stay.
TEST_F(HeaderTest, RateBadgeRules) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    const char* want;  // the badge's text
  } cases[] = {
      {"rising", 200,
       R"([{"rate":41.3,"exchangedate":"20.12.2026"},{"rate":41.2,"exchangedate":"19.12.2026"}])",
       "USD41.30▲0.10"},
      {"unchanged shows an up arrow", 200, R"([{"rate":41.25},{"rate":41.25}])", "USD41.25▲0.00"},
      {"falling", 200, R"([{"rate":41.05},{"rate":41.2},{"rate":40}])", "USD41.05▼0.15"},
      {"a single entry", 200, R"([{"rate":41.3}])", "USD..."},
      {"empty list", 200, "[]", "USD..."},
      {"refused", 500, "Помилка", "USD..."},
      {"not a list", 200, R"({"rate":41.3})", "USD..."},
  };
  for (const auto& c : cases) {
    // Each case gets a harness of its own: the badge keeps its last good values, so in a shared
    // one the numbers of an earlier case would hide the dots expected later.
    Harness local;
    local.http.answer("GET", kUsd10, c.status, c.body);
    frame::store_login(local.prefs, "Олена", "Менеджер");
    auto r = frame::make_root(local.ports);
    local.mount(*r);
    local.advance(0);
    auto b = local.dom.by_attr("data-part", "rate-badge").at(0);
    EXPECT_EQ(b.text(), c.want) << c.name;
    EXPECT_EQ(b.attr("title"), "Курс Долара (НБУ). Натисніть для історії") << c.name;
  }
}

TEST_F(HeaderTest, ArrowColours) {
  h.http.answer("GET", kUsd10, 200, R"([{"rate":41.0},{"rate":41.2}])");
  h.http.answer("GET", kEur10, 200, R"([{"rate":48.2},{"rate":48.2}])");
  start();
  // The colour class sits on the element around the arrow text, hence the step up to the parent.
  EXPECT_TRUE(h.find_text("▼").parent().has_class("text-red-600"));
  choose("EUR");
  EXPECT_EQ(badge().text(), "EUR48.20▲0.00");
  // No change counts as a rise here: ▲ and green. The history table treats zero differently, see
  // HistoryTableChangeColumn.
  EXPECT_TRUE(h.find_text("▲").parent().has_class("text-green-700"));
  EXPECT_EQ(badge().attr("title"), "Курс Євро (НБУ). Натисніть для історії");
}

// The euro request waits for the dollar's answer. When that request fails on the network the round
// ends there, and switching the badge to EUR finds no values.
TEST_F(HeaderTest, DollarWithoutAnswerSkipsTheEuro) {
  h.http.fail("GET", kUsd10, "Failed to fetch");
  h.http.answer("GET", kEur10, 200, R"([{"rate":48.2},{"rate":48.1}])");
  start();
  EXPECT_EQ(h.http.count("GET", kEur10), 0u);
  EXPECT_TRUE(h.log.has_error_containing("Failed to fetch"));
  choose("EUR");
  EXPECT_EQ(badge().text(), "EUR...");
}

// Unlike a network failure, a 502 is still an answer, so the round goes on to the euro while the
// dollar keeps its dots.
TEST_F(HeaderTest, RefusedDollarStillAsksForTheEuro) {
  h.http.answer("GET", kUsd10, 502, "");
  h.http.answer("GET", kEur10, 200, R"([{"rate":48.2},{"rate":48.1}])");
  start();
  EXPECT_EQ(badge().text(), "USD...");
  choose("EUR");
  EXPECT_EQ(badge().text(), "EUR48.20▲0.10");
}

TEST_F(HeaderTest, RatesRefreshHourlyAndKeepValuesOnFailure) {
  h.http.answer("GET", kUsd10, 200, R"([{"rate":41.3},{"rate":41.2}])");
  start();
  EXPECT_EQ(h.http.count("GET", kUsd10), 1u);
  h.http.answer("GET", kUsd10, 200, R"([{"rate":41.4}])");
  // One millisecond short of kRatesMs (3600000), then the last one: together the two steps pin the
  // exact moment of the second round.
  h.advance(3599999);
  EXPECT_EQ(h.http.count("GET", kUsd10), 1u);
  h.advance(1);
  EXPECT_EQ(h.http.count("GET", kUsd10), 2u);
  EXPECT_EQ(badge().text(), "USD41.30▲0.10") << "one entry leaves the earlier values";
  // Two entries again replace both values at once: 41.5 - 41.3 = 0.20.
  h.http.answer("GET", kUsd10, 200, R"([{"rate":41.5},{"rate":41.3}])");
  h.advance(3600000);
  EXPECT_EQ(badge().text(), "USD41.50▲0.20");
}

TEST_F(HeaderTest, ClockShowsLocalTimeEverySecond) {
  // Set before start(), since the clock text is expected at once, without waiting for the first
  // tick. The one-digit day, month and time parts check the zero padding.
  h.clock.set_local(2027, 1, 5, 9, 7, 3);
  start();
  auto clock = [&] { return h.dom.by_attr("data-part", "clock").at(0).text(); };
  EXPECT_EQ(clock(), "05.01.2027 09:07:03");
  h.advance(999);
  EXPECT_EQ(clock(), "05.01.2027 09:07:03");
  h.advance(1);
  EXPECT_EQ(clock(), "05.01.2027 09:07:04");
}

TEST_F(HeaderTest, UserBlock) {
  start();
  EXPECT_EQ(h.dom.by_attr("data-part", "avatar").at(0).text(), "О")
      << "Cyrillic first letter, upper-cased";
  EXPECT_TRUE(h.has_text("Менеджер"));
  EXPECT_TRUE(h.has_text("System Active"));
  EXPECT_EQ(h.dom.by_title("Вийти з системи").size(), 1u);
}

// The Ukrainian і, ї, є and ґ lie outside the а-я run of Unicode, and their capitals are at other
// distances (ґ is right next to Ґ), so one fixed offset would fail these cases. A digit passes
// unchanged and an empty name gives an empty string.
TEST(AvatarLetter, FirstLetterUpperCased) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {{"admin", "A"}, {"олена", "О"}, {"ігор", "І"}, {"їжак", "Ї"}, {"ґанок", "Ґ"},
               {"єва", "Є"},   {"Петро", "П"}, {"7up", "7"},  {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(frame::avatar_letter(c.name), c.want) << c.name;
}

// ---------------------------------------------------------------- history dialog

const char* kFlat =
    R"([{"rate":41.5,"exchangedate":"20.12.2026"},{"rate":41.5,"exchangedate":"19.12.2026"},)"
    R"({"rate":41.5,"exchangedate":"18.12.2026"}])";

// Each choice has its own path, so a count of 1 on each shows that every change of period or
// currency loads once.
TEST_F(HeaderTest, HistoryOpensWithThirtyDaysAndReloadsOnEveryChange) {
  h.http.answer("GET", rates("usd", "20261120"), 200, kFlat);
  h.http.answer("GET", rates("usd", "20261213"), 200, kFlat);
  h.http.answer("GET", rates("eur", "20261213"), 200,
                R"([{"rate":48.1,"exchangedate":"20.12.2026"}])");
  start();
  h.click(badge());
  EXPECT_TRUE(h.has_text("Історія курсу USD (НБУ)"));
  EXPECT_TRUE(h.has_text("Офіційний курс гривні до долара США"));
  EXPECT_EQ(h.http.count("GET", rates("usd", "20261120")), 1u);
  EXPECT_TRUE(h.find_text("30 днів").has_class("bg-blue-600"))
      << "the chosen period is highlighted";

  h.click_text("7 днів");
  EXPECT_EQ(h.http.count("GET", rates("usd", "20261213")), 1u);
  EXPECT_TRUE(h.find_text("7 днів").has_class("bg-blue-600"));
  EXPECT_FALSE(h.find_text("30 днів").has_class("bg-blue-600"));

  choose("EUR");
  EXPECT_EQ(h.http.count("GET", rates("eur", "20261213")), 1u)
      << "the same period for the other currency";
  EXPECT_TRUE(h.has_text("Історія курсу EUR (НБУ)"));
  EXPECT_TRUE(h.has_text("Офіційний курс гривні до євро"));
  EXPECT_TRUE(h.dom.by_attr("data-chart", "rates").empty()) << "one entry draws no chart";

  // The count checked below still is the one from the 7-day click; a load by the closed dialog
  // would make it 2.
  h.click_title("Закрити");
  EXPECT_FALSE(h.has_text("Історія курсу"));
  choose("USD");
  EXPECT_EQ(h.http.count("GET", rates("usd", "20261213")), 1u) << "a closed dialog loads nothing";
}

TEST_F(HeaderTest, HistoryLoadingAndFailureKeepThePreviousList) {
  h.http.answer("GET", rates("usd", "20261120"), 200, kFlat);
  start();
  h.click(badge());
  EXPECT_EQ(h.dom.by_tag("tbody").at(0).children().size(), 3u);
  // Held only after the first history has arrived: the table already has its three rows, and the
  // loading text can be seen until release().
  h.http.hold(true);
  h.http.answer("GET", rates("usd", "20260921"), 500, "збій");
  h.click_text("90 днів");
  EXPECT_TRUE(h.has_text("Завантаження історії..."));
  h.http.release();
  h.settle();
  EXPECT_FALSE(h.has_text("Завантаження історії..."));
  EXPECT_EQ(h.dom.by_tag("tbody").at(0).children().size(), 3u) << "the previous history stays";
  EXPECT_TRUE(h.log.has_error_containing("збій"));
}

// Both requests are in flight together, and their row counts differ (three for 30 days, two for
// 7), so the table shows whose answer was kept. The badge's own requests go out in start(), before
// the hold.
TEST_F(HeaderTest, LateAnswerOfAnEarlierChoiceIsDropped) {
  start();
  h.http.hold(true);
  h.http.answer("GET", rates("usd", "20261120"), 200, kFlat);
  h.click(badge());
  h.http.answer("GET", rates("usd", "20261213"), 200,
                R"([{"rate":1,"exchangedate":"a"},{"rate":2,"exchangedate":"b"}])");
  h.click_text("7 днів");
  h.http.release();
  h.settle();
  EXPECT_EQ(h.dom.by_tag("tbody").at(0).children().size(), 2u);
}

// With equal rates the span between minimum and maximum is 0, so there is nothing to scale by; all
// points rest at y 110, where the minimum is drawn. Three entries lie 200 apart over a width of
// 400, and the area closes along y 120.
TEST_F(HeaderTest, FlatHistoryIsALineAtY110) {
  h.http.answer("GET", rates("usd", "20261120"), 200, kFlat);
  start();
  h.click(badge());
  auto line = h.dom.by_attr("data-part", "line").at(0);
  EXPECT_EQ(line.attr("d"), "M0,110 L200,110 L400,110");
  EXPECT_EQ(line.attr("stroke"), "#3b82f6");
  EXPECT_EQ(line.attr("stroke-width"), "2");
  EXPECT_EQ(h.dom.by_attr("data-part", "area").at(0).attr("d"),
            "M0,120 L0,110 L200,110 L400,110 L400,120 Z");
  // Only the two ends have dots, the newest one larger. The lookup is by tag alone, so an icon
  // with an unknown name, which icon() draws as a circle, could upset this count.
  auto dots = h.dom.by_tag("circle");
  ASSERT_EQ(dots.size(), 2u);
  EXPECT_EQ(dots[0].attr("r"), "3");
  EXPECT_EQ(dots[0].attr("cx"), "0");
  EXPECT_EQ(dots[1].attr("r"), "4");
  EXPECT_EQ(dots[1].attr("cx"), "400");
  auto stops = h.dom.by_tag("stop");
  ASSERT_EQ(stops.size(), 2u);
  EXPECT_EQ(stops[0].attr("stop-color"), "#2563eb");
  EXPECT_EQ(stops[0].attr("stop-opacity"), "0.25");
  EXPECT_EQ(stops[1].attr("stop-opacity"), "0");
  EXPECT_TRUE(h.has_text("18.12.2026")) << "the first date under the chart";
}

// The input is newest first and the points run oldest first, so p[0] is "a". With minimum 40 and
// maximum 42, y = 110 - (rate - 40) / 2 * 100, which gives 60 for 41. A single entry has no step
// between points and gives an empty result.
TEST(ChartPoints, FollowTheFormulaOldestFirst) {
  std::vector<frame::RateEntry> newest_first = {{42.0, "c"}, {40.0, "b"}, {41.0, "a"}};
  auto p = frame::chart_points(newest_first);
  ASSERT_EQ(p.size(), 3u);
  EXPECT_DOUBLE_EQ(p[0].x, 0);
  EXPECT_DOUBLE_EQ(p[0].y, 60);  // 41: halfway up
  EXPECT_DOUBLE_EQ(p[1].x, 200);
  EXPECT_DOUBLE_EQ(p[1].y, 110);  // the minimum
  EXPECT_DOUBLE_EQ(p[2].x, 400);
  EXPECT_DOUBLE_EQ(p[2].y, 10);  // the maximum
  EXPECT_TRUE(frame::chart_points({{41.0, "a"}}).empty());
}

// Each change is the row's rate minus that of the next, older row: 41.5 - 41.6234 = -0.1234. The
// oldest row has nothing to compare with and shows a grey zero without a sign. The second entry
// spells its key ExchangeDate, so both spellings must be read.
TEST_F(HeaderTest, HistoryTableChangeColumn) {
  h.http.answer(
      "GET", rates("usd", "20261120"), 200,
      R"([{"rate":41.5,"exchangedate":"20.12.2026"},{"rate":41.5,"ExchangeDate":"19.12.2026"},)"
      R"({"rate":41.6234,"exchangedate":"18.12.2026"},{"rate":41.5,"exchangedate":"17.12.2026"},)"
      R"({"rate":41.0,"exchangedate":"16.12.2026"}])");
  start();
  h.click(badge());
  auto rows = h.dom.by_tag("tbody").at(0).children();
  ASSERT_EQ(rows.size(), 5u);
  struct Want {
    const char* date;
    const char* rate;
    const char* change;
    const char* colour;
  } want[] = {
      {"20.12.2026", "41.5000 ₴", "0.0000", "text-slate-400"},
      {"19.12.2026", "41.5000 ₴", "-0.1234", "text-red-600"},
      {"18.12.2026", "41.6234 ₴", "+0.1234", "text-green-700"},
      {"17.12.2026", "41.5000 ₴", "+0.5000", "text-green-700"},
      {"16.12.2026", "41.0000 ₴", "0.0000", "text-slate-400"},
  };
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto cells = rows[i].children();
    EXPECT_EQ(cells[0].text(), want[i].date) << i;
    EXPECT_EQ(cells[1].text(), want[i].rate) << i;
    EXPECT_EQ(cells[2].text(), want[i].change) << i;
    EXPECT_TRUE(cells[2].has_class(want[i].colour)) << i;
  }
}

// An older rate of 0 means missing, so the first row gives 0 and not 41. Only the older side is
// tested this way: the middle row still gives 0 - 40 = -40.
TEST(RateChanges, OldestRowAndMissingOlderRateAreZero) {
  auto c = frame::rate_changes({{41.0, "c"}, {0.0, "b"}, {40.0, "a"}});
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0], 0.0) << "older rate 0";
  EXPECT_DOUBLE_EQ(c[1], -40.0);
  EXPECT_EQ(c[2], 0.0) << "oldest row";
}

// Ten days back from 3 January crosses into the old year, the late hour must not shift the date,
// and the currency code goes out in lower case.
TEST(RatesRequest, PathAndCurrentRate) {
  ui::testing::FakeClock clock;
  clock.set_local(2027, 1, 3, 23, 59, 0);
  EXPECT_EQ(frame::rates_path(clock, "EUR", 10),
            "/api/ExchangeRate?start=20261224&end=20270103&valcode=eur");

  Harness h;
  frame::Server server(h.http, "http://plant");
  h.http.answer("GET", "/api/ExchangeRate", 200,
                R"([{"rate":48.25,"exchangedate":"20.12.2026"},{"rate":48.0}])");
  std::optional<double> got;
  ui::Lifetime life;
  frame::request_rates(server, h.clock, "eur", 10,
                       life.bind([&](const frame::Rates& r) { got = frame::current_rate(r); }));
  h.settle();
  EXPECT_EQ(got, 48.25);

  // got still holds 48.25 here, so an empty value afterwards proves that the callback also ran for
  // the refused request, with no rates.
  h.http.answer("GET", "/api/ExchangeRate", 404, "");
  frame::request_rates(server, h.clock, "eur", 10,
                       life.bind([&](const frame::Rates& r) { got = frame::current_rate(r); }));
  h.settle();
  EXPECT_EQ(got, std::nullopt);
}

}  // namespace
