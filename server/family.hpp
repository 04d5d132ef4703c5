#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "server/calendar.hpp"
#include "server/clock.hpp"
#include "server/http/router.hpp"
#include "server/settings.hpp"
#include "server/store/store.hpp"

namespace tevaro {

namespace orders {
class Hooks;
}

// What a family gets when it installs itself into the server.
struct Context {
  http::Router& router;
  store::Store& store;
  const Settings& settings;
  Clock& clock;
  // Called in reverse order when the server stops (background jobs).
  std::vector<std::function<void()>>& on_stop;
  // Console lines of the server (start-up notes, background job reports).
  std::function<void(const std::string&)> say;
  // What the families hook into the order operations, one set per server:
  // two servers in one process each call their own listeners.
  orders::Hooks& order_hooks;
};

// What a family's demo seed step gets. It runs inside one write transaction
// with the marker that it ran, so a family is seeded once and completely.
struct SeedContext {
  store::Tx& tx;
  const Settings& settings;
  Date today;
  std::filesystem::path db_folder;
  // Runs after the seed transaction committed (console lines, files).
  std::vector<std::function<void()>>& after_commit;
  std::function<void(const std::string&)> say;
};

// One family of the interface: its schema steps, its routes, its demo data.
//
//   Family reference_family() {
//     Family f{"reference"};
//     f.migrations = {{1, "CREATE TABLE clients (...)"}};
//     f.install = [](Context& ctx) {
//       ctx.router.add("GET", "/api/Clients",
//                      [&store = ctx.store](http::Request& r) { return list_clients(store, r); });
//     };
//     f.seed = [](SeedContext& s) { s.tx.run("INSERT INTO clients ...", ...); };
//     return f;
//   }
//
// and one line in server/families.cpp.
struct Family {
  struct Step {
    int number = 0;
    std::string sql;
  };
  std::string name;
  std::vector<Step> migrations;
  std::function<void(Context&)> install;
  std::function<void(SeedContext&)> seed;
};

// Every family the server has, in installation order (server/families.cpp).
std::vector<Family> all_families();

}  // namespace tevaro
