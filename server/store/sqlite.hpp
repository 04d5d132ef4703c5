#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace tevaro::store {

// A failed SQL step. Thrown only for faults (a broken database, a constraint
// the code did not expect); the transaction helpers roll back on it and the
// HTTP front turns it into a plain 500.
// What went wrong, in words any database backend can answer.
enum class ErrorKind {
  constraint,  // a unique, foreign-key or check constraint refused the change
  busy,        // another writer held the database past the wait
  corrupt,     // the file is damaged or not a database
  nested,      // a transaction was begun inside another one on the same thread
  other,
};

class Error : public std::runtime_error {
 public:
  Error(std::string message, ErrorKind kind)
      : std::runtime_error(std::move(message)), m_kind(kind) {}
  ErrorKind kind() const { return m_kind; }
  bool is_constraint() const { return m_kind == ErrorKind::constraint; }

 private:
  ErrorKind m_kind;
};

// One prepared statement. Values go in only as bound parameters.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  template <class... A>
  Statement& bind(const A&... values) {
    int index = 1;
    (bind_one(index++, values), ...);
    return *this;
  }

  // true while a row is ready to read.
  bool step();
  std::int64_t integer(int column) const;
  double real(int column) const;
  std::string text(int column) const;
  bool is_null(int column) const;

 private:
  template <class T>
  void bind_one(int index, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      bind_int(index, value ? 1 : 0);
    } else if constexpr (std::is_integral_v<T>) {
      bind_int(index, static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      bind_real(index, static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
      bind_null(index);
    } else if constexpr (requires {
                           value.has_value();
                           *value;
                         }) {
      if (value)
        bind_one(index, *value);
      else
        bind_null(index);
    } else {
      bind_text(index, std::string_view(value));
    }
  }
  void bind_int(int index, std::int64_t value);
  void bind_real(int index, double value);
  void bind_text(int index, std::string_view value);
  void bind_null(int index);
  void check(int rc) const;

  sqlite3* m_db;
  sqlite3_stmt* m_stmt = nullptr;
};

// One SQLite connection with the plant's settings: WAL, synchronous=FULL,
// foreign keys on, a busy timeout.
class Connection {
 public:
  explicit Connection(const std::string& path);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Statement prepare(std::string_view sql) { return Statement(m_db, sql); }

  // Runs a statement with bound values; answers the number of changed rows.
  template <class... A>
  std::int64_t run(std::string_view sql, const A&... values) {
    Statement s(m_db, sql);
    s.bind(values...);
    while (s.step()) {
    }
    return changes();
  }

  // A statement with bound values, ready to step through its rows.
  template <class... A>
  Statement query(std::string_view sql, const A&... values) {
    Statement s(m_db, sql);
    s.bind(values...);
    return s;
  }

  // Constant SQL only (migrations, transaction control): never outside input.
  void exec_script(std::string_view sql);
  std::int64_t last_insert_id() const;
  std::int64_t changes() const;
  sqlite3* handle() { return m_db; }

 private:
  sqlite3* m_db = nullptr;
};

}  // namespace tevaro::store
