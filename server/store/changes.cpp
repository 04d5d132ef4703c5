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
