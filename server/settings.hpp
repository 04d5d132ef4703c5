#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/http/server.hpp"
#include "server/result.hpp"

namespace tevaro {

// Everything the plant server is configured with. Each flag can also come
// from the environment as TEVARO_<NAME> (TEVARO_LISTEN, TEVARO_DB, ...); a
// flag wins over the environment.
struct Settings {
  std::string host = "127.0.0.1";
  std::uint16_t port = 8080;
  // A SQLite file, or postgresql://... (postgres://...) for a PostgreSQL database.
  std::filesystem::path db = "var/tevaro.db";
  // Files the server keeps beside the database (demo passwords, uploads).
  // Empty: the SQLite file's folder, or var/ on PostgreSQL. Servers that
  // share one PostgreSQL database share this folder too (a network mount).
  std::filesystem::path data_dir;
  std::filesystem::path web = "dist";
  std::string tls_cert;
  std::string tls_key;
  bool demo = false;
  // When set, every demo user gets this password instead of a random one.
  std::optional<std::string> demo_password;

  std::string two_fa_command;
  std::string two_fa_webhook;

  std::string nbu_url;  // empty = no fetching of rates
  std::chrono::seconds nbu_interval{3600};
  int nbu_days = 100;

  http::Limits limits;
  int io_threads = 2;
  std::size_t workers = 4;
  std::size_t queue_capacity = 256;
  std::size_t slow_workers = 2;

  std::chrono::seconds code_validity{300};
  int code_attempts = 5;
  // Second-factor codes one user may be sent within the throttle window.
  int codes_per_user = 10;
  std::chrono::seconds session_idle{12 * 3600};
  std::chrono::seconds session_absolute{7 * 24 * 3600};
  int login_failures_per_name = 5;
  int login_failures_per_address = 20;
  std::chrono::seconds throttle_window{15 * 60};

  bool log_requests = true;

  // Reverse proxies (their addresses) whose X-Forwarded-For names the client.
  std::vector<std::string> trusted_proxies;

  // The plant's time zone (a tzdata name): its calendar day decides which
  // orders were sent "today", and order times are written in it.
  std::string plant_time_zone = "Europe/Kyiv";

  // Uploaded files: a private folder (empty = "files" in the data folder)
  // and the largest file one upload may carry.
  std::filesystem::path files_dir;
  std::size_t upload_limit = 256u * 1024 * 1024;
  // The secret the client presents for a prepress portal token; empty = the
  // portal gives no tokens. Only from the environment or a file, never argv.
  std::string portal_secret;

  std::filesystem::path files_folder() const {
    return files_dir.empty() ? data_folder() / "files" : files_dir;
  }
  bool tls() const { return !tls_cert.empty() && !tls_key.empty(); }
  std::filesystem::path data_folder() const;
};

using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
EnvLookup process_environment();

// Reads the server flags (not the admin subcommands). Errors are texts for
// the console.
Result<Settings> parse_settings(const std::vector<std::string>& args, const EnvLookup& env);

// "HOST:PORT" or "[v6]:PORT".
bool parse_listen(const std::string& text, std::string& host, std::uint16_t& port);

}  // namespace tevaro
