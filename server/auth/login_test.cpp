/*
 * Drives a TestServer over HTTP and checks what a client sees of login, the second factor,
 * sessions, throttling, cross-site refusal, demo users and the admin commands. Every test has a
 * server of its own, made in its body or by the fixture, so failure counts from one test do not
 * reach the next. Time passes by advancing the app's clock, not by waiting. Limits such as five
 * failures come from the server's settings unless a test's lambda changes them, so new defaults
 * there can break tests here.
 */
#include "server/auth/login.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

#include "server/auth/users.hpp"
#include "server/commands.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

using testing::Answer;
using testing::Client;
using testing::TestServer;

// Matches the user "olena" that the tests add themselves; without that add_user call this login
// gets 401.
const nlohmann::json kManager = {{"Username", "olena"}, {"Password", "correct horse"}};

// A delivery program that appends "<target> <code>" to a file, so the test
// reads the code the way a chat bot would receive it.
class SecondFactorTest : public ::testing::Test {
 protected:
  // The lambda calls script_dir(), which writes the script on its first use, so the command exists
  // before any login needs it. The fourth argument of add_user is the delivery target, and it
  // makes "boss" a user with a second factor.
  SecondFactorTest()
      : server([this](Settings& s) { s.two_fa_command = (script_dir() / "deliver.sh").string(); }) {
    server.add_user("boss", "correct horse", "Адміністратор", "boss-chat");
  }

  // The static local builds the directory once per process, and the process id in its name keeps
  // test programs running side by side from reading each other's codes.
  static std::filesystem::path script_dir() {
    static const auto dir = [] {
      auto d =
          std::filesystem::temp_directory_path() / ("tevaro-2fa-" + std::to_string(::getpid()));
      std::filesystem::create_directories(d);
      auto script = d / "deliver.sh";
      // The temporary stream closes at the end of this statement. The script must be complete and
      // no longer open for writing when it is run, or the system can refuse to execute it. Its ">"
      // replaces sent.txt each time, so the file holds just the latest code.
      std::ofstream(script) << "#!/bin/sh\necho \"$1 $TEVARO_2FA_CODE\" > \""
                            << (d / "sent.txt").string() << "\"\n";
      // Without the execute bit the server could not start the script.
      std::filesystem::permissions(script, std::filesystem::perms::owner_all);
      return d;
    }();
    return dir;
  }
  // Needs no polling: login answers after the delivery program has exited, so once the 200 is here
  // the file is written. Call it before another login replaces the code.
  std::string last_sent() {
    std::ifstream in(script_dir() / "sent.txt");
    std::string target, code;
    in >> target >> code;
    EXPECT_EQ(target, "boss-chat");
    return code;
  }
  // Passes the password step and returns the pending id that verify needs. It uses EXPECT because
  // the ASSERT macros cannot be used in a function that returns a value.
  std::string begin_login(Client& c) {
    auto answer = c.post("/api/Login", {{"Username", "boss"}, {"Password", "correct horse"}});
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.json()["require2FA"], true);
    EXPECT_EQ(answer.header("Set-Cookie"), "") << "no session before the second factor";
    return answer.json().value("sessionId", "");
  }
  Answer verify(Client& c, const std::string& pending, const std::string& code) {
    return c.post("/api/Login/verify-2fa", {{"SessionId", pending}, {"Code", code}});
  }
  // Keeps the six-digit form but surely differs: "000000" gives "111111", and any other code, say
  // "482913", gives "000000".
  static std::string wrong_code(const std::string& code) {
    return code == "000000" ? "111111" : "000000";
  }

  TestServer server;
};

TEST_F(SecondFactorTest, RightCodeOpensASessionOnceAndAWrongOneIsRefused) {
  auto c = server.client();
  auto pending = begin_login(c);
  auto code = last_sent();
  ASSERT_EQ(code.size(), 6u);

  auto wrong = verify(c, pending, wrong_code(code));
  EXPECT_EQ(wrong.status, 401);
  EXPECT_EQ(wrong.body, auth::kWrongCode);

  // The wrong guess before this used up one try but left the pending login in place, so the same
  // id still works.
  auto right = verify(c, pending, code);
  ASSERT_EQ(right.status, 200) << right.body;
  EXPECT_EQ(right.json()["role"], "Адміністратор");
  EXPECT_NE(c.cookie(), "");
  EXPECT_EQ(c.get("/api/ExchangeRate?start=20260101&end=20260102&valcode=usd").status, 200);

  // A fresh client has no session cookie, so a success here could come from the code alone. The
  // accepted check deleted the pending login, and its id is now unknown.
  auto other = server.client();
  auto reused = verify(other, pending, code);
  EXPECT_EQ(reused.status, 401) << "a code is used up by its first success";
}

TEST_F(SecondFactorTest, ExpiredCodeIsRefused) {
  auto c = server.client();
  auto pending = begin_login(c);
  auto code = last_sent();
  // The code is right, so lateness is the sole reason for refusal; the test needs a validity of no
  // more than 301 seconds.
  server.app().clock().advance(std::chrono::seconds(301));
  auto late = verify(c, pending, code);
  EXPECT_EQ(late.status, 401);
  EXPECT_EQ(late.body, auth::kCodeExpired);
  EXPECT_EQ(c.cookie(), "");
}

TEST_F(SecondFactorTest, TooManyWrongCodesDropThePendingLogin) {
  auto c = server.client();
  auto pending = begin_login(c);
  auto code = last_sent();
  // Four wrong codes are answered 401 and the fifth 429. The login itself also counted as an
  // attempt for the name, so the shared limit may stop the fifth before the code's own limit does.
  // The pending login is dropped either way, which is what the last check relies on.
  for (int i = 1; i < 5; ++i) EXPECT_EQ(verify(c, pending, wrong_code(code)).status, 401) << i;
  auto fifth = verify(c, pending, wrong_code(code));
  EXPECT_EQ(fifth.status, 429);
  EXPECT_NE(verify(c, pending, code).status, 200) << "the right code no longer opens it";
}

// The password's check passing must not reset the count: logging in again
// after each batch of wrong codes gets nowhere once the limit is reached.
TEST_F(SecondFactorTest, LoginAndGuessLoopIsRefusedAfterTheLimit) {
  // The first login counts as one attempt, so with a limit of five, four wrong codes fill it. The
  // next code is then answered 429 and the next login is refused although its password is right.
  auto c = server.client();
  int guesses = 0, logins = 0;
  Answer last;
  // Six rounds merely bound the loop: if throttling never came, last would still be a 200 and the
  // check after the loop would fail.
  for (int round = 0; round < 6; ++round) {
    last = c.post("/api/Login", {{"Username", "boss"}, {"Password", "correct horse"}});
    if (last.status != 200) break;
    ++logins;
    auto pending = last.json().value("sessionId", "");
    auto code = last_sent();
    for (int i = 0; i < 5; ++i) {
      auto answer = verify(c, pending, wrong_code(code));
      if (answer.status == 429) break;
      ++guesses;
    }
  }
  EXPECT_EQ(last.status, 429);
  EXPECT_EQ(last.body, auth::kThrottled);
  EXPECT_LE(guesses + logins, 5) << "password checks and wrong codes share one limit";
  EXPECT_EQ(c.cookie(), "");
}

TEST_F(SecondFactorTest, PasswordChangeEndsAPendingLogin) {
  auto c = server.client();
  auto pending = begin_login(c);
  auto code = last_sent();
  // The code stays right and in time, so the refusal can come from the password change alone.
  // ASSERT_TRUE here leaves the lambda, not the test.
  server.app().store().write([](store::Tx& tx) {
    auto changed = auth::set_password(tx, "boss", "another horse");
    ASSERT_TRUE(changed) << changed.error();
  });
  auto answer = verify(c, pending, code);
  EXPECT_EQ(answer.status, 401);
  EXPECT_EQ(answer.body, auth::kCodeExpired);
  EXPECT_EQ(c.cookie(), "");
}

TEST_F(SecondFactorTest, CodesSentToOneUserAreLimited) {
  // Each right code clears the failures, so only the sending limit is left.
  int sent = 0;
  Answer answer;
  // Twelve rounds go past the expected ten. The eleventh login passes the throttle and the
  // password check, and is refused when it asks for another code; the text compared at the end
  // tells this 429 from the throttle's.
  for (int i = 0; i < 12; ++i) {
    auto c = server.client();
    answer = c.post("/api/Login", {{"Username", "boss"}, {"Password", "correct horse"}});
    if (answer.status != 200) break;
    ++sent;
    ASSERT_EQ(verify(c, answer.json().value("sessionId", ""), last_sent()).status, 200);
  }
  EXPECT_EQ(sent, 10);
  EXPECT_EQ(answer.status, 429);
  EXPECT_EQ(answer.body, auth::kTooManyCodesSent);
}

TEST(Login, WrongPasswordAndUnknownUserGetTheSameText) {
  TestServer server;
  server.add_user("olena", "correct horse", "Менеджер");
  auto c = server.client();
  // The second body also spells its field names in lower case. If they were not recognised, the
  // name would be empty and the answer 400 instead of 401.
  for (const auto& body : {nlohmann::json{{"Username", "olena"}, {"Password", "wrong horse"}},
                           nlohmann::json{{"username", "nobody"}, {"password", "correct horse"}}}) {
    auto answer = c.post("/api/Login", body);
    EXPECT_EQ(answer.status, 401) << body;
    EXPECT_EQ(answer.body, auth::kWrongCredentials) << body;
    EXPECT_EQ(answer.header("Content-Type"), "text/plain; charset=utf-8");
  }
  EXPECT_EQ(c.cookie(), "");
}

TEST(Login, NameIsCaseInsensitiveAndAnswerCarriesRole) {
  TestServer server;
  server.add_user("Олена", "correct horse", "Менеджер");
  auto c = server.client();
  // The surrounding spaces and the swapped case of Cyrillic letters must both be evened out before
  // the lookup. The answer carries the name as it was stored, not as it was typed.
  auto answer = c.post("/api/Login", {{"Username", " оЛЕНА "}, {"Password", "correct horse"}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json(),
            (nlohmann::json{{"require2FA", false}, {"role", "Менеджер"}, {"userName", "Олена"}}));
}

TEST(Login, CookieIsHttpOnlyStrictAndNewAtEveryLogin) {
  TestServer server;
  server.add_user("olena", "correct horse", "Менеджер");
  auto first = server.client();
  auto answer = first.post("/api/Login", kManager);
  auto cookie = answer.header("Set-Cookie");
  // rfind with position 0 tests for a prefix: it can match at the very start or not at all.
  EXPECT_EQ(cookie.rfind("tevaro_session=", 0), 0u) << cookie;
  for (const char* flag : {"; HttpOnly", "; SameSite=Strict", "; Path=/"}) {
    EXPECT_NE(cookie.find(flag), std::string::npos) << flag << " in " << cookie;
  }
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP cannot keep a Secure cookie";

  auto second = server.client();
  second.post("/api/Login", kManager);
  EXPECT_NE(first.cookie(), second.cookie());
  // A session id the client brings along is never kept by the login.
  auto third = server.client();
  // Sends the first client's live session id along with the login; keeping it would let whoever
  // knew that id share the new session.
  third.set_cookie(first.cookie());
  third.post("/api/Login", kManager);
  EXPECT_NE(third.cookie(), first.cookie());
}

TEST(Sessions, BusinessRequestNeedsALiveSession) {
  TestServer server;
  auto rates = "/api/ExchangeRate?start=20260101&end=20260110&valcode=eur";
  auto none = server.client().get(rates);
  EXPECT_EQ(none.status, 401);
  EXPECT_EQ(none.body, auth::kLoginRequired);

  auto forged = server.client();
  // A cookie with the right name but an unknown token gets past the check for a missing cookie, so
  // this 401 comes from the session lookup.
  forged.set_cookie("tevaro_session=" + std::string(64, 'a'));
  EXPECT_EQ(forged.get(rates).status, 401);

  auto c = server.logged_in_client();
  EXPECT_EQ(c.get(rates).status, 200);
  // Saved because logout answers with a clearing cookie. Putting the old one back shows that the
  // session ended on the server, not just in the client.
  auto saved = c.cookie();
  EXPECT_EQ(c.post("/api/Login/logout", nlohmann::json::object()).status, 200);
  c.set_cookie(saved);
  EXPECT_EQ(c.get(rates).status, 401) << "a logged-out session stays dead";
}

TEST(Sessions, IdleSessionExpires) {
  TestServer server;
  auto c = server.logged_in_client();
  auto rates = "/api/ExchangeRate?start=20260101&end=20260110&valcode=usd";
  // The second request comes 22 hours after login and still passes, so the limit cannot be counted
  // from the login. The test fits an idle limit between 11 and 13 hours; the last gap of 13
  // exceeds it.
  server.app().clock().advance(std::chrono::hours(11));
  EXPECT_EQ(c.get(rates).status, 200) << "used within the idle limit";
  server.app().clock().advance(std::chrono::hours(11));
  EXPECT_EQ(c.get(rates).status, 200) << "the last use restarted the idle limit";
  server.app().clock().advance(std::chrono::hours(13));
  EXPECT_EQ(c.get(rates).status, 401);
}

TEST(Login, RepeatedFailuresThrottleEvenTheRightPassword) {
  TestServer server;
  server.add_user("olena", "correct horse", "Менеджер");
  auto c = server.client();
  // These five failures fill the name's limit. The right password that follows is never verified,
  // because login asks the throttle first.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(c.post("/api/Login", {{"Username", "olena"}, {"Password", "guess"}}).status, 401);
  }
  auto throttled = c.post("/api/Login", kManager);
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(throttled.body, auth::kThrottled);
  // Needs a throttle window shorter than 16 minutes.
  server.app().clock().advance(std::chrono::minutes(16));
  EXPECT_EQ(c.post("/api/Login", kManager).status, 200) << "the window passed";
}

// Behind the plant's reverse proxy every login comes from the proxy's address:
// one person's typos must not lock out everyone else, and a client outside
// cannot pick the address it is counted under.
TEST(Login, BehindATrustedProxyFailuresCountPerClient) {
  // The test's connections come from 127.0.0.1. Listing that address as a proxy makes the server
  // take the client's address from X-Forwarded-For.
  TestServer server([](Settings& s) {
    s.trusted_proxies = {"127.0.0.1"};
    s.login_failures_per_address = 3;
  });
  for (const char* name : {"olena", "taras"}) server.add_user(name, "correct horse", "Менеджер");
  auto c = server.client();
  auto login = [&](const char* name, const char* password, const char* forwarded_for) {
    nlohmann::json body = {{"Username", name}, {"Password", password}};
    return c
        .send("POST", "/api/Login", body.dump(),
              {{"Content-Type", "application/json"}, {"X-Forwarded-For", forwarded_for}})
        .status;
  };
  // Three different names fail once each, so no name comes near its own limit and just the address
  // limit of 3 can refuse the next login.
  for (const char* name : {"a1", "a2", "a3"}) EXPECT_EQ(login(name, "guess", "192.168.1.7"), 401);
  EXPECT_EQ(login("olena", "correct horse", "192.168.1.7"), 429) << "that client is throttled";
  EXPECT_EQ(login("taras", "correct horse", "192.168.1.8"), 200) << "another client is not";
  // The last entry is the one the trusted proxy vouches for; entries to its left come from the
  // client. This request still counts for 192.168.1.7.
  EXPECT_EQ(login("olena", "correct horse", "6.6.6.6, 192.168.1.7"), 429)
      << "a client's own X-Forwarded-For entry does not change who it is";
}

TEST(Login, SimultaneousGuessesAreCountedBeforeAnyIsChecked) {
  TestServer server;
  server.add_user("olena", "correct horse", "Менеджер");
  std::vector<std::future<int>> guesses;
  for (int i = 0; i < 64; ++i) {
    // launch::async gives every guess its own thread; the default policy could run them one after
    // another inside get(). i is captured by value because the loop goes on changing it.
    guesses.push_back(std::async(std::launch::async, [&, i] {
      auto c = server.client();
      return c
          .post("/api/Login", {{"Username", "olena"}, {"Password", "guess " + std::to_string(i)}})
          .status;
    }));
  }
  int checked = 0, throttled = 0;
  for (auto& g : guesses) {
    int status = g.get();
    checked += status == 401;
    throttled += status == 429;
  }
  // A 401 means that a password was checked, so at most five may appear. The sum then shows that
  // no request ended in another status, such as a server error.
  EXPECT_LE(checked, 5);
  EXPECT_EQ(checked + throttled, 64);
}

TEST(Login, CrossSitePostIsRefused) {
  TestServer server;
  server.add_user("olena", "correct horse", "Менеджер");
  auto c = server.client();
  auto body = kManager.dump();
  // The credentials are right, so the 403 comes from the Origin alone. The check must also cover
  // the login route, which needs no session.
  auto foreign = c.send("POST", "/api/Login", body, {{"Origin", "http://evil.example"}});
  EXPECT_EQ(foreign.status, 403);
  EXPECT_EQ(foreign.body, auth::kCrossSite);
  // The port is part of the origin: without it the value would stand for port 80 and not match the
  // Host the client sent.
  auto same = c.send("POST", "/api/Login", body,
                     {{"Origin", "http://127.0.0.1:" + std::to_string(server.port())}});
  EXPECT_EQ(same.status, 200) << same.body;
  EXPECT_EQ(c.send("POST", "/api/Login", body, {}).status, 200) << "no Origin: not a browser";
}

TEST(Login, FailedDeliveryRefusesTheLogin) {
  // This program exits with status 1 at once, which counts as a failed delivery.
  TestServer server([](Settings& s) { s.two_fa_command = "/bin/false"; });
  server.add_user("boss", "correct horse", "Адміністратор", "boss-chat");
  auto answer =
      server.client().post("/api/Login", {{"Username", "boss"}, {"Password", "correct horse"}});
  EXPECT_EQ(answer.status, 502);
  EXPECT_EQ(answer.body, auth::kDeliveryFailed);
}

TEST(DemoSeed, UsersGetRandomPasswordsPrintedOnceAndKeptPrivately) {
  TestServer server([](Settings& s) {
    s.demo = true;
    // With no fixed demo password set, the server has to generate one per user.
    s.demo_password.reset();
  });
  std::vector<std::string> lines;
  for (const auto& line : server.console()) {
    if (line.rfind("demo user ", 0) == 0) lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].rfind("demo user admin (Адміністратор): password ", 0), 0u) << lines[0];
  // The spaces around the name keep it from matching inside a longer word.
  auto manager = std::find_if(lines.begin(), lines.end(),
                              [](const std::string& l) { return l.find(" manager ") != l.npos; });
  ASSERT_NE(manager, lines.end());
  // The password is the last word of the line, so it starts after the last space.
  std::string password = manager->substr(manager->rfind(' ') + 1);
  EXPECT_EQ(password.size(), 12u);

  auto file = server.dir() / "demo-credentials.txt";
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  // The mask drops the file type bits; 0600 leaves reading and writing to the owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto c = server.client();
  EXPECT_EQ(c.post("/api/Login", {{"Username", "manager"}, {"Password", password}}).status, 200);
  // Tries the manager's password on another account, which would succeed if the demo users shared
  // one.
  auto admin = c.post("/api/Login", {{"Username", "admin"}, {"Password", password}});
  EXPECT_EQ(admin.status, 401) << "each user has a password of their own";
}

TEST(AdminCommands, AddedUserLogsInWithThePasswordFromStdin) {
  TestServer server;
  // The commands open the same database as the running server, so the login below also shows that
  // a new user works without a restart.
  auto db = server.app().settings().db.string();
  // The line break ends the input and must not become part of the password, since the login below
  // sends it without one.
  std::istringstream in("s3cret-password\n");
  std::ostringstream out, err;
  int rc = run_command({"user", "add", "ivan", "--role", "Технолог", "--db", db}, in, out, err);
  ASSERT_EQ(rc, 0) << err.str();

  std::istringstream none;
  std::ostringstream list;
  ASSERT_EQ(run_command({"user", "list", "--db", db}, none, list, err), 0);
  EXPECT_NE(list.str().find("ivan\tТехнолог"), std::string::npos) << list.str();

  auto c = server.client();
  auto answer = c.post("/api/Login", {{"Username", "ivan"}, {"Password", "s3cret-password"}});
  EXPECT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["role"], "Технолог");

  // A password of five characters must be refused with a nonzero exit code.
  std::istringstream short_password("short\n");
  EXPECT_NE(run_command({"user", "passwd", "ivan", "--db", db}, short_password, out, err), 0);
}

}  // namespace
}  // namespace tevaro
