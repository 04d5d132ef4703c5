/*
 * Runs the request layer, the origin choice, query encoding, the banner and the confirm question
 * against fake ports, with time moved by hand. Tests on the ServerTest fixture typically script an
 * answer or failure, send through the server, settle the harness and then look at what the bound
 * callback recorded.
 */
#include "ui/frame/server.hpp"

#include <gtest/gtest.h>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/core/testing/harness.hpp"

namespace {

using ui::testing::FakeHttp;
using ui::testing::FakePlatform;
using ui::testing::Harness;

TEST(ServerOrigin, ChosenByWhereThePageRuns) {
  struct Case {
    const char* name;
    bool marker;
    std::optional<std::string> host_origin;
    const char* page_origin;
    const char* page_port;
    const char* want;
  } cases[] = {
      {"browser on the plant server",
       false,
       {},
       "http://10.0.0.5:8080",
       "8080",
       "http://10.0.0.5:8080"},
      {"browser on the default port",
       false,
       {},
       "https://erp.plant.ua",
       "",
       "https://erp.plant.ua"},
      {"development server 5174",
       false,
       {},
       "http://localhost:5174",
       "5174",
       "https://erp.tevaro.local"},
      {"development server 5173",
       false,
       {},
       "http://localhost:5173",
       "5173",
       "https://erp.tevaro.local"},
      {"desktop host with its origin", true, "http://127.0.0.1:8080/", "http://127.0.0.1:8080",
       "8080", "http://127.0.0.1:8080"},
      {"desktop host without one", true, {}, "tevaro://localhost", "", "https://erp.tevaro.local"},
  };
  for (const auto& c : cases) {
    FakePlatform platform;
    platform.host_marker = c.marker;
    platform.host_origin = c.host_origin;
    platform.origin = c.page_origin;
    platform.port = c.page_port;
    FakeHttp http;
    // The constructor picks the origin, so the platform fields must be filled in before this line.
    // The desktop case whose host origin ends in a slash expects it stripped.
    frame::Server server(http, platform);
    EXPECT_EQ(server.origin(), c.want) << c.name;
  }
}

// Members are destroyed in reverse order: life goes first, so its callbacks are cut off before
// got, which they write, and the server goes before the harness whose HTTP port it refers to.
struct ServerTest : ::testing::Test {
  Harness h;
  frame::Server server{h.http, h.platform};
  std::optional<frame::Result> got;
  ui::Lifetime life;
  frame::Server::Callback keep() {
    return life.bind([this](const frame::Result& r) { got = r; });
  }
};

TEST_F(ServerTest, JsonBodiesCarryTheirContentType) {
  server.post("/api/Aniloxes", {{"lineature", 360}}, keep());
  h.settle();
  const auto* sent = h.http.last();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->url, "http://127.0.0.1:8080/api/Aniloxes");
  EXPECT_EQ(sent->header("content-type"), "application/json");
  EXPECT_EQ(sent->json()["lineature"], 360);
  server.get("/api/Aniloxes", keep());
  h.settle();
  EXPECT_FALSE(h.http.last()->header("Content-Type")) << "no body, no content type";
}

TEST_F(ServerTest, EmptyDeleteAnswerIsSuccess) {
  h.http.answer("DELETE", "/api/Aniloxes/3", 204);
  server.del("/api/Aniloxes/3", keep());
  h.settle();
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->ok());
  EXPECT_EQ(got->status(), 204);
  EXPECT_EQ(frame::failure_text(*got), "");
}

// Both text functions read the same result and can disagree: a 200 holding "<html>" is a success
// to failure_text, giving "", but a malformed answer to list_failure.
TEST_F(ServerTest, FailureTexts) {
  struct Case {
    const char* name;
    std::function<void(FakeHttp&)> script;
    const char* prefix;
    const char* want;
    std::optional<std::string> list;
  } cases[] = {
      {"refusal with text",
       [](FakeHttp& http) { http.answer("PUT", "/api/X/1", 400, "Лініатура має бути числом"); },
       "Помилка: ", "Помилка: Лініатура має бути числом", "Помилка API: статус 400"},
      {"refusal with empty body", [](FakeHttp& http) { http.answer("PUT", "/api/X/1", 500); },
       "Помилка: ", "Помилка: ", "Помилка API: статус 500"},
      {"network failure", [](FakeHttp& http) { http.fail("PUT", "/api/X/1", "Failed to fetch"); },
       "Помилка мережі: ", "Помилка мережі: Failed to fetch", "Failed to fetch"},
      {"malformed list", [](FakeHttp& http) { http.answer("PUT", "/api/X/1", 200, "<html>"); },
       "Помилка: ", "", std::string(frame::kMalformedAnswer)},
      {"good list", [](FakeHttp& http) { http.answer("PUT", "/api/X/1", 200, "[]"); },
       "Помилка: ", "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Without the reset, a result left by the previous case would satisfy the ASSERT even if no
    // answer came.
    got.reset();
    c.script(h.http);
    server.put("/api/X/1", ui::Json::object(), keep());
    h.settle();
    ASSERT_TRUE(got) << c.name;
    EXPECT_EQ(frame::failure_text(*got, c.prefix), c.want) << c.name;
    EXPECT_EQ(frame::list_failure(*got), c.list) << c.name;
  }
}

// Two requests give three entries, since the network failure reaches its caller without a watcher
// call.
TEST_F(ServerTest, WatcherSeesEveryAnswerBeforeTheCaller) {
  std::vector<std::string> order;
  server.set_watcher([&](int status) { order.push_back("watch " + std::to_string(status)); });
  h.http.answer("GET", "/api/Clients", 401, "Сесія недійсна");
  h.http.fail("GET", "/api/Materials");
  server.get("/api/Clients",
             life.bind([&](const frame::Result& r) { order.push_back("caller " + r.body()); }));
  server.get("/api/Materials",
             life.bind([&](const frame::Result&) { order.push_back("caller network"); }));
  h.settle();
  EXPECT_EQ(order,
            (std::vector<std::string>{"watch 401", "caller Сесія недійсна", "caller network"}));
  // The count is what proves the removal: a watcher still installed would run before the caller,
  // leaving "after" last but making five entries instead of four.
  server.clear_watcher();
  server.get("/api/Clients", life.bind([&](const frame::Result&) { order.push_back("after"); }));
  h.settle();
  EXPECT_EQ(order.back(), "after");
  EXPECT_EQ(order.size(), 4u);
}

TEST_F(ServerTest, TimeLimitEndsAsNetworkFailure) {
  h.http.stall("GET", "/api/Login");
  server.send("GET", "/api/Login", "", {}, keep(), 2000);
  // 1999 + 1 reaches exactly the 2000 ms limit, so the two steps check both sides of it. The
  // stalled request gets no answer of its own.
  h.advance(1999);
  EXPECT_FALSE(got);
  h.advance(1);
  ASSERT_TRUE(got);
  EXPECT_TRUE(got->network_failed());
}

TEST_F(ServerTest, AnswerAfterTheServerIsGoneIsDropped) {
  auto gone = std::make_unique<frame::Server>(h.http, h.platform);
  bool called = false;
  gone->get("/api/Clients", life.bind([&](const frame::Result&) { called = true; }));
  // The callback's owner, life, outlives the server here, so a missing call comes from the
  // server's end and not the owner's.
  gone.reset();
  h.settle();
  EXPECT_FALSE(called);
}

TEST_F(ServerTest, AnswerAfterTheOwnerIsGoneIsDropped) {
  int calls = 0;
  auto owner = std::make_unique<ui::Lifetime>();
  server.get("/api/Clients", owner->bind([&](const frame::Result&) { ++calls; }));
  // This second request shows that the server itself still delivers; only the first one's owner is
  // destroyed below.
  server.get("/api/Materials", life.bind([&](const frame::Result&) { ++calls; }));
  owner.reset();
  h.settle();
  EXPECT_EQ(calls, 1) << "only the living owner hears its answer";
  // And a bare lambda does not even compile: Callback takes bound callbacks only.
  static_assert(!std::is_convertible_v<void (*)(const frame::Result&), frame::Server::Callback>);
}

// A page with a panel drawn as a part of it; both count their builds.
struct Panel final : ui::Component {
  mutable int views = 0;
  std::string text = "—";
  // Invalidates the panel alone, which is why the first case below expects 0 page builds and 1
  // panel build.
  void show(std::string t) {
    text = std::move(t);
    invalidate();
  }
  ui::Node view() const override {
    ++views;
    return ui::el("section").text(text);
  }
};
struct Page final : ui::Component {
  mutable int views = 0;
  Panel panel;
  ui::Node view() const override {
    ++views;
    return ui::el("main").child(ui::part(panel));
  }
};

TEST_F(ServerTest, AnAnswerRedrawsWhatItsCallbackAskedFor) {
  auto& page = h.mount<Page>();
  struct Case {
    const char* name;
    std::function<void(Page&)> callback;
    // Builds expected after the answer, as differences from before the request. When the callback
    // asks for nothing, the whole page is rebuilt and takes the panel with it: 1 and 1.
    int page_views, panel_views;
  } cases[] = {
      {"the panel's own redraw", [](Page& p) { p.panel.show("Готово"); }, 0, 1},
      {"no redraw needed", [](Page&) { ui::nothing_to_redraw(); }, 0, 0},
      // A callback that asks for nothing may have changed anything.
      {"nothing asked", [](Page&) {}, 1, 1},
  };
  for (const auto& c : cases) {
    h.http.answer("GET", "/api/Login", 200, "{}");
    // Taken per case, because mounting and earlier cases have already raised the counters.
    int page_views = page.views, panel_views = page.panel.views;
    server.get("/api/Login", life.bind([&](const frame::Result&) { c.callback(page); }));
    h.settle();
    EXPECT_EQ(page.views - page_views, c.page_views) << c.name;
    EXPECT_EQ(page.panel.views - panel_views, c.panel_views) << c.name;
  }
  // Only the first case sets the text, and the later redraws must keep it.
  EXPECT_EQ(h.screen_text(), "Готово");
}

TEST(ServerQuery, FreeTextIsUriEncoded) {
  // The space becomes %20 and the percent sign %25, so "50%" goes out as 50%25 and the & between
  // pairs stays the sole separator.
  EXPECT_EQ(frame::query({{"search", "Етикетка 50%"}, {"valcode", "usd"}}),
            "?search=%D0%95%D1%82%D0%B8%D0%BA%D0%B5%D1%82%D0%BA%D0%B0%2050%25&valcode=usd");
  EXPECT_EQ(frame::query(std::vector<std::pair<std::string, std::string>>{}), "");
  EXPECT_EQ(frame::encode("a/b"), "a%2Fb");
}

// On one time line, the success shown at 0 would end at 4000 and the error shown at 3000 ends at
// 8000. The check at 4500 finds it visible, and the one at 4500 + 3500 finds it gone.
TEST(Banner, NewerTextReplacesTheOlderAndItsTimer) {
  Harness h;
  frame::Banner banner(h.timers);
  banner.success("Запис оновлено");
  h.advance(3000);
  banner.error("Помилка: ");
  EXPECT_EQ(banner.error_text(), "Помилка: ");
  EXPECT_EQ(banner.success_text(), "");
  h.advance(1500);  // the success timer would have fired here
  EXPECT_TRUE(banner.visible());
  h.advance(3500);
  EXPECT_FALSE(banner.visible()) << "error hides 5000 ms after it showed";
  banner.success("Запис створено");
  h.advance(3999);
  EXPECT_TRUE(banner.visible());
  h.advance(1);
  EXPECT_FALSE(banner.visible());
  // No timer is left over, neither the replaced one nor those that fired.
  EXPECT_EQ(h.timers.pending(), 0u);
}

TEST(ConfirmDestructive, NoMeansNo) {
  ui::testing::ScriptedDialogs dialogs;
  dialogs.answer_confirm(false);
  EXPECT_FALSE(frame::confirm_destructive(dialogs));
  EXPECT_EQ(dialogs.confirms.back(), "Ви впевнені, що хочете видалити цей запис?");
  // The scripted refusal was used up by the first question; this one has no scripted answer and
  // gets yes.
  EXPECT_TRUE(frame::confirm_destructive(dialogs, "Зняти резерв?"));
}

}  // namespace
