#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "server/result.hpp"
#include "server/store/sqlite.hpp"

namespace tevaro::store {

// The transaction a write runs in. It is the thread's connection, inside
// BEGIN IMMEDIATE ... COMMIT.
using Tx = Connection;

// One schema step of a family. Numbers count up from 1 within the family;
// a step, once released, is never edited: add the next number instead.
struct Migration {
  std::string family;
  int number = 0;
  std::string sql;  // constant SQL, may hold several statements
};

// The plant's database. Each thread that touches it (worker threads, the rate
// fetcher, the admin commands) gets a connection of its own, opened on first
// use and closed with the store.
//
//   auto rows = store.read([&](Connection& db) { ... db.query("SELECT ...", id) ... });
//   store.write([&](Tx& tx) { tx.run("INSERT INTO t(a, b) VALUES (?, ?)", a, b); });
//
// A write runs in one BEGIN IMMEDIATE transaction (so a second writer waits
// for the lock instead of failing half way) and rolls back when the function
// throws. Reads run in a deferred transaction for a consistent snapshot.
// Do not nest them.
class Store {
 public:
  // Opens (creating the folder and file when needed) and applies every
  // migration not yet in `schema_migrations`, each in its own transaction.
  static Result<std::unique_ptr<Store>> open(const std::filesystem::path& path,
                                             const std::vector<Migration>& migrations);
  ~Store();

  Connection& connection();

  template <class F>
  auto read(F&& f) {
    return in_transaction("BEGIN", std::forward<F>(f));
  }
  template <class F>
  auto write(F&& f) {
    refuse_nested();
    // Writers of this process queue here, in order, rather than in SQLite's
    // busy handler, which sleeps with growing back-off and lets a waiting
    // writer lose its turn again and again under load. The busy timeout still
    // covers writers in other processes (the admin commands).
    std::lock_guard queue(m_writers);
    return in_transaction("BEGIN IMMEDIATE", std::forward<F>(f));
  }

  const std::filesystem::path& path() const { return m_path; }
  // True when this open created the schema (no migration had run before).
  bool created_fresh() const { return m_created_fresh; }

 private:
  explicit Store(std::filesystem::path path) : m_path(std::move(path)) {}

  void refuse_nested();
  // Marks this thread as inside a transaction of this store while it lives.
  struct Inside {
    explicit Inside(const Store* store);
    ~Inside();
  };

  template <class F>
  auto in_transaction(const char* begin, F&& f) {
    refuse_nested();
    Inside inside(this);
    Connection& c = connection();
    c.exec_script(begin);
    using R = std::invoke_result_t<F, Connection&>;
    try {
      if constexpr (std::is_void_v<R>) {
        f(c);
        c.exec_script("COMMIT");
      } else {
        R value = f(c);
        c.exec_script("COMMIT");
        return value;
      }
    } catch (...) {
      try {
        c.exec_script("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
  }

  std::filesystem::path m_path;
  bool m_created_fresh = false;
  std::mutex m_mutex;
  std::mutex m_writers;
  std::map<std::thread::id, std::unique_ptr<Connection>> m_connections;
};

}  // namespace tevaro::store
