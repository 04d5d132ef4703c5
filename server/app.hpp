#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/clock.hpp"
#include "server/family.hpp"
#include "server/http/router.hpp"
#include "server/http/server.hpp"
#include "server/orders/hooks.hpp"
#include "server/result.hpp"
#include "server/settings.hpp"
#include "server/store/store.hpp"

namespace tevaro {

// The plant server put together: the database with every family's schema,
// the demo seed when asked for, the routes, the HTTP front.
class App {
 public:
  using Say = std::function<void(const std::string&)>;

  static Result<std::unique_ptr<App>> create(Settings settings,
                                             std::vector<Family> families = all_families(),
                                             Say say = {});
  ~App();

  // Starts listening; answers the bound port.
  Result<std::uint16_t> start();
  void stop();

  store::Store& store() { return *m_store; }
  Clock& clock() { return m_clock; }
  const Settings& settings() const { return m_settings; }
  http::Router& router() { return m_router; }
  orders::Hooks& order_hooks() { return m_order_hooks; }

 private:
  App() = default;
  void seed(const std::vector<Family>& families);

  Settings m_settings;
  Say m_say;
  Clock m_clock;
  std::unique_ptr<store::Store> m_store;
  http::Router m_router;
  orders::Hooks m_order_hooks;
  std::vector<std::function<void()>> m_on_stop;
  std::unique_ptr<http::Server> m_server;
  bool m_stopped = false;
};

// The migrations of these families in the form the store applies them.
std::vector<store::Migration> migrations_of(const std::vector<Family>& families);
// Every migration of the server (its own bookkeeping and all families), for
// the admin commands that open the database without serving.
std::vector<store::Migration> all_migrations();

}  // namespace tevaro
