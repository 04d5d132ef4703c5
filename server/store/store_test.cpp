/*
 * Checks Store and DocumentCollection against a real database, which is a SQLite file or a fresh
 * PostgreSQL database depending on the environment. Most tests open a store with the one-step
 * clients schema, change data through write and look at the result in a separate read, so they see
 * what was committed. Failures are checked by what remains afterwards as well as by the exception
 * thrown.
 */
#include "server/store/store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "server/store/documents.hpp"
#include "server/testing/database_test.hpp"

namespace tevaro::store {
namespace {

// The base class makes a new folder and database for each test, so a test may rely on empty tables
// and may open the same location more than once.
class StoreTest : public testing::DatabaseTest {
 protected:
  StoreTest() : DatabaseTest("tevaro-store-") {}

  std::unique_ptr<Store> open(const std::vector<Migration>& migrations) {
    auto store = Store::open(database->location(), migrations);
    // The text after << is evaluated only when the check fails, so error() is not asked of a good
    // result.
    EXPECT_TRUE(store) << store.error();
    return store ? std::move(*store) : nullptr;
  }
};

const std::vector<Migration> kClients = {
    {"reference", 1, DocumentCollection::create_table_sql("clients")},
};

TEST_F(StoreTest, MigrationsRunOnceAndLaterStepsApplyToAnExistingDatabase) {
  {
    // The inner scope closes the first store, so the second open below meets an existing database,
    // as a restarted server would.
    auto store = open(kClients);
    EXPECT_TRUE(store->created_fresh());
  }
  auto more = kClients;
  more.push_back({"reference", 2, "ALTER TABLE clients ADD COLUMN name TEXT"});
  auto store = open(more);
  EXPECT_FALSE(store->created_fresh());
  auto steps = store->read([](Connection& db) {
    auto s = db.query("SELECT COUNT(*) FROM schema_migrations WHERE family = 'reference'");
    s.step();
    return s.integer(0);
  });
  // One row for each step: step 1 was recorded by the first open and was not recorded again by the
  // second, which added step 2.
  EXPECT_EQ(steps, 2);
}

TEST_F(StoreTest, FailedWriteLeavesNothingBehind) {
  auto store = open(kClients);
  DocumentCollection clients("clients");
  // The insert succeeds before the throw, so an empty list afterwards proves the rollback. Store
  // rethrows what the function threw, so the type arrives unchanged.
  EXPECT_THROW(store->write([&](Tx& tx) {
    clients.create(tx, {{"name", "ТОВ Етикетка"}});
    throw std::runtime_error("second step failed");
  }),
               std::runtime_error);
  EXPECT_TRUE(store->read([&](Connection& db) { return clients.list(db); }).empty());
}

TEST_F(StoreTest, DocumentsKeepUnknownKeysAndTakeServerIds) {
  auto store = open(kClients);
  DocumentCollection clients("clients");
  auto created = store->write([&](Tx& tx) {
    // "Name" is read back as "name", while "customFlag", which the schema does not know, must keep
    // its spelling and value. The id 99 must be replaced.
    return clients.create(tx, {{"Name", "ТОВ Етикетка"}, {"id", 99}, {"customFlag", true}});
  });
  ASSERT_TRUE(created["id"].is_number_integer());
  auto id = created["id"].get<std::int64_t>();
  EXPECT_NE(id, 99) << "ids are the server's";
  auto stored = store->read([&](Connection& db) { return clients.get(db, id); });
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["name"], "ТОВ Етикетка");
  EXPECT_EQ((*stored)["customFlag"], true);

  auto edited = *stored;
  edited["name"] = "ТОВ Нова";
  EXPECT_TRUE(store->write([&](Tx& tx) { return clients.replace(tx, id, edited); }));
  // Only one document was created in this database, so id + 1 names none and replace must answer
  // false rather than insert.
  EXPECT_FALSE(store->write([&](Tx& tx) { return clients.replace(tx, id + 1, edited); }));
  auto again = store->read([&](Connection& db) { return clients.get(db, id); });
  EXPECT_EQ((*again)["name"], "ТОВ Нова");
  EXPECT_EQ((*again)["customFlag"], true);
  EXPECT_TRUE(store->write([&](Tx& tx) { return clients.remove(tx, id); }));
  EXPECT_FALSE(store->read([&](Connection& db) { return clients.get(db, id); }));
}

TEST_F(StoreTest, OutsideTextIsBoundNeverExecuted) {
  auto store = open(kClients);
  DocumentCollection clients("clients");
  // Spliced into the SQL, this text would close the literal and drop the table. Listing it back
  // unchanged shows both that the table survived and that the value was stored as is.
  std::string hostile = "x'); DROP TABLE clients; --";
  store->write([&](Tx& tx) { clients.create(tx, {{"name", hostile}}); });
  auto all = store->read([&](Connection& db) { return clients.list(db); });
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["name"], hostile);
}

TEST_F(StoreTest, NestedTransactionIsRefusedInsteadOfDeadlocking) {
  auto store = open(kClients);
  DocumentCollection clients("clients");
  auto nested = [&] {
    store->write([&](Tx& tx) {
      clients.create(tx, {{"name", "перший"}});
      // The inner write has to be refused before it reaches the writers' mutex, which this thread
      // already holds. Its Error then leaves the outer function too, so the first insert is rolled
      // back with it.
      store->write([&](Tx& inner) { clients.create(inner, {{"name", "другий"}}); });
    });
  };
  try {
    nested();
    ADD_FAILURE() << "a nested write must throw";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), ErrorKind::nested);
  }
  // Reads do not take the writers' mutex, so here the refusal rests on the mark that the thread is
  // inside a transaction.
  EXPECT_THROW(store->read([&](Connection&) { return store->read([](Connection&) { return 1; }); }),
               Error);
  // Nothing of the refused transaction stays, and the store still works.
  EXPECT_TRUE(store->read([&](Connection& db) { return clients.list(db); }).empty());
  store->write([&](Tx& tx) { clients.create(tx, {{"name", "третій"}}); });
  EXPECT_EQ(store->read([&](Connection& db) { return clients.list(db); }).size(), 1u);
}

TEST_F(StoreTest, DatabaseIsTheOwnersAloneWhateverTheUmask) {
  if (database->postgresql()) GTEST_SKIP() << "a SQLite file's modes";
  // With a umask of 0 nothing is masked off, so the modes seen below are those the store itself
  // asks for. The umask belongs to the whole process and is put back once the files exist.
  mode_t old = ::umask(0);
  auto store = open(kClients);
  // A write makes SQLite create the -wal file. The store stays open during the checks because
  // closing the last connection normally removes that file.
  store->write([&](Tx& tx) { DocumentCollection("clients").create(tx, {{"name", "x"}}); });
  ::umask(old);
  auto mode = [](const std::filesystem::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Keeps the permission bits and drops the file type, so the result compares directly with 0700
    // or 0600.
    return st.st_mode & 0777;
  };
  EXPECT_EQ(mode(dir / "sub"), 0700u);
  EXPECT_EQ(mode(dir / "sub" / "t.db"), 0600u);
  EXPECT_EQ(mode(dir / "sub" / "t.db-wal"), 0600u);
}

TEST_F(StoreTest, ConstraintFailureHasItsKind) {
  auto store = open({{"t", 1, "CREATE TABLE u (name TEXT UNIQUE)"}});
  store->write([](Tx& tx) { tx.run("INSERT INTO u (name) VALUES ('a')"); });
  // A try block instead of EXPECT_THROW, because the kind of the caught error is checked as well
  // as its type.
  try {
    store->write([](Tx& tx) { tx.run("INSERT INTO u (name) VALUES ('a')"); });
    ADD_FAILURE() << "a duplicate must throw";
  } catch (const Error& e) {
    EXPECT_TRUE(e.is_constraint());
    EXPECT_EQ(e.kind(), ErrorKind::constraint);
  }
}

TEST_F(StoreTest, ReusedStatementsAnswerTheirOwnParametersEvenInsideTheirOwnLoop) {
  auto store = open({{"t", 1, "CREATE TABLE n (v INTEGER, label TEXT)"}});
  store->write([](Tx& tx) {
    for (int v = 1; v <= 3; ++v)
      tx.run("INSERT INTO n (v, label) VALUES (?, ?)", v, "n" + std::to_string(v));
  });
  const char* by_value = "SELECT label FROM n WHERE v >= ? ORDER BY v";
  auto seen = store->read([&](Connection& db) {
    std::vector<std::string> out;
    auto outer = db.query(by_value, 2);
    while (outer.step()) {
      // The same SQL again while the outer one is still stepping.
      auto inner = db.query(by_value, 3);
      out.push_back(outer.text(0) + "/" + (inner.step() ? inner.text(0) : "-"));
    }
    // Left half-read above: the next use starts from the first row again.
    auto partial = db.query(by_value, 1);
    partial.step();
    return out;
  });
  // The outer query yields n2 and n3, and the inner one starts at n3 each time. Had they shared
  // one statement, the inner parameter 3 would have disturbed the outer loop.
  EXPECT_EQ(seen, (std::vector<std::string>{"n2/n3", "n3/n3"}));
  auto first = store->read([&](Connection& db) {
    auto s = db.query(by_value, 1);
    return s.step() ? s.text(0) : "";
  });
  // The same SQL was left after one row in the previous read; n1 shows that neither its position
  // nor an earlier parameter carried over.
  EXPECT_EQ(first, "n1");
}

}  // namespace
}  // namespace tevaro::store
