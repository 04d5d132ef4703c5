#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/app.hpp"
#include "server/testing/test_database.hpp"

namespace tevaro::testing {

struct Answer {
  int status = 0;  // 0 = no answer (connection closed or failed)
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  std::string header(std::string_view name) const;
  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
};

// A small HTTP/1.1 client for tests: one connection per request, and a cookie
// jar of one session cookie (set by login answers, sent with later requests).
class Client {
 public:
  explicit Client(std::uint16_t port) : m_port(port) {}

  Answer send(const std::string& method, const std::string& target, const std::string& body = {},
              std::vector<std::pair<std::string, std::string>> headers = {});
  Answer get(const std::string& target) { return send("GET", target); }
  Answer post(const std::string& target, const nlohmann::json& body) {
    return send("POST", target, body.dump(), {{"Content-Type", "application/json"}});
  }

  // The session cookie as "name=value", or "" when none is held.
  const std::string& cookie() const { return m_cookie; }
  void set_cookie(std::string cookie) { m_cookie = std::move(cookie); }

 private:
  std::uint16_t m_port;
  std::string m_cookie;
};

// Writes raw bytes to the server and reads until it closes or `wait` passes.
std::string raw_exchange(std::uint16_t port, const std::string& bytes,
                         std::chrono::milliseconds wait = std::chrono::milliseconds(3000));

// Resident memory of this process in bytes.
std::size_t resident_bytes();

// A plant server in this process on a free loopback port, with a fresh
// database in a temporary folder; stopped and removed on scope exit.
class TestServer {
 public:
  using Tune = std::function<void(Settings&)>;
  explicit TestServer(Tune tune = {}, std::vector<Family> extra_families = {});
  ~TestServer();

  App& app() { return *m_app; }
  std::uint16_t port() const { return m_port; }
  const std::filesystem::path& dir() const { return m_dir; }
  Client client() const { return Client(m_port); }
  // Console lines the server wrote (demo passwords, fetch reports, request log).
  std::vector<std::string> console() const;

  // Adds a user straight into the database.
  void add_user(const std::string& name, const std::string& password, const std::string& role,
                const std::string& second_factor_target = {});
  // A client logged in as a new user without a second factor.
  Client logged_in_client(const std::string& name = "tester");

 private:
  std::filesystem::path m_dir;
  std::unique_ptr<TestDatabase> m_db;
  std::unique_ptr<App> m_app;
  std::uint16_t m_port = 0;
  struct Console;
  std::shared_ptr<Console> m_console;
};

}  // namespace tevaro::testing
