#include "server/store/changes.hpp"

#include "server/store/documents.hpp"

namespace tevaro::store {

namespace {

bool table_exists(Connection& db, const std::string& table) {
  auto s = db.backend() == Backend::postgresql
               ? db.query(
                     "SELECT 1 FROM information_schema.tables "
                     "WHERE table_schema = current_schema() AND table_name = ?",
                     table)
               : db.query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?", table);
  return s.step();
}

std::string counters_sql(Backend backend) {
  // The number that tells databases apart is drawn once, below 2^53 so that
  // any client reads it exactly.
  std::string random = backend == Backend::postgresql ? "floor(random() * 9007199254740991)::bigint"
                                                      : "abs(random() % 9007199254740991)";
  return "CREATE TABLE IF NOT EXISTS change_counters ("
         " name TEXT PRIMARY KEY, version BIGINT NOT NULL);\n"
         "INSERT INTO change_counters (name, version) VALUES ('', " +
         random + ") ON CONFLICT (name) DO NOTHING;\n";
}

bool has_column(Connection& db, const std::string& table, const std::string& column) {
  auto s = db.backend() == Backend::postgresql
               ? db.query(
                     "SELECT 1 FROM information_schema.columns WHERE table_schema = "
                     "current_schema() AND table_name = ? AND column_name = ?",
                     table, column)
               : db.query("SELECT 1 FROM pragma_table_info(?) WHERE name = ?", table, column);
  return s.step();
}

// The counters' row that marks a table as versioned (on SQLite it also holds
// the last number given).
std::string row_counter(const std::string& table) {
  return table + "." + kRowVersion;
}

}  // namespace

std::string count_changes_sql(Backend backend, const std::string& table) {
  require_identifier(table);
  std::string sql = "INSERT INTO change_counters (name, version) VALUES ('" + table +
                    "', 0) ON CONFLICT (name) DO NOTHING;\n";
  std::string bump =
      "UPDATE change_counters SET version = version + 1 WHERE name = '" + table + "';";
  if (backend == Backend::postgresql) {
    // One bump per statement is enough: the counter only has to move.
    sql += "CREATE OR REPLACE FUNCTION " + table +
           "_counted() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN " + bump +
           " RETURN NULL; END $$;\n"
           "CREATE OR REPLACE TRIGGER " +
           table + "_counted AFTER INSERT OR UPDATE OR DELETE ON " + table +
           " FOR EACH STATEMENT EXECUTE FUNCTION " + table + "_counted();\n";
    return sql;
  }
  for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
    std::string lower;
    for (const char* c = event; *c; ++c) lower.push_back(static_cast<char>(*c - 'A' + 'a'));
    sql += "CREATE TRIGGER IF NOT EXISTS " + table + "_counted_" + lower + " AFTER " + event +
           " ON " + table + " BEGIN " + bump + " END;\n";
  }
  return sql;
}

void count_changes(Store& store, const std::vector<std::string>& tables) {
  for (const auto& table : tables) require_identifier(table);
  bool have_counters = false;
  std::vector<std::string> uncounted;
  store.read([&](Connection& db) {
    uncounted.clear();
    have_counters = table_exists(db, "change_counters");
    for (const auto& table : tables) {
      if (!table_exists(db, table)) continue;
      // The row and the triggers are made in one transaction.
      if (have_counters && db.query("SELECT 1 FROM change_counters WHERE name = ?", table).step()) {
        continue;
      }
      uncounted.push_back(table);
    }
  });
  if (have_counters && uncounted.empty()) return;
  store.write([&](Tx& tx) {
    if (!have_counters) tx.exec_script(counters_sql(tx.backend()));
    for (const auto& table : uncounted) tx.exec_script(count_changes_sql(tx.backend(), table));
  });
}

std::string version_rows_sql(Backend backend, const std::string& table) {
  require_identifier(table);
  const std::string counter = row_counter(table);
  std::string sql = "INSERT INTO change_counters (name, version) VALUES ('" + counter +
                    "', 0) ON CONFLICT (name) DO NOTHING;\n"
                    "CREATE INDEX IF NOT EXISTS " +
                    table + "_row_versions ON " + table + " (id, row_version);\n";
  if (backend == Backend::postgresql) {
    // A sequence never gives a number twice, not even to a transaction that
    // rolled back, and needs no lock between concurrent writers.
    sql += "CREATE SEQUENCE IF NOT EXISTS " + table +
           "_row_version_numbers;\n"
           "CREATE OR REPLACE FUNCTION " +
           table +
           "_row_versioned() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
           "NEW.row_version := nextval('" +
           table +
           "_row_version_numbers'); RETURN NEW; END $$;\n"
           "CREATE OR REPLACE TRIGGER " +
           table + "_row_versioned BEFORE INSERT OR UPDATE ON " + table +
           " FOR EACH ROW EXECUTE FUNCTION " + table + "_row_versioned();\n";
    return sql;
  }
  // SQLite cannot change NEW in a BEFORE trigger: the row is numbered after
  // its write, in the same transaction. Writers are serialised, so the counter
  // row needs no more; a number of a rolled-back write was never seen.
  const std::string last = "(SELECT version FROM change_counters WHERE name = '" + counter + "')";
  const std::string number = "UPDATE change_counters SET version = version + 1 WHERE name = '" +
                             counter + "'; UPDATE " + table + " SET row_version = " + last +
                             " WHERE id = NEW.id;";
  sql += "CREATE TRIGGER IF NOT EXISTS " + table + "_row_version_insert AFTER INSERT ON " + table +
         " BEGIN " + number + " END;\n";
  // The numbering's own update does not number again (it leaves the row at
  // the last number); any other update does, also one that set the column
  // itself to some other value.
  sql += "CREATE TRIGGER IF NOT EXISTS " + table + "_row_version_update AFTER UPDATE ON " + table +
         " WHEN NEW.row_version = OLD.row_version OR NEW.row_version IS NOT " + last + " BEGIN " +
         number + " END;\n";
  return sql;
}

std::string row_versions_sql(const std::string& table, bool newest_first) {
  require_identifier(table);
  return "SELECT id, row_version FROM " + table + " ORDER BY id" + (newest_first ? " DESC" : "");
}

void version_rows(Store& store, const std::vector<std::string>& tables) {
  for (const auto& table : tables) require_identifier(table);
  auto pending = [&](Connection& db) {
    std::vector<std::string> out;
    bool have_counters = table_exists(db, "change_counters");
    for (const auto& table : tables) {
      if (!table_exists(db, table)) continue;
      if (have_counters && has_column(db, table, kRowVersion) &&
          db.query("SELECT 1 FROM change_counters WHERE name = ?", row_counter(table)).step()) {
        continue;
      }
      out.push_back(table);
    }
    return out;
  };
  if (store.read(pending).empty()) return;
  // Asked again under the write lock: another server may be starting too.
  store.write([&](Tx& tx) {
    auto todo = pending(tx);
    if (todo.empty()) return;
    if (!table_exists(tx, "change_counters")) tx.exec_script(counters_sql(tx.backend()));
    for (const auto& table : todo) {
      if (!has_column(tx, table, kRowVersion)) {
        tx.exec_script("ALTER TABLE " + table + " ADD COLUMN " + kRowVersion +
                       " INTEGER NOT NULL DEFAULT 0");
      }
      tx.exec_script(version_rows_sql(tx.backend(), table));
    }
  });
}

std::optional<Versions> change_versions(Connection& db, const std::vector<std::string>& tables) {
  Versions out;
  out.tables.assign(tables.size(), 0);
  std::vector<bool> seen(tables.size(), false);
  bool database = false;
  // The counters table holds a row per counted table: a few dozen at most.
  auto s = db.query("SELECT name, version FROM change_counters");
  while (s.step()) {
    std::string name = s.text(0);
    if (name.empty()) {
      out.database = s.integer(1);
      database = true;
      continue;
    }
    for (std::size_t i = 0; i < tables.size(); ++i) {
      if (tables[i] == name) {
        out.tables[i] = s.integer(1);
        seen[i] = true;
      }
    }
  }
  if (!database) return std::nullopt;
  for (bool b : seen)
    if (!b) return std::nullopt;
  return out;
}

}  // namespace tevaro::store
