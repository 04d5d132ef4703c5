#include "server/store/sqlite.hpp"

#include <sqlite3.h>

#include <mutex>

namespace tevaro::store {

namespace {

// Statements beyond this many distinct SQL texts per connection are prepared
// afresh each time: SQL built from a varying count of placeholders must not
// grow the cache without bound.
constexpr std::size_t kCacheLimit = 512;

ErrorKind kind_of(int code) {
  switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
      return ErrorKind::constraint;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ErrorKind::busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return ErrorKind::corrupt;
    default:
      return ErrorKind::other;
  }
}

[[noreturn]] void fail(sqlite3* db) {
  throw Error(std::string("SQLite: ") + sqlite3_errmsg(db), kind_of(sqlite3_extended_errcode(db)));
}

class SqliteCursor final : public Cursor {
 public:
  // `owner` is set when the statement came from the owner's cache.
  SqliteCursor(sqlite3* db, sqlite3_stmt* stmt, SqliteConnection* owner)
      : m_db(db), m_stmt(stmt), m_owner(owner) {}
  ~SqliteCursor() override {
    if (m_owner)
      m_owner->give_back(m_stmt);
    else
      sqlite3_finalize(m_stmt);
  }

  void bind_int(int index, std::int64_t value) override {
    check(sqlite3_bind_int64(m_stmt, index, value));
  }
  void bind_real(int index, double value) override {
    check(sqlite3_bind_double(m_stmt, index, value));
  }
  void bind_text(int index, std::string_view value) override {
    check(sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()),
                            SQLITE_TRANSIENT));
  }
  void bind_null(int index) override { check(sqlite3_bind_null(m_stmt, index)); }

  bool step() override {
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) {
      m_changes = sqlite3_changes(m_db);
      return false;
    }
    fail(m_db);
  }
  std::int64_t integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }
  double real(int column) const override { return sqlite3_column_double(m_stmt, column); }
  std::string text(int column) const override {
    const auto* p = sqlite3_column_text(m_stmt, column);
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
  }
  bool is_null(int column) const override {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
  }
  std::int64_t changes() const override { return m_changes; }

 private:
  void check(int rc) const {
    if (rc != SQLITE_OK) fail(m_db);
  }

  sqlite3* m_db;
  sqlite3_stmt* m_stmt;
  SqliteConnection* m_owner;
  std::int64_t m_changes = 0;
};

}  // namespace

void configure_sqlite_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    sqlite3_initialize();
  });
}

SqliteConnection::SqliteConnection(const std::string& path) {
  configure_sqlite_once();
  int rc =
      sqlite3_open_v2(path.c_str(), &m_db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = m_db ? sqlite3_errmsg(m_db) : "cannot open";
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    throw Error("SQLite: " + message, kind_of(rc));
  }
  sqlite3_busy_timeout(m_db, 5000);
  sqlite3_extended_result_codes(m_db, 1);
  // An acknowledged write survives a power cut: WAL with a full sync.
  exec_script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
}

SqliteConnection::~SqliteConnection() {
  for (auto& [sql, cached] : m_cache) sqlite3_finalize(cached.stmt);
  if (m_db) sqlite3_close_v2(m_db);
}

Statement SqliteConnection::prepare(std::string_view sql) {
  auto it = m_cache.find(sql);
  if (it != m_cache.end() && !it->second.in_use) {
    it->second.in_use = true;
    m_lent[it->second.stmt] = &it->second;
    return Statement(std::make_unique<SqliteCursor>(m_db, it->second.stmt, this));
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    fail(m_db);
  }
  // A statement already lent out (the same query run inside its own row loop)
  // gets a private copy; so does SQL beyond the cache's size.
  if (it != m_cache.end() || m_cache.size() >= kCacheLimit || !stmt) {
    return Statement(std::make_unique<SqliteCursor>(m_db, stmt, nullptr));
  }
  auto& cached = m_cache.emplace(std::string(sql), Cached{stmt, true}).first->second;
  m_lent[stmt] = &cached;
  return Statement(std::make_unique<SqliteCursor>(m_db, stmt, this));
}

void SqliteConnection::give_back(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  auto it = m_lent.find(stmt);
  if (it == m_lent.end()) return;
  it->second->in_use = false;
  m_lent.erase(it);
}

void SqliteConnection::exec_script(std::string_view sql) {
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string what = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    throw Error("SQLite: " + what, kind_of(sqlite3_extended_errcode(m_db)));
  }
}

std::int64_t SqliteConnection::last_insert_id() {
  return sqlite3_last_insert_rowid(m_db);
}

void SqliteConnection::begin(TxMode mode) {
  // A write takes the write lock at once, so a second writer waits for it
  // instead of failing half way.
  exec_script(mode == TxMode::write ? "BEGIN IMMEDIATE" : "BEGIN");
}
void SqliteConnection::commit() {
  exec_script("COMMIT");
}
void SqliteConnection::rollback() {
  exec_script("ROLLBACK");
}

void sqlite_backup(const std::string& source, const std::string& target) {
  SqliteConnection from(source);
  sqlite3* to = nullptr;
  if (sqlite3_open_v2(target.c_str(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    std::string message = to ? sqlite3_errmsg(to) : "cannot open";
    sqlite3_close(to);
    throw Error("SQLite: " + message, ErrorKind::other);
  }
  sqlite3_backup* backup = sqlite3_backup_init(to, "main", from.handle(), "main");
  if (!backup) {
    std::string message = sqlite3_errmsg(to);
    sqlite3_close(to);
    throw Error("SQLite: " + message, ErrorKind::other);
  }
  // Pages in steps, so a running server's writers are held up only briefly;
  // a step that meets a writer waits a little and goes on.
  int rc;
  do {
    rc = sqlite3_backup_step(backup, 256);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
  } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
  sqlite3_backup_finish(backup);
  int err = sqlite3_errcode(to);
  std::string message = sqlite3_errmsg(to);
  sqlite3_close(to);
  if (rc != SQLITE_DONE || err != SQLITE_OK) throw Error("SQLite: " + message, kind_of(err));
}

}  // namespace tevaro::store
