#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/store.hpp"

namespace tevaro::store {

// Change counters: one row per counted table in `change_counters`, bumped by
// a trigger in the very transaction that writes the table, whatever code (or
// process) writes it. A reader that sees the same counters in its own
// transaction sees the same rows, so bytes made from them earlier may be
// answered again (the list cache), on every server that shares the database.
//
// The row named "" holds a random number drawn when the table is made: it
// tells two databases apart, so counters of one are never taken for the other.

// The SQL that counts one table (constant names only, never outside input):
// the table's row and its triggers (on SQLite one per kind of write and row,
// on PostgreSQL one per statement).
std::string count_changes_sql(Backend backend, const std::string& table);

// Makes writes to every table of `tables` count, at start-up, and makes the
// counters table when there is none; a table that does not exist in this
// database is left out (its lists are then made anew for every request).
void count_changes(Store& store, const std::vector<std::string>& tables);

struct Versions {
  std::int64_t database = 0;
  std::vector<std::int64_t> tables;  // in the order asked for
  bool operator==(const Versions&) const = default;
};

// The counters of `tables` as this transaction sees them; nullopt when one of
// them is not counted.
std::optional<Versions> change_versions(Connection& db, const std::vector<std::string>& tables);

// Row versions: a column `row_version` that every insert and every update of
// a row sets to a number never used before for its table, kept by the
// database itself (on SQLite a counter row `<table>.row_version` in
// `change_counters` and triggers, on PostgreSQL a sequence and a row trigger),
// so any writer in any process numbers its rows. Within one database a row of
// the same id and version holds what it held when it was read: a list made
// row by row reads again only the rows whose version moved. Rows written
// before the column existed hold 0.
inline constexpr const char* kRowVersion = "row_version";

// The SQL that versions one table's rows (constant names only, never outside
// input): its counter or sequence, its triggers and the covering index on
// (id, row_version). The column itself is added by version_rows.
std::string version_rows_sql(Backend backend, const std::string& table);

// The query that lists a versioned table's rows as (id, row_version), by id
// (descending when `newest_first`); on SQLite it reads the covering index only.
std::string row_versions_sql(const std::string& table, bool newest_first);

// Makes every table of `tables` keep row versions, at start-up: adds the
// column where it is missing (existing rows get 0), its index and triggers.
// A table that does not exist in this database is left out.
void version_rows(Store& store, const std::vector<std::string>& tables);

}  // namespace tevaro::store
