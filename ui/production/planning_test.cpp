// The planning board as the head of production uses it.
#include "ui/production/planning.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

// The path Planning::load() asks for; the board's cards come from the answer registered under it.
constexpr const char* kList = "/api/CalculatedOrders/production/ready-for-plan";

// A board of two queued orders and one ready one.
struct Board {
  // Declared before the server, which is built on its http member; members are initialised in this
  // order.
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  // Both answers are registered before the mount, because the Planning constructor already sends
  // its load. Settling then lets the list arrive, so a test starts with a filled board.
  Board() {
    h.http.answer("GET", kList, 200,
                  Json::array({{{"id", 1},
                                {"orderNumber", "N-1"},
                                {"orderName", "Кефір"},
                                {"orderStatus", "План друку"},
                                {"printQueueIndex", 0},
                                {"printMachine", "Orthotec"}},
                               {{"id", 2},
                                {"orderNumber", "N-2"},
                                {"orderName", "Мед"},
                                {"orderStatus", "План друку"},
                                {"printQueueIndex", 1}},
                               {{"id", 3},
                                {"orderNumber", "N-3"},
                                {"orderName", "Сир"},
                                {"orderStatus", "Затверджено"}}})
                      .dump());
    // The prefix covers the status, machine and queue requests alike.
    h.http.answer_prefix("PUT", "/api/CalculatedOrders/", 200);
    h.mount<production::Planning>(h.ports, server);
    h.settle();
  }
  ui::testing::Element card(int id) {
    return h.dom.by_attr("data-order-id", std::to_string(id)).at(0);
  }
  std::string column(const char* which) { return h.dom.by_attr("data-column", which).at(0).text(); }
  // Gives the PUT requests in the order sent, as path, space, body. A status request has an empty
  // body, so its text ends in the space.
  std::vector<std::string> puts() {
    std::vector<std::string> out;
    for (const auto& r : h.http.requests())
      if (r.method == "PUT") out.push_back(r.path + " " + r.body);
    return out;
  }
};

// Inheriting Board gives each test a board of its own; as a plain struct it can also be built
// inside a test.
struct PlanningTest : ::testing::Test, Board {};

TEST_F(PlanningTest, StatusCompletesBeforeTheQueueIsSent) {
  // Holding the answers back makes the moment between the two requests visible.
  h.http.hold(true);
  // Card 2 stands at index 1, so card 3 takes that place and the queue becomes 1, 3, 2.
  h.dom.drag_and_drop(card(3), card(2));
  h.settle();
  // The board shows the change at once; only the status request is out.
  EXPECT_EQ(puts(),
            (std::vector<std::string>{
                "/api/CalculatedOrders/3/"
                "status?status=%D0%9F%D0%BB%D0%B0%D0%BD%20%D0%B4%D1%80%D1%83%D0%BA%D1%83 "}));
  EXPECT_NE(column("queue").find("N-3"), std::string::npos);
  h.http.release();
  h.settle();
  ASSERT_EQ(puts().size(), 2u);
  EXPECT_EQ(puts()[1], "/api/CalculatedOrders/update-queue/print [1,3,2]");
}

TEST_F(PlanningTest, FailedRequestsKeepThePlannersView) {
  // Takes the place of the 200 set up by Board, so the status and the queue request both fail.
  h.http.answer_prefix("PUT", "/api/CalculatedOrders/", 500, "збій");
  h.dom.drag_and_drop(card(1), h.dom.by_attr("data-column", "ready").at(0));
  h.settle();
  ASSERT_EQ(puts().size(), 2u) << "the queue goes out after a failed status request too";
  EXPECT_EQ(puts()[1], "/api/CalculatedOrders/update-queue/print [2]");
  EXPECT_NE(column("ready").find("N-1"), std::string::npos);
  EXPECT_EQ(column("queue").find("N-1"), std::string::npos);
  // Planning ignores the outcome of both requests, so the failures raise no alert.
  EXPECT_TRUE(h.dialogs.alerts.empty());
}

TEST_F(PlanningTest, TheKeyboardPlansAsDraggingDoes) {
  struct Case {
    const char* name;
    int card;
    const char* key;
    const char* queue;  // the queue sent, "" for none
  } cases[] = {
      {"right arrow queues a ready card at the end", 3, "ArrowRight", "[1,2,3]"},
      {"left arrow takes a card out of the queue", 1, "ArrowLeft", "[2]"},
      {"down arrow moves a card past the next one", 1, "ArrowDown", "[2,1]"},
      {"up arrow moves a card before the previous one", 2, "ArrowUp", "[2,1]"},
      {"up arrow on the first card changes nothing", 1, "ArrowUp", ""},
      {"right arrow on a queued card changes nothing", 1, "ArrowRight", ""},
  };
  for (const Case& c : cases) {
    // Every key press changes the queue, so each case gets a new board and the fixture's own stays
    // untouched for the Enter check below.
    Board t;
    t.h.key(t.card(c.card), c.key).settle();
    std::string sent;
    // Status requests are passed over. The paths hold no space, so the text after the first one is
    // the body.
    for (const std::string& put : t.puts())
      if (put.find("update-queue") != std::string::npos) sent = put.substr(put.find(' ') + 1);
    EXPECT_EQ(sent, c.queue) << c.name;
  }
  h.key(card(2), "Enter");
  EXPECT_TRUE(h.has_text("Деталі замовлення: Мед")) << "Enter opens the card's details";
}

// Card 2 has no machine and sorts ahead of "Orthotec", hence [2,1]. A sort changes no status, so a
// single request goes out.
TEST_F(PlanningTest, OptimiseSendsTheQueueThenAlerts) {
  h.click_text("🤖 Авто-Оптимізація черги").settle();
  ASSERT_EQ(puts().size(), 1u);
  EXPECT_EQ(puts()[0], "/api/CalculatedOrders/update-queue/print [2,1]");
  ASSERT_EQ(h.dialogs.alerts.size(), 1u);
  EXPECT_EQ(h.dialogs.alerts[0],
            "AI Оптимізацію завершено! Чергу друку переупорядковано для мінімізації приладок.");
}

}  // namespace
