/*
 * Copies the rows of an SQLite database into another store and proves the result by counting. The
 * source's own catalogue gives the tables, columns and foreign keys, and the tables are then put
 * in an order where referenced ones come first. One write transaction on the target checks that
 * the tables exist, empties them in reverse order, inserts row by row and compares the counts. An
 * Error thrown at any of these steps leaves that transaction and reaches the caller as a failed
 * Result.
 */
#include "server/store/copy.hpp"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "server/store/changes.hpp"
#include "server/store/postgres.hpp"
#include "server/store/sqlite.hpp"

namespace tevaro::store {

namespace {

// The one column list serves the INSERT, the SELECT and the parameter positions in copy_plant, so
// the three stay in step.
struct Table {
  std::string name;
  std::vector<std::string> columns;
  std::set<std::string> parents;  // tables its foreign keys point at
};

// Names from SQLite's own catalogue, quoted wherever they go into SQL.
std::string sql_name(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    // A quote inside a name is doubled, as SQL wants: a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

std::vector<Table> source_tables(Connection& db) {
  std::vector<Table> tables;
  {
    // schema_migrations stays out because the target keeps its own record of applied steps, and
    // copy_plant empties every table listed here.
    auto s = db.query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
        "AND name NOT IN ('schema_migrations', 'change_counters') ORDER BY name");
    while (s.step()) tables.push_back({s.text(0), {}, {}});
  }
  for (auto& t : tables) {
    auto cols = db.query("SELECT name FROM pragma_table_info(?) ORDER BY cid", t.name);
    // Row versions are the target's own to give (and its tables may not have
    // the column until a server starts on it).
    while (cols.step())
      if (cols.text(0) != kRowVersion) t.columns.push_back(cols.text(0));
    auto keys = db.query("SELECT \"table\" FROM pragma_foreign_key_list(?)", t.name);
    // A table that points at itself is not its own parent here; otherwise it would wait for itself
    // and never be ready.
    while (keys.step())
      if (keys.text(0) != t.name) t.parents.insert(keys.text(0));
  }
  // Parents before children. The change counters stay behind: the servers on
  // the target count its changes afresh, under a database number of its own.
  std::vector<Table> ordered;
  std::set<std::string> placed;
  // Each pass places the tables whose parents are already placed. With a pointing at b and b at c,
  // the first pass places c, the second b and the third a.
  while (ordered.size() < tables.size()) {
    bool progress = false;
    for (auto& t : tables) {
      if (placed.count(t.name)) continue;
      bool ready = std::all_of(t.parents.begin(), t.parents.end(), [&](const std::string& p) {
        // A parent outside the list counts as settled, since no pass could ever place it.
        return placed.count(p) || std::none_of(tables.begin(), tables.end(),
                                               [&](const Table& x) { return x.name == p; });
      });
      if (!ready) continue;
      ordered.push_back(t);
      placed.insert(t.name);
      progress = true;
    }
    // A pass that places nothing has met a cycle. The remaining tables are appended in name order
    // so that the loop ends; parents first no longer holds among them.
    if (!progress) {
      for (auto& t : tables)
        if (!placed.count(t.name)) {
          ordered.push_back(t);
          placed.insert(t.name);
        }
    }
  }
  return ordered;
}

std::int64_t count_rows(Connection& db, const std::string& table) {
  auto s = db.query("SELECT COUNT(*) FROM " + sql_name(table));
  return s.step() ? s.integer(0) : 0;
}

}  // namespace

Result<bool> is_empty_plant(const std::string& location) {
  using R = Result<bool>;
  try {
    std::unique_ptr<Connection> c;
    if (is_postgresql_location(location)) {
      c = connect_postgresql(location);
    } else {
      std::error_code ec;
      // A path with no file answers true before any connection is opened.
      if (!std::filesystem::exists(location, ec)) return true;
      c = std::make_unique<SqliteConnection>(location);
    }
    if (!c->has_table("schema_migrations")) return true;
    auto s = c->query("SELECT COUNT(*) FROM schema_migrations");
    // A migrations table without rows still counts as empty: what matters is an applied step.
    return !(s.step() && s.integer(0) > 0);
  } catch (const Error& e) {
    return R::failure(e.what());
  }
}

Result<std::vector<TableCount>> copy_plant(Store& source, Store& target) {
  using R = Result<std::vector<TableCount>>;
  if (source.backend() != Backend::sqlite) return R::failure("джерело має бути файлом SQLite");
  try {
    auto tables = source.read([](Connection& db) { return source_tables(db); });
    std::vector<TableCount> counts;
    target.write([&](Tx& tx) {
      for (auto& t : tables) {
        if (!tx.has_table(t.name)) {
          throw Error("у базі призначення немає таблиці " + t.name, ErrorKind::other);
        }
      }
      // What the target's own migrations wrote (a first profile, counters)
      // gives way to the plant's rows, children first.
      for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        tx.run("DELETE FROM " + sql_name(it->name));
      }
      source.read([&](Connection& from) {
        for (auto& t : tables) {
          std::string columns, marks;
          // Names and marks grow together: columns id and doc give "id", "doc" and ?, ?.
          for (const auto& c : t.columns) {
            columns += (columns.empty() ? "" : ", ") + sql_name(c);
            marks += marks.empty() ? "?" : ", ?";
          }
          std::string insert =
              "INSERT INTO " + sql_name(t.name) + " (" + columns + ") VALUES (" + marks + ")";
          auto rows = from.query("SELECT " + columns + " FROM " + sql_name(t.name));
          while (rows.step()) {
            auto s = tx.prepare(insert);
            for (int i = 0; i < static_cast<int>(t.columns.size()); ++i) {
              // The kind is asked for each value, not each column, because SQLite lets one column
              // hold values of different types. Columns count from 0 and parameters from 1, hence
              // i + 1.
              switch (rows.kind(i)) {
                case ValueKind::null:
                  s.bind_at(i + 1, nullptr);
                  break;
                case ValueKind::integer:
                  s.bind_at(i + 1, rows.integer(i));
                  break;
                case ValueKind::real:
                  s.bind_at(i + 1, rows.real(i));
                  break;
                case ValueKind::text:
                  s.bind_at(i + 1, rows.text(i));
                  break;
              }
            }
            while (s.step()) {
            }
          }
        }
      });
      // Inserting explicit ids does not advance PostgreSQL's identity sequences, so a later
      // generated id could repeat a copied one.
      if (target.backend() == Backend::postgresql) sync_identities(tx);
      // Counted inside the copy's transaction: a mismatch rolls it all back.
      source.read([&](Connection& from) {
        for (auto& t : tables) counts.push_back({t.name, count_rows(from, t.name), 0});
      });
      // Counting through tx sees the rows that are not committed yet.
      for (auto& c : counts) c.target = count_rows(tx, c.table);
      for (auto& c : counts) {
        if (c.source != c.target) {
          throw Error("таблиця " + c.table + ": у джерелі " + std::to_string(c.source) +
                          " рядків, у базі призначення " + std::to_string(c.target),
                      ErrorKind::other);
        }
      }
    });
    return counts;
  } catch (const Error& e) {
    // Only Error becomes a failed Result; other exceptions pass on to the caller.
    return R::failure(e.what());
  }
}

}  // namespace tevaro::store
