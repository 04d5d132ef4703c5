/*
 * Defines the stock tables and connects the stock handlers to the rest of the server. The tables
 * hold no balance: a history entry stores a positive quantity with its direction in
 * `operation_type`, and balances are summed from those rows. `family()` packs the migrations, the
 * install step and the demo seed into one value for its caller to run. Installing registers two
 * hooks, one for material figures and one for orders, and then the HTTP routes. History,
 * reservations and recipe components refer to `materials`, a table this schema does not create.
 */
#include "server/stock/family.hpp"

#include "server/reference/family.hpp"
#include "server/stock/catalog.hpp"
#include "server/stock/materials.hpp"
#include "server/stock/mix.hpp"
#include "server/stock/operations.hpp"
#include "server/stock/production.hpp"
#include "server/stock/seed.hpp"

namespace tevaro::stock {

namespace {

// Quantities and prices are DOUBLE PRECISION, dates ISO 8601 UTC text: the
// same schema serves PostgreSQL.
constexpr const char* kSchema = R"sql(
CREATE TABLE stock_suppliers (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  created_at TEXT NOT NULL);
CREATE TABLE stock_history (
  id INTEGER PRIMARY KEY,
  operation_type TEXT NOT NULL CHECK (operation_type IN ('IN', 'OUT')),
  operation_date TEXT NOT NULL,
  material_id INTEGER NOT NULL REFERENCES materials (id),
  material_name TEXT NOT NULL,
  quantity DOUBLE PRECISION NOT NULL CHECK (quantity > 0),
  unit TEXT NOT NULL,
  price DOUBLE PRECISION NOT NULL DEFAULT 0,
  width DOUBLE PRECISION NOT NULL DEFAULT 0,
  supplier_id INTEGER REFERENCES stock_suppliers (id),
  manager TEXT NOT NULL DEFAULT '',
  comment TEXT NOT NULL DEFAULT '',
  invoice_number TEXT,
  invoice_date TEXT,
  order_id INTEGER,
  order_number TEXT,
  order_name TEXT,
  mounting_numbers TEXT);
CREATE INDEX stock_history_material ON stock_history (material_id, operation_date, id);
CREATE INDEX stock_history_date ON stock_history (operation_date, id);
CREATE TABLE stock_reservations (
  id INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL,
  material_id INTEGER NOT NULL REFERENCES materials (id),
  quantity DOUBLE PRECISION NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('active', 'released', 'consumed')),
  created_at TEXT NOT NULL,
  closed_at TEXT);
CREATE INDEX stock_reservations_order ON stock_reservations (order_id, state);
CREATE INDEX stock_reservations_material ON stock_reservations (material_id, state);
CREATE TABLE stock_recipes (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  updated_at TEXT NOT NULL);
CREATE TABLE stock_recipe_components (
  recipe_id INTEGER NOT NULL REFERENCES stock_recipes (id),
  position INTEGER NOT NULL,
  material_id INTEGER NOT NULL REFERENCES materials (id),
  grams DOUBLE PRECISION NOT NULL,
  PRIMARY KEY (recipe_id, position));
)sql";

// Every balance is a replay of the history in booking order: an index that
// holds what the replay reads spares a table look-up per entry.
constexpr const char* kReplayIndex = R"sql(
DROP INDEX stock_history_material;
CREATE INDEX stock_history_replay
  ON stock_history (material_id, operation_date, id, operation_type, quantity, price);
)sql";

// Every order written sums what the others hold of its materials: an index
// that holds the quantities sums them without a table look-up per
// reservation.
constexpr const char* kHeldIndex = R"sql(
DROP INDEX stock_reservations_material;
CREATE INDEX stock_reservations_held ON stock_reservations (material_id, state, quantity);
)sql";

}  // namespace

Family family() {
  Family f;
  f.name = "stock";
  // The order matters: 2 and 3 each drop an index that 1 creates. In the replay index
  // `material_id` comes first to select a material, then date and id give the booking order, and
  // the remaining columns are only carried along. A replay that reads a column outside the index
  // needs the table again, so a change to the replay queries and a change to the index belong
  // together.
  f.migrations = {{1, kSchema}, {2, kReplayIndex}, {3, kHeldIndex}};
  f.install = [](Context& ctx) {
    // Hands `fill_figures` to the reference family, which owns the material records but not their
    // quantities.
    reference::set_material_figures(fill_figures);
    plug_into_orders(ctx.order_hooks, ctx.clock);
    // The handlers capture these references, which stand for the store and the clock themselves,
    // so they stay usable after `install` returns for as long as those two objects live.
    store::Store& store = ctx.store;
    Clock& clock = ctx.clock;
    auto& r = ctx.router;
    r.add("GET", "/api/Stock/history",
          [&store](http::Request& q) { return list_history(store, q); });
    r.add("PUT", "/api/Stock/history/{id}",
          [&store](http::Request& q) { return put_history(store, q); });
    r.add("DELETE", "/api/Stock/history/{id}",
          [&store](http::Request& q) { return delete_history(store, q); });
    r.add("POST", "/api/Stock/operation",
          [&store, &clock](http::Request& q) { return post_operation(store, clock, q); });
    r.add("GET", "/api/Stock/expenses",
          [&store](http::Request& q) { return list_expenses(store, q); });
    r.add("GET", "/api/Stock/suppliers",
          [&store](http::Request& q) { return list_suppliers(store, q); });
    r.add("GET", "/api/Stock/materials",
          [&store](http::Request& q) { return list_stock_materials(store, q); });
    // Handlers that stamp a row with the current time, such as this one and `save_recipe`, take it
    // from the shared clock instead of reading the system time.
    r.add("POST", "/api/Stock/materials",
          [&store, &clock](http::Request& q) { return create_stock_material(store, clock, q); });
    r.add("DELETE", "/api/Stock/materials/{id}",
          [&store](http::Request& q) { return delete_stock_material(store, q); });
    // `read_recipe` looks up the path part under the key `name`, so the placeholder and that key
    // must change together.
    r.add("GET", "/api/Stock/recipe/{name}",
          [&store](http::Request& q) { return read_recipe(store, q); });
    r.add("POST", "/api/Stock/recipe",
          [&store, &clock](http::Request& q) { return save_recipe(store, clock, q); });
    r.add("POST", "/api/Stock/mix",
          [&store, &clock](http::Request& q) { return post_mix(store, clock, q); });
  };
  f.seed = seed_demo;
  return f;
}

}  // namespace tevaro::stock
