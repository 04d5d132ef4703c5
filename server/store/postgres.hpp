#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/store/connection.hpp"

namespace tevaro::store {

// A connection to a PostgreSQL database named by a libpq URL
// (postgresql://user@host:port/database?...). Throws Error when it cannot
// connect.
std::unique_ptr<Connection> connect_postgresql(const std::string& location);

// The location with its password (in the user part or as a parameter)
// replaced by "***", for messages and logs.
std::string redact_location(const std::string& location);

// Where this SQL is a schema script (a migration) rather than one statement.
enum class SqlUse { statement, script };

// The families' SQLite-dialect SQL in PostgreSQL's: `?` becomes `$1`, `$2`...;
// the clock, IFNULL, two-argument MAX/MIN, INSERT OR IGNORE, LIKE and
// COLLATE NOCASE get their PostgreSQL forms; in scripts, column types too
// (INTEGER PRIMARY KEY is an identity column, INTEGER is 64-bit, REAL is
// double, text compares byte by byte as in SQLite). Nothing inside string
// literals, quoted names or comments changes. `parameters` receives the
// count of placeholders.
std::string translate_to_postgresql(std::string_view sql, SqlUse use, int* parameters = nullptr);

// Moves every identity column's sequence past the largest id in its table,
// after rows were written with ids of their own (a migration, a copied plant).
void sync_identities(Connection& c);

}  // namespace tevaro::store

namespace tevaro::store {
// What the translated SQL relies on in a database: a case-insensitive
// collation and round() of a double to N places. Safe to run again.
void prepare_postgresql_database(Connection& c);
}  // namespace tevaro::store
