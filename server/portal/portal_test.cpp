#include "server/portal/portal.hpp"

#include <gtest/gtest.h>

#include "server/app.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro::portal {
namespace {

using testing::TestServer;

TEST(PortalPassword, StoredAsHashAndCheckedByTheNewValueOnly) {
  TestServer server;
  auto client = server.logged_in_client();
  auto put = [&](const std::string& body) {
    return client.send("PUT", "/api/Settings/PrepressPortalPassword", body,
                       {{"Content-Type", "application/json"}});
  };
  EXPECT_EQ(put(R"({"Value":"  first-secret  "})").status, 204);
  EXPECT_EQ(put(R"({"Value":"second-secret"})").status, 204);
  auto& store = server.app().store();
  struct Seen {
    bool second, first;
    std::string stored;
  };
  auto seen = store.read([&](store::Connection& db) {
    auto s = db.query("SELECT value FROM portal_settings WHERE key = 'password'");
    std::string stored = s.step() ? s.text(0) : "";
    return Seen{password_matches(db, "second-secret"), password_matches(db, "first-secret"),
                stored};
  });
  EXPECT_TRUE(seen.second);
  EXPECT_FALSE(seen.first);
  EXPECT_EQ(seen.stored.rfind("$argon2id$", 0), 0u);
  EXPECT_EQ(seen.stored.find("second-secret"), std::string::npos);
  for (const char* bad : {R"({"Value":"  "})", R"({"Value":"abc"})", R"({"Value":5})", "[1]"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(put(bad).status, 400);
  }
  EXPECT_TRUE(
      store.read([&](store::Connection& db) { return password_matches(db, "second-secret"); }));
  EXPECT_EQ(server.client()
                .send("PUT", "/api/Settings/PrepressPortalPassword", R"({"Value":"x-secret-1"})",
                      {{"Content-Type", "application/json"}})
                .status,
            401);
}

}  // namespace
}  // namespace tevaro::portal
