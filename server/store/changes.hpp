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
// the counters table if missing, the table's row and its three triggers.
std::string count_changes_sql(const std::string& table);

// Makes writes to every table of `tables` count, at start-up; a table that
// does not exist in this database is left out (its lists are then never
// cached).
void count_changes(Store& store, const std::vector<std::string>& tables);

struct Versions {
  std::int64_t database = 0;
  std::vector<std::int64_t> tables;  // in the order asked for
  bool operator==(const Versions&) const = default;
};

// The counters of `tables` as this transaction sees them; nullopt when one of
// them is not counted.
std::optional<Versions> change_versions(Connection& db, const std::vector<std::string>& tables);

}  // namespace tevaro::store
