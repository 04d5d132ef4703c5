/*
 * Starts servers inside the test process, writes to them over HTTP or by SQL, and checks that each
 * kept list answers the very bytes that making it afresh from the database gives. A test usually
 * reads a list first so that an entry is kept, then writes, then reads again, because only an
 * entry made before the write can turn out stale. The expected bytes come from helpers that go
 * around the kept entries, and two decoders bring gzip and brotli answers back to plain bytes for
 * the comparison. The kept slots belong to the process and are found by list name, so servers
 * living in one test meet in the same slot.
 */
#include "server/http/list_cache.hpp"

#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <set>
#include <thread>

#include "server/http/compression.hpp"
#include "server/orders/order_rows.hpp"
#include "server/orders/test_fixture.hpp"
#include "server/reference/family.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::Client;
using testing::TestServer;

// Unpacks a single gzip member and fails the running test when it is damaged. A body cut short
// cannot pass: once inflate has no input left it returns Z_BUF_ERROR, the loop ends, and the final
// check misses Z_STREAM_END.
std::string gunzip(const std::string& packed) {
  z_stream z{};
  // 15 is zlib's largest window, and the added 16 makes it accept a gzip wrapper only. In this
  // mode zlib also checks the CRC-32 and the length in the trailer, so reaching the end of the
  // stream proves the sums that gzip_of combines from its blocks.
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
  std::string out;
  char chunk[65536];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    // avail_out is the part of the chunk left unused, so a body of 100000 bytes is appended as
    // 65536 and then 34464.
    out.append(chunk, sizeof chunk - z.avail_out);
  }
  inflateEnd(&z);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

// Has the whole input from the start, so a decoder that asks for more input has met a truncated
// stream. That result ends the loop just as an error does, and the success check then fails.
std::string unbrotli(const std::string& packed) {
  auto* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::string out;
  std::size_t in_left = packed.size();
  const auto* in = reinterpret_cast<const std::uint8_t*>(packed.data());
  BrotliDecoderResult rc = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::uint8_t chunk[65536];
    std::uint8_t* next = chunk;
    std::size_t out_left = sizeof chunk;
    // The decoder moves `in` and `in_left` forward itself; only the output chunk has to be set up
    // again for each round.
    rc = BrotliDecoderDecompressStream(state, &in_left, &in, &out_left, &next, nullptr);
    out.append(reinterpret_cast<char*>(chunk), sizeof chunk - out_left);
  }
  BrotliDecoderDestroyInstance(state);
  EXPECT_EQ(rc, BROTLI_DECODER_RESULT_SUCCESS);
  return out;
}

// Without `headers` the tests expect plain bytes back, and they use that answer as the reference
// for the compressed ones.
Answer get(Client& c, const std::string& path,
           std::vector<std::pair<std::string, std::string>> headers = {}) {
  return c.send("GET", path, {}, std::move(headers));
}

// Only the lineature differs between two of these, so it tells an edited record from the one
// before. The Cyrillic comment puts multi-byte UTF-8 into the list.
json anilox(int lineature) {
  return {{"lineature", lineature}, {"volume", 3.5}, {"quantity", 2}, {"comment", "вал"}};
}

// The list as made from the database now, without anything kept.
std::string made_now(TestServer& server, const reference::Collection& c) {
  return server.app().store().read(
      [&](store::Connection& db) { return reference::list_text(db, c); });
}

// The tag is a digest of the bytes and not of a change counter, so a list that returns to an
// earlier content must return to its earlier tag as well.
TEST(ListCache, KeptListChangesAfterACreateAnEditAndADelete) {
  TestServer server;
  Client c = server.logged_in_client();
  const std::string path = "/api/Aniloxes";
  // Read before any write, so that an entry for the empty list is already kept. Otherwise the read
  // after the create would build the first entry and could not show a stale one.
  auto first = get(c, path);
  ASSERT_EQ(first.status, 200);
  EXPECT_EQ(first.body, "[]");
  std::set<std::string> tags{first.header("ETag")};

  auto created = c.post(path, anilox(360));
  ASSERT_EQ(created.status, 201);
  auto id = created.json()["id"].get<std::int64_t>();
  auto one = "/api/Aniloxes/" + std::to_string(id);
  auto after_create = get(c, path);
  EXPECT_EQ(after_create.json().size(), 1u);

  auto edited = anilox(400);
  edited["id"] = id;
  ASSERT_EQ(c.send("PUT", one, edited.dump(), {{"Content-Type", "application/json"}}).status, 200);
  auto after_edit = get(c, path);
  EXPECT_EQ(after_edit.json()[0]["lineature"], 400);

  ASSERT_EQ(c.send("DELETE", one).status, 204);
  auto after_delete = get(c, path);
  EXPECT_EQ(after_delete.body, "[]");

  // With the first answer this makes four tags put into the set, for the contents empty, 360, 400
  // and empty again.
  for (const auto* answer : {&after_create, &after_edit, &after_delete}) {
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->header("Cache-Control"), "private, no-cache");
    tags.insert(answer->header("ETag"));
  }
  // "[]" twice: the same bytes carry the same tag.
  EXPECT_EQ(tags.size(), 3u);
  EXPECT_EQ(after_delete.header("ETag"), first.header("ETag"));
  EXPECT_EQ(after_delete.body, made_now(server, reference::aniloxes()));
}

TEST(ListCache, NotModifiedOnlyWhileTheListIsUnchanged) {
  TestServer server;
  Client c = server.logged_in_client();
  const std::string path = "/api/Aniloxes";
  ASSERT_EQ(c.post(path, anilox(360)).status, 201);
  auto held = get(c, path);
  std::string tag = held.header("ETag");
  ASSERT_FALSE(tag.empty());

  struct Case {
    const char* name;
    std::string if_none_match;
    int status;
  };
  // The cases follow none_match_names: it splits the header at commas, trims each item and drops a
  // leading W/ from both sides before comparing. So the second case passes over W/"0000" and
  // matches the next item, and substr(2), which leaves only the quoted hash, still matches. An
  // empty header yields no item at all.
  const Case unchanged[] = {
      {"its own tag", tag, 304},
      {"among others", "W/\"0000\", " + tag, 304},
      {"the strong form of the weak tag", tag.substr(2), 304},
      {"any", "*", 304},
      {"another tag", "W/\"0123456789abcdef\"", 200},
      {"empty", "", 200},
  };
  for (const auto& k : unchanged) {
    auto answer = get(c, path, {{"If-None-Match", k.if_none_match}});
    EXPECT_EQ(answer.status, k.status) << k.name;
    // respond sets the ETag before it decides on 304, so the tag comes back even though the body
    // does not.
    if (k.status == 304) {
      EXPECT_EQ(answer.body, "") << k.name;
      EXPECT_EQ(answer.header("ETag"), tag) << k.name;
    } else {
      EXPECT_EQ(answer.body, held.body) << k.name;
    }
  }

  ASSERT_EQ(c.post(path, anilox(500)).status, 201);
  // The tag held from before the write names bytes that are no longer the list, so the full answer
  // of two records is due, under a new tag.
  auto changed = get(c, path, {{"If-None-Match", tag}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_EQ(changed.json().size(), 2u);
  EXPECT_NE(changed.header("ETag"), tag);

  // Without a session nothing is told, not even that the list is unchanged.
  Client anonymous = server.client();
  EXPECT_EQ(get(anonymous, path, {{"If-None-Match", changed.header("ETag")}}).status, 401);
}

TEST(ListCache, WritesOfAnotherServerOnTheSameDatabaseAreSeen) {
  TestServer first;
  // The second server takes its database settings from the first, so it must be created after it;
  // as locals go in reverse order, it is also destroyed before it.
  TestServer second([&](Settings& s) { s.db = first.app().settings().db; });
  // One account serves both servers, since the second one looks it up in the same database.
  first.add_user("olena", "пароль-олени", "Менеджер");
  Client a = first.client();
  Client b = second.client();
  for (Client* c : {&a, &b}) {
    auto login = c->post("/api/Login", {{"Username", "olena"}, {"Password", "пароль-олени"}});
    ASSERT_EQ(login.status, 200) << login.body;
  }
  ASSERT_EQ(a.post("/api/Aniloxes", anilox(360)).status, 201);
  // Leaves an entry of one record kept. The next write goes through the other server, so only the
  // counters read from the database can show that this entry is out of date.
  auto before = get(b, "/api/Aniloxes");
  ASSERT_EQ(before.json().size(), 1u);
  ASSERT_EQ(a.post("/api/Aniloxes", anilox(500)).status, 201);
  EXPECT_EQ(get(b, "/api/Aniloxes").json().size(), 2u);

  // A write that no handler made (an admin's SQL) counts the same way.
  first.app().store().write([](store::Tx& tx) { tx.run("DELETE FROM aniloxes"); });
  EXPECT_EQ(get(b, "/api/Aniloxes").body, "[]");
  EXPECT_EQ(get(a, "/api/Aniloxes").body, "[]");
}

TEST(ListCache, ListsFollowTheRecordsTheirAnswersReadFrom) {
  TestServer server;
  Client c = server.logged_in_client();
  auto manager = c.post("/api/Employees", {{"name", "Олена Коваль"}, {"hourlyRate", 200}});
  ASSERT_EQ(manager.status, 201);
  auto manager_id = manager.json()["id"].get<std::int64_t>();
  ASSERT_EQ(c.post("/api/Clients", {{"name", "ТОВ «Мед»"}, {"managerId", manager_id}}).status, 201);
  // This read keeps the client list with the old manager name in it, which the rename below has to
  // make stale.
  EXPECT_EQ(get(c, "/api/Clients").json()[0]["managerName"], "Олена Коваль");

  json renamed = {{"id", manager_id}, {"name", "Олена Петренко"}, {"hourlyRate", 200}};
  // The rename is addressed to the employee and not to the client. The client list is made again
  // only because its sources name every table its answer reads, not just its own.
  ASSERT_EQ(c.send("PUT", "/api/Employees/" + std::to_string(manager_id), renamed.dump(),
                   {{"Content-Type", "application/json"}})
                .status,
            200);
  auto clients = get(c, "/api/Clients");
  EXPECT_EQ(clients.json()[0]["managerName"], "Олена Петренко");
  EXPECT_EQ(clients.body, made_now(server, reference::clients()));
  // One client reads its own manager.
  auto one = get(c, "/api/Clients/" + std::to_string(clients.json()[0]["id"].get<int>()));
  EXPECT_EQ(one.json()["managerName"], "Олена Петренко");
}

TEST(ListCache, CompressedAnswersUnpackToTheSameBytes) {
  TestServer server;
  Client c = server.logged_in_client();
  for (int i = 0; i < 40; ++i) ASSERT_EQ(c.post("/api/Aniloxes", anilox(100 + i)).status, 201);
  auto plain = get(c, "/api/Aniloxes");
  // Below kCompressFrom respond sends plain bytes without Vary, and the cases below would have no
  // compressed answer to check; 40 records must be enough to get past it.
  ASSERT_GE(plain.body.size(), http::kCompressFrom);
  EXPECT_EQ(plain.header("Content-Encoding"), "");
  EXPECT_EQ(plain.header("Vary"), "Accept-Encoding");

  struct Case {
    const char* accept;
    const char* coding;
  };
  // A coding with q=0 is refused, not merely ranked last. The first case expects brotli on the
  // very first request, whereas respond sends gzip meanwhile for a RowList whose brotli is not
  // made yet.
  const Case cases[] = {
      {"gzip, deflate, br", "br"},
      {"gzip", "gzip"},
      {"br;q=0, gzip", "gzip"},
      {"gzip;q=0", ""},
      {"identity", ""},
  };
  for (const auto& k : cases) {
    for (int twice = 0; twice < 2; ++twice) {  // made, then kept
      auto answer = get(c, "/api/Aniloxes", {{"Accept-Encoding", k.accept}});
      ASSERT_EQ(answer.status, 200) << k.accept;
      EXPECT_EQ(answer.header("Content-Encoding"), k.coding) << k.accept;
      // The tag is made from the plain bytes and is weak, so it stays the same in every coding and
      // a client can ask with it again whichever coding it took.
      EXPECT_EQ(answer.header("ETag"), plain.header("ETag")) << k.accept;
      std::string coding = k.coding;
      std::string body = coding == "gzip" ? gunzip(answer.body)
                         : coding == "br" ? unbrotli(answer.body)
                                          : answer.body;
      EXPECT_EQ(body, plain.body) << k.accept;
      if (!coding.empty()) {
        // Entry::in falls back to the plain bytes when a coding does not shrink them, so an answer
        // that names a coding has to be smaller.
        EXPECT_LT(answer.body.size(), plain.body.size()) << k.accept;
      }
    }
  }

  // Answers that are not kept lists are compressed as they go out.
  http::Response fresh = http::json(json::parse(plain.body));
  http::compress_answer(fresh, "gzip");
  EXPECT_EQ(gunzip(fresh.body), plain.body);
  http::Response small = http::text(400, "Некоректний запит");
  http::compress_answer(small, "gzip, br");
  // 33 bytes in UTF-8: a body this short goes out as it is, even to a client that takes both
  // codings.
  EXPECT_EQ(small.body, "Некоректний запит");
}

// The cold calculations as answered when every record is parsed and written
// again: newest first, without their snapshots.
std::string drafts_parsed(TestServer& server) {
  return server.app().store().read([](store::Connection& db) {
    auto all = store::DocumentCollection("cold_calculations").list(db);
    json out = json::array();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      // Erasing an absent key does nothing, which matters for the draft that a test rewrites by
      // SQL with an orderName alone.
      it->erase("jsonData");
      out.push_back(std::move(*it));
    }
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
  });
}

// The orders as answered when every record is parsed and written again.
std::string orders_parsed(TestServer& server) {
  // Shares neither the kept bytes nor the splicing with the list it is compared to, so a mistake
  // in either cannot appear on both sides.
  return server.app().store().read([](store::Connection& db) {
    json out = json::array();
    for (auto& doc : orders::load_orders(db)) out.push_back(orders::answer_form(std::move(doc)));
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
  });
}

// The orders list keeps each row's bytes and reads again only the rows whose
// version moved: after every kind of write (one row, read by its id; many,
// read in one pass) it must be the list made from scratch, under a new tag,
// and 304 only for the tag it has now.
TEST(ListCache, KeptOrdersAfterEachWriteAreTheListMadeAfresh) {
  TestServer server;
  server.add_user("olena", "пароль-олени", "Менеджер");
  Client c = server.client();
  // A second server on the same database, whose writes the first must see.
  TestServer second([&](Settings& s) { s.db = server.app().settings().db; });
  Client other = second.client();
  for (Client* client : {&c, &other}) {
    auto login = client->post("/api/Login", {{"Username", "olena"}, {"Password", "пароль-олени"}});
    ASSERT_EQ(login.status, 200) << login.body;
  }
  const std::string path = "/api/CalculatedOrders";
  std::vector<std::int64_t> ids;
  // Enough rows for several gzip blocks. With ids 1 to 40, id / 16 gives three: 1 to 15, 16 to 31
  // and 32 to 40, so a write to one row can leave the other blocks to be taken over.
  for (int i = 0; i < 40; ++i) {
    auto a = c.post(path, orders::test::order_body("ТОВ «Мед»", "Етикетка " + std::to_string(i)));
    ASSERT_EQ(a.status, 201) << a.body;
    ids.push_back(a.json()["id"].get<std::int64_t>());
  }
  auto& store = server.app().store();
  // Runs a statement past the handlers, so the list can learn of the write only from what the
  // database itself counts.
  auto sql = [&](const std::string& statement) {
    store.write([&](store::Tx& tx) { tx.run(statement); });
  };
  // Takes an order's place in the order of creation and gives its database id as text for a
  // statement.
  auto id = [&](int i) { return std::to_string(ids[i]); };
  struct Write {
    const char* name;
    std::function<void()> make;
  };
  // MAX(id) is worked out when the statement runs, so the same step can be repeated and takes the
  // next row each time.
  auto newest_deleted = [&] { sql("DELETE FROM orders WHERE id = (SELECT MAX(id) FROM orders)"); };
  auto oldest_deleted = [&] { sql("DELETE FROM orders WHERE id = (SELECT MIN(id) FROM orders)"); };
  // The writes form one history: each rebuild starts from the entry the write before it left, so
  // their order matters. They reach both ways of make_row_entry: at 40 rows up to five changed
  // ones are read by id, as 5 * 8 is not over 40, while with the six rows left for the last edits
  // 6 * 8 is over 6 and everything is read in one pass.
  std::vector<Write> writes = {
      {"a create",
       [&] { ASSERT_EQ(c.post(path, orders::test::order_body("ТОВ «Сир»", "Нова")).status, 201); }},
      {"an edit",
       [&] {
         ASSERT_EQ(
             orders::test::put(c, orders::test::order_path(ids[2], "approve?role=tech")).status,
             200);
       }},
      {"an edit through the second server",
       [&] {
         ASSERT_EQ(
             orders::test::put(other, orders::test::order_path(ids[7], "approve?role=fin")).status,
             200);
       }},
      {"a delete in the middle",
       [&] { ASSERT_EQ(c.send("DELETE", orders::test::order_path(ids[3])).status, 204); }},
      {"a write that leaves the text as it was",
       [&] { sql("UPDATE orders SET reserved = 1 WHERE id = " + id(4)); }},
      {"the newest deleted and a new one created (SQLite gives its id again)",
       [&] {
         // The orders are answered with rising ids, so the last element is the newest. When its id
         // is given out again, the id alone cannot tell the new row from the old one;
         // KeptRows::find compares the version too.
         auto all = get(c, path).json();
         ASSERT_EQ(c.send("DELETE", orders::test::order_path(all.back()["id"].get<std::int64_t>()))
                       .status,
                   204);
         ASSERT_EQ(c.post(path, orders::test::order_body("ТОВ «Сир»", "Замість")).status, 201);
       }},
      {"a row deleted and another inserted under its id in one write",
       [&] {
         // Both statements share one transaction, so no reader sees the table without this row.
         // The rebuild meets a known id in its usual place and must still not copy the old bytes.
         store.write([&](store::Tx& tx) {
           tx.run("DELETE FROM orders WHERE id = ?", ids[5]);
           tx.run(
               "INSERT INTO orders (id, doc, updated_at, order_number, status, client_key, "
               "name_key, plant_day, is_template, reserved) VALUES (?, "
               "'{\"orderName\":\"Підмінене\"}', "
               "'x', 'підмінене', 'Новий', '', '', '', 0, 0)",
               ids[5]);
         });
       }},
      {"a text not in the writer's form, by SQL",
       [&] {
         // The blanks in this text are ones a dump would not write, so the splice has to bring it
         // into the same form as parsing and writing it again, not paste it in.
         sql("UPDATE orders SET doc = '{ \"orderName\" : \"Вручну\", \"clientName\": \"X\" }' "
             "WHERE id = " +
             id(0));
       }},
      {"the first and the last deleted",
       [&] { sql("DELETE FROM orders WHERE id IN (" + id(0) + ", " + id(39) + ")"); }},
      {"the same text written again, every row", [&] { sql("UPDATE orders SET doc = doc"); }},
      {"half of the rows edited",
       [&] {
         sql("UPDATE orders SET doc = '{\"orderName\":\"Друга половина\"}' WHERE id > " + id(10));
       }},
      {"everything deleted", [&] { sql("DELETE FROM orders"); }},
  };
  // One at a time from either end, until whole blocks of the compressed
  // form are gone there: the blocks left are then the first or the last.
  auto tail = writes.end() - 3;
  // insert may move the vector's storage, so `tail` is taken anew from its result. The + 1 steps
  // past the new write, which keeps the three closing writes last.
  for (int i = 0; i < 16; ++i)
    tail = writes.insert(tail, {"the newest deleted", newest_deleted}) + 1;
  // 38 rows stand when the single deletes begin; the first 16 leave 22 and these leave six. With
  // ids from 1 those are 19 to 24, so the blocks 0 to 15 and 32 to 47 are gone and the middle one
  // is both first and last.
  for (int i = 0; i < 16; ++i)
    tail = writes.insert(tail, {"the oldest deleted", oldest_deleted}) + 1;
  auto held = get(c, path);
  ASSERT_EQ(held.body, orders_parsed(server));
  std::set<std::string> tags{held.header("ETag")};
  for (const Write& w : writes) {
    w.make();
    std::string fresh = orders_parsed(server);
    auto answer = get(c, path, {{"If-None-Match", held.header("ETag")}});
    // A write may move row versions and leave every byte as it was, as `SET doc = doc` does. The
    // tag is a digest of the rows' digests, so such a write must still be answered 304.
    bool same_bytes = fresh == held.body;
    EXPECT_EQ(answer.status, same_bytes ? 304 : 200) << w.name;
    if (!same_bytes) {
      EXPECT_EQ(answer.body, fresh) << w.name;
      EXPECT_TRUE(tags.insert(answer.header("ETag")).second) << w.name << ": a tag seen before";
      // Moves on only when the bytes changed, so the next round asks with the tag a real client
      // would be holding.
      held = answer;
    }
    // The entry was rebuilt by the request before this one; these reads check what is answered
    // from it once it is kept.
    EXPECT_EQ(get(c, path, {{"If-None-Match", held.header("ETag")}}).status, 304) << w.name;
    EXPECT_EQ(get(c, path).body, fresh) << w.name << ": kept";
    EXPECT_EQ(get(other, path).body, fresh) << w.name << ": on the second server";
    // Compressed, from blocks kept across the writes: one gzip member (the
    // decoder stops at the end of the first) of exactly these bytes.
    for (const char* accept : {"gzip", "gzip, deflate, br"}) {
      // The gzip requests matter for the later rounds too: RowWriter::finish takes blocks over
      // only from an entry whose blocks were made, and they are first made when a client asks for
      // gzip.
      auto packed = get(c, path, {{"Accept-Encoding", accept}});
      // With both codings accepted either may come, depending on whether the thread started by
      // pack_aside is done, so the body is unpacked by what the header says.
      std::string coding = packed.header("Content-Encoding");
      std::string body = coding == "gzip" ? gunzip(packed.body)
                         : coding == "br" ? unbrotli(packed.body)
                                          : packed.body;
      EXPECT_EQ(body, fresh) << w.name << ", " << accept << ": " << coding;
      // The list shrinks with the deletes, and once it is below kCompressFrom respond must send it
      // plain, down to the final "[]".
      EXPECT_EQ(coding.empty(), fresh.size() < http::kCompressFrom) << w.name << ", " << accept;
    }
  }
  EXPECT_EQ(held.body, "[]");
}

// A client that takes brotli gets gzip from the kept blocks until the brotli
// of the list as it is now has been made aside, then brotli.
TEST(ListCache, KeptOrdersGoOutInGzipUntilTheirBrotliIsMade) {
  TestServer server;
  Client c = server.logged_in_client();
  const std::string path = "/api/CalculatedOrders";
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(
        c.post(path, orders::test::order_body("ТОВ «Мед»", "Етикетка " + std::to_string(i))).status,
        201);
  const std::pair<std::string, std::string> both = {"Accept-Encoding", "gzip, br"};
  // No brotli exists yet, so this request starts it on another thread and is answered in gzip
  // without waiting for it.
  auto first = get(c, path, {both});
  EXPECT_EQ(first.header("Content-Encoding"), "gzip");
  std::string plain = get(c, path).body;
  EXPECT_EQ(gunzip(first.body), plain);
  Answer later;
  // Waits about two seconds at most, 200 times 10 ms. It has to keep asking rather than just
  // sleep: pack_aside gives up when another entry is being packed, and only a later request starts
  // it again.
  for (int i = 0; i < 200; ++i) {
    later = get(c, path, {both});
    if (later.header("Content-Encoding") == "br") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(later.header("Content-Encoding"), "br");
  EXPECT_EQ(unbrotli(later.body), plain);
  EXPECT_EQ(later.header("ETag"), first.header("ETag"));
  // Only gzip or brotli as the client takes them.
  EXPECT_EQ(get(c, path, {{"Accept-Encoding", "br"}}).header("Content-Encoding"), "br");
  EXPECT_EQ(get(c, path, {{"Accept-Encoding", "gzip"}}).header("Content-Encoding"), "gzip");
}

// The same for a list answered newest first.
TEST(ListCache, KeptDraftsNewestFirstAfterEachWriteAreTheListMadeAfresh) {
  TestServer server;
  Client c = server.logged_in_client();
  const std::string path = "/api/ColdCalculations";
  auto draft = [&](int i) {
    json body = {{"orderName", "Чернетка " + std::to_string(i)},
                 {"quantity", 1000 * i},
                 {"jsonData", "{\"width\":50}"}};
    auto a = c.post(path, body);
    // EXPECT and not ASSERT, since the ASSERT macros return without a value and cannot stand in a
    // lambda that returns the id.
    EXPECT_EQ(a.status, 201) << a.body;
    return a.json()["id"].get<std::int64_t>();
  };
  std::vector<std::int64_t> ids;
  // With 12 rows a single changed one is read by its id, as 1 * 8 is not over 12, and the others
  // are copied from the kept body.
  for (int i = 0; i < 12; ++i) ids.push_back(draft(i));
  auto sql = [&](const std::string& statement) {
    server.app().store().write([&](store::Tx& tx) { tx.run(statement); });
  };
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"a create", [&] { draft(100); }},
      {"a delete in the middle",
       [&] { ASSERT_EQ(c.send("DELETE", path + "/" + std::to_string(ids[6])).status, 204); }},
      {"an edit of the oldest",
       [&] {
         // The oldest draft stands last in this list, so KeptRows has to walk down the falling ids
         // through all the others before it reaches the row that changed.
         sql("UPDATE cold_calculations SET doc = '{\"orderName\":\"Змінена\"}' WHERE id = " +
             std::to_string(ids[0]));
       }},
      {"the newest deleted",
       [&] {
         // Takes away the first row of the kept body. Its id is greater than the first one looked
         // up, so KeptRows::find must step over it or no later row would match.
         sql("DELETE FROM cold_calculations WHERE id = (SELECT MAX(id) FROM cold_calculations)");
       }},
  };
  // This first read keeps the entry that the first write is then rebuilt from.
  EXPECT_EQ(get(c, path).body, drafts_parsed(server));
  for (const auto& [name, write] : writes) {
    write();
    EXPECT_EQ(get(c, path).body, drafts_parsed(server)) << name;
  }
}

// The kept rows of one database are never answered for another's rows of the
// same ids (tests run several servers in one process).
TEST(ListCache, KeptOrderRowsOfAnotherDatabaseAreNotTaken) {
  TestServer first;
  TestServer second;
  Client a = first.logged_in_client();
  Client b = second.logged_in_client();
  ASSERT_EQ(a.post("/api/CalculatedOrders", orders::test::order_body("ТОВ «Мед»", "Перше")).status,
            201);
  ASSERT_EQ(b.post("/api/CalculatedOrders", orders::test::order_body("ТОВ «Сир»", "Друге")).status,
            201);
  // Both servers use one slot, as it goes by list name, so each read finds the entry the other
  // server left. The second round repeats this once both lists have been made; make_row_entry must
  // drop the foreign entry each time, since equal ids and versions mean nothing across databases.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(get(a, "/api/CalculatedOrders").body, orders_parsed(first));
    EXPECT_EQ(get(b, "/api/CalculatedOrders").body, orders_parsed(second));
  }
  EXPECT_NE(get(a, "/api/CalculatedOrders").header("ETag"),
            get(b, "/api/CalculatedOrders").header("ETag"));
}

// Lists splice stored texts: the bytes must be what parsing every record and
// writing it again answered, on a whole demo plant.
TEST(ListCache, ListsOfTheDemoPlantAreTheBytesParsingWouldAnswer) {
  TestServer server([](Settings& s) { s.demo = true; });
  Client c = server.logged_in_client();
  auto& store = server.app().store();
  const reference::Collection* collections[] = {
      &reference::clients(),      &reference::materials(),       &reference::aniloxes(),
      &reference::raports(),      &reference::employees(),       &reference::machine_profiles(),
      &reference::working_dies(), &reference::calculated_dies(),
  };
  for (const auto* col : collections) {
    std::string parsed = store.read([&](store::Connection& db) {
      auto records = col->documents().list(db);
      // Done on the parsed records before they are written out, so that the fields it adds are
      // part of the expected bytes.
      if (col->decorate) col->decorate(db, records, false);
      return json(records).dump(-1, ' ', false, json::error_handler_t::replace);
    });
    auto answer = get(c, col->path);
    EXPECT_EQ(answer.body, parsed) << col->path;
    // Two empty lists would be equal as well and prove nothing about the splicing.
    EXPECT_GT(answer.json().size(), 0u) << col->path;
  }
  std::string orders = store.read([](store::Connection& db) {
    json out = json::array();
    for (auto& doc : orders::load_orders(db)) out.push_back(orders::answer_form(std::move(doc)));
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
  });
  auto answer = get(c, "/api/CalculatedOrders");
  EXPECT_EQ(answer.body, orders);
  EXPECT_GT(answer.json().size(), 0u);

  for (int i = 0; i < 3; ++i) {
    // ClientName is sent with a capital letter, so the comparison also covers a key that arrives
    // in the client's spelling.
    json draft = {{"orderName", "Чернетка " + std::to_string(i)},
                  {"quantity", 1000 * i},
                  {"jsonData", "{\"width\":50}"},
                  {"ClientName", "ТОВ «Мед»"}};
    ASSERT_EQ(c.post("/api/ColdCalculations", draft).status, 201);
  }
  std::string drafts = drafts_parsed(server);
  EXPECT_EQ(get(c, "/api/ColdCalculations").body, drafts);
}

}  // namespace
}  // namespace tevaro
