/*
 * Runs the store's SQLite-dialect SQL on PostgreSQL through libpq. A prepared statement is only
 * translated text and a parameter count until its cursor is first stepped; that step sends the
 * bound values through the connection's execute() and fetches the whole result, and later steps
 * walk its rows in memory. The cursor keeps a reference to the connection, so the connection must
 * outlive it. Failed statements become Error with a kind callers can act on. The free functions
 * hide passwords in locations, realign identity sequences and install the database objects that
 * translated SQL relies on.
 */
#include "server/store/postgres.hpp"

#include <libpq-fe.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace tevaro::store {

namespace {

// Type ids of the parameters we send typed; text and NULL go untyped so the
// server takes the type the column or operator wants.
constexpr Oid kInt8 = 20;
constexpr Oid kFloat8 = 701;

// Distinct prepared statements kept per connection; beyond this, SQL runs
// unprepared.
constexpr std::size_t kCacheLimit = 512;

// Sorts by SQLSTATE, whose first two characters are the error class: 23505, a duplicate key,
// starts with 23 and becomes constraint. A null state, as when libpq gives no result at all,
// becomes other.
ErrorKind kind_of_state(const char* state) {
  if (!state) return ErrorKind::other;
  std::string_view s(state);
  if (s.starts_with("23")) return ErrorKind::constraint;
  // Serialisation failure, deadlock, a lock not granted: the transaction can
  // run again.
  if (s == "40001" || s == "40P01" || s == "55P03") return ErrorKind::busy;
  if (s.starts_with("XX")) return ErrorKind::corrupt;
  return ErrorKind::other;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

class PostgresConnection;

// Bind before the first step(): values bound later are stored but not sent, because the statement
// runs once. Indexes are 1-based for parameters and 0-based for columns. A parameter never bound
// goes as NULL, since m_null starts out true.
class PostgresCursor final : public Cursor {
 public:
  PostgresCursor(PostgresConnection& c, std::string sql, int parameters)
      : m_c(c),
        m_sql(std::move(sql)),
        m_values(parameters),
        m_types(parameters, 0),
        m_null(parameters, true) {}

  void bind_int(int index, std::int64_t value) override {
    set(index, std::to_string(value), kInt8);
  }
  void bind_real(int index, double value) override {
    char buf[32];
    // The shortest text that reads back as the same double, so 0.1 is sent as "0.1" and no digits
    // are lost; 32 bytes hold the longest such form.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    set(index, std::string(buf, end), kFloat8);
  }
  void bind_text(int index, std::string_view value) override { set(index, std::string(value), 0); }
  void bind_null(int index) override {
    check_index(index);
    // The old text may stay in m_values; execute() looks at m_null first and sends a null pointer.
    m_null[index - 1] = true;
    m_types[index - 1] = 0;
  }

  bool step() override;
  // Values arrive as text. Booleans come as "t" or "f" and are answered as 1 or 0, as SQLite
  // would. Text that is not wholly an integer goes through strtod and is cut toward zero: "12.70"
  // gives 12. NULL and empty text give 0.
  std::int64_t integer(int column) const override {
    const char* v = value(column);
    if (!v || !*v) return 0;
    if (v[0] == 't' && v[1] == '\0') return 1;
    if (v[0] == 'f' && v[1] == '\0') return 0;
    std::int64_t out = 0;
    auto len = std::strlen(v);
    auto [end, ec] = std::from_chars(v, v + len, out);
    if (ec == std::errc() && end == v + len) return out;
    return static_cast<std::int64_t>(std::strtod(v, nullptr));
  }
  double real(int column) const override {
    const char* v = value(column);
    if (!v || !*v) return 0;
    return std::strtod(v, nullptr);
  }
  std::string text(int column) const override {
    const char* v = value(column);
    if (!v) return {};
    return std::string(v, static_cast<std::size_t>(PQgetlength(m_result.get(), m_row, column)));
  }
  bool is_null(int column) const override {
    return !m_result || m_row < 0 || PQgetisnull(m_result.get(), m_row, column);
  }
  std::int64_t changes() const override { return m_changes; }

 private:
  void check_index(int index) const {
    if (index < 1 || index > static_cast<int>(m_values.size())) {
      throw Error("PostgreSQL: parameter " + std::to_string(index) + " of " +
                      std::to_string(m_values.size()) + " in: " + m_sql,
                  ErrorKind::other);
    }
  }
  void set(int index, std::string text, Oid type) {
    check_index(index);
    m_values[index - 1] = std::move(text);
    m_null[index - 1] = false;
    m_types[index - 1] = type;
  }
  // Null for SQL NULL and also for a row or column outside the result, so the getters answer 0 or
  // an empty string before the first step() and after the last row.
  const char* value(int column) const {
    if (!m_result || m_row < 0 || m_row >= PQntuples(m_result.get())) return nullptr;
    if (column < 0 || column >= PQnfields(m_result.get())) return nullptr;
    if (PQgetisnull(m_result.get(), m_row, column)) return nullptr;
    return PQgetvalue(m_result.get(), m_row, column);
  }

  PostgresConnection& m_c;
  std::string m_sql;
  std::vector<std::string> m_values;
  // 0 leaves the type for the server to infer.
  std::vector<Oid> m_types;
  std::vector<bool> m_null;
  ResultPtr m_result;
  bool m_ran = false;
  // -1 until the first step(); equal to the row count once the rows have run out.
  int m_row = -1;
  std::int64_t m_changes = 0;
};

class PostgresConnection final : public Connection {
 public:
  explicit PostgresConnection(const std::string& location) {
    m_conn = PQconnectdb(location.c_str());
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
      // The message is copied before PQfinish, which frees the buffer it lives in. A failed
      // connection still has to be finished here, as the destructor does not run when the
      // constructor throws.
      std::string message = m_conn ? PQerrorMessage(m_conn) : "out of memory";
      if (m_conn) PQfinish(m_conn);
      m_conn = nullptr;
      while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
      throw Error(
          "PostgreSQL: не вдалося з'єднатися з " + redact_location(location) + ": " + message,
          ErrorKind::other);
    }
    settings();
  }
  ~PostgresConnection() override {
    if (m_conn) PQfinish(m_conn);
  }

  Backend backend() const override { return Backend::postgresql; }

  // Sends nothing to the server, so bad SQL is reported by the first step(). The cursor takes its
  // own copy of the text, which keeps it valid when the translation cache is emptied.
  Statement prepare(std::string_view sql) override {
    auto& t = translated(sql);
    return Statement(std::make_unique<PostgresCursor>(*this, t.sql, t.parameters));
  }

  void exec_script(std::string_view sql) override {
    std::string text = translate_to_postgresql(sql, SqlUse::script);
    // PQexec accepts several statements in one string, which the prepared path does not.
    ResultPtr r(PQexec(m_conn, text.c_str()));
    check(r.get(), text);
  }

  // lastval() is the last number this session drew from a sequence; it fails if none was drawn
  // yet, and a row inserted with an explicit id does not change it.
  std::int64_t last_insert_id() override {
    auto s = prepare("SELECT lastval()");
    return s.step() ? s.integer(0) : 0;
  }

  void begin(TxMode mode) override {
    if (PQstatus(m_conn) != CONNECTION_OK) {
      // The server restarted or the network dropped: start afresh, and
      // forget statements prepared on the old session.
      PQreset(m_conn);
      // Must go together with the reset: the names exist only in the old session, and numbering
      // restarts at t1 in the new one. Translations are plain text and stay.
      m_prepared.clear();
      if (PQstatus(m_conn) != CONNECTION_OK) {
        throw Error(std::string("PostgreSQL: ") + PQerrorMessage(m_conn), ErrorKind::other);
      }
      settings();
    }
    // Writes are serialisable, so numbering, balances and queues read and
    // change rows as if no other server ran; a read sees one snapshot.
    run_plain(mode == TxMode::write ? "BEGIN ISOLATION LEVEL SERIALIZABLE"
                                    : "BEGIN ISOLATION LEVEL REPEATABLE READ");
  }
  void commit() override {
    if (PQtransactionStatus(m_conn) == PQTRANS_INERROR) {
      // A statement failed and the family chose to answer without it: what
      // the transaction did is undone, as PostgreSQL cannot keep half of it.
      run_plain("ROLLBACK");
      return;
    }
    // A serialisation failure may surface only here; check() then throws it as busy, so a commit
    // can fail even when each statement succeeded.
    run_plain("COMMIT");
  }
  void rollback() override {
    // Nothing is open, for instance after a COMMIT that the server refused and ended itself.
    if (PQtransactionStatus(m_conn) == PQTRANS_IDLE) return;
    run_plain("ROLLBACK");
  }

  // Runs one translated statement with its parameters.
  ResultPtr execute(const std::string& sql, const std::vector<std::string>& values,
                    const std::vector<Oid>& types, const std::vector<bool>& nulls) {
    std::vector<const char*> pointers(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
      pointers[i] = nulls[i] ? nullptr : values[i].c_str();
    int n = static_cast<int>(values.size());
    // The parameter types are part of the key because PQprepare fixes them: the same SQL bound
    // once with an integer and once with NULL ends in "20," and "0," and gets two statements.
    std::string key = sql;
    key += '\x1f';
    for (Oid t : types) key += std::to_string(t) + ",";
    auto it = m_prepared.find(key);
    if (it == m_prepared.end() && m_prepared.size() < kCacheLimit) {
      // Names stay unique because entries are never removed singly. If PQprepare fails, check()
      // throws before the entry is stored and the name is free again.
      std::string name = "t" + std::to_string(m_prepared.size() + 1);
      ResultPtr p(PQprepare(m_conn, name.c_str(), sql.c_str(), n, types.data()));
      check(p.get(), sql);
      it = m_prepared.emplace(std::move(key), std::move(name)).first;
    }
    ResultPtr r(it != m_prepared.end() ? PQexecPrepared(m_conn, it->second.c_str(), n,
                                                        pointers.data(), nullptr, nullptr, 0)
                                       : PQexecParams(m_conn, sql.c_str(), n, types.data(),
                                                      pointers.data(), nullptr, nullptr, 0));
    check(r.get(), sql);
    return r;
  }

 private:
  struct Translated {
    std::string sql;
    int parameters = 0;
  };
  // Together with equal_to<> this lets find() take a string_view without building a string.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };

  // The reference holds only until the next call, which may clear the whole cache when it is full.
  const Translated& translated(std::string_view sql) {
    auto it = m_translated.find(sql);
    if (it != m_translated.end()) return it->second;
    Translated t;
    t.sql = translate_to_postgresql(sql, SqlUse::statement, &t.parameters);
    if (m_translated.size() >= kCacheLimit) m_translated.clear();
    return m_translated.emplace(std::string(sql), std::move(t)).first->second;
  }

  void settings() {
    // Times the server writes are UTC text; messages stay in English for the log.
    run_plain(
        "SET TIME ZONE 'UTC'; SET client_encoding = 'UTF8'; SET lc_messages TO DEFAULT; "
        "SET application_name = 'tevaro-server'; SET client_min_messages = warning");
  }

  void run_plain(const char* sql) {
    ResultPtr r(PQexec(m_conn, sql));
    check(r.get(), sql);
  }

  // Throws unless the statement succeeded; a null result counts as fatal and takes its message
  // from the connection. Only the first 200 bytes of the SQL are quoted.
  void check(PGresult* r, std::string_view sql) {
    auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_EMPTY_QUERY)
      return;
    const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
    std::string message = r ? PQresultErrorMessage(r) : PQerrorMessage(m_conn);
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
      message.pop_back();
    if (message.empty()) message = PQerrorMessage(m_conn);
    throw Error("PostgreSQL: " + message + " (" + std::string(sql.substr(0, 200)) + ")",
                kind_of_state(state));
  }

  PGconn* m_conn = nullptr;
  std::unordered_map<std::string, Translated, Hash, std::equal_to<>> m_translated;
  std::unordered_map<std::string, std::string> m_prepared;
};

// m_ran is set before the call, so a statement that threw is not sent again and a further step()
// answers false. For a SELECT, changes() is the number of rows fetched.
bool PostgresCursor::step() {
  if (!m_ran) {
    m_ran = true;
    m_result = m_c.execute(m_sql, m_values, m_types, m_null);
    const char* tuples = PQcmdTuples(m_result.get());
    m_changes = tuples && *tuples ? std::strtoll(tuples, nullptr, 10) : 0;
  }
  if (!m_result) return false;
  ++m_row;
  return m_row < PQntuples(m_result.get());
}

// Doubles inner quotes: a"b becomes "a""b".
std::string quote_name(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::unique_ptr<Connection> connect_postgresql(const std::string& location) {
  return std::make_unique<PostgresConnection>(location);
}

std::string redact_location(const std::string& location) {
  std::string out = location;
  auto scheme = out.find("://");
  if (scheme != std::string::npos) {
    auto start = scheme + 3;
    auto at = out.find('@', start);
    auto slash = out.find('/', start);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
      auto colon = out.find(':', start);
      if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
  }
  for (std::size_t at = out.find("password="); at != std::string::npos;
       at = out.find("password=", at + 1)) {
    auto end = out.find('&', at);
    // 9 is the length of "password=". The value ends at '&' or, without one, at the end of the
    // string.
    out.replace(at + 9, (end == std::string::npos ? out.size() : end) - at - 9, "***");
  }
  return out;
}

void sync_identities(Connection& c) {
  std::vector<std::pair<std::string, std::string>> columns;
  {
    auto s = c.query(
        "SELECT table_name, column_name FROM information_schema.columns "
        "WHERE table_schema = current_schema() AND is_identity = 'YES'");
    while (s.step()) columns.emplace_back(s.text(0), s.text(1));
  }
  // The third argument of setval says whether the value was already used: a largest id of 7 makes
  // the next 8, while an empty table gives setval(1, false) and the next id is 1.
  // pg_get_serial_sequence parses its table argument as an identifier, hence the quoted name, but
  // takes the column name literally.
  for (const auto& [table, column] : columns) {
    std::string t = quote_name(table), col = quote_name(column);
    // The table and column names come from the catalogue, quoted; the
    // sequence name is looked up, not built.
    auto s =
        c.query("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE((SELECT MAX(" + col +
                    ") FROM " + t + "), 1), (SELECT MAX(" + col + ") FROM " + t + ") IS NOT NULL)",
                t, column);
    s.step();
  }
}

}  // namespace tevaro::store

namespace tevaro::store {
// Has to run before SQL that names the collation. Level 2 strength ignores case but not accents,
// and deterministic = false makes '=' follow the collation instead of comparing bytes.
// PostgreSQL's own two-argument round() takes numeric only, so the added one casts there and back:
// round(2.345, 2) gives 2.35.
void prepare_postgresql_database(Connection& c) {
  c.exec_script(
      "CREATE COLLATION IF NOT EXISTS tevaro_nocase "
      "(provider = icu, locale = 'und-u-ks-level2', deterministic = false);"
      "CREATE OR REPLACE FUNCTION round(double precision, int) RETURNS double precision "
      "LANGUAGE sql IMMUTABLE AS 'SELECT round($1::numeric, $2::int)::double precision'");
}
}  // namespace tevaro::store
