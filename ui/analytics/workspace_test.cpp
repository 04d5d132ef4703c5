// Analytics as the finance director meets it.
#include "ui/analytics/workspace.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

// Both paths carry the dates that the clock set in Screen produces, the first of December to the
// 21st. Moving that clock means changing both strings, or the mounted screen asks for paths that
// have no answer.
const char* kKpis = "/api/analytics/kpis?startDate=2026-12-01&endDate=2026-12-21";
const char* kRows = "/api/analytics/profitability?startDate=2026-12-01&endDate=2026-12-21";

// The net metres are derived as fact minus 100, so a run with 1060 metres has 960 net. Their key
// starts with a capital while its neighbours do not, which makes the row test cover reading either
// spelling.
Json run(int id, const char* number, double plan, double fact) {
  return {{"id", id},
          {"orderNumber", number},
          {"clientName", "Сирна"},
          {"orderName", "Кефір"},
          {"orderDate", "2026-12-05T09:00:00+02:00"},
          {"finalPrice", 14398},
          {"estimatedPrintMeters", plan},
          {"factTotalMeters", fact},
          {"FactNetMeters", fact - 100}};
}

// Member order matters here: the server holds on to the harness's http and the context takes the
// harness's ports and the server, so each must be built before the next. Both answers are
// registered ahead of mounting because mounting already sends the two requests.
struct Screen {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  frame::Context ctx{h.ports, server, {}, "finance", "Фінансовий директор", {}, {}};
  Screen(Json kpis = Json::object(), Json rows = Json::array()) {
    h.clock.set_local(2026, 12, 21, 10, 0, 0);
    h.http.answer("GET", kKpis, 200, Json{{"kpis", kpis}}.dump());
    h.http.answer("GET", kRows, 200, rows.dump());
    h.mount<analytics::Analytics>(ctx);
    h.settle();
  }
  // The text of a card joins its icon, title and figure without a separator, which is why the
  // expected strings run the title straight into the number.
  std::string card(const char* part) { return h.dom.by_attr("data-card", part).at(0).text(); }
  // Relies on the icon being the first child of the card; putting another element before it would
  // make this look at the wrong node.
  bool card_icon_red(const char* part) {
    auto icon = h.dom.by_attr("data-card", part).at(0).children().at(0);
    return icon.has_class("bg-red-100");
  }
};

TEST(AnalyticsScreen, ThePeriodStartsOnTheFirstOfTheMonthAndRequestsWaitForTheButton) {
  // 4.25 is expected as 4.3, so a tie rounds upwards; plain printf rounding would give 4.2,
  // because 4.25 is exact in binary and goes to the even digit.
  Screen s({{"totalRevenue", 1234567}, {"LateOrdersCount", 3}, {"averageLeadTimeDays", 4.25}});
  EXPECT_EQ(s.h.find_label("З").value(), "2026-12-01");
  EXPECT_EQ(s.h.find_label("По").value(), "2026-12-21");
  EXPECT_EQ(s.h.http.count("GET", kKpis), 1u);
  EXPECT_EQ(s.card("revenue"), "💰 Загальна виручка1\u00a0234\u00a0567 грн");
  EXPECT_EQ(s.card("late"), "⏳ Прострочені тиражі3 шт");
  EXPECT_EQ(s.card("lead"), "⏱ Середній час виконання4.3 днів");

  // The blanks around the client name must be trimmed before sending: the encoded query below has
  // %20 only between the two words. The count stays at the two requests sent on mounting.
  s.h.type_label("З", "2026-11-01").type_placeholder("Фільтр по клієнту...", "  Сирна Ферма ");
  EXPECT_EQ(s.h.http.requests().size(), 2u) << "typing sends nothing";
  s.h.http.answer("GET", "/api/analytics/kpis?startDate=2026-11-01&endDate=2026-12-21", 200, "{}");
  s.h.http.answer("GET",
                  "/api/analytics/profitability?startDate=2026-11-01&endDate=2026-12-21&"
                  "clientName=%D0%A1%D0%B8%D1%80%D0%BD%D0%B0%20%D0%A4%D0%B5%D1%80%D0%BC%D0%B0",
                  200, "[]");
  s.h.click_text("Оновити дані");
  // The log still includes the two requests from mounting, so the button's own are at indexes 2
  // and 3, key figures first and rows second.
  auto sent = s.h.http.requests();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[2].path, "/api/analytics/kpis?startDate=2026-11-01&endDate=2026-12-21")
      << "the client filter is not for the key figures";
  EXPECT_NE(sent[3].path.find("&clientName=%D0%A1"), std::string::npos) << sent[3].path;
  EXPECT_TRUE(s.h.has_text("За вибраний період не знайдено записів."));
}

TEST(AnalyticsScreen, WasteCardTurnsRedAboveFivePercent) {
  struct Case {
    double plan, fact;
    const char* shown;
    bool red;
  };
  // Waste is the excess over plan divided by plan: (10600 - 10000) / 10000 gives 6.0%. Exactly
  // 5.0% is still not red, a plan of zero yields 0.0% instead of a division by zero, and using
  // less than planned gives a negative share.
  for (const Case& k : {Case{10000, 10600, "6.0%", true}, Case{10000, 10500, "5.0%", false},
                        Case{0, 500, "0.0%", false}, Case{1000, 900, "-10.0%", false}}) {
    Screen s(Json::object({{"totalPlanMeters", k.plan}, {"TotalFactMeters", k.fact}}));
    EXPECT_EQ(s.card("waste"), std::string("📈 Середній брак") + k.shown) << k.fact;
    EXPECT_EQ(s.card_icon_red("waste"), k.red) << k.fact;
  }
}

TEST(AnalyticsScreen, RowsAreTintedByTheirWaste) {
  Screen s({}, Json::array({run(1, "N-1", 1000, 1060), run(2, "N-2", 1000, 1050),
                            run(3, "N-3", 1000, 950), run(4, "N-4", 0, 320)}));
  auto rows = s.h.dom.by_tag("tr");
  ASSERT_EQ(rows.size(), 5u);  // the head and four runs
  struct Case {
    const char* tint;
    const char* over;
    const char* badge;
    bool over_red;
  };
  // The tint follows the waste share, while the red of the excess follows its sign alone. Run 2
  // shows the difference: 50 metres over 1000 is 5.0 %, which leaves the row neutral but the +50.0
  // red.
  const Case cases[] = {{"red", "+60.0", "6.0 %", true},
                        {"neutral", "+50.0", "5.0 %", true},
                        {"green", "-50.0", "-5.0 %", false},
                        {"neutral", "+320.0", "0.0 %", true}};  // no plan: no waste
  for (std::size_t i = 0; i < 4; ++i) {
    auto row = rows[i + 1];
    EXPECT_EQ(row.attr("data-tint"), cases[i].tint) << i;
    auto cells = row.children();
    EXPECT_EQ(cells[8].text(), cases[i].over) << i;
    EXPECT_EQ(cells[8].has_class("text-red-600"), cases[i].over_red) << i;
    EXPECT_EQ(cells[9].text(), cases[i].badge) << i;
  }
  // Number formats differ between columns: metres use a comma and grouped thousands, the price a
  // dot and no grouping.
  auto first = rows[1].children();
  EXPECT_EQ(first[3].text(), "05.12.2026");
  EXPECT_EQ(first[4].text(), "1\u00a0000,0");
  EXPECT_EQ(first[6].text(), "960,0") << "net metres read either case";
  EXPECT_EQ(first[7].text(), "14398.00 ₴");
}

TEST(AnalyticsScreen, AFailedRowRequestKeepsTheOldRows) {
  Screen s({{"totalRevenue", 500}}, Json::array({run(1, "N-1", 1000, 1060)}));
  // The period is unchanged, so the button repeats the same two paths, and these answers take the
  // place of the ones Screen registered.
  s.h.http.answer("GET", kKpis, 500, "boom");
  s.h.http.answer("GET", kRows, 500, "boom");
  s.h.click_text("Оновити дані");
  EXPECT_TRUE(s.h.has_text("Не вдалося завантажити дані рентабельності."));
  EXPECT_TRUE(s.h.has_text("N-1"));
  EXPECT_EQ(s.card("revenue"), "💰 Загальна виручка500 грн") << "refused figures keep the cards";
  // Only the key figures lose their connection now; the rows are still answered with 500. The
  // connection message must be shown all the same.
  s.h.http.fail("GET", kKpis, "Failed to fetch");
  s.h.click_text("Оновити дані");
  EXPECT_TRUE(s.h.has_text("Помилка підключення: Failed to fetch"));
  EXPECT_TRUE(s.h.has_text("N-1"));
}

// There is no planned salary and no actual final price in this record, and the planned inks are
// zero, so the deviations also meet lines without a base for a percentage.
Json costs(double plan_net, double fact_net, double price) {
  return {{"planMaterials", 4000},  {"factMaterials", 4400},   {"planInks", 0},
          {"factInks", 120.5},      {"planCliche", 600},       {"factCliche", 600},
          {"planElectricity", 300}, {"factElectricity", 240},  {"factSalary", 400},
          {"planPost", 0},          {"factPost", 0},           {"planSlit", 150},
          {"factSlit", 120},        {"planNetCost", plan_net}, {"factNetCost", fact_net},
          {"planFinalPrice", price}};
}

TEST(AnalyticsScreen, CostAnalysisShowsDeviationsProfitAndChart) {
  Screen s({}, Json::array({run(7, "N-7", 1000, 1060)}));
  s.h.http.answer("GET", "/api/Analytics/7/costs", 200, costs(5050, 5880.5, 7000).dump());
  s.h.click_text("N-7");
  EXPECT_TRUE(s.h.has_text("Детальна аналітика витрат: Замовлення #N-7"));
  EXPECT_TRUE(s.h.has_text("Клієнт: Сирна | Назва: Кефір"));
  struct Case {
    const char* line;
    const char* text;
    bool red;
  };
  // Each deviation is fact minus plan, with its share of the plan: materials give 4400 - 4000 =
  // 400, or 10.0%. Inks have a zero plan and show a marker instead of a share, salary shows the
  // bare amount, and only overspending is red.
  const Case cases[] = {
      {"Матеріали", "+400,00 (+10.0%)", true},
      {"Фарби", "+120.50 (+$)", true},
      {"Кліше", "0.00", false},
      {"Електроенергія", "-60,00 (-20.0%)", false},
      {"ЗП Операторів", "+400,00", true},
      {"Post-press (ЗП+ЕЕ)", "0.00", false},
      {"Порізка (ЗП+ЕЕ)", "-30,00 (-20.0%)", false},
      {"ЧИСТА СОБІВАРТІСТЬ", "+830,50 (+16.4%)", true},
      {"СУМА ДО ОПЛАТИ (Реалізація)", "0.00", false},
  };
  for (const Case& k : cases) {
    auto cell = s.h.dom.by_attr("data-deviation", k.line).at(0);
    EXPECT_EQ(cell.text(), k.text) << k.line;
    EXPECT_EQ(cell.has_class("text-red-600"), k.red) << k.line;
  }
  // Profit is the final price less net cost: 7000 - 5050 = 1950 planned and 7000 - 5880.5 = 1119.5
  // actual. The drop of 830.5 is measured against the planned profit, hence -42.6%, and the
  // verdict rounds it to 831.
  EXPECT_EQ(s.h.dom.by_attr("data-part", "plan-profit").at(0).text(), "1\u00a0950,00 ₴");
  EXPECT_EQ(s.h.dom.by_attr("data-part", "fact-profit").at(0).text(), "1\u00a0119,50 ₴");
  EXPECT_EQ(s.h.dom.by_attr("data-part", "profit-change").at(0).text(), "-830,50 ₴ (-42.6%)");
  EXPECT_EQ(s.h.dom.by_attr("data-part", "profit").at(0).attr("data-tone"), "green");
  EXPECT_EQ(s.h.dom.by_attr("data-part", "verdict").at(0).text(),
            "⚠️ Перевитрата: +₴831");
  auto fact_bar = s.h.dom.by_attr("data-bar", "fact").at(0);
  EXPECT_EQ(fact_bar.attr("fill"), "#f87171");
  s.h.click_text("Закрити");
  EXPECT_FALSE(s.h.has_text("Детальна аналітика витрат"));
}

TEST(AnalyticsScreen, ALossMakingRunAndAnEmptyOne) {
  Screen s({}, Json::array({run(7, "N-7", 1000, 1060), run(8, "N-8", 0, 0)}));
  // The actual cost of 7500 exceeds the price of 7000, so the run loses 500. The verdict still
  // states the overrun against plan, 7500 - 5000 = 2500, and adds the loss warning.
  s.h.http.answer("GET", "/api/Analytics/7/costs", 200, costs(5000, 7500, 7000).dump());
  s.h.click_text("N-7");
  EXPECT_EQ(s.h.dom.by_attr("data-part", "profit").at(0).attr("data-tone"), "red");
  EXPECT_EQ(s.h.dom.by_attr("data-part", "verdict").at(0).text(),
            "⚠️ Перевитрата: +₴2500 (ЗБИТКОВИЙ ТИРАЖ!)");
  s.h.click_text("Закрити");

  // An empty record reads as zeros throughout. Scaling the chart must then give bars of height 0
  // resting on the base line at y 280, not the result of dividing by a zero maximum.
  s.h.http.answer("GET", "/api/Analytics/8/costs", 200, "{}");
  s.h.click_text("N-8");
  for (const char* part : {"plan", "fact"}) {
    auto bar = s.h.dom.by_attr("data-bar", part).at(0);
    EXPECT_EQ(bar.attr("height"), "0") << part;
    EXPECT_EQ(bar.attr("y"), "280") << part;
  }
  // Equal plan and fact count as a saving of zero, so the bar takes the green fill and not the
  // overrun colour.
  EXPECT_EQ(s.h.dom.by_attr("data-bar", "fact").at(0).attr("fill"), "#34d399");
  EXPECT_EQ(s.h.dom.by_attr("data-part", "verdict").at(0).text(), "✨ Економія: ₴0");
}

TEST(AnalyticsScreen, ACostRequestThatFailsClosesTheDialog) {
  Screen s({}, Json::array({run(7, "N-7", 1000, 1060)}));
  s.h.http.answer("GET", "/api/Analytics/7/costs", 500, "boom");
  s.h.click_text("N-7");
  ASSERT_EQ(s.h.dialogs.alerts.size(), 1u);
  EXPECT_EQ(s.h.dialogs.alerts[0], "Не вдалося завантажити собівартість замовлення.");
  EXPECT_FALSE(s.h.has_text("Детальна аналітика витрат"));
  // The same run can be opened again after the first failure. Alerts accumulate in the harness, so
  // the newest one is read from the back.
  s.h.http.fail("GET", "/api/Analytics/7/costs", "Failed to fetch");
  s.h.click_text("N-7");
  EXPECT_EQ(s.h.dialogs.alerts.back(), "Помилка зв’язку: Failed to fetch");
}

}  // namespace
