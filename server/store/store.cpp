#include "server/store/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <system_error>

#include "server/store/postgres.hpp"
#include "server/store/sqlite.hpp"

namespace tevaro::store {

namespace {
// The store whose transaction this thread is inside, if any.
thread_local const Store* t_inside = nullptr;

// Attempts of one transaction on PostgreSQL before its serialisation failure
// is passed on.
constexpr int kAttempts = 12;

Result<std::filesystem::path> prepare_sqlite_file(const std::filesystem::path& path) {
  using R = Result<std::filesystem::path>;
  namespace fs = std::filesystem;
  std::error_code ec;
  if (path.has_parent_path() && !fs::exists(path.parent_path(), ec)) {
    // The plant's data and password hashes are its owner's alone, whatever
    // the umask: a folder made here is 0700, the files 0600.
    fs::create_directories(path.parent_path(), ec);
    if (!ec) fs::permissions(path.parent_path(), fs::perms::owner_all, ec);
  }
  if (ec) return R::failure("не вдалося створити теку " + path.parent_path().string());
  // Created empty with 0600 before SQLite opens it; its journal files copy that mode.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return R::failure("не вдалося відкрити базу даних " + path.string());
  ::fchmod(fd, 0600);
  ::close(fd);
  for (const char* suffix : {"-wal", "-shm"}) {
    auto side = path.string() + suffix;
    if (fs::exists(side, ec)) ::chmod(side.c_str(), 0600);
  }
  return R(path);
}

}  // namespace

bool is_postgresql_location(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

Store::~Store() {
  std::lock_guard lock(m_mutex);
  m_connections.clear();
}

void Store::refuse_nested() {
  if (t_inside == this) {
    throw Error("вкладена транзакція: читання або запис усередині іншого на тому ж потоці",
                ErrorKind::nested);
  }
}

Store::Inside::Inside(const Store* store) {
  t_inside = store;
}

Store::Inside::~Inside() {
  t_inside = nullptr;
}

bool Store::back_off(int attempt) {
  if (attempt >= kAttempts) return false;
  ++m_retries;
  // Jittered and growing, so two servers that collided do not collide again
  // in step.
  thread_local std::minstd_rand random(std::random_device{}());
  int ceiling = std::min(1 << std::min(attempt, 6), 64);
  std::uniform_int_distribution<int> pause(0, ceiling * 1000);
  std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
  return true;
}

Connection& Store::connection() {
  std::lock_guard lock(m_mutex);
  auto& slot = m_connections[std::this_thread::get_id()];
  if (!slot) slot = m_factory();
  return *slot;
}

std::string Store::display_location() const {
  return m_backend == Backend::postgresql ? redact_location(m_path.string()) : m_path.string();
}

void Store::migrate(const std::vector<Migration>& migrations) {
  Connection& c = connection();
  // Two servers starting together on one PostgreSQL database would both see
  // a step missing: the second waits here until the first has applied all.
  struct SchemaLock {
    Connection& c;
    bool held;
    SchemaLock(Connection& c, bool take) : c(c), held(take) {
      if (held) c.exec_script("SELECT pg_advisory_lock(7401001)");
    }
    ~SchemaLock() {
      try {
        if (held) c.exec_script("SELECT pg_advisory_unlock(7401001)");
      } catch (...) {
      }
    }
  } lock(c, m_backend == Backend::postgresql);
  if (m_backend == Backend::postgresql) prepare_postgresql_database(c);
  c.exec_script(
      "CREATE TABLE IF NOT EXISTS schema_migrations ("
      " family TEXT NOT NULL, number INTEGER NOT NULL, applied_at TEXT NOT NULL,"
      " PRIMARY KEY (family, number))");
  bool any_before = read([](Connection& db) {
    auto s = db.query("SELECT COUNT(*) FROM schema_migrations");
    return s.step() && s.integer(0) > 0;
  });
  m_created_fresh = !any_before;

  // Families in the order they were registered, each family's steps by number.
  std::map<std::string, std::size_t> family_rank;
  for (const auto& m : migrations) family_rank.emplace(m.family, family_rank.size());
  auto ordered = migrations;
  std::stable_sort(ordered.begin(), ordered.end(), [&](const Migration& a, const Migration& b) {
    auto ra = family_rank[a.family], rb = family_rank[b.family];
    return ra != rb ? ra < rb : a.number < b.number;
  });
  for (const auto& m : ordered) {
    write([&](Tx& tx) {
      auto s = tx.query("SELECT 1 FROM schema_migrations WHERE family = ? AND number = ?", m.family,
                        m.number);
      if (s.step()) return;
      tx.exec_script(m.sql);
      if (m_backend == Backend::postgresql) sync_identities(tx);
      tx.run(
          "INSERT INTO schema_migrations (family, number, applied_at) "
          "VALUES (?, ?, CURRENT_TIMESTAMP)",
          m.family, m.number);
    });
  }
}

Result<std::unique_ptr<Store>> Store::open(const std::string& location,
                                           const std::vector<Migration>& migrations) {
  using R = Result<std::unique_ptr<Store>>;
  std::unique_ptr<Store> store;
  if (is_postgresql_location(location)) {
    store.reset(new Store(location, Backend::postgresql,
                          [location] { return connect_postgresql(location); }));
  } else {
    auto path = prepare_sqlite_file(location);
    if (!path) return R::failure(path.error());
    std::string file = path->string();
    store.reset(new Store(*path, Backend::sqlite,
                          [file] { return std::make_unique<SqliteConnection>(file); }));
  }
  try {
    store->migrate(migrations);
  } catch (const Error& e) {
    return R::failure(std::string("база даних ") + store->display_location() + ": " + e.what());
  }
  return R(std::move(store));
}

}  // namespace tevaro::store
