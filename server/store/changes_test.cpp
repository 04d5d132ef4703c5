/*
 * Checks that the database itself numbers the rows of a versioned table. Each test opens a store
 * whose migration creates the drafts table, then calls version_rows before it looks at any
 * version. The first test writes through two stores on one database and collects the numbers
 * given; the second reads SQLite's plan for the listing query.
 */
#include "server/store/changes.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "server/store/documents.hpp"
#include "server/testing/database_test.hpp"

namespace tevaro::store {
namespace {

class RowVersions : public testing::DatabaseTest {
 protected:
  RowVersions() : DatabaseTest("tevaro-changes-") {}

  std::unique_ptr<Store> open() {
    auto store = Store::open(database->location(), kSchema);
    EXPECT_TRUE(store) << store.error();
    return store ? std::move(*store) : nullptr;
  }

  // Call it only after version_rows, which adds the column where it is missing.
  static std::map<std::int64_t, std::int64_t> versions(Store& store) {
    return store.read([](Connection& db) {
      std::map<std::int64_t, std::int64_t> out;
      auto s = db.query("SELECT id, row_version FROM drafts ORDER BY id");
      while (s.step()) out[s.integer(0)] = s.integer(1);
      return out;
    });
  }

  static void sql(Store& store, const std::string& statement) {
    store.write([&](Tx& tx) { tx.run(statement); });
  }

  const std::vector<Migration> kSchema = {
      {"t", 1, DocumentCollection::create_table_sql("drafts")},
  };
};

// Every write of a row, by whatever connection, gives it a number the table
// never gave before; rows written before the column existed hold 0.
TEST_F(RowVersions, EveryWriteOfARowGivesItANumberNeverGivenBefore) {
  auto store = open();
  sql(*store, "INSERT INTO drafts (doc, updated_at) VALUES ('{}', 'a'), ('{}', 'a'), ('{}', 'a')");
  // The three rows went in before any trigger existed, so they keep the column's default 0; the
  // missing table must be skipped without failing the call.
  version_rows(*store, {"drafts", "no_such_table"});
  version_rows(*store, {"drafts"});  // a second start changes nothing
  EXPECT_EQ(versions(*store), (std::map<std::int64_t, std::int64_t>{{1, 0}, {2, 0}, {3, 0}}));

  // A second server on the same database writes through its own connection.
  auto other = open();
  version_rows(*other, {"drafts"});
  std::set<std::int64_t> given;
  // Rereads the table and puts the number of each written row into the set, where a repeat fails.
  // Only the listed ids are checked, so each numbering write needs its own call.
  auto take = [&](const char* what, std::vector<std::int64_t> written) {
    auto now = versions(*store);
    for (auto id : written) {
      ASSERT_TRUE(now.count(id)) << what;
      EXPECT_GT(now[id], 0) << what;
      EXPECT_TRUE(given.insert(now[id]).second) << what << ": row " << id << " got a used number";
    }
  };
  sql(*store, "INSERT INTO drafts (doc, updated_at) VALUES ('{\"a\":1}', 'b')");
  take("an insert", {4});
  sql(*other, "UPDATE drafts SET doc = '{\"a\":2}' WHERE id = 4");
  take("an update by the other connection", {4});
  sql(*store, "UPDATE drafts SET doc = doc WHERE id = 1");
  take("an update that leaves the text as it was", {1});
  sql(*store, "UPDATE drafts SET updated_at = 'c'");
  take("one update of every row", {1, 2, 3, 4});
  // Were the old number to come back with the id, a reader holding that pair would take the new
  // row for the deleted one.
  store->write([](Tx& tx) {
    tx.run("DELETE FROM drafts WHERE id = 4");
    tx.run("INSERT INTO drafts (id, doc, updated_at) VALUES (4, '{}', 'd')");
  });
  take("a row deleted and another inserted under its id", {4});
  // The number 1 already went to row 4 at its insert, so keeping it would fail the set; the
  // trigger replaces it with 9.
  sql(*other, "UPDATE drafts SET doc = '{}', row_version = 1 WHERE id = 2");
  take("an update that set the version itself", {2});
  // What a rolled-back write numbered was never seen; the next one is new.
  auto third = versions(*store)[3];
  EXPECT_THROW(store->write([](Tx& tx) {
    tx.run("UPDATE drafts SET doc = '{\"lost\":1}' WHERE id = 3");
    throw std::runtime_error("rolled back");
  }),
               std::runtime_error);
  EXPECT_EQ(versions(*store)[3], third);
  // On SQLite the rollback undid the counter too, so this write takes 10 again; a PostgreSQL
  // sequence moves on to 11.
  sql(*store, "UPDATE drafts SET doc = '{\"kept\":1}' WHERE id = 3");
  take("the write after a rollback", {3});
  // Deleting numbers nothing and leaves the others as they were.
  auto before = versions(*store);
  sql(*store, "DELETE FROM drafts WHERE id = 1");
  before.erase(1);
  EXPECT_EQ(versions(*store), before);
}

TEST_F(RowVersions, SqliteListsTheVersionsFromTheCoveringIndex) {
  if (!testing::test_backend_location().empty()) GTEST_SKIP() << "SQLite's query plan";
  auto store = open();
  version_rows(*store, {"drafts"});
  store->read([](Connection& db) {
    for (bool newest_first : {false, true}) {
      auto s = db.query("EXPLAIN QUERY PLAN " + row_versions_sql("drafts", newest_first));
      // Column 3 of EXPLAIN QUERY PLAN holds the readable detail of each step.
      std::string plan;
      while (s.step()) plan += s.text(3) + "\n";
      EXPECT_NE(plan.find("COVERING INDEX drafts_row_versions"), std::string::npos) << plan;
      // A temporary B-tree would mean a sort; the index begins with id, so walking it forwards or
      // backwards gives both orders.
      EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    }
  });
}

}  // namespace
}  // namespace tevaro::store
