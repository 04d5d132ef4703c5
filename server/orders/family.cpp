#include "server/orders/family.hpp"

#include "server/orders/routes.hpp"
#include "server/orders/seed.hpp"
#include "server/store/changes.hpp"

namespace tevaro::orders {

namespace {

// Orders are documents; the columns after `updated_at` are what the server
// queries. Stage facts are rows of their own so plan and fact can be summed.
constexpr const char* kSchema = R"sql(
CREATE TABLE orders (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL,
  order_number TEXT NOT NULL UNIQUE,
  status TEXT NOT NULL,
  client_key TEXT NOT NULL,
  name_key TEXT NOT NULL,
  plant_day TEXT NOT NULL,
  is_template INTEGER NOT NULL,
  reserved INTEGER NOT NULL);
CREATE INDEX orders_status ON orders (status);
CREATE INDEX orders_same_day ON orders (client_key, name_key, plant_day);
CREATE INDEX orders_reserved ON orders (reserved);
CREATE TABLE order_number_counters (
  client_code TEXT PRIMARY KEY, last_number INTEGER NOT NULL);
CREATE TABLE order_number_bases (
  base TEXT PRIMARY KEY, issued_at TEXT NOT NULL);
CREATE TABLE order_mockups (
  order_id INTEGER PRIMARY KEY REFERENCES orders (id) ON DELETE CASCADE,
  image TEXT NOT NULL, media_type TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE order_stage_facts (
  order_id INTEGER NOT NULL REFERENCES orders (id) ON DELETE CASCADE,
  stage TEXT NOT NULL,
  started_at TEXT,
  finished_at TEXT NOT NULL,
  fact_meters REAL,
  fact_net_meters REAL,
  facts TEXT NOT NULL,
  PRIMARY KEY (order_id, stage));
CREATE TABLE cold_calculations (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL);
CREATE TABLE repeat_orders (
  id INTEGER PRIMARY KEY, doc TEXT NOT NULL, updated_at TEXT NOT NULL);
)sql";

}  // namespace

Family family() {
  Family f;
  f.name = "orders";
  f.migrations = {{1, kSchema}};
  f.install = [](Context& ctx) {
    auto time = PlantTime::load(ctx.settings.plant_time_zone);
    if (!time) ctx.say(time.error() + "; дати замовлень рахуються за UTC");
    // The tables the kept lists of this family are made from.
    store::count_changes(ctx.store, {"orders", "cold_calculations", "repeat_orders"});
    // The lists made row by row (http::RowList) read only the rows written since.
    store::version_rows(ctx.store, {"orders", "cold_calculations"});
    auto env = std::make_shared<Env>(
        Env{ctx.store, ctx.clock, time ? *time : PlantTime::utc(), ctx.order_hooks});
    install_create(ctx.router, env);
    install_operations(ctx.router, env);
    install_mockup(ctx.router, env);
    install_drafts(ctx.router, env);
  };
  f.seed = seed_demo;
  return f;
}

}  // namespace tevaro::orders
