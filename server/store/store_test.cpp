#include "server/store/store.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "server/store/documents.hpp"

namespace tevaro::store {
namespace {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest()
      : dir(std::filesystem::temp_directory_path() /
            ("tevaro-store-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(dir);
  }
  ~StoreTest() override { std::filesystem::remove_all(dir); }

  std::unique_ptr<Store> open(const std::vector<Migration>& migrations) {
    auto store = Store::open(dir / "sub" / "t.db", migrations);
    EXPECT_TRUE(store) << store.error();
    return store ? std::move(*store) : nullptr;
  }

  std::filesystem::path dir;
};

const std::vector<Migration> kClients = {
    {"reference", 1, DocumentCollection::create_table_sql("clients")},
};

TEST_F(StoreTest, MigrationsRunOnceAndLaterStepsApplyToAnExistingDatabase) {
  {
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
  EXPECT_EQ(steps, 2);
}

TEST_F(StoreTest, FailedWriteLeavesNothingBehind) {
  auto store = open(kClients);
  DocumentCollection clients("clients");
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
  std::string hostile = "x'); DROP TABLE clients; --";
  store->write([&](Tx& tx) { clients.create(tx, {{"name", hostile}}); });
  auto all = store->read([&](Connection& db) { return clients.list(db); });
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0]["name"], hostile);
}

}  // namespace
}  // namespace tevaro::store
