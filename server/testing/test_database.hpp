#pragma once

#include <filesystem>
#include <string>

namespace tevaro::testing {

// The database a server test runs on. Without TEVARO_TEST_DB it is a SQLite
// file in the test's folder; with TEVARO_TEST_DB=postgresql://... (a
// database the tests may create databases from) it is a fresh PostgreSQL
// database of its own, dropped when this goes.
class TestDatabase {
 public:
  explicit TestDatabase(const std::filesystem::path& folder);
  ~TestDatabase();
  TestDatabase(const TestDatabase&) = delete;
  TestDatabase& operator=(const TestDatabase&) = delete;

  // A SQLite path or a PostgreSQL location, as --db takes it.
  const std::string& location() const { return m_location; }
  bool postgresql() const { return !m_admin.empty(); }

 private:
  std::string m_location;
  std::string m_admin;  // the location the database was created from
  std::string m_name;
};

// TEVARO_TEST_DB, or "" when the tests run on SQLite.
std::string test_backend_location();

// `location` with its database name replaced by `database`.
std::string with_database(const std::string& location, const std::string& database);

}  // namespace tevaro::testing
