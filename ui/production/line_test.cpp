// The shop floor as an operator meets it.
#include "ui/production/line.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

struct LineTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  std::vector<frame::Stage> stages;
  frame::Context ctx{h.ports,    server,     {},
                     "operator", "Оператор", [this](frame::Stage s) { stages.push_back(s); },
                     {}};
  LineTest() {
    h.clock.set_utc_offset_minutes(120);
    h.clock.set_local(2026, 12, 21, 12, 0, 0);  // 10:00 UTC
    h.http.answer("GET", "/api/CalculatedOrders/production/printing", 200,
                  Json::array({{{"id", 7},
                                {"orderNumber", "N-7"},
                                {"orderName", "Кефір"},
                                {"orderStatus", "В друці"},
                                {"printStartTime", "2026-12-21T11:30:00+02:00"},
                                {"estimatedPrintMinutes", 45}},
                               {{"id", 8},
                                {"orderNumber", "N-8"},
                                {"orderName", "Мед"},
                                {"orderStatus", "План друку"},
                                {"estimatedPrintMinutes", 65}}})
                      .dump());
    h.mount<production::Line>(ctx);
    h.settle();
  }
  ui::testing::Element button(const char* text) { return h.find_text(text); }
};

TEST_F(LineTest, CountdownTicksAndButtonsFollowTheStatus) {
  EXPECT_TRUE(h.has_text("Оберіть виробничу ділянку"));
  h.click_text("ДРУК").settle();
  EXPECT_EQ(stages.back(), frame::Stage::print);
  EXPECT_TRUE(h.has_text("НАРЯД НА ДРУК: N-7"));
  // Started 30 minutes ago with 45 estimated: 15 left, then a second less.
  EXPECT_TRUE(h.has_text("⏳ Залишилось: 00:15:00"));
  h.advance(1000);
  EXPECT_TRUE(h.has_text("⏳ Залишилось: 00:14:59"));
  EXPECT_TRUE(button("Почати роботу").disabled());
  h.advance(15 * 60'000);
  EXPECT_TRUE(h.has_text("🔴 Прострочено на: 00:00:01"));

  h.click(h.dom.by_attr("data-job-id", "8").at(0)).settle();
  EXPECT_FALSE(h.has_text("Залишилось")) << "not started: no countdown";
  EXPECT_FALSE(button("Почати роботу").disabled());
  EXPECT_TRUE(button("Завершити").disabled());
  EXPECT_TRUE(h.has_text("⏱️ 1г 5хв"));
}

TEST_F(LineTest, StartAlertsAndReloads) {
  h.click_text("ДРУК").settle();
  h.click(h.dom.by_attr("data-job-id", "8").at(0)).settle();
  h.http.answer("PUT", "/api/CalculatedOrders/8/start-print", 200, "{}");
  std::size_t before = h.http.requests().size();
  h.click_text("Почати роботу").settle();
  ASSERT_EQ(h.dialogs.alerts.size(), 1u);
  EXPECT_EQ(h.dialogs.alerts[0], "Час початку виконання успішно зафіксовано!");
  ASSERT_EQ(h.http.requests().size(), before + 2);
  EXPECT_EQ(h.http.requests().back().path, "/api/CalculatedOrders/production/printing");
  EXPECT_TRUE(h.has_text("НАРЯД НА ДРУК: N-8")) << "the selection survives the reload";

  h.http.answer("PUT", "/api/CalculatedOrders/8/start-print", 409, "ні");
  h.click_text("Почати роботу").settle();
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка реєстрації часу початку.");
}

}  // namespace
