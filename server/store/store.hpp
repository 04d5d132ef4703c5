#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "server/result.hpp"
#include "server/store/connection.hpp"

namespace tevaro::store {

// One schema step of a family. Numbers count up from 1 within the family;
// a step, once released, is never edited: add the next number instead.
struct Migration {
  std::string family;
  int number = 0;
  std::string sql;  // constant SQL, may hold several statements
};

// True for a location that names a PostgreSQL database (postgresql://... or
// postgres://...); anything else is the path of a SQLite file.
bool is_postgresql_location(std::string_view location);

// The plant's database. Each thread that touches it (worker threads, the rate
// fetcher, the admin commands) gets a connection of its own, opened on first
// use and closed with the store.
//
//   auto rows = store.read([&](Connection& db) { ... db.query("SELECT ...", id) ... });
//   store.write([&](Tx& tx) { tx.run("INSERT INTO t(a, b) VALUES (?, ?)", a, b); });
//
// A write runs in one transaction that holds the right to write from its
// start (SQLite: BEGIN IMMEDIATE; PostgreSQL: SERIALIZABLE) and rolls back
// when the function throws. Reads run in a transaction with a consistent
// snapshot. A transaction begun inside another on the same thread is refused
// with an Error of kind `nested`.
//
// On PostgreSQL a transaction that loses to a concurrent one (serialisation
// failure, deadlock) is rolled back and the function runs again from the
// start, so it must not keep effects outside the database between attempts.
class Store {
 public:
  // Opens (for SQLite creating the folder and file when needed) and applies
  // every migration not yet in `schema_migrations`, each in its own transaction.
  static Result<std::unique_ptr<Store>> open(const std::string& location,
                                             const std::vector<Migration>& migrations);
  static Result<std::unique_ptr<Store>> open(const std::filesystem::path& path,
                                             const std::vector<Migration>& migrations) {
    return open(path.string(), migrations);
  }
  static Result<std::unique_ptr<Store>> open(const char* location,
                                             const std::vector<Migration>& migrations) {
    return open(std::string(location), migrations);
  }
  ~Store();

  Connection& connection();
  Backend backend() const { return m_backend; }

  template <class F>
  auto read(F&& f) {
    return in_transaction(TxMode::read, [&](Connection& c) { return f(c); });
  }
  template <class F>
  auto write(F&& f) {
    refuse_nested();
    // Writers of this process queue here, in order, rather than in SQLite's
    // busy handler, which sleeps with growing back-off and lets a waiting
    // writer lose its turn again and again under load. The busy timeout still
    // covers writers in other processes (the admin commands, a second server).
    std::lock_guard queue(m_writers);
    return in_transaction(TxMode::write, [&](Connection& c) {
      Tx tx(c);
      return f(tx);
    });
  }

  // The SQLite file, or the PostgreSQL location as given.
  const std::filesystem::path& path() const { return m_path; }
  // The location with any password left out, for messages.
  std::string display_location() const;
  // True when this open created the schema (no migration had run before).
  bool created_fresh() const { return m_created_fresh; }
  // Attempts run again after a serialisation failure, since the store opened.
  std::uint64_t retries() const { return m_retries.load(); }

 private:
  using Factory = std::function<std::unique_ptr<Connection>()>;
  Store(std::filesystem::path path, Backend backend, Factory factory)
      : m_path(std::move(path)), m_backend(backend), m_factory(std::move(factory)) {}

  void refuse_nested();
  void migrate(const std::vector<Migration>& migrations);
  // Marks this thread as inside a transaction of this store while it lives.
  struct Inside {
    explicit Inside(const Store* store);
    ~Inside();
  };
  // Waits before attempt `attempt` + 1, or answers false when the attempts
  // are spent.
  bool back_off(int attempt);

  template <class F>
  auto in_transaction(TxMode mode, F&& f) {
    refuse_nested();
    Inside inside(this);
    Connection& c = connection();
    for (int attempt = 1;; ++attempt) {
      try {
        return once(c, mode, f);
      } catch (const Error& e) {
        if (!e.is_busy() || m_backend != Backend::postgresql || !back_off(attempt)) throw;
      }
    }
  }

  template <class F>
  static auto once(Connection& c, TxMode mode, F& f) {
    c.begin(mode);
    using R = std::invoke_result_t<F&, Connection&>;
    try {
      if constexpr (std::is_void_v<R>) {
        f(c);
        c.commit();
      } else {
        R value = f(c);
        c.commit();
        return value;
      }
    } catch (...) {
      try {
        c.rollback();
      } catch (...) {
      }
      throw;
    }
  }

  std::filesystem::path m_path;
  Backend m_backend;
  Factory m_factory;
  bool m_created_fresh = false;
  std::atomic<std::uint64_t> m_retries{0};
  std::mutex m_mutex;
  std::mutex m_writers;
  std::map<std::thread::id, std::unique_ptr<Connection>> m_connections;
};

}  // namespace tevaro::store
