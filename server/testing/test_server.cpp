/*
 * Runs a whole server inside the test process and talks to it over loopback. TestServer prepares a
 * folder, a database and settings, starts the App and keeps the port it got; its clients then send
 * real HTTP requests to that port. Failures to start are recorded as test failures, while a
 * request that fails gives status 0. Console lines are collected under a mutex for tests to read.
 */
#include "server/testing/test_server.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <fstream>
#include <mutex>
#include <random>

#include "common/text.hpp"
#include "server/auth/users.hpp"

namespace tevaro::testing {

namespace beast = boost::beast;
namespace bhttp = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Header names compare without regard to case; of repeated headers the first wins, and a missing
// one gives an empty string.
std::string Answer::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (common::ascii_iequals(k, name)) return v;
  }
  return {};
}

Answer Client::send(const std::string& method, const std::string& target, const std::string& body,
                    std::vector<std::pair<std::string, std::string>> headers) {
  Answer answer;
  try {
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(20));
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), m_port));
    bhttp::request<bhttp::string_body> request(bhttp::string_to_verb(method), target, 11);
    request.set(bhttp::field::host, "127.0.0.1:" + std::to_string(m_port));
    if (!m_cookie.empty()) request.set(bhttp::field::cookie, m_cookie);
    // These come after Host and Cookie, and set replaces a field of the same name, so a test can
    // override either.
    for (const auto& [k, v] : headers) request.set(k, v);
    request.body() = body;
    // Derives the length header from the body, so it has to follow the body and the method.
    request.prepare_payload();
    bhttp::write(stream, request);
    beast::flat_buffer buffer;
    bhttp::response_parser<bhttp::string_body> parser;
    // 64 * 2^20 = 67108864 bytes, above the parser's default limit, so large answers can be read.
    parser.body_limit(64u << 20);
    // An answer to HEAD may announce a length but carries no body; without this the parser would
    // wait for one.
    if (method == "HEAD") parser.skip(true);
    bhttp::read(stream, buffer, parser);
    auto& response = parser.get();
    answer.status = static_cast<int>(response.result_int());
    answer.body = response.body();
    for (const auto& field : response) {
      answer.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
      if (common::ascii_iequals(field.name_string(), "Set-Cookie")) {
        std::string value(field.value());
        std::string pair = value.substr(0, value.find(';'));
        auto eq = pair.find('=');
        // "sid=abc; Path=/" is held as "sid=abc", while "sid=; Path=/" ends at the equals sign and
        // empties the jar.
        bool cleared = eq == std::string::npos || eq + 1 == pair.size();
        m_cookie = cleared ? std::string{} : pair;
      }
    }
    // The answer is complete by now, so an error from a connection the server has already closed
    // must not turn it into status 0.
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  } catch (const std::exception&) {
    answer.status = 0;
  }
  return answer;
}

// A failed connect throws, but a failed write skips the loop and gives an empty string. The end of
// the stream also arrives as an error and ends the loop, keeping what was read.
std::string raw_exchange(std::uint16_t port, const std::string& bytes,
                         std::chrono::milliseconds wait) {
  net::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  beast::error_code ec;
  stream.expires_after(wait);
  net::write(stream, net::buffer(bytes), ec);
  std::string out;
  std::array<char, 4096> chunk{};
  while (!ec) {
    std::size_t n = stream.read_some(net::buffer(chunk), ec);
    out.append(chunk.data(), n);
  }
  return out;
}

std::size_t resident_bytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  // The second number in statm counts pages: 1000 pages of 4096 bytes give 4096000. If the file
  // cannot be read, the result is 0.
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

struct TestServer::Console {
  std::mutex mutex;
  std::vector<std::string> lines;
};

TestServer::TestServer(Tune tune, std::vector<Family> extra_families)
    : m_console(std::make_shared<Console>()) {
  std::random_device rd;
  m_dir = std::filesystem::temp_directory_path() /
          ("tevaro-test-" + std::to_string(getpid()) + "-" + std::to_string(rd()));
  std::filesystem::create_directories(m_dir);
  Settings settings;
  // Port 0 lets the system choose a free port; start() returns the real one.
  settings.port = 0;
  m_db = std::make_unique<TestDatabase>(m_dir);
  settings.db = m_db->location();
  settings.data_dir = m_dir;
  settings.web = m_dir / "web";
  settings.io_threads = 2;
  // Runs after the defaults, so a test can override any of them, and before the App is created
  // from them.
  if (tune) tune(settings);
  auto families = all_families();
  for (auto& f : extra_families) families.push_back(std::move(f));
  // The callback holds its own share of the console instead of `this`, so the lines and their
  // mutex live as long as the callback does.
  auto console = m_console;
  auto app = App::create(settings, std::move(families), [console](const std::string& line) {
    std::lock_guard lock(console->mutex);
    console->lines.push_back(line);
  });
  if (!app) {
    ADD_FAILURE() << "server did not start: " << app.error();
    return;
  }
  m_app = std::move(*app);
  auto port = m_app->start();
  if (!port) {
    ADD_FAILURE() << "server did not listen: " << port.error();
    return;
  }
  m_port = *port;
}

TestServer::~TestServer() {
  // The order matters: the server stops and is destroyed before its database is removed, and the
  // folder goes last. m_app is null when creation failed.
  if (m_app) m_app->stop();
  m_app.reset();
  m_db.reset();
  std::error_code ec;
  // The error_code form does not throw on a file system error, which would end the process if it
  // left a destructor.
  std::filesystem::remove_all(m_dir, ec);
}

std::vector<std::string> TestServer::console() const {
  std::lock_guard lock(m_console->mutex);
  // Returns a copy made under the lock, so the caller can go through it while the server adds
  // lines.
  return m_console->lines;
}

void TestServer::add_user(const std::string& name, const std::string& password,
                          const std::string& role, const std::string& second_factor_target) {
  auto added = m_app->store().write([&](store::Tx& tx) {
    return auth::add_user(tx, name, role, password, second_factor_target);
  });
  ASSERT_TRUE(added) << added.error();
}

// Adds the user directly, then logs in over HTTP. The login answer puts the session cookie into
// the client, so the returned copy sends it with later requests.
Client TestServer::logged_in_client(const std::string& name) {
  add_user(name, "correct horse", "Менеджер");
  Client c = client();
  auto answer = c.post("/api/Login", {{"Username", name}, {"Password", "correct horse"}});
  EXPECT_EQ(answer.status, 200) << answer.body;
  return c;
}

}  // namespace tevaro::testing
