// Moving a plant to another database and backing one up, through the admin
// commands as an administrator runs them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <thread>

#include "server/app.hpp"
#include "server/commands.hpp"
#include "server/testing/test_database.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

using testing::Client;
using testing::TestDatabase;
using testing::TestServer;

constexpr const char* kPassword = "demo-password-1";

struct Folder {
  std::filesystem::path path;
  explicit Folder(const std::string& name)
      : path(std::filesystem::temp_directory_path() /
             ("tevaro-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~Folder() { std::filesystem::remove_all(path); }
};

int command(std::vector<std::string> args, std::string& text) {
  std::istringstream in;
  std::ostringstream out, err;
  int code = run_command(args, in, out, err);
  text = out.str() + err.str();
  return code;
}

Client manager(TestServer& server) {
  Client c = server.client();
  auto login = c.post("/api/Login", {{"Username", "manager"}, {"Password", kPassword}});
  EXPECT_EQ(login.status, 200) << login.body;
  return c;
}

const std::vector<std::string> kLists = {"/api/Clients", "/api/Materials", "/api/CalculatedOrders",
                                         "/api/Stock/history", "/api/MachineProfiles"};

TEST(PlantMove, MigrateCopiesAWholeDemoPlantAndRefusesAFullTarget) {
  Folder folder("migrate");
  std::string source = (folder.path / "plant.db").string();
  std::map<std::string, std::string> before;
  {
    TestServer plant([&](Settings& s) {
      s.db = source;
      s.demo = true;
      s.demo_password = kPassword;
    });
    Client c = manager(plant);
    for (const auto& list : kLists) before[list] = c.get(list).body;
  }
  ASSERT_GT(before["/api/CalculatedOrders"].size(), 100u) << "the demo plant has orders";

  TestDatabase target(folder.path / "target");
  std::string text;
  ASSERT_EQ(command({"migrate", "--from", source, "--to", target.location()}, text), 0) << text;
  EXPECT_NE(text.find("кількості збігаються"), std::string::npos) << text;
  EXPECT_NE(text.find("orders\t"), std::string::npos) << text;

  EXPECT_EQ(command({"migrate", "--from", source, "--to", target.location()}, text), 1);
  EXPECT_NE(text.find("вже містить"), std::string::npos) << text;

  TestServer moved([&](Settings& s) { s.db = target.location(); });
  Client c = manager(moved);
  for (const auto& list : kLists) EXPECT_EQ(c.get(list).body, before[list]) << list;
  // New rows take ids after the copied ones.
  auto added = c.post("/api/Clients", {{"name", "ТОВ «Новий»"}, {"clientCode", 4321}});
  EXPECT_EQ(added.status, 201) << added.body;
}

TEST(PlantMove, MigrateNeedsBothEndsAndALivingSource) {
  std::string text;
  EXPECT_EQ(command({"migrate", "--from", "/nonexistent/plant.db"}, text), 2) << text;
  EXPECT_EQ(command({"migrate", "--from", "/nonexistent/plant.db", "--to", "/tmp/x.db"}, text), 1);
  EXPECT_NE(text.find("немає файлу SQLite"), std::string::npos) << text;
}

TEST(PlantMove, BackupOfARunningPlantIsWholeAndPrivate) {
  Folder folder("backup");
  std::string db = (folder.path / "plant.db").string();
  TestServer plant([&](Settings& s) { s.db = db; });
  Client c = plant.logged_in_client();
  std::atomic<bool> writing{true};
  std::atomic<int> written{0};
  std::thread writer([&] {
    Client w = c;
    for (int i = 0; writing; ++i) {
      if (w.post("/api/Clients", {{"name", "Клієнт " + std::to_string(i)}}).status == 201)
        ++written;
    }
  });
  while (written < 20) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string copy = (folder.path / "copy.db").string();
  std::string text;
  int code = command({"backup", copy, "--db", db}, text);
  writing = false;
  writer.join();
  ASSERT_EQ(code, 0) << text;

  struct stat info {};
  ASSERT_EQ(::stat(copy.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  auto opened = store::Store::open(copy, all_migrations());
  ASSERT_TRUE(opened) << opened.error();
  auto [check, clients] = (*opened)->read([](store::Connection& db) {
    auto ok = db.query("PRAGMA integrity_check");
    auto n = db.query("SELECT COUNT(*) FROM clients");
    ok.step();
    n.step();
    return std::pair{ok.text(0), n.integer(0)};
  });
  EXPECT_EQ(check, "ok");
  EXPECT_GE(clients, 20);
  EXPECT_LE(clients, written.load());

  EXPECT_EQ(command({"backup", copy, "--db", db}, text), 1) << "never over an existing file";
  EXPECT_EQ(command({"backup", (folder.path / "pg.db").string(), "--db",
                     "postgresql://tevaro:secret@db.example/tevaro"},
                    text),
            2);
  EXPECT_NE(text.find("pg_dump"), std::string::npos) << text;
  EXPECT_EQ(text.find("secret"), std::string::npos) << "the password is never printed";
}

}  // namespace
}  // namespace tevaro
