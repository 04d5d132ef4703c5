// The streamed body path and answers sent from a file, through a real server.
#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <fstream>
#include <thread>

#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using testing::TestServer;

// Counters written on the server's threads and read by the test, hence atomic. The sinks and the
// handler hold references to them, so each test declares its Seen before the server, which is then
// destroyed first.
struct Seen {
  std::atomic<std::size_t> bytes{0}, largest_piece{0}, sinks_alive{0}, handled{0};
};

// Keeps no bytes, only counts them. The constructor and destructor keep sinks_alive in step, so a
// sink that is never released shows up as a nonzero count.
class CountingSink final : public http::BodySink {
 public:
  explicit CountingSink(Seen& seen) : m_seen(seen) { ++m_seen.sinks_alive; }
  ~CountingSink() override { --m_seen.sinks_alive; }
  // nullopt lets the upload go on; a Response ends it with that answer. The piece is counted
  // before it is searched, so refused bytes are in the total too.
  std::optional<http::Response> write(std::string_view bytes) override {
    m_seen.bytes += bytes.size();
    if (bytes.size() > m_seen.largest_piece) m_seen.largest_piece = bytes.size();
    if (bytes.find('!') != std::string_view::npos) return http::text(422, "Знак оклику не приймається");
    return std::nullopt;
  }

 private:
  Seen& m_seen;
};

Family counting_family(Seen& seen, const std::filesystem::path& file) {
  Family f;
  f.name = "counting";
  f.install = [&seen, file](Context& ctx) {
    http::RouteOptions streamed;
    // 8 MiB is above the default body limit of 1 MiB, so the 5 MiB upload below passes only
    // through the route's own limit, and 9 MiB exceeds it.
    streamed.body_limit = 8u << 20;
    streamed.too_large_text = "Забагато для лічильника";
    streamed.stream = [&seen](const http::Request&) { return std::make_unique<CountingSink>(seen); };
    ctx.router.add(
        "POST", "/api/Count",
        [&seen](http::Request& r) {
          // Rises only when a request gets as far as its handler, which lets the tests tell a
          // refused or broken upload from a finished one.
          ++seen.handled;
          return http::json({{"held", r.body.size()}, {"streamed", r.streamed != nullptr}});
        },
        streamed);
    ctx.router.add("GET", "/api/Sheet", [file](http::Request&) {
      http::Response r;
      r.content_type = "application/octet-stream";
      // Only the path is handed over; the handler does not read the file.
      r.file = file;
      return r;
    });
  };
  return f;
}

std::string exchange_from(std::uint16_t port, const std::string& bytes) {
  return testing::raw_exchange(port, bytes, std::chrono::milliseconds(5000));
}

TEST(StreamedBody, ReachesTheSinkInPiecesAndNeverTheRequest) {
  Seen seen;
  TestServer server({}, {counting_family(seen, {})});
  auto client = server.logged_in_client();
  std::string body(5u << 20, 'a');
  auto a = client.send("POST", "/api/Count", body, {{"Content-Type", "text/plain"}});
  ASSERT_EQ(a.status, 200) << a.body;
  // The handler sees an empty body and a non-null `streamed`: the data went to the sink alone.
  EXPECT_EQ(a.json(), nlohmann::json({{"held", 0}, {"streamed", true}}));
  EXPECT_EQ(seen.bytes, body.size());
  // With pieces of at most 65536 bytes, 5 MiB takes at least 80 writes.
  EXPECT_LE(seen.largest_piece, 64u * 1024);

  // Chunked, then a refusal by the sink, then one over the route's limit.
  seen.bytes = 0;
  // Ends with the blank line after the headers, so each request below only appends its chunks.
  std::string head = "POST /api/Count HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + client.cookie() +
                     "\r\nTransfer-Encoding: chunked\r\n\r\n";
  // Five and six bytes make 11; the chunk sizes and line breaks must not reach the sink.
  std::string chunked = exchange_from(server.port(), head + "5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n");
  EXPECT_NE(chunked.find("200 OK"), std::string::npos) << chunked;
  EXPECT_EQ(seen.bytes, 11u);
  std::string refused = exchange_from(server.port(), head + "3\r\nno!\r\n0\r\n\r\n");
  EXPECT_NE(refused.find("422"), std::string::npos) << refused;
  EXPECT_NE(refused.find("Знак оклику не приймається"), std::string::npos);
  // Only the headers are sent, declaring 9437184 bytes, so the refusal has to come from the
  // declared length without waiting for a body.
  std::string too_big = exchange_from(
      server.port(), "POST /api/Count HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + client.cookie() +
                         "\r\nContent-Length: " + std::to_string(9u << 20) + "\r\n\r\n");
  EXPECT_NE(too_big.find("413"), std::string::npos) << too_big;
  EXPECT_NE(too_big.find("Забагато для лічильника"), std::string::npos);
  // The 5 MiB upload and the first chunked one were handled; the 422 and the 413 never reached the
  // handler.
  EXPECT_EQ(seen.handled, 2u);
  EXPECT_EQ(seen.sinks_alive, 0u);
  // Without a session nothing is streamed anywhere.
  EXPECT_EQ(server.client().send("POST", "/api/Count", "abc").status, 401);
  EXPECT_EQ(seen.handled, 2u);
}

TEST(StreamedBody, AClientThatLeavesMidwayDropsTheSinkUnhandled) {
  Seen seen;
  TestServer server({}, {counting_family(seen, {})});
  auto client = server.logged_in_client();
  {
    net::io_context ioc;
    // Lives in this inner block so that leaving it closes the socket, which is the client going
    // away.
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
    // Declares 100000 bytes but sends 1000, so the server is left waiting for the rest.
    net::write(stream, net::buffer("POST /api/Count HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " +
                                   client.cookie() + "\r\nContent-Length: 100000\r\n\r\n" +
                                   std::string(1000, 'a')));
    // Waits up to about 10 s for the bytes to arrive; checking at once could come before the sink
    // exists.
    for (int i = 0; i < 2000 && seen.bytes < 1000; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(seen.sinks_alive, 1u);
  }
  // The server notices the closed connection in its own time, so the count is polled again.
  for (int i = 0; i < 2000 && seen.sinks_alive > 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(seen.sinks_alive, 0u);
  EXPECT_EQ(seen.handled, 0u);
}

TEST(FileAnswer, IsSentFromDiskAndTheConnectionStaysUsable) {
  Seen seen;
  // The process id keeps test runs going on at the same time from sharing the file.
  auto file = std::filesystem::temp_directory_path() / ("tevaro-sheet-" + std::to_string(getpid()));
  std::string content;
  // 300000 digits, so a piece lost or sent twice changes the length and fails the comparison.
  for (int i = 0; i < 300000; ++i) content += std::to_string(i % 10);
  std::ofstream(file, std::ios::binary) << content;
  TestServer server({}, {counting_family(seen, file)});
  auto client = server.logged_in_client();
  auto a = client.get("/api/Sheet");
  EXPECT_EQ(a.status, 200);
  EXPECT_EQ(a.body, content);
  EXPECT_EQ(a.header("X-Content-Type-Options"), "nosniff");
  // Two requests on one connection: the second is answered after the file.
  std::string get = "GET /api/Sheet HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + client.cookie() + "\r\n\r\n";
  // Both requests go out together, so the second is already waiting while the file is being sent.
  std::string both = exchange_from(server.port(), get + get);
  // The file holds only digits, so a status line cannot be found inside it. If the first search
  // fails, first + 1 wraps to 0 and the second fails too.
  std::size_t first = both.find("HTTP/1.1 200"), second = both.find("HTTP/1.1 200", first + 1);
  EXPECT_NE(second, std::string::npos);
  std::filesystem::remove(file);
  // The file is gone by now, yet the answer is 401: the session is checked before the handler
  // runs.
  EXPECT_EQ(server.client().get("/api/Sheet").status, 401);
}

}  // namespace
}  // namespace tevaro
