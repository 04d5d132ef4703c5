/*
 * Sets up authentication as a family: its tables, the login routes, the check that runs ahead of
 * routing and the demo accounts. One Gate, built at install time, is shared by the login,
 * verification and logout handlers and by the pre-routing hook. Seeding creates the demo users
 * inside the caller's transaction and leaves their passwords to be shown after the commit.
 */
#include "server/auth/family.hpp"

#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "server/auth/login.hpp"
#include "server/auth/users.hpp"

namespace tevaro::auth {

namespace {

// Failed logins and pending second-factor logins, shared by every server on
// the database. Times are microseconds since the epoch.
constexpr const char* kSharedLoginState = R"sql(
CREATE TABLE login_failures (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  failed_at INTEGER NOT NULL);
CREATE INDEX login_failures_key ON login_failures (kind, key, failed_at);
CREATE INDEX login_failures_at ON login_failures (failed_at);
CREATE TABLE pending_logins (
  id_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  name_key TEXT NOT NULL,
  password_stamp TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  expires INTEGER NOT NULL,
  wrong INTEGER NOT NULL);
CREATE INDEX pending_logins_user ON pending_logins (user_id);
CREATE TABLE issued_codes (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL,
  issued_at INTEGER NOT NULL);
CREATE INDEX issued_codes_user ON issued_codes (user_id, issued_at);
)sql";

// Uniqueness rests on name_key, not on the name as shown. Deleting a user removes that user's
// sessions through the cascade, provided foreign keys are enforced on the connection.
constexpr const char* kSchema = R"sql(
CREATE TABLE users (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  role TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  second_factor INTEGER NOT NULL DEFAULT 0,
  second_factor_target TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL
);
CREATE TABLE sessions (
  id_hash TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL,
  last_seen INTEGER NOT NULL
);
CREATE INDEX sessions_user ON sessions (user_id);
)sql";

// An empty second_factor_target means the account logs in with its password alone.
struct DemoUser {
  const char* name;
  const char* role;
  const char* second_factor_target;
};

constexpr DemoUser kDemoUsers[] = {
    {"admin", "Адміністратор", "demo-admin-chat"},
    {"manager", "Менеджер", ""},
    {"technologist", "Технолог", ""},
    {"storekeeper", "Комірник", ""},
    {"operator", "Оператор", ""},
    {"prepress", "Препрес", ""},
    {"finance", "Фінансовий директор", ""},
    {"head", "Начальник виробництва", ""},
};

// A failed add_user is thrown, not skipped, so the surrounding transaction is abandoned and no
// partial set of accounts remains.
void seed_users(SeedContext& seed) {
  std::vector<std::string> lines;
  for (const auto& u : kDemoUsers) {
    // A configured demo password is shared by all the accounts; otherwise each gets a random one
    // of its own.
    std::string password = seed.settings.demo_password.value_or(readable_password());
    auto added = add_user(seed.tx, u.name, u.role, password, u.second_factor_target);
    if (!added) throw std::runtime_error(added.error());
    lines.push_back(std::string("demo user ") + u.name + " (" + u.role + "): password " + password);
  }
  auto file = seed.db_folder / "demo-credentials.txt";
  // The lambda takes copies because it runs after this function has returned and its locals are
  // gone.
  seed.after_commit.push_back([lines, file, say = seed.say] {
    for (const auto& line : lines) say(line);
    // Owner-only from the first byte: created with 0600, not chmod-ed later.
    mode_t old = umask(077);
    {
      // The inner block closes the stream, so the file is created and written while the strict
      // umask still holds.
      std::ofstream out(file, std::ios::trunc);
      for (const auto& line : lines) out << line << "\n";
    }
    // The umask belongs to the whole process, so it is put back for files created later.
    umask(old);
    // Needed when the file is left from an earlier run: truncating keeps its old mode, and the
    // umask affects new files only.
    chmod(file.c_str(), 0600);
  });
}

}  // namespace

std::string readable_password(std::size_t length) {
  // libsodium has to be initialised before its random generator is used.
  ensure_sodium();
  static constexpr std::string_view kAlphabet =
      "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    // randombytes_uniform picks without the bias a plain modulo would give. With 56 characters in
    // the alphabet, the default length of 12 gives about 69 bits.
    out.push_back(kAlphabet[randombytes_uniform(static_cast<std::uint32_t>(kAlphabet.size()))]);
  }
  return out;
}

Family family() {
  Family f;
  f.name = "auth";
  f.migrations = {{1, kSchema}, {2, kSharedLoginState}};
  f.install = [](Context& ctx) {
    // The handlers and the hook hold the gate by shared pointer, so it lives as long as any of
    // them does.
    auto gate = std::make_shared<Gate>(ctx.store, ctx.settings, ctx.clock,
                                       make_delivery(ctx.settings, ctx.say), ctx.say);
    http::RouteOptions open;
    open.public_route = true;
    ctx.router.add("GET", "/api/Login", reachability, open);
    // Hashing a password and sending a code take time: not on the request workers.
    http::RouteOptions slow = open;
    // A copy of the open options, so the route stays public and differs just in where it runs.
    slow.slow = true;
    ctx.router.add(
        "POST", "/api/Login", [gate](http::Request& r) { return login(*gate, r); }, slow);
    ctx.router.add(
        "POST", "/api/Login/verify-2fa",
        [gate](http::Request& r) { return verify_second_factor(*gate, r); }, open);
    ctx.router.add(
        "POST", "/api/Login/logout", [gate](http::Request& r) { return logout(*gate, r); }, open);
    ctx.router.set_pre_routing([gate](http::Request& r, const http::RouteOptions* route) {
      return admit(*gate, r, route);
    });
  };
  f.seed = seed_users;
  return f;
}

}  // namespace tevaro::auth
