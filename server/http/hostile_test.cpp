// Broken and hostile requests: each is answered (or the connection dropped)
// and the server keeps serving.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "server/http/front.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using testing::TestServer;

// 30 MiB stays under the 32 MiB limit of the upload route, so the announced length alone gives no
// reason to refuse it.
constexpr std::size_t kBigUpload = 30u << 20;

// A private upload route with a large limit, an echo of the normalised body,
// and a handler that fails.
Family upload_family() {
  Family f;
  f.name = "upload";
  f.install = [](Context& ctx) {
    http::RouteOptions big;
    // The large limit belongs to this route only; the other two are added with default options.
    big.body_limit = 32u << 20;
    ctx.router.add(
        "POST", "/api/Upload",
        [](http::Request& r) {
          return http::json({{"bytes", r.body.size()}});
        },
        big);
    ctx.router.add("POST", "/api/Record", [](http::Request& r) {
      auto body = http::read_json_body(r);
      if (!body) return body.error();
      return http::json(*body);
    });
    // Throws on every call, so the request ends in the catch of Front::handle and its 500 text.
    ctx.router.add("GET", "/api/Broken",
                   [](http::Request&) -> http::Response { throw std::runtime_error("broken"); });
  };
  return f;
}

std::string status_line(const std::string& answer) {
  return answer.substr(0, answer.find("\r\n"));
}

// Headers only: the length is announced but no body follows, so a server that waited for the body
// would leave the caller waiting until its timeout.
std::string upload_header(std::size_t length, const std::string& cookie = {}) {
  std::string h =
      "POST /api/Upload HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(length) + "\r\n";
  if (!cookie.empty()) h += "Cookie: " + cookie + "\r\n";
  return h + "\r\n";
}

TEST(HostileInput, UnauthenticatedUploadIsAnsweredBeforeItsBodyIsSent) {
  TestServer server({}, {upload_family()});
  // Only the headers go out; the answer must come without a byte of the body.
  auto answer = testing::raw_exchange(server.port(), upload_header(kBigUpload),
                                      std::chrono::milliseconds(5000));
  EXPECT_EQ(status_line(answer), "HTTP/1.1 401 Unauthorized")
      << "answered before the body was sent";

  // A logged-in user gets the route's large limit.
  auto user = server.logged_in_client();
  // 2 MiB is far above the 200000 bytes refused for the anonymous request below, so a 200 here
  // shows that the route's own limit applied.
  std::string body(2u << 20, 'x');
  auto accepted = user.send("POST", "/api/Upload", body);
  EXPECT_EQ(accepted.status, 200) << accepted.body;
  EXPECT_EQ(accepted.json()["bytes"], body.size());

  // A public route never gives an anonymous request more than the small limit.
  auto anonymous = testing::raw_exchange(
      server.port(), "POST /api/Login HTTP/1.1\r\nHost: x\r\nContent-Length: 200000\r\n\r\n");
  // Only the announced length of 200000 can cause this refusal, since no body is sent.
  EXPECT_EQ(status_line(anonymous), "HTTP/1.1 413 Payload Too Large");
}

std::string chunked_login(const std::string& trailer) {
  // One chunk of two bytes, "{}", then the zero-size chunk; the trailer lines follow it and the
  // last CRLF ends the message. Each line in trailer has to bring its own CRLF.
  return "POST /api/Login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
         "2\r\n{}\r\n0\r\n" +
         trailer + "\r\n";
}

// The outer object adds one level: depth 3 gives {"a":[[[]]]}, which nests four deep.
std::string deep_json(int depth) {
  return "{\"a\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

TEST(HostileInput, RegressionSetIsAnsweredAndTheServerStaysUp) {
  TestServer server({}, {upload_family()});
  auto user = server.logged_in_client();
  // Many short lines in place of one long one: at 14 bytes each it takes 149797 of them to reach 2
  // MiB.
  std::string endless;
  while (endless.size() < (2u << 20)) endless += "X-Trailer: y\r\n";
  struct Case {
    const char* name;
    std::string request;
    std::string status;
  } cases[] = {
      {"long trailer field", chunked_login("X-Long: " + std::string(100000, 'a') + "\r\n"),
       "HTTP/1.1 431"},
      {"endless trailer lines", chunked_login(endless), "HTTP/1.1 431"},
      {"unknown transfer coding",
       "POST /api/Login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: xchunked\r\n\r\n"
       "GET /api/Login HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 501"},
      {"chunked then identity",
       "POST /api/Login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked, identity\r\n\r\n",
       "HTTP/1.1 501"},
      {"gzip coding", "POST /api/Login HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip\r\n\r\n",
       "HTTP/1.1 501"},
      {"HTTP/1.1 without Host", "GET /api/Login HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
      {"two Hosts", "GET /api/Login HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", "HTTP/1.1 400"},
      {"dotfile", "GET /tevaro-web/.env HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 404"},
  };
  std::filesystem::create_directories(server.dir() / "web");
  // The dotfile exists on disk, so the 404 in the table is a refusal and not a missing file.
  std::ofstream(server.dir() / "web" / ".env") << "SECRET=1";
  for (const auto& c : cases) {
    auto answer = testing::raw_exchange(server.port(), c.request);
    // The table holds only the start of the status line, so the reason phrase is not compared.
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.name << ": " << status_line(answer);
    // One answer only: the bytes after a refused request are never run as another.
    EXPECT_EQ(answer.find("HTTP/1.1", 1), std::string::npos) << c.name;
    EXPECT_EQ(server.client().get("/api/Login").status, 200) << "alive after " << c.name;
  }

  // Nested far past any record: refused before anything recursive meets it.
  auto deep = user.send("POST", "/api/Record", deep_json(40000));
  EXPECT_EQ(deep.status, 400);
  EXPECT_EQ(deep.body, "Забагато рівнів вкладеності у JSON тіла запиту");
  // kMaxNesting - 1 arrays inside the object make exactly kMaxNesting levels, the deepest body
  // that parse accepts.
  EXPECT_EQ(user.send("POST", "/api/Record", deep_json(http::JsonBody::kMaxNesting - 1)).status,
            200);

  auto broken = user.get("/api/Broken");
  EXPECT_EQ(broken.status, 500);
  // The handler threw before it could set a header; no-store was added to the 500 answer by
  // decorate.
  EXPECT_EQ(broken.header("Cache-Control"), "no-store");
  EXPECT_EQ(server.client().get("/api/Login").status, 200);
}

// The credentials name no real user on purpose: 401 means the Origin passed and the login itself
// was refused, 403 that the Origin was turned down. The localhost case must fail even though that
// name usually leads to the same machine as 127.0.0.1.
TEST(HostileInput, OriginMustMatchSchemeHostAndPort) {
  TestServer server;
  auto port = std::to_string(server.port());
  struct Case {
    std::string origin;
    int status;
  } cases[] = {
      {"http://127.0.0.1:" + port, 401},
      {"https://127.0.0.1:" + port, 403},
      {"http://127.0.0.1:1", 403},
      {"http://localhost:" + port, 403},
  };
  for (const auto& c : cases) {
    auto answer = server.client().send(
        "POST", "/api/Login", R"({"Username":"nobody","Password":"x"})", {{"Origin", c.origin}});
    EXPECT_EQ(answer.status, c.status) << c.origin;
  }
}

TEST(HostileInput, SilentConnectionsMakeRoomForUsers) {
  TestServer capped(
      [](Settings& s) {
        // Both limits equal the number of silent sockets opened below, so those fill the server
        // and each later request needs a place freed.
        s.limits.max_connections_per_address = 8;
        s.limits.max_connections = 8;
      },
      {upload_family()});
  auto client = capped.logged_in_client();
  // Declared before silent so that it outlives the sockets, which are destroyed first.
  net::io_context ioc;
  std::vector<tcp::socket> silent;
  for (int i = 0; i < 8; ++i) {
    silent.emplace_back(ioc);
    silent.back().connect({net::ip::make_address("127.0.0.1"), capped.port()});
  }
  // Each request opens a new connection: the silent ones make room for it.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(client.get("/api/ExchangeRate?start=20260101&end=20260102&valcode=usd").status, 200)
        << i;
  }
  // The oldest silent connections were closed by the server.
  std::array<char, 1> byte{};
  boost::system::error_code ec;
  // This read blocks until the server acts on the socket. The error_code overload reports the end
  // of the stream as a value, where the other one would throw.
  silent.front().read_some(net::buffer(byte), ec);
  EXPECT_EQ(ec, net::error::eof);
}

// Stands for the build's compressed copy: the server sends it as it is.
const std::string kZipped("\x1f\x8b\x08\x00zipped", 12);

TEST(HostileInput, StaticFilesComeFromOneCopyWithPrecompressedVariantsAndPolicy) {
  TestServer server;
  auto web = server.dir() / "web";
  std::filesystem::create_directories(web / "assets");
  const std::string script = "console.log('теваро');";
  // The line breaks and spaces belong to the script text and so to its hash.
  const std::string inline_script = "\n      window.x = 1;\n    ";
  std::ofstream(web / "index.html")
      << "<!doctype html><head><script>" << inline_script
      << "</script><script src=\"/tevaro-web/assets/index-pT364f_F.js\"></script></head>";
  std::ofstream(web / "assets" / "index-pT364f_F.js") << script;
  // Only a .gz copy is written, so the request that accepts both codings must get gzip although br
  // is accepted too.
  std::ofstream(web / "assets" / "index-pT364f_F.js.gz", std::ios::binary) << kZipped;
  std::ofstream(web / "plain.js") << script;

  auto c = server.client();
  auto zipped =
      c.send("GET", "/tevaro-web/assets/index-pT364f_F.js", {}, {{"Accept-Encoding", "gzip, br"}});
  EXPECT_EQ(zipped.status, 200);
  EXPECT_EQ(zipped.header("Content-Encoding"), "gzip");
  EXPECT_EQ(zipped.body, kZipped);
  EXPECT_EQ(zipped.header("Vary"), "Accept-Encoding");
  EXPECT_NE(zipped.header("Cache-Control").find("immutable"), std::string::npos);

  // q=0 refuses gzip outright, so the plain file must come back even though the .gz copy exists.
  auto refused =
      c.send("GET", "/tevaro-web/assets/index-pT364f_F.js", {}, {{"Accept-Encoding", "gzip;q=0"}});
  EXPECT_EQ(refused.header("Content-Encoding"), "");
  EXPECT_EQ(refused.body, script);
  EXPECT_EQ(c.get("/tevaro-web/plain.js").header("Cache-Control"), "") << "not content-hashed";

  auto page = c.get("/tevaro-web/");
  EXPECT_EQ(page.header("X-Frame-Options"), "DENY");
  EXPECT_EQ(page.header("Referrer-Policy"), "same-origin");
  auto policy = page.header("Content-Security-Policy");
  EXPECT_NE(policy.find("'wasm-unsafe-eval'"), std::string::npos) << policy;
  EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
  // Both searches must land on the same place: the first 'unsafe-inline' after script-src is the
  // one in style-src, so script-src itself has none.
  EXPECT_EQ(policy.find("'unsafe-inline'", policy.find("script-src")),
            policy.find("'unsafe-inline'", policy.find("style-src")))
      << "inline scripts only by hash: " << policy;
  // The inline script is allowed by its hash alone (this is its SHA-256).
  EXPECT_NE(policy.find("'sha256-"), std::string::npos) << policy;
  EXPECT_NE(http::content_security_policy("<script>a</script>")
                .find("'sha256-ypeBEsobvcr6wjGzmiPcTaeG7/gUfE5yuYB3ha/uSLs='"),
            std::string::npos)
      << "the hash of the script's exact text";
  // A script with src is left to the policy's 'self' source and adds no hash.
  EXPECT_EQ(http::content_security_policy("<script src=\"x.js\"></script>").find("'sha256-"),
            std::string::npos);
}

}  // namespace
}  // namespace tevaro
