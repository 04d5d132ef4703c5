#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace tevaro::store {

// What went wrong, in words any database backend can answer.
enum class ErrorKind {
  constraint,  // a unique, foreign-key or check constraint refused the change
  busy,        // another writer held the database past the wait, or a serialisable
               // transaction lost to a concurrent one (worth running again)
  corrupt,     // the file is damaged or not a database
  nested,      // a transaction was begun inside another one on the same thread
  other,
};

// A failed SQL step. Thrown only for faults (a broken database, a constraint
// the code did not expect); the transaction helpers roll back on it and the
// HTTP front turns it into a plain 500.
class Error : public std::runtime_error {
 public:
  Error(std::string message, ErrorKind kind)
      : std::runtime_error(std::move(message)), m_kind(kind) {}
  ErrorKind kind() const { return m_kind; }
  bool is_constraint() const { return m_kind == ErrorKind::constraint; }
  bool is_busy() const { return m_kind == ErrorKind::busy; }

 private:
  ErrorKind m_kind;
};

// One statement of a backend: parameters are bound by 1-based index, rows are
// read by 0-based column.
class Cursor {
 public:
  virtual ~Cursor() = default;
  virtual void bind_int(int index, std::int64_t value) = 0;
  virtual void bind_real(int index, double value) = 0;
  virtual void bind_text(int index, std::string_view value) = 0;
  virtual void bind_null(int index) = 0;
  // true while a row is ready to read.
  virtual bool step() = 0;
  virtual std::int64_t integer(int column) const = 0;
  virtual double real(int column) const = 0;
  virtual std::string text(int column) const = 0;
  virtual bool is_null(int column) const = 0;
  // Rows the statement changed, once it has run to its end.
  virtual std::int64_t changes() const = 0;
};

// A prepared statement the families hold. Values go in only as bound
// parameters.
class Statement {
 public:
  explicit Statement(std::unique_ptr<Cursor> cursor) : m_cursor(std::move(cursor)) {}
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  template <class... A>
  Statement& bind(const A&... values) {
    int index = 1;
    (bind_one(index++, values), ...);
    return *this;
  }

  bool step() { return m_cursor->step(); }
  std::int64_t integer(int column) const { return m_cursor->integer(column); }
  double real(int column) const { return m_cursor->real(column); }
  std::string text(int column) const { return m_cursor->text(column); }
  bool is_null(int column) const { return m_cursor->is_null(column); }
  std::int64_t changes() const { return m_cursor->changes(); }

 private:
  template <class T>
  void bind_one(int index, const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      m_cursor->bind_int(index, value ? 1 : 0);
    } else if constexpr (std::is_integral_v<T>) {
      m_cursor->bind_int(index, static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      m_cursor->bind_real(index, static_cast<double>(value));
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
      m_cursor->bind_null(index);
    } else if constexpr (requires {
                           value.has_value();
                           *value;
                         }) {
      if (value)
        bind_one(index, *value);
      else
        m_cursor->bind_null(index);
    } else {
      m_cursor->bind_text(index, std::string_view(value));
    }
  }

  std::unique_ptr<Cursor> m_cursor;
};

enum class Backend { sqlite, postgresql };

// How a transaction begins: a read wants a consistent snapshot, a write holds
// the right to change the database until it commits.
enum class TxMode { read, write };

// One connection to the plant's database. The families write SQL in the
// SQLite dialect with `?` placeholders; a backend that speaks another dialect
// translates it (placeholders, column types, upserts, the clock), so the
// families' code is the same on every backend.
class Connection {
 public:
  virtual ~Connection() = default;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  virtual Backend backend() const = 0;
  virtual Statement prepare(std::string_view sql) = 0;

  // Runs a statement with bound values; answers the number of changed rows.
  template <class... A>
  std::int64_t run(std::string_view sql, const A&... values) {
    Statement s = prepare(sql);
    s.bind(values...);
    while (s.step()) {
    }
    return s.changes();
  }

  // A statement with bound values, ready to step through its rows.
  template <class... A>
  Statement query(std::string_view sql, const A&... values) {
    Statement s = prepare(sql);
    s.bind(values...);
    return s;
  }

  // Constant SQL only (migrations, transaction control): never outside input.
  virtual void exec_script(std::string_view sql) = 0;
  // The id the last INSERT on this connection assigned. Prefer
  // `INSERT ... RETURNING id`, which needs no second question.
  virtual std::int64_t last_insert_id() = 0;

  virtual void begin(TxMode mode) = 0;
  virtual void commit() = 0;
  virtual void rollback() = 0;
};

// The connection of a write transaction. Only Store::write makes one, so a
// function that takes a Tx& can only be called where writing is allowed; it
// passes on as a Connection& to helpers that read or write.
class Tx {
 public:
  explicit Tx(Connection& c) : m_c(c) {}
  Tx(const Tx&) = delete;
  Tx& operator=(const Tx&) = delete;

  operator Connection&() { return m_c; }
  Connection& connection() { return m_c; }
  Backend backend() const { return m_c.backend(); }

  Statement prepare(std::string_view sql) { return m_c.prepare(sql); }
  template <class... A>
  std::int64_t run(std::string_view sql, const A&... values) {
    return m_c.run(sql, values...);
  }
  template <class... A>
  Statement query(std::string_view sql, const A&... values) {
    return m_c.query(sql, values...);
  }
  void exec_script(std::string_view sql) { m_c.exec_script(sql); }
  std::int64_t last_insert_id() { return m_c.last_insert_id(); }

 private:
  Connection& m_c;
};

}  // namespace tevaro::store
