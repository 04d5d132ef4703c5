/*
 * Tests uploads and the portal mostly over HTTP against a running TestServer, and MultipartReader,
 * PortalTokens and shared_portal_key directly. The helpers share one form: multipart() builds the
 * body, upload() posts it with the matching boundary, and header_block() gives raw headers to
 * tests that write to a socket themselves. folder_names() then looks at the disk, since a refused
 * or broken upload must leave nothing there. The portal tests prepare data through a logged-in
 * client and then act through a second one without a session.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <thread>

#include "server/files/multipart.hpp"
#include "server/files/tokens.hpp"
#include "server/testing/test_database.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro::files {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;
using testing::Answer;
using testing::Client;
using testing::TestServer;

// Used by the body, the Content-Type header and the reader alike. In the body each delimiter puts
// two more hyphens before these 30 characters.
constexpr const char* kBoundary = "----tevaroTestBoundary7MA4YWxk";
constexpr const char* kSecret = "portal-secret-for-tests";

// The text fields come first and the file last. The closing delimiter takes 36 bytes: two hyphens,
// the 30 of the boundary, two hyphens and CRLF; tests that cut or insert near the end count on
// this. file_name goes in as it is, so quotes in it must already be escaped.
std::string multipart(const std::string& file_name, const std::string& content,
                      const std::string& field_name = "Етикетка") {
  std::string b = std::string("--") + kBoundary + "\r\n";
  std::string body;
  auto text = [&](const char* name, const std::string& value) {
    body += b + "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
  };
  text("clientName", "Молокозавод");
  text("orderNumber", "1024-7_Milk_label");
  text("fieldName", field_name);
  body += b + "Content-Disposition: form-data; name=\"file\"; filename=\"" + file_name +
          "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + content + "\r\n";
  body += std::string("--") + kBoundary + "--\r\n";
  return body;
}

Answer upload(Client& client, const std::string& body) {
  return client.send("POST", "/api/Files/upload/prepress", body,
                     {{"Content-Type", std::string("multipart/form-data; boundary=") + kBoundary}});
}

// The names in the file folder (stored and partial).
std::vector<std::string> folder_names(const TestServer& server) {
  std::vector<std::string> names;
  std::error_code ec;
  // With an error_code, a folder that does not exist gives an empty list instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(server.dir() / "files", ec))
    names.push_back(e.path().filename().string());
  return names;
}

// Each line in extra must bring its own CRLF; the one added last is the blank line that ends the
// headers. The cookie carries the client's session.
std::string header_block(const Client& client, const std::string& extra) {
  return "POST /api/Files/upload/prepress HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " +
         client.cookie() + "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary + "\r\n" +
         extra + "\r\n";
}

TEST(Uploads, StoredUnderGeneratedNamesWhateverTheClientCallsThem) {
  TestServer server;
  auto client = server.logged_in_client();
  // sent goes into the form unchanged and kept is the name expected back. Both kinds of slash cut
  // off a path, control bytes are dropped, and ".." leaves nothing usable, so it becomes "файл".
  // The NUL case states its length, 13, because a plain literal would end at the NUL.
  struct Case {
    std::string sent, kept;
  } cases[] = {
      {"../../etc/passwd", "passwd"},
      {"..\\..\\win.ini", "win.ini"},
      {"/abs/path/макет етикетки.pdf", "макет етикетки.pdf"},
      {std::string("bad\0name.html", 13), "badname.html"},
      {"..", "файл"},
      {"a\tb\x01\x7f.txt", "ab.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sent);
    auto a = upload(client, multipart(c.sent, "content of " + c.kept));
    ASSERT_EQ(a.status, 200) << a.body;
    auto j = a.json();
    EXPECT_EQ(j.value("fileName", ""), c.kept);
    std::string url = j.value("url", "");
    // rfind from position 0 can match only at the start, so this is a starts-with check.
    ASSERT_EQ(url.rfind("/api/Files/", 0), 0u) << url;
    auto got = client.get(url);
    EXPECT_EQ(got.status, 200);
    EXPECT_EQ(got.body, "content of " + c.kept);
  }
  // On disk nothing of the client's name or extension remains, just 32 lowercase hex digits.
  for (const auto& name : folder_names(server)) {
    SCOPED_TRACE(name);
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  // One file per case: no partial copies stay behind and no two uploads share a name.
  EXPECT_EQ(folder_names(server).size(), std::size(cases));
  // Nothing was written outside the folder.
  EXPECT_FALSE(std::filesystem::exists(server.dir() / "passwd"));
  EXPECT_FALSE(std::filesystem::exists(server.dir() / "files" / "passwd"));
}

TEST(Uploads, AnUploadedPageIsADownloadThatCannotRunAsOurOrigin) {
  TestServer server;
  auto client = server.logged_in_client();
  const std::string page = "<html><script>alert(document.cookie)</script></html>";
  // The quotes travel escaped, so the name the server reads is звіт "1".html.
  auto a = upload(client, multipart("звіт \\\"1\\\".html", page));
  ASSERT_EQ(a.status, 200) << a.body;
  auto got = client.get(a.json().value("url", ""));
  ASSERT_EQ(got.status, 200);
  EXPECT_EQ(got.body, page);
  EXPECT_EQ(got.header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(got.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(got.header("Content-Security-Policy").rfind("sandbox", 0), 0u);
  std::string disposition = got.header("Content-Disposition");
  EXPECT_EQ(disposition.rfind("attachment;", 0), 0u) << disposition;
  // Four two-byte letters give eight underscores and each quote gives one; the space and the digit
  // stay.
  EXPECT_NE(disposition.find("filename=\"________ _1_.html\""), std::string::npos) << disposition;
  // The same name in full: two %XX groups per letter, %20 for the space and %22 for each quote.
  EXPECT_NE(disposition.find("filename*=UTF-8''%D0%B7%D0%B2%D1%96%D1%82%20%221%22.html"),
            std::string::npos)
      << disposition;

  // Only for a session: neither the upload nor the file without one.
  auto anonymous = server.client();
  EXPECT_EQ(anonymous.get(a.json().value("url", "")).status, 401);
  EXPECT_EQ(upload(anonymous, multipart("x.txt", "x")).status, 401);
  // Ids are checked before anything is looked up.
  for (const char* bad : {"/api/Files/..%2f..%2ft.db",
                          "/api/Files/0123456789abcdef0123456789abcdeF", "/api/Files/t.db"}) {
    // The second id has the right length of 32 and fails only for its capital F.
    SCOPED_TRACE(bad);
    EXPECT_EQ(client.get(bad).status, 404);
  }
}

TEST(Uploads, MalformedFormsAreRefusedAndLeaveNothing) {
  TestServer server;
  auto client = server.logged_in_client();
  // Correctly closed, but with no file part in it.
  std::string no_file = std::string("--") + kBoundary +
                        "\r\nContent-Disposition: form-data; name=\"clientName\"\r\n\r\nX\r\n--" +
                        kBoundary + "--\r\n";
  std::string unterminated = multipart("a.txt", "abc");
  // Removes the last CRLF, the two hyphens and six characters of the boundary, so the closing
  // delimiter never completes.
  unterminated.resize(unterminated.size() - 10);
  std::string two_files = multipart("a.txt", "a");
  // 30 for the boundary and 6 for hyphens and CRLF lead back to the start of the closing
  // delimiter. The second file goes in before it, so the form is well formed and wrong only in
  // having two files.
  two_files.insert(
      two_files.size() - std::strlen(kBoundary) - 6,
      std::string("--") + kBoundary +
          "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"b\"\r\n\r\nb\r\n");
  for (const auto& body : {no_file, unterminated, two_files}) {
    EXPECT_EQ(upload(client, body).status, 400);
  }
  EXPECT_EQ(
      client
          .send("POST", "/api/Files/upload/prepress", "{}", {{"Content-Type", "application/json"}})
          .status,
      415);
  // Two of the bodies begin with a good file part, so this also shows that bytes already received
  // are discarded.
  EXPECT_TRUE(folder_names(server).empty());
}

TEST(Uploads, ThreeHundredMebibytesAreRefusedWithoutTheServerGrowing) {
  TestServer server;
  auto client = server.logged_in_client();
  // Declared up front: refused before a byte of the body is read.
  std::string declared = testing::raw_exchange(
      server.port(),
      header_block(client, "Content-Length: " + std::to_string(300u << 20) + "\r\n"));
  EXPECT_NE(declared.find("413"), std::string::npos) << declared.substr(0, 200);
  EXPECT_NE(declared.find("Файл завеликий: не більше 256 МБ"), std::string::npos);

  // Chunked, so the server only learns the size by reading: it must stream
  // the body to disk and stop at the limit.
  std::size_t before = testing::resident_bytes();
  std::atomic<bool> sending{true};
  // Starts at before, so peak - before cannot wrap below zero if memory shrinks.
  std::atomic<std::size_t> peak{before};
  // Destroying a thread that was not joined ends the process, so no ASSERT, which returns early on
  // failure, may stand between here and join().
  std::thread sampler([&] {
    while (sending) {
      std::size_t now = testing::resident_bytes();
      // Comparing and storing in two steps is enough because no other thread writes peak.
      if (now > peak) peak = now;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  net::io_context ioc;
  beast::tcp_stream stream(ioc);
  stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
  beast::error_code ec;
  // From here errors go into ec: the server may answer and close while the body is still being
  // sent, and that should end the loop, not throw.
  net::write(stream, net::buffer(header_block(client, "Transfer-Encoding: chunked\r\n")), ec);
  std::string start =
      std::string("--") + kBoundary +
      "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.tif\"\r\n\r\n";
  // One HTTP chunk is the length in hex, CRLF, the data and CRLF; for 1 MiB the length line reads
  // 100000.
  auto chunk = [](std::string_view data) {
    char size[32];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return std::string(size) + std::string(data) + "\r\n";
  };
  net::write(stream, net::buffer(chunk(start)), ec);
  const std::string mebibyte = chunk(std::string(1u << 20, 'x'));
  std::size_t sent = 0;
  // No empty chunk ever ends the body, so the answer has to come from the limit and not from a
  // finished request.
  for (; sent < 300 && !ec; ++sent) net::write(stream, net::buffer(mebibyte), ec);
  std::string answer;
  std::array<char, 4096> buf{};
  stream.expires_after(std::chrono::seconds(10));
  // Reads until the connection closes or fails, keeping what arrived before that.
  while (true) {
    beast::error_code read_ec;
    std::size_t n = stream.read_some(net::buffer(buf), read_ec);
    answer.append(buf.data(), n);
    if (read_ec) break;
  }
  // Must be cleared before join(), as the sampler loops until it sees this.
  sending = false;
  sampler.join();
  EXPECT_NE(answer.find("413"), std::string::npos) << answer.substr(0, 200);
  // A much smaller count would mean the server stopped reading long before the limit. The write
  // that fails is counted too.
  EXPECT_GE(sent, 256u);
  RecordProperty("resident_growth_kib", static_cast<int>((peak - before) >> 10));
  // The 8 MiB also have to cover the test's own 1 MiB chunk, which is allocated after before was
  // measured.
  EXPECT_LT(peak - before, 8u << 20) << "grew by " << ((peak - before) >> 20) << " MiB";
  EXPECT_TRUE(folder_names(server).empty());
}

TEST(Uploads, AnUploadThatEndsEarlyLeavesNoFile) {
  TestServer server;
  auto client = server.logged_in_client();
  // Half of this is about 100,000 bytes, which ends inside the file part, well past the text
  // fields.
  std::string body = multipart("half.pdf", std::string(200000, 'p'));
  {
    // Leaving this block destroys the stream and closes the connection with half of the promised
    // Content-Length unsent.
    net::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), server.port()));
    std::string head =
        header_block(client, "Content-Length: " + std::to_string(body.size()) + "\r\n");
    net::write(stream, net::buffer(head + body.substr(0, body.size() / 2)));
    // Wait until the server has begun the partial file, then go away.
    for (int i = 0; i < 2000 && folder_names(server).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The wait lasts at most 2000 times 5 ms, ten seconds. The one name must be the partial file,
    // since the form cannot have finished.
    EXPECT_EQ(folder_names(server).size(), 1u);
  }
  // The server removes the file only once it notices the closed connection, so this has to wait as
  // well.
  for (int i = 0; i < 2000 && !folder_names(server).empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(folder_names(server).empty());
  // The row is checked apart from the folder, as the two are written in separate steps.
  auto rows = server.app().store().read([](store::Connection& db) {
    auto s = db.query("SELECT count(*) FROM stored_files");
    s.step();
    return s.integer(0);
  });
  EXPECT_EQ(rows, 0);
}

TEST(MultipartReader, GivesTheSameBytesHoweverTheBodyIsCut) {
  std::string content;
  // Each repeat starts like a delimiter, with CRLF and two hyphens, and then differs, as in
  // "--0-". The reader must hand such bytes on as content even when a cut falls in the middle of
  // them.
  for (int i = 0; i < 5000; ++i) content += "\r\n--" + std::to_string(i % 97) + "-";
  std::string body = multipart("f.bin", content);
  // Pieces of one byte split every delimiter; 1 MiB is more than the whole body, which then
  // arrives in a single call.
  for (std::size_t piece : {1u, 3u, 7u, 64u, 4096u, 1u << 20}) {
    SCOPED_TRACE(piece);
    std::string file, field_names;
    MultipartReader reader(kBoundary, {[&](const PartHeader& p) -> std::optional<Refusal> {
                                         // A star marks a part that has a filename, so the list
                                         // shows both the order of the parts and which one was the
                                         // file.
                                         field_names += p.name + (p.filename ? "*" : "") + ",";
                                         return std::nullopt;
                                       },
                                       [&](std::string_view b) -> std::optional<Refusal> {
                                         // Bytes count only once "file*" is in the list. The file
                                         // is the last part, so the text values before it stay
                                         // out.
                                         if (field_names.back() == ',' &&
                                             field_names.find("file*") != std::string::npos)
                                           file.append(b);
                                         return std::nullopt;
                                       },
                                       [] { return std::optional<Refusal>{}; }});
    // feed() returns a refusal or nothing, and substr shortens the last piece by itself.
    for (std::size_t at = 0; at < body.size(); at += piece)
      ASSERT_FALSE(reader.feed(std::string_view(body).substr(at, piece)));
    EXPECT_TRUE(reader.complete());
    EXPECT_EQ(field_names, "clientName,orderNumber,fieldName,file*,");
    EXPECT_EQ(file, content);
  }
}

TEST(PortalTokens, ValidUntilTheyExpireAndNeverForged) {
  // Each gets a key of its own, which is why a token issued by other must fail below.
  PortalTokens tokens, other;
  const std::int64_t now = 1'800'000'000;
  std::string t = tokens.issue(now);
  EXPECT_TRUE(tokens.valid(t, now));
  EXPECT_TRUE(tokens.valid(t, now + PortalTokens::kLifetimeSeconds - 1));
  // The end is exclusive: a token is good up to one second before its expiry and refused at the
  // expiry itself.
  EXPECT_FALSE(tokens.valid(t, now + PortalTokens::kLifetimeSeconds));
  // Puts a different expiry in front of the old signature, which no longer fits it.
  std::string later_expiry = std::to_string(now + 86400) + t.substr(t.find('.'));
  std::string flipped = t;
  flipped.back() = flipped.back() == '0' ? '1' : '0';
  // Besides the two above: a token from another key, empty text, a lone dot, one character too
  // many, one too few, and an expiry that is not a number.
  for (const std::string& forged :
       {later_expiry, flipped, other.issue(now), std::string(), std::string("."), t + "0",
        t.substr(0, t.size() - 1), std::string("abc.") + t.substr(t.find('.') + 1)}) {
    SCOPED_TRACE(forged);
    EXPECT_FALSE(tokens.valid(forged, now));
  }
}

TEST(PortalTokens, ServersStartingAtOnceAgreeOnOneKeptKey) {
  auto dir =
      std::filesystem::temp_directory_path() / ("tevaro-portal-key-" + std::to_string(::getpid()));
  // The process id keeps parallel runs apart; clearing first removes what an aborted run with the
  // same id left.
  std::filesystem::remove_all(dir);
  {
    // Declared in an inner block together with the stores, so they are closed before the folder is
    // deleted at the end.
    tevaro::testing::TestDatabase database(dir);
    const std::vector<store::Migration> schema = {{"files", 1, kPortalKeySchema}};
    // Each store stands for a server of its own, all asking at once.
    std::vector<std::unique_ptr<store::Store>> servers;
    for (int i = 0; i < 6; ++i) {
      auto opened = store::Store::open(database.location(), schema);
      ASSERT_TRUE(opened) << opened.error();
      servers.push_back(std::move(*opened));
    }
    // Sized before the threads start, so each writes its own element and the vector does not move
    // under them.
    std::vector<PortalKey> keys(servers.size());
    std::vector<std::thread> threads;
    // i is captured by value because the loop goes on changing it while the threads run.
    for (std::size_t i = 0; i < servers.size(); ++i)
      threads.emplace_back([&, i] { keys[i] = shared_portal_key(*servers[i]); });
    for (auto& t : threads) t.join();
    for (const auto& key : keys) EXPECT_EQ(key, keys[0]);
    EXPECT_NE(keys[0], PortalKey{});
    const std::int64_t now = 1'800'000'000;
    // A token issued by one server is accepted by another.
    EXPECT_TRUE(PortalTokens(keys[5]).valid(PortalTokens(keys[0]).issue(now), now));

    servers.resize(1);
    auto reopened = store::Store::open(database.location(), schema);
    ASSERT_TRUE(reopened) << reopened.error();
    EXPECT_EQ(shared_portal_key(**reopened), keys[0]) << "a restart keeps the links open";

    // A damaged key must raise an error. Replacing it with a new one would void tokens that are
    // already out.
    servers[0]->write(
        [](store::Tx& tx) { tx.run("UPDATE signing_keys SET key_hex = 'not a key'"); });
    EXPECT_THROW(shared_portal_key(*servers[0]), std::runtime_error);
  }
  std::filesystem::remove_all(dir);
}

TEST(Portal, TokenForTheSecretOpensTheListAndItsFiles) {
  TestServer server([](Settings& s) { s.portal_secret = kSecret; });
  auto client = server.logged_in_client();
  auto up = upload(client, multipart("label.pdf", "%PDF-1.4 label"));
  std::string url = up.json().value("url", "");
  auto order =
      client.post("/api/CalculatedOrders",
                  {{"clientName", "Молокозавод"}, {"orderName", "Milk label"}, {"quantity", 1000}});
  ASSERT_EQ(order.status, 201) << order.body;
  std::string id = std::to_string(order.json().value("id", 0));
  // The label points to our own upload and the die to an outside address, so both branches of
  // portal_orders are used.
  ASSERT_EQ(client
                .send("PUT", "/api/CalculatedOrders/" + id + "/prepress-files",
                      nlohmann::json{{"FileAddressLabel", url},
                                     {"FileAddressDie", "https://example.org/die.pdf"}}
                          .dump(),
                      {{"Content-Type", "application/json"}})
                .status,
            200);

  // The route needs a session as well as the secret: a wrong secret with a session gives 409, the
  // right one without a session 401.
  EXPECT_EQ(client.post("/api/Files/generate-auth-token", {{"Secret", "wrong"}}).status, 409);
  EXPECT_EQ(server.client().post("/api/Files/generate-auth-token", {{"Secret", kSecret}}).status,
            401);
  auto issued = client.post("/api/Files/generate-auth-token", {{"Secret", kSecret}});
  ASSERT_EQ(issued.status, 200) << issued.body;
  std::string token = issued.json().value("token", "");

  auto portal = server.client();  // the designer: no session of the plant
  auto page = portal.get("/prepress/?token=" + token);
  EXPECT_EQ(page.status, 200);
  EXPECT_NE(page.body.find("Веб-портал препресу"), std::string::npos);
  EXPECT_EQ(page.header("Content-Security-Policy").find("'unsafe"), std::string::npos);
  auto list = portal.get("/prepress/api/orders?token=" + token);
  ASSERT_EQ(list.status, 200) << list.body;
  auto orders = list.json()["orders"];
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]["orderName"], "Milk label");
  ASSERT_EQ(orders[0]["files"].size(), 2u);
  // The die comes first because kAddresses lists it first, although the request named the label
  // first.
  EXPECT_EQ(orders[0]["files"][0]["link"], "https://example.org/die.pdf");
  EXPECT_EQ(orders[0]["files"][1]["label"], "Етикетка");
  EXPECT_EQ(orders[0]["files"][1]["fileName"], "label.pdf");
  std::string file_id = orders[0]["files"][1]["fileId"];
  auto file = portal.get("/prepress/files/" + file_id + "?token=" + token);
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, "%PDF-1.4 label");
  EXPECT_EQ(file.header("Content-Disposition").rfind("attachment;", 0), 0u);

  // The token is never written to the request log.
  for (const auto& line : server.console()) EXPECT_EQ(line.find(token), std::string::npos) << line;

  // Changes just the last character, so the expiry and the length stay right and only the
  // signature is wrong.
  std::string forged = token;
  forged.back() = forged.back() == 'a' ? 'b' : 'a';
  for (const std::string& bad : {forged, std::string(), std::string("123.abc")}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(portal.get("/prepress/api/orders?token=" + bad).status, 401);
    EXPECT_EQ(portal.get("/prepress/files/" + file_id + "?token=" + bad).status, 401);
  }
  // Moves the server's clock past the token's lifetime without sleeping. It comes last because the
  // token is of no use afterwards.
  server.app().clock().advance(std::chrono::minutes(15));
  EXPECT_EQ(portal.get("/prepress/api/orders?token=" + token).status, 401);
}

TEST(Portal, WithoutAServerSecretNoTokenIsGiven) {
  TestServer server;
  auto client = server.logged_in_client();
  auto a = client.post("/api/Files/generate-auth-token", {{"Secret", ""}});
  EXPECT_EQ(a.status, 409);
  // A wrong secret also gives 409, so the text is what shows that the missing setting was the
  // reason, not a failed comparison.
  EXPECT_EQ(a.body, "Секрет веб-порталу не налаштовано на сервері");
}

TEST(Portal, ThePlanningPasswordOpensThePortal) {
  TestServer server;
  auto client = server.logged_in_client();
  ASSERT_EQ(client
                .send("PUT", "/api/Settings/PrepressPortalPassword", R"({"Value":"designer-pw"})",
                      {{"Content-Type", "application/json"}})
                .status,
            204);
  auto portal = server.client();
  // This wrong guess does not add to the five below, because the login that succeeds next clears
  // the count.
  EXPECT_EQ(portal.post("/prepress/api/login", {{"Password", "wrong-pw"}}).status, 401);
  auto in = portal.post("/prepress/api/login", {{"Password", "designer-pw"}});
  ASSERT_EQ(in.status, 200) << in.body;
  EXPECT_EQ(portal.get("/prepress/api/orders?token=" + in.json().value("token", "")).status, 200);
  // Guessing is throttled: after five wrong ones even the right password waits.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(portal.post("/prepress/api/login", {{"Password", "guess"}}).status, 401);
  // The requests share one remote address and so one count; 429 instead of 200 shows that the
  // throttle decides before the password does.
  EXPECT_EQ(portal.post("/prepress/api/login", {{"Password", "designer-pw"}}).status, 429);
}

}  // namespace
}  // namespace tevaro::files
