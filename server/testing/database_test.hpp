#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "server/testing/test_database.hpp"

namespace tevaro::testing {

// A test with a folder of its own, named after the test and removed after
// it, and the database it runs on (TestDatabase) made in that folder.
class DatabaseTest : public ::testing::Test {
 protected:
  explicit DatabaseTest(const std::string& prefix)
      : dir(std::filesystem::temp_directory_path() /
            (prefix + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
    std::filesystem::remove_all(dir);
    database = std::make_unique<TestDatabase>(dir / "sub");
  }
  ~DatabaseTest() override {
    database.reset();
    std::filesystem::remove_all(dir);
  }

  std::filesystem::path dir;
  std::unique_ptr<TestDatabase> database;
};

}  // namespace tevaro::testing
