/*
 * Drives the application root against a harness that fakes HTTP, preferences, timers and the DOM,
 * then checks what is on screen, what was sent and what stays stored. Stored logins, themes and
 * the answers that start-up needs are put in place before the root is mounted, because start-up
 * already reads and requests them. Time moves only when a test advances the clock, so delays are
 * checked to the millisecond. Cases that must not influence each other get a harness of their own.
 * A small probe workspace, registered for one test at a time, stands in the production tab to
 * exercise stages, titles and its own replacement.
 */
#include "ui/frame/root.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/frame/session.hpp"

namespace {

using ui::testing::Harness;

// Members are destroyed in reverse order, so the root goes before the harness whose ports it was
// given by reference. Keep this order of declaration.
struct RootTest : ::testing::Test {
  Harness h;
  std::unique_ptr<ui::Component> root;

  // Kept apart from construction so that a test can script answers and fill the preferences first.
  // The zero-length step is what takes the root from the loading text to the login form or the
  // frame.
  void start() {
    root = frame::make_root(h.ports);
    h.mount(*root);
    h.advance(0);
  }
  // Needs the login form on screen, since both fields are found by their labels. The outcome
  // depends on the answer scripted for POST /api/Login, not on the default name or password.
  void log_in(const char* user = "manager", const char* password = "secret") {
    h.type_label("Ім'я користувача", user).type_label("Пароль", password).click_text("Увійти");
  }
  // Writes a complete login, integrity value included, without going through the form. Done before
  // start(), it makes the root restore that session.
  void store(const std::string& user, const std::string& role) {
    frame::store_login(h.prefs, user, role);
  }
  // Judges by the logout button on screen, not by the preferences, so it stays true while the
  // alarm badge is showing and the frame has not closed yet.
  bool logged_in() { return !h.dom.by_title("Вийти з системи").empty(); }
};

TEST_F(RootTest, LoadingStateComesFirst) {
  root = frame::make_root(h.ports);
  h.mount(*root);
  EXPECT_TRUE(h.has_text("Завантаження системи..."));
  h.advance(0);
  EXPECT_TRUE(h.has_text("Вхід в систему"));
  EXPECT_TRUE(h.has_text("Введіть свої облікові дані для авторизації в системі Tevaro"));
  EXPECT_TRUE(h.has_text("v1.0.154"));
}

TEST_F(RootTest, LoginWithoutSecondFactorOpensTheFrame) {
  h.http.answer("POST", "/api/Login", 200, R"({"require2FA":false,"role":"Менеджер"})");
  start();
  // The outer spaces are there to be trimmed: both the name and the password must reach the server
  // without them, and the trimmed name is also the one stored.
  log_in("  Олена ", " secret ");
  auto sent = h.http.sent("POST", "/api/Login").at(0).json();
  EXPECT_EQ(sent["Username"], "Олена");
  EXPECT_EQ(sent["Password"], "secret");
  EXPECT_EQ(sent["ClientVersion"], "Web-1.0.0");
  EXPECT_TRUE(logged_in());
  EXPECT_TRUE(h.has_text("Головна панель"));
  // The first letter is Cyrillic and takes two bytes in UTF-8, so an avatar cut by bytes instead
  // of characters would fail here.
  EXPECT_EQ(h.dom.by_attr("data-part", "avatar").at(0).text(), "О");
  EXPECT_EQ(h.prefs.get(frame::kPrefUserName), "Олена");
  EXPECT_EQ(h.prefs.get(frame::kPrefUserRole), "Менеджер");
  EXPECT_EQ(h.prefs.get(frame::kPrefAuthenticated), "true");
  // The integrity value is computed from the trimmed name and the role the server gave. The
  // restore and the poll compare against it later, so it has to match what was stored.
  EXPECT_EQ(h.prefs.get(frame::kPrefAuthHash), frame::integrity_value("Олена", "Менеджер"));
}

// The server's own text wins when there is one; an empty 401 body falls back to a built-in
// sentence, which differs by its full stop. The blank case scripts no answer because three spaces
// trim to nothing and the form reports that itself.
TEST_F(RootTest, LoginFailuresShowInTheRedBox) {
  struct Case {
    const char* name;
    std::function<void(ui::testing::FakeHttp&)> script;
    const char* user;
    const char* want;
  } cases[] = {
      {"blank fields", [](auto&) {}, "   ", "Будь ласка, введіть логін та пароль."},
      {"refused with text",
       [](auto& http) { http.answer("POST", "/api/Login", 401, "Невірний логін або пароль"); },
       "manager", "Невірний логін або пароль"},
      {"refused without text", [](auto& http) { http.answer("POST", "/api/Login", 401, ""); },
       "manager", "Невірний логін або пароль."},
      {"no connection", [](auto& http) { http.fail("POST", "/api/Login", "Failed to fetch"); },
       "manager", "Помилка підключення до сервера: Failed to fetch"},
      {"2xx that is no login answer",
       [](auto& http) { http.answer("POST", "/api/Login", 200, "<html>"); }, "manager",
       "Некоректна відповідь сервера"},
  };
  for (const auto& c : cases) {
    // A new harness for each row keeps the answers, alerts and preferences of one case from
    // reaching the next.
    Harness local;
    c.script(local.http);
    auto r = frame::make_root(local.ports);
    local.mount(*r);
    local.advance(0);
    local.type_label("Ім'я користувача", c.user)
        .type_label("Пароль", "secret")
        .click_text("Увійти");
    EXPECT_EQ(local.dom.by_role("alert").size(), 1u) << c.name;
    EXPECT_TRUE(local.has_text(c.want)) << c.name << ": " << local.screen_text();
    // For the blank row this expects the three spaces back, so trimming must not be written into
    // the field.
    EXPECT_EQ(local.find_label("Ім'я користувача").value(), c.user)
        << c.name << ": the form stays filled";
    // The text is found on an inner element, so the disabled state is read from its parent.
    EXPECT_FALSE(local.find_text("Увійти").parent().disabled()) << c.name;
    EXPECT_FALSE(local.prefs.get(frame::kPrefAuthenticated)) << c.name;
  }
}

TEST_F(RootTest, SubmittingDisablesTheButton) {
  h.http.answer("POST", "/api/Login", 401, "Невірний логін або пароль");
  start();
  // Answers are held only after start-up, so the login request stays open long enough to see the
  // waiting state. Releasing and settling then lets the 401 arrive and the button return.
  h.http.hold(true);
  log_in();
  EXPECT_TRUE(h.has_text("Авторизація..."));
  EXPECT_TRUE(h.find_text("Авторизація...").parent().disabled());
  h.http.release();
  h.settle();
  EXPECT_TRUE(h.has_text("Увійти"));
}

TEST_F(RootTest, SecondFactorStep) {
  // The keys are capitalised here and start in lower case in the other tests; both spellings have
  // to be understood, as with Role and role further down.
  h.http.answer("POST", "/api/Login", 200, R"({"Require2FA":true,"SessionId":"pending-7"})");
  start();
  log_in("admin");
  EXPECT_TRUE(h.has_text("Підтвердження 2FA"));
  EXPECT_TRUE(h.has_text("Введіть 6-значний код підтвердження, надісланий у Telegram чат адміна"));
  auto code = h.find_label("Код підтвердження (2FA)");
  EXPECT_EQ(code.attr("maxlength"), "6");
  EXPECT_EQ(code.attr("placeholder"), "000000");

  // The field drops the spaces as they are typed, so the click finds an empty code and no request
  // goes out.
  h.type(code, "  ").click_text("Підтвердити вхід");
  EXPECT_EQ(h.find_label("Код підтвердження (2FA)").value(), "") << "spaces are not digits";
  EXPECT_EQ(h.http.count("POST", "/api/Login/verify-2fa"), 0u) << "an empty code is not sent";

  // Walks through failures in one pending login: an empty 401 shows the built-in text and a lost
  // connection shows its message. Neither ends the code step, so the second click can send the
  // kept 111111 again.
  h.http.answer("POST", "/api/Login/verify-2fa", 401, "");
  h.type_label("Код підтвердження (2FA)", "111111").click_text("Підтвердити вхід");
  EXPECT_TRUE(h.has_text("Невірний код підтвердження."));
  EXPECT_EQ(h.find_label("Код підтвердження (2FA)").value(), "111111") << "the code stays";

  h.http.fail("POST", "/api/Login/verify-2fa", "timeout");
  h.click_text("Підтвердити вхід");
  EXPECT_TRUE(h.has_text("Помилка підключення до сервера: timeout"));

  h.http.answer("POST", "/api/Login/verify-2fa", 200, R"({"Role":"Адміністратор"})");
  h.type_label("Код підтвердження (2FA)", " 123456 ").click_text("Підтвердити вхід");
  // Earlier attempts are recorded too, so the last request is the one to inspect. It must carry
  // the session id from the first step.
  auto body = h.http.sent("POST", "/api/Login/verify-2fa").back().json();
  EXPECT_EQ(body["SessionId"], "pending-7");
  EXPECT_EQ(body["Code"], "123456");
  EXPECT_TRUE(logged_in());
  // The second answer holds only a role, so the name has to be remembered from the login step.
  EXPECT_EQ(h.prefs.get(frame::kPrefUserName), "admin");
  EXPECT_EQ(h.prefs.get(frame::kPrefUserRole), "Адміністратор");
}

// The status decides what happens to a pending login: after 401 the code step stays, after 429 the
// user starts again from the name and password.
TEST_F(RootTest, DroppedPendingLoginReturnsToTheFirstStepWithTheServersText) {
  h.http.answer("POST", "/api/Login", 200, R"({"require2FA":true,"sessionId":"p"})");
  start();
  log_in("admin");
  h.http.answer("POST", "/api/Login/verify-2fa", 401, "Невірний код підтвердження");
  h.type_label("Код підтвердження (2FA)", "111111").click_text("Підтвердити вхід");
  EXPECT_TRUE(h.has_text("Підтвердження 2FA")) << "a wrong code keeps the code step";

  h.http.answer("POST", "/api/Login/verify-2fa", 429,
                "Забагато невдалих спроб введення коду. Увійдіть знову.");
  // The code need not be typed again, because the refused one is still in the field.
  h.click_text("Підтвердити вхід");
  EXPECT_TRUE(h.has_text("Вхід в систему"));
  EXPECT_TRUE(h.has_text("Забагато невдалих спроб введення коду. Увійдіть знову."));
  EXPECT_EQ(h.find_label("Ім'я користувача").value(), "admin") << "the name stays for the next try";
  EXPECT_EQ(h.find_label("Пароль").value(), "");

  // The second login gets another session id, and the code must go out with "q". A leftover "p"
  // would refer to the login the server has dropped.
  h.http.answer("POST", "/api/Login", 200, R"({"require2FA":true,"sessionId":"q"})");
  log_in("admin");
  EXPECT_EQ(h.find_label("Код підтвердження (2FA)").value(), "");
  h.http.answer("POST", "/api/Login/verify-2fa", 200, R"({"role":"Адміністратор"})");
  h.type_label("Код підтвердження (2FA)", "123456").click_text("Підтвердити вхід");
  EXPECT_EQ(h.http.sent("POST", "/api/Login/verify-2fa").back().json()["SessionId"], "q");
}

TEST_F(RootTest, TheCodeFieldTakesDigitsOnly) {
  h.http.answer("POST", "/api/Login", 200, R"({"require2FA":true,"sessionId":"p"})");
  start();
  EXPECT_TRUE(h.find_label("Ім'я користувача").has_attr("autofocus"))
      << "the cursor starts in the user name";
  log_in("admin");
  // Digits are kept in order and cut to six, so "1234567" becomes "123456". The last row holds
  // full-width digits, which look like numbers but are not ASCII, and nothing of them is kept.
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"12a3", "123"}, {" 12 34 ", "1234"}, {"1234567", "123456"}, {"абв", ""}, {"１２", ""}};
  // The rows share one field: each one replaces what the previous row left, so the kept value
  // depends on that row alone.
  for (const auto& c : cases) {
    h.type_label("Код підтвердження (2FA)", c.typed);
    EXPECT_EQ(h.find_label("Код підтвердження (2FA)").value(), c.kept) << c.typed;
  }
  EXPECT_TRUE(h.find_label("Код підтвердження (2FA)").has_attr("autofocus"));
}

// Going back by choice empties the name as well as the password, unlike a login dropped by the
// server, where the name stays. The error and the old code must not come back with the next
// attempt.
TEST_F(RootTest, BackToLoginClearsTheForm) {
  h.http.answer("POST", "/api/Login", 200, R"({"require2FA":true,"sessionId":"p"})");
  h.http.answer("POST", "/api/Login/verify-2fa", 401, "Невірний код підтвердження");
  start();
  log_in("admin");
  h.type_label("Код підтвердження (2FA)", "999999").click_text("Підтвердити вхід");
  h.click_text("Назад до логіну");
  EXPECT_TRUE(h.has_text("Вхід в систему"));
  EXPECT_FALSE(h.has_text("Невірний код підтвердження"));
  EXPECT_EQ(h.find_label("Ім'я користувача").value(), "");
  EXPECT_EQ(h.find_label("Пароль").value(), "");
  log_in("admin");
  EXPECT_EQ(h.find_label("Код підтвердження (2FA)").value(), "") << "the old code is gone";
}

TEST_F(RootTest, StoredSessionIsRestored) {
  store("Олена", "Менеджер");
  start();
  EXPECT_TRUE(logged_in());
  EXPECT_TRUE(h.has_text("Олена"));
  EXPECT_TRUE(h.has_text("Менеджер"));
  // Restoring relies on the stored values alone; no login request may be sent for it.
  EXPECT_EQ(h.http.count("POST", "/api/Login"), 0u);
}

TEST_F(RootTest, StoredSessionWithoutItsValueIsRemoved) {
  store("Олена", "Менеджер");
  // Only the integrity value is taken away. The remaining keys look like a valid login, yet the
  // root must refuse them and delete them rather than just ignore them.
  h.prefs.remove(frame::kPrefAuthHash);
  start();
  EXPECT_FALSE(logged_in());
  EXPECT_TRUE(h.has_text("Вхід в систему"));
  EXPECT_FALSE(h.prefs.get(frame::kPrefAuthenticated));
  EXPECT_FALSE(h.prefs.get(frame::kPrefUserName));
}

TEST_F(RootTest, TamperedRoleLogsOutFourSecondsAfterTheNextPoll) {
  store("Олена", "Менеджер");
  start();
  // The stored integrity value still belongs to the old role, so name, role and value no longer
  // agree. Nothing happens until the poll compares them at 2000 ms, and the logout follows 4000 ms
  // later, at 6000 ms in all.
  h.prefs.set(frame::kPrefUserRole, "Адміністратор");
  h.advance(1999);
  EXPECT_FALSE(h.has_text("Compromised"));
  h.advance(1);  // the integrity poll notices
  EXPECT_TRUE(h.has_text("Compromised"));
  h.advance(3999);
  EXPECT_TRUE(logged_in()) << "the badge shows for four seconds";
  h.advance(1);
  EXPECT_FALSE(logged_in());
  EXPECT_TRUE(h.has_text("Вхід в систему"));
  EXPECT_FALSE(h.prefs.get(frame::kPrefUserRole));
  // The forced logout tells the server as well, and does so once.
  EXPECT_EQ(h.http.count("POST", "/api/Login/logout"), 1u);
}

TEST_F(RootTest, AnEndedServerSessionShowsThePlainLoginWithoutTheAlarm) {
  // A restored login whose server session is gone: every request answers 401.
  store("Олена", "Менеджер");
  // The frame requests the exchange rate at start-up, which makes it a handy place to deliver a
  // status. A 401 means the session has ended and leads quietly to the login form, whereas the 403
  // in the next test raises the alarm.
  h.http.answer("GET", "/api/ExchangeRate", 401, "Потрібен вхід у систему");
  start();
  EXPECT_FALSE(h.has_text("Compromised"));
  // One more zero-length step lets deferred work run before the screen is read.
  h.advance(0);
  EXPECT_FALSE(logged_in());
  EXPECT_TRUE(h.has_text("Вхід в систему"));
  EXPECT_TRUE(h.dom.by_attr("role", "alert").empty()) << "no error box on the login form";
  EXPECT_FALSE(h.prefs.get(frame::kPrefAuthenticated));
  EXPECT_FALSE(h.prefs.get(frame::kPrefUserName));
  // The watch stopped: later 401s and polls change nothing on the login screen.
  std::size_t timers = h.timers.pending();
  // Twenty seconds cover ten periods of the 2 s integrity poll and two of the 10 s reachability
  // poll, enough for a watch left running to show itself or pile up timers.
  h.advance(20000);
  EXPECT_LE(h.timers.pending(), timers);
  EXPECT_TRUE(h.has_text("Вхід в систему"));
  EXPECT_FALSE(h.has_text("Compromised"));
}

TEST_F(RootTest, ForbiddenAnswerCompromisesAndLogsOutAfterFourSeconds) {
  store("Олена", "Менеджер");
  h.http.answer("GET", "/api/ExchangeRate", 403, "");
  start();
  EXPECT_TRUE(h.has_text("Compromised"));
  h.advance(2000);  // later alarms start no second timer
  // 2000 + 1999 = 3999 ms, one short of the four seconds counted from the first alarm. Had a later
  // alarm restarted the timer, the logout would not come at 4000 ms.
  h.advance(1999);
  EXPECT_TRUE(logged_in());
  h.advance(1);
  EXPECT_FALSE(logged_in());
  EXPECT_FALSE(h.has_text("Compromised"));
}

TEST_F(RootTest, LogoutInAnotherTabIsNoticedByThePoll) {
  store("Олена", "Менеджер");
  start();
  // Clearing the preferences directly does what a logout in another tab would do to shared
  // storage: this root gets no event and learns of it at its 2000 ms poll.
  frame::clear_login(h.prefs);
  h.advance(2000);
  EXPECT_TRUE(h.has_text("Compromised"));
  h.advance(4000);
  EXPECT_FALSE(logged_in());
}

// Reachable means that the server answered at all, so a 500 counts as connected. Only a failed
// connection or silence counts as disconnected.
TEST_F(RootTest, ReachabilityCountsAnyAnswer) {
  struct Case {
    const char* name;
    std::function<void(ui::testing::FakeHttp&)> script;
    bool reachable;
  } cases[] = {
      {"500 answer", [](auto& http) { http.answer("GET", "/api/Login", 500, "boom"); }, true},
      {"200 answer",
       [](auto& http) { http.answer("GET", "/api/Login", 200, R"({"status":"ok"})"); }, true},
      {"refused connection", [](auto& http) { http.fail("GET", "/api/Login"); }, false},
      {"no answer within 2 s", [](auto& http) { http.stall("GET", "/api/Login"); }, false},
  };
  for (const auto& c : cases) {
    Harness local;
    c.script(local.http);
    frame::store_login(local.prefs, "Олена", "Менеджер");
    auto r = frame::make_root(local.ports);
    local.mount(*r);
    // Two seconds is exactly the timeout set on the check, so the stalled row has just run out
    // when the badges are read.
    local.advance(2000);
    EXPECT_EQ(local.http.sent("GET", "/api/Login").at(0).timeout_ms, 2000) << c.name;
    EXPECT_EQ(local.has_text("API Connected"), c.reachable) << c.name;
    EXPECT_EQ(local.has_text("API Disconnected"), !c.reachable) << c.name;
    // The security badge follows reachability too, not the login.
    EXPECT_TRUE(local.has_text(c.reachable ? "Secure (JWT)" : "Unsecured")) << c.name;
  }
}

TEST_F(RootTest, APollThatChangesNothingDrawsNothing) {
  h.http.answer("GET", "/api/Login", 200, R"({"status":"ok"})");
  store("Олена", "Менеджер");
  start();
  h.advance(2000);
  ASSERT_TRUE(h.has_text("API Connected"));
  std::size_t renders = h.app().render_count();
  // The clock goes from 2000 to 12000 ms, which takes in the second check at 10000 ms and several
  // integrity polls. All of them find the state unchanged, so the application's render count must
  // stand still.
  h.advance(10000);
  EXPECT_EQ(h.http.count("GET", "/api/Login"), 2u);
  // (The clock still redraws its header each second.)
  EXPECT_EQ(h.app().render_count(), renders);
  // A change still shows.
  h.http.fail("GET", "/api/Login");
  // This step runs to 22000 ms and takes in the check at 20000 ms, the first one to fail.
  h.advance(10000);
  EXPECT_TRUE(h.has_text("API Disconnected"));
}

TEST_F(RootTest, ReachabilityIsPolledEveryTenSeconds) {
  start();
  EXPECT_EQ(h.http.count("GET", "/api/Login"), 1u) << "at start, logged in or not";
  h.advance(10000);
  EXPECT_EQ(h.http.count("GET", "/api/Login"), 2u);
  h.http.fail("GET", "/api/Login");
  store("Олена", "Менеджер");
  // From 10000 to 30000 ms there are two more checks, 2 + 2 = 4. Neither a failed check nor a
  // login stored meanwhile changes the pace.
  h.advance(20000);
  EXPECT_EQ(h.http.count("GET", "/api/Login"), 4u);
}

TEST_F(RootTest, ThemeToggleIsStoredAndSurvivesLogout) {
  h.http.answer("POST", "/api/Login", 200, R"({"require2FA":false,"role":"Менеджер"})");
  store("Олена", "Менеджер");
  start();
  EXPECT_TRUE(h.platform.has_root_class("dark")) << "dark by default";
  // The button's title names the theme it would switch to, so it changes with each click.
  h.click_title("Переключити на світлу тему");
  EXPECT_EQ(h.prefs.get(frame::kPrefTheme), "light");
  EXPECT_FALSE(h.platform.has_root_class("dark"));
  EXPECT_EQ(h.dom.by_title("Переключити на темну тему").size(), 1u);

  h.click_title("Вийти з системи");
  EXPECT_FALSE(logged_in());
  // Logout removes the login keys one by one in effect, not the whole store: the theme belongs to
  // the browser and must remain.
  EXPECT_EQ(h.prefs.get(frame::kPrefTheme), "light");
  EXPECT_FALSE(h.prefs.get(frame::kPrefUserName));
  EXPECT_EQ(h.http.count("POST", "/api/Login/logout"), 1u);
  EXPECT_TRUE(h.dom.by_role("textbox").size() >= 1u);
  // The login screen is dark whatever the theme.
  EXPECT_TRUE(h.dom.root_element().children().at(0).has_class("dark"));
}

TEST_F(RootTest, StoredLightThemeAppliesAtStart) {
  h.prefs.set(frame::kPrefTheme, "light");
  start();
  // The stored choice has to apply before anyone logs in.
  EXPECT_FALSE(h.platform.has_root_class("dark"));
}

// A workspace that shows how often it was made and reports stages.
struct StageProbe final : ui::Component {
  explicit StageProbe(frame::Context& ctx) : m_ctx(ctx) { ++made; }
  ~StageProbe() override { ++destroyed; }
  ui::Node view() const override {
    return ui::el("div")
        .child(ui::el("p").text("Оператор " + m_ctx.user_name))
        .child(ui::el("button").text("Друк").on_click(
            m_self.bind([](StageProbe& p) { p.m_ctx.report_stage(frame::Stage::print); })))
        .child(ui::el("button").text("До довідників").on_click(m_self.bind([](StageProbe& p) {
          // Acting on this click ends in the probe's own destruction, because leaving a tab
          // discards its workspace.
          p.m_ctx.switch_tab("directories");
        })))
        .child(ui::el("button").text("Назвати").on_click(
            m_self.bind([](StageProbe& p) { p.m_ctx.set_title("Виробництво: замовлення №42"); })));
  }
  // A reference to the frame's context, which therefore has to outlive the probe.
  frame::Context& m_ctx;
  ui::Handle<StageProbe> m_self = handle(this);
  // The counters are static because the probes themselves come and go; they outlive a test, so
  // Registered sets them back to zero.
  static inline int made = 0;
  static inline int destroyed = 0;
};

// Ties the registration to a scope. The registry outlives a single test, and without the removal
// at the end the test that expects an empty production panel would find the probe there.
struct Registered {
  Registered() {
    StageProbe::made = StageProbe::destroyed = 0;
    frame::register_workspace(
        "production", [](frame::Context& ctx) { return std::make_unique<StageProbe>(ctx); });
  }
  ~Registered() { frame::unregister_workspace("production"); }
};

TEST_F(RootTest, ProductionStageSetsTheTitleAndIsResetByChoosingTheTabAgain) {
  Registered reg;
  store("Олена", "Оператор");
  start();
  h.click(h.dom.by_attr("data-tab", "production").at(0));
  EXPECT_EQ(StageProbe::made, 1);
  EXPECT_TRUE(h.has_text("Оператор Олена"));
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Виробництво (Головна панель)");
  h.click_text("Друк");
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Виробництво (Друк)");
  // Choosing the tab that is already active is not a no-op: it replaces the workspace, hence the
  // second construction, and drops the stage.
  h.click(h.dom.by_attr("data-tab", "production").at(0));
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Виробництво (Головна панель)");
  EXPECT_EQ(StageProbe::made, 2) << "back to the line's main panel";

  h.click_text("Друк");
  h.click_text("До довідників");
  // A switch asked for from inside a workspace is checked after a zero-length step, while a click
  // in the sidebar is checked at once.
  h.advance(0);
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Довідники та бази даних");
  // One probe went when the tab was chosen again, the second on leaving for the directories.
  EXPECT_EQ(StageProbe::destroyed, 2) << "leaving the tab throws the workspace away";
  h.click(h.dom.by_attr("data-tab", "production").at(0));
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Виробництво (Головна панель)")
      << "a tab change resets the stage";
}

TEST_F(RootTest, AWorkspaceTitleHoldsUntilAnotherWorkspaceOpens) {
  Registered reg;
  store("Олена", "Оператор");
  start();
  h.click(h.dom.by_attr("data-tab", "production").at(0));
  h.click_text("Назвати");
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Виробництво: замовлення №42");
  // The same tab is enough to drop the title, since it is the new workspace that counts, not a
  // different tab.
  h.click(h.dom.by_attr("data-tab", "production").at(0));
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Виробництво (Головна панель)")
      << "a new workspace starts with the tab's own title";
}

// An empty result means no override, so the header keeps the tab's own title. The last row passes
// a print stage with another tab to show that the stage alone is not enough.
TEST(TitleOverride, OnlyOnTheProductionTab) {
  struct Case {
    const char* tab;
    frame::Stage stage;
    const char* want;
  } cases[] = {
      {"production", frame::Stage::print, "Виробництво (Друк)"},
      {"production", frame::Stage::post, "Виробництво (Пост-обробка)"},
      {"production", frame::Stage::slit, "Виробництво (Порізка)"},
      {"production", frame::Stage::pack, "Виробництво (Пакування)"},
      {"production", frame::Stage::none, "Виробництво (Головна панель)"},
      {"head_prod", frame::Stage::print, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(frame::title_override(c.tab, c.stage), c.want) << c.tab;
}

// No workspace is registered here, so each panel is a placeholder carrying its tab's id. Label and
// title are separate columns because the sidebar often uses a shorter wording than the header.
TEST_F(RootTest, EveryTabHasItsTitleAndAnEmptyPanelUntilItsWorkspaceExists) {
  store("Олена", "Менеджер");
  start();
  struct Case {
    const char* tab;
    const char* label;
    const char* title;
  } cases[] = {
      {"dashboard", "Головна", "Головна панель"},
      {"wms", "WMS Склад", "WMS Склад"},
      {"procurement", "Постачання", "Постачання сировини"},
      {"orders", "Замовлення", "Керування замовленнями"},
      {"manager", "Менеджер", "Панель менеджера"},
      {"prepress", "Препрес", "Технічна перевірка макетів"},
      {"finance", "Фін. Директор", "Фінансовий директор"},
      {"analytics", "Аналітика", "Аналітика виробництва"},
      {"technologist", "Технолог", "Панель технолога"},
      {"head_prod", "Нач. Виробництва", "Начальник виробництва"},
      {"production", "Виробництво", "Виробництво (Головна панель)"},
      {"directories", "Довідники", "Довідники та бази даних"},
      {"profile", "Особистий кабінет", "Особистий кабінет"},
      {"settings", "Налаштування", "Налаштування системи"},
  };
  ASSERT_EQ(h.dom.by_attr("data-tab", "dashboard").size(), 1u);
  EXPECT_EQ(h.dom.by_tag("aside").at(0).text().find("Головна") != std::string::npos, true);
  for (const auto& c : cases) {
    // Looked up again on each pass, because the click before it has redrawn the sidebar.
    auto item = h.dom.by_attr("data-tab", c.tab).at(0);
    EXPECT_NE(item.text().find(c.label), std::string::npos) << c.tab;
    h.click(item);
    EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), c.title) << c.tab;
    auto panel = h.dom.by_tag("section").at(0);
    EXPECT_EQ(panel.attr("data-placeholder"),
              c.tab == std::string("production") ? "production" : c.tab);
  }
}

TEST_F(RootTest, UnknownTabShowsTheDashboard) {
  // The sidebar offers no unknown tab, so a throwaway workspace in the settings tab asks for one
  // through its context.
  frame::register_workspace("settings", [](frame::Context& ctx) {
    struct Jump final : ui::Component {
      explicit Jump(frame::Context& c) : ctx(c) {}
      ui::Node view() const override {
        return ui::el("button").text("Невідома вкладка").on_click([this] {
          ctx.switch_tab("nowhere");
        });
      }
      frame::Context& ctx;
    };
    return std::make_unique<Jump>(ctx);
  });
  store("Олена", "Менеджер");
  start();
  h.click(h.dom.by_attr("data-tab", "settings").at(0));
  h.click_text("Невідома вкладка");
  h.advance(0);
  // Removed ahead of the checks, so that later tests find the settings tab without a workspace
  // again.
  frame::unregister_workspace("settings");
  // The two fallbacks differ: the header shows the product name, while the panel is that of the
  // dashboard.
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Tevaro ERP");
  EXPECT_EQ(h.dom.by_tag("section").at(0).attr("data-placeholder"), "dashboard");
}

TEST_F(RootTest, SidebarCompanyNameAndCollapse) {
  store("Олена", "Менеджер");
  start();
  EXPECT_EQ(h.dom.by_title("MERIDOR").size(), 1u) << "the default name, with its tooltip";
  // The name is changed straight in the preferences; the refresh click then brings a redraw in
  // which it is read again.
  h.prefs.set(frame::kPrefClientName, "Друкарня Поділля Етикетка");
  h.click_title("Оновити панель");
  EXPECT_EQ(h.find_title("Друкарня Поділля Етикетка").text(), "Друкарня Поділля Етикетка");
  EXPECT_TRUE(h.dom.by_tag("aside").at(0).has_class("w-64"));

  h.click_title("Згорнути меню");
  auto aside = h.dom.by_tag("aside").at(0);
  EXPECT_TRUE(aside.has_class("w-16"));
  EXPECT_TRUE(h.dom.by_title("Друкарня Поділля Етикетка").empty())
      << "the name hides when collapsed";
  // Unlike the company name, the labels stay in the DOM when the menu is collapsed and are only
  // hidden by style, so a click on one still opens its tab.
  auto label = h.find_text("Довідники");
  EXPECT_TRUE(label.has_class("group-hover:block")) << "labels come out on hover";
  h.click(label);
  EXPECT_EQ(h.dom.by_tag("h1").at(0).text(), "Довідники та бази даних");
}

TEST_F(RootTest, ActiveItemCarriesTheBar) {
  store("Олена", "Менеджер");
  start();
  // Counts the item's children afresh on each call, as a click redraws the list; the bar is the
  // one extra child of the active item.
  auto bars = [&](const char* tab) {
    return h.dom.by_attr("data-tab", tab).at(0).children().size();
  };
  EXPECT_EQ(bars("dashboard"), 3u) << "bar, icon, label";
  EXPECT_EQ(bars("orders"), 2u);
  h.click(h.dom.by_attr("data-tab", "orders").at(0));
  EXPECT_EQ(bars("dashboard"), 2u);
  EXPECT_EQ(bars("orders"), 3u);
}

TEST_F(RootTest, RefreshSpinsFor800Milliseconds) {
  store("Олена", "Менеджер");
  start();
  auto spinning = [&] {
    return h.find_title("Оновити панель").children().at(0).has_class("animate-spin");
  };
  EXPECT_FALSE(spinning());
  // The 800 ms that follow end well before the next reachability check at 10 s, so that poll
  // cannot add to the count.
  std::size_t before = h.http.requests().size();
  h.click_title("Оновити панель");
  EXPECT_TRUE(spinning());
  h.advance(799);
  EXPECT_TRUE(spinning());
  h.advance(1);
  EXPECT_FALSE(spinning());
  EXPECT_EQ(h.http.requests().size(), before) << "nothing is reloaded";
}

}  // namespace
