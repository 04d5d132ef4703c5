/*
 * Runs a real server over loopback and checks what a client sees: refusals, JSON echoes, the
 * static web folder and the limits. Most tests build a TestServer, adjusting its settings or
 * adding a small route family where needed, then talk to it through a client or a raw socket. The
 * raw exchanges are for requests whose exact bytes matter, such as oversized headers and chunked
 * bodies. The static-file tests share a fixture that fills the web folder after the server exists.
 * The timeout and queue tests depend on order: each first brings the server into a known state,
 * then looks at the answer.
 */
#include "server/http/server.hpp"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "server/http/json_body.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

using testing::Answer;
using testing::TestServer;

// The stream is a temporary, so it is flushed and closed before the function returns and the
// server can read the whole file.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A family that exists only in these tests: it shows that a new family plugs
// in with one registration and that its body keys read in either spelling.
Family echo_family() {
  Family f;
  f.name = "echo";
  f.install = [](Context& ctx) {
    // No route options are given, so the default rules apply. A body that fails to parse leaves
    // through body.error(), which becomes the answer itself.
    ctx.router.add("POST", "/api/Echo", [](http::Request& r) {
      auto body = http::JsonBody::parse(r);
      if (!body) return body.error();
      return http::json(
          {{"orderNumber", body->text("orderNumber")}, {"user", r.user ? r.user->name : ""}});
    });
  };
  return f;
}

TEST(HttpFront, RefusalsArePlainText) {
  TestServer server({}, {echo_family()});
  auto client = server.logged_in_client();
  // The requests are sent while this array is being filled, from top to bottom, so every answer is
  // already there when the loop starts. The same unknown path gives 404 with a session and 401
  // without one.
  struct Case {
    const char* name;
    Answer answer;
    int status;
  } cases[] = {
      {"unknown path", client.get("/api/NoSuchThing"), 404},
      {"wrong method", client.send("DELETE", "/api/Echo"), 405},
      {"no session", server.client().get("/api/NoSuchThing"), 401},
      {"malformed json", client.send("POST", "/api/Echo", "{\"orderNumber\":", {}), 400},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.status, c.status) << c.name;
    EXPECT_EQ(c.answer.header("Content-Type"), "text/plain; charset=utf-8") << c.name;
    EXPECT_FALSE(c.answer.body.empty()) << c.name;
    // No '<' means the text is not an HTML error page.
    EXPECT_EQ(c.answer.body.find('<'), std::string::npos) << c.name;
  }
  // Index 3 is the malformed JSON row; adding a row above it means changing this index.
  EXPECT_EQ(cases[3].answer.body, "Некоректний JSON у тілі запиту");
}

TEST(HttpFront, BodyKeyReadsTheSameInEitherSpelling) {
  TestServer server({}, {echo_family()});
  auto client = server.logged_in_client("keys");
  // The two requests differ in the case of the path as well as of the key, so both have to be
  // matched without regard to case.
  auto upper = client.post("/api/Echo", {{"OrderNumber", "26-0042"}});
  auto lower = client.post("/api/echo", {{"orderNumber", "26-0042"}});
  ASSERT_EQ(upper.status, 200) << upper.body;
  ASSERT_EQ(lower.status, 200) << lower.body;
  EXPECT_EQ(upper.json()["orderNumber"], "26-0042");
  EXPECT_EQ(lower.json(), upper.json());
  EXPECT_EQ(upper.json()["user"], "keys");
  EXPECT_EQ(upper.header("Content-Type"), "application/json; charset=utf-8");
}

class StaticFilesTest : public ::testing::Test {
 protected:
  // The fixture's server is constructed before SetUp runs, so these files appear under a running
  // server; serving works because the root is resolved on each request. One secret lies beside the
  // web folder, for the ".." paths, and the other is reachable only through the symlink inside it.
  void SetUp() override {
    auto web = server.dir() / "web";
    write_file(web / "index.html", "<!doctype html>shell");
    write_file(web / "assets" / "index-1.js", "console.log(1)");
    write_file(web / "sw.js", "self.skipWaiting()");
    write_file(server.dir() / "secret.txt", "TOP SECRET");
    write_file(server.dir() / "outside" / "secret.txt", "TOP SECRET");
    std::filesystem::create_directory_symlink(server.dir() / "outside", web / "link");
  }
  TestServer server;
};

TEST_F(StaticFilesTest, ServesTheWebFolderWithTypesAndCaching) {
  auto client = server.client();
  // Nothing follows the mount point here, so the folder itself is asked for and its index.html is
  // answered.
  auto index = client.get("/tevaro-web/");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.body, "<!doctype html>shell");
  EXPECT_EQ(index.header("Cache-Control"), "no-cache");
  EXPECT_EQ(index.header("X-Content-Type-Options"), "nosniff");
  auto js = client.get("/tevaro-web/assets/index-1.js");
  EXPECT_EQ(js.status, 200);
  EXPECT_EQ(js.header("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(client.get("/tevaro-web/sw.js").header("Cache-Control"), "no-cache");
  for (const char* path : {"/", "/tevaro-web"}) {
    auto moved = client.get(path);
    EXPECT_EQ(moved.status, 302) << path;
    EXPECT_EQ(moved.header("Location"), "/tevaro-web/") << path;
  }
}

TEST_F(StaticFilesTest, PathsNeverLeaveTheWebFolder) {
  // The paths aim at different checks. Plain and encoded dots become ".." segments, while %2f, %5c
  // and %00 are refused before decoding. %252e decodes once to the literal name "%2e", which does
  // not exist. The last path has no odd characters at all and is stopped only after the symlink is
  // resolved.
  const char* paths[] = {
      "/tevaro-web/../secret.txt",     "/tevaro-web/assets/../../secret.txt",
      "/tevaro-web/%2e%2e/secret.txt", "/tevaro-web/%2E%2E/secret.txt",
      "/tevaro-web/..%2fsecret.txt",   "/tevaro-web/assets%2f..%2f..%2fsecret.txt",
      "/tevaro-web/..%5csecret.txt",   "/tevaro-web/%252e%252e/secret.txt",
      "/tevaro-web/index.html%00.js",  "/tevaro-web/link/secret.txt",
  };
  auto client = server.client();
  for (const char* path : paths) {
    auto answer = client.get(path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(answer.body.find("TOP SECRET"), std::string::npos) << path;
  }
}

// The padding alone is `size` bytes, so 20000 already passes the default header limit of 16384.
std::string big_header_request(std::size_t size) {
  return "GET /api/Login HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(size, 'a') + "\r\n\r\n";
}

TEST(HttpLimits, OversizedBodyAndHeaderAreRefusedWithoutGrowingMemory) {
  TestServer server;
  auto port = server.port();
  const std::string body(2u << 20, 'x');  // twice the default limit
  auto declared = [&] {
    return "POST /api/Login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  // A chunked request declares no length, so the server can find it too large only by counting
  // what arrives. Hex 10000 is 65536, and 2 MiB makes 32 such chunks; the slice is the same each
  // time because the body is one repeated letter.
  auto chunked = [&] {
    std::string r = "POST /api/Login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (std::size_t sent = 0; sent < body.size(); sent += 65536) {
      r += "10000\r\n" + body.substr(0, 65536) + "\r\n";
    }
    return r + "0\r\n\r\n";
  };
  // Warm up the allocator and the server's threads before measuring.
  testing::raw_exchange(port, declared());
  testing::raw_exchange(port, big_header_request(20000));
  auto before = testing::resident_bytes();
  // Even rounds send the chunked form and odd rounds the declared one. The header padding grows
  // from 20000 to 69000 bytes, so no round repeats the size of another.
  for (int i = 0; i < 50; ++i) {
    auto answer = testing::raw_exchange(port, i % 2 ? declared() : chunked());
    ASSERT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u)
        << "request " << i << ": " << answer.substr(0, 80);
    auto header = testing::raw_exchange(port, big_header_request(20000 + i * 1000));
    ASSERT_EQ(header.rfind("HTTP/1.1 431", 0), 0u)
        << "request " << i << ": " << header.substr(0, 80);
  }
  auto after = testing::resident_bytes();
  // 50 kept bodies would add 100 MiB. The slack is allocator noise: under a
  // loaded machine the I/O threads spread over several malloc arenas, which
  // has been seen to add about 9 MiB of resident pages that are not kept data.
  EXPECT_LT(after, before + (24u << 20))
      << "resident memory grew from " << before << " to " << after;
  EXPECT_EQ(server.client().get("/api/Login").status, 200);
}

TEST(HttpLimits, SilentClientIsDroppedWhileOthersAreServed) {
  // One second is far below the 10 s guard further down, so whichever ends the read tells whether
  // the server acted.
  TestServer server([](Settings& s) { s.limits.read_timeout = std::chrono::milliseconds(1000); });
  namespace net = boost::asio;
  net::io_context ioc;
  net::ip::tcp::socket silent(ioc);
  silent.connect({net::ip::make_address("127.0.0.1"), server.port()});

  // Served at once although the silent connection is still open.
  EXPECT_EQ(server.client().get("/api/Login").status, 200);

  // The server closes the silent connection: the read ends with EOF, not
  // with this test's own 10 s guard.
  std::array<char, 16> buffer{};
  boost::system::error_code ec;
  bool guard_fired = false;
  net::steady_timer guard(ioc, std::chrono::seconds(10));
  // Cancelling the timer also runs this handler, but with an error, so only a real expiry sets the
  // flag. Closing the socket then ends the pending read and lets run() return.
  guard.async_wait([&](boost::system::error_code e) {
    if (!e) {
      guard_fired = true;
      silent.close();
    }
  });
  // Without the cancel, run() would go on until the guard expired even though the read had
  // finished.
  silent.async_read_some(net::buffer(buffer), [&](boost::system::error_code e, std::size_t) {
    ec = e;
    guard.cancel();
  });
  ioc.run();
  EXPECT_FALSE(guard_fired);
  EXPECT_EQ(ec, net::error::eof);
}

TEST(HttpLimits, FullWorkerQueueAnswers503AtOnce) {
  // One worker held by a slow request and room for one more in the queue:
  // the third request is refused instead of waiting.
  std::promise<void> release;
  // A shared future can be copied into the handler and waited on by several calls; a plain one
  // could be used only once.
  auto released = release.get_future().share();
  std::atomic<int> entered{0};
  Family slow;
  slow.name = "slow";
  slow.install = [released, &entered](Context& ctx) {
    http::RouteOptions open;
    // Public, so the clients below need no login.
    open.public_route = true;
    ctx.router.add(
        "GET", "/api/Slow",
        [released, &entered](http::Request&) {
          // Counted before the wait, so a nonzero value proves that a worker is inside the
          // handler.
          ++entered;
          released.wait();
          return http::json({{"status", "ok"}});
        },
        open);
  };
  TestServer server(
      [](Settings& s) {
        s.workers = 1;
        s.queue_capacity = 1;
      },
      {slow});
  auto first = std::async(std::launch::async, [&] { return server.client().get("/api/Slow"); });
  while (entered.load() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Sent only after the first request is known to hold the worker. Otherwise the first could still
  // occupy the one queue place, and both of these might be refused.
  auto second = std::async(std::launch::async, [&] { return server.client().get("/api/Slow"); });
  auto third = std::async(std::launch::async, [&] { return server.client().get("/api/Slow"); });
  // One of the two is queued, the other refused at once; release after the refusal.
  auto ready = [](auto& f) {
    return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
  };
  // The queued request cannot finish before the release, so the first of the two to become ready
  // is the refused one. The loop gives up after about 10 s (1000 waits of 10 ms), and the release
  // then follows anyway so that the get() calls do not block forever.
  for (int i = 0; i < 1000 && !ready(second) && !ready(third); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  release.set_value();
  auto a = second.get(), b = third.get();
  // Either request may win the queue place, so the roles are taken from the status. If neither is
  // 503, `refused` is the third request and the check below fails.
  auto& refused = a.status == 503 ? a : b;
  auto& queued = a.status == 503 ? b : a;
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.body, "Сервер перевантажено");
  EXPECT_EQ(queued.status, 200);
  EXPECT_EQ(first.get().status, 200);
}

}  // namespace
}  // namespace tevaro
