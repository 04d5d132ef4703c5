#include "server/store/changes.hpp"

#include <stdexcept>

namespace tevaro::store {

namespace {

void require_identifier(const std::string& name) {
  bool ok = !name.empty();
  for (char c : name) ok = ok && ((c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9'));
  if (!ok) throw std::invalid_argument("not a table name: " + name);
}

}  // namespace

std::string count_changes_sql(const std::string& table) {
  require_identifier(table);
  std::string sql =
      "CREATE TABLE IF NOT EXISTS change_counters ("
      " name TEXT PRIMARY KEY, version INTEGER NOT NULL);\n"
      "INSERT INTO change_counters (name, version) VALUES ('', abs(random() % 9007199254740991))"
      " ON CONFLICT (name) DO NOTHING;\n"
      "INSERT INTO change_counters (name, version) VALUES ('" +
      table + "', 0) ON CONFLICT (name) DO NOTHING;\n";
  for (const char* event : {"insert", "update", "delete"}) {
    std::string upper;
    for (const char* c = event; *c; ++c) upper.push_back(static_cast<char>(*c - 'a' + 'A'));
    sql += "CREATE TRIGGER IF NOT EXISTS " + table + "_counted_" + event + " AFTER " + upper +
           " ON " + table +
           " BEGIN UPDATE change_counters SET version = version + 1 WHERE name = '" + table +
           "'; END;\n";
  }
  return sql;
}

void count_changes(Store& store, const std::vector<std::string>& tables) {
  for (const auto& table : tables) {
    require_identifier(table);
    enum { counted, uncounted, absent };
    auto state = store.read([&](Connection& db) {
      try {
        // The row and the triggers are made in one transaction.
        if (db.query("SELECT 1 FROM change_counters WHERE name = ?", table).step()) return counted;
      } catch (const Error&) {
        // no counters table yet
      }
      // A prepared statement names its table: it fails when there is none.
      try {
        db.prepare("SELECT 1 FROM " + table + " LIMIT 0");
        return uncounted;
      } catch (const Error&) {
        return absent;
      }
    });
    if (state != uncounted) continue;
    store.write([&](Tx& tx) { tx.exec_script(count_changes_sql(table)); });
  }
}

std::optional<Versions> change_versions(Connection& db, const std::vector<std::string>& tables) {
  Versions out;
  out.tables.assign(tables.size(), 0);
  std::vector<bool> seen(tables.size(), false);
  bool database = false;
  // The counters table holds a row per counted table: a few dozen at most.
  std::optional<Statement> query;
  try {
    query.emplace(db.query("SELECT name, version FROM change_counters"));
  } catch (const Error&) {
    return std::nullopt;  // nothing is counted in this database
  }
  Statement& s = *query;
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
