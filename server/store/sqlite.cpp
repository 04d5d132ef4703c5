#include "server/store/sqlite.hpp"

#include <sqlite3.h>

namespace tevaro::store {

namespace {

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

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &m_stmt, nullptr);
  check(rc);
}

Statement::~Statement() {
  if (m_stmt) sqlite3_finalize(m_stmt);
}

Statement::Statement(Statement&& other) noexcept : m_db(other.m_db), m_stmt(other.m_stmt) {
  other.m_stmt = nullptr;
}

void Statement::check(int rc) const {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  throw Error(std::string("SQLite: ") + sqlite3_errmsg(m_db),
              kind_of(sqlite3_extended_errcode(m_db)));
}

void Statement::bind_int(int index, std::int64_t value) {
  check(sqlite3_bind_int64(m_stmt, index, value));
}
void Statement::bind_real(int index, double value) {
  check(sqlite3_bind_double(m_stmt, index, value));
}
void Statement::bind_text(int index, std::string_view value) {
  check(sqlite3_bind_text(m_stmt, index, value.data(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT));
}
void Statement::bind_null(int index) {
  check(sqlite3_bind_null(m_stmt, index));
}

bool Statement::step() {
  int rc = sqlite3_step(m_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw Error(std::string("SQLite: ") + sqlite3_errmsg(m_db),
              kind_of(sqlite3_extended_errcode(m_db)));
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(m_stmt, column);
}
double Statement::real(int column) const {
  return sqlite3_column_double(m_stmt, column);
}
std::string Statement::text(int column) const {
  const auto* p = sqlite3_column_text(m_stmt, column);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}
bool Statement::is_null(int column) const {
  return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

Connection::Connection(const std::string& path) {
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

Connection::~Connection() {
  if (m_db) sqlite3_close_v2(m_db);
}

void Connection::exec_script(std::string_view sql) {
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string what = message ? message : sqlite3_errmsg(m_db);
    sqlite3_free(message);
    throw Error("SQLite: " + what, kind_of(sqlite3_extended_errcode(m_db)));
  }
}

std::int64_t Connection::last_insert_id() const {
  return sqlite3_last_insert_rowid(m_db);
}
std::int64_t Connection::changes() const {
  return sqlite3_changes(m_db);
}

}  // namespace tevaro::store
