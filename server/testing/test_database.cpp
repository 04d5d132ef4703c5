/*
 * Gives each test its own database and removes it afterwards. The constructor picks SQLite or
 * PostgreSQL from the environment; the stored admin location then tells the destructor whether
 * there is a database to drop.
 */
#include "server/testing/test_database.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <random>

#include "server/store/postgres.hpp"

namespace tevaro::testing {

std::string test_backend_location() {
  const char* v = std::getenv("TEVARO_TEST_DB");
  return v ? v : "";
}

// Works on the text alone. With database b, "h/a?x=1" becomes "h/b?x=1". In "h?x=/1" the slash
// belongs to the query, so the name goes in before it: "h/b?x=/1".
std::string with_database(const std::string& location, const std::string& database) {
  auto scheme = location.find("://");
  auto start = scheme == std::string::npos ? 0 : scheme + 3;
  auto query = location.find('?', start);
  auto slash = location.find('/', start);
  if (slash == std::string::npos || (query != std::string::npos && slash > query)) {
    auto at = query == std::string::npos ? location.size() : query;
    return location.substr(0, at) + "/" + database + location.substr(at);
  }
  auto end = query == std::string::npos ? location.size() : query;
  return location.substr(0, slash + 1) + database + location.substr(end);
}

TestDatabase::TestDatabase(const std::filesystem::path& folder) {
  std::string base = test_backend_location();
  if (base.empty()) {
    m_location = (folder / "t.db").string();
    return;
  }
  static std::atomic<int> counter{0};
  std::random_device rd;
  m_name = "t_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + "_" +
           std::to_string(rd() % 100000);
  try {
    // The name is made here of digits and letters only.
    store::connect_postgresql(base)->exec_script("CREATE DATABASE " + m_name);
    // Set only after the creation succeeded, so a failed one leaves nothing to drop and
    // postgresql() answers false.
    m_admin = base;
    m_location = with_database(base, m_name);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "no PostgreSQL test database: " << e.what();
    m_location = (folder / "t.db").string();
  }
}

TestDatabase::~TestDatabase() {
  if (m_admin.empty()) return;
  try {
    // FORCE ends sessions still connected, which would otherwise make the drop fail.
    store::connect_postgresql(m_admin)->exec_script("DROP DATABASE IF EXISTS " + m_name +
                                                    " WITH (FORCE)");
  } catch (const std::exception& e) {
    ADD_FAILURE() << "test database not dropped: " << e.what();
  }
}

}  // namespace tevaro::testing
