#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "server/store/connection.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace tevaro::store {

// One SQLite connection with the plant's settings: WAL, synchronous=FULL,
// foreign keys on, a busy timeout. Prepared statements are kept per
// connection and reused: preparing the same SQL again on every request cost
// more than running it.
class SqliteConnection final : public Connection {
 public:
  explicit SqliteConnection(const std::string& path);
  ~SqliteConnection() override;

  Backend backend() const override { return Backend::sqlite; }
  Statement prepare(std::string_view sql) override;
  void exec_script(std::string_view sql) override;
  std::int64_t last_insert_id() override;
  void begin(TxMode mode) override;
  void commit() override;
  void rollback() override;

  sqlite3* handle() { return m_db; }

  // Called by a cached statement when its holder lets it go.
  void give_back(sqlite3_stmt* stmt);

 private:
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  sqlite3* m_db = nullptr;
  std::unordered_map<std::string, Cached, Hash, std::equal_to<>> m_cache;
  std::unordered_map<sqlite3_stmt*, Cached*> m_lent;
};

// Runs once per process before the first connection: SQLite's global settings
// (its memory statistics are off; they take a global lock on every allocation).
void configure_sqlite_once();

// Copies a live SQLite database into `target` with SQLite's online backup,
// which is consistent while other connections keep writing. Throws Error.
void sqlite_backup(const std::string& source, const std::string& target);

}  // namespace tevaro::store
