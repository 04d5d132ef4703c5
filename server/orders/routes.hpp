#pragma once
// What the handlers of the orders family share, and the handler groups
// each file installs.
#include <cstdint>
#include <memory>
#include <string>

#include "server/clock.hpp"
#include "server/http/router.hpp"
#include "server/orders/hooks.hpp"
#include "server/orders/plant_time.hpp"
#include "server/store/store.hpp"

namespace tevaro::orders {

struct Env {
  store::Store& store;
  Clock& clock;
  PlantTime time;
  // This server's listeners of the order operations.
  const Hooks& hooks;

  std::int64_t now() const { return clock.unix_seconds(); }
  std::string now_iso() const { return time.iso_at(now()); }
};

// Largest mockup accepted, decoded.
inline constexpr std::size_t kMockupLimit = 10 * 1024 * 1024;

void install_create(http::Router& router, const std::shared_ptr<Env>& env);
void install_operations(http::Router& router, const std::shared_ptr<Env>& env);
void install_mockup(http::Router& router, const std::shared_ptr<Env>& env);
void install_drafts(http::Router& router, const std::shared_ptr<Env>& env);

}  // namespace tevaro::orders
