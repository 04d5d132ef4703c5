/*
 * Assembles the warehouse module: two schema steps, a function that registers the routes, and the
 * demo seed. The rack routes and those that list, delete or place rolls are wrapped, so the access
 * code is checked before their handler runs; bulk creation, roll look-up and remote scans are
 * registered bare. The handlers are thin lambdas that pass the store, and the clock where time
 * matters, to the functions for racks and rolls.
 */
#include "server/wms/family.hpp"

#include "server/wms/access.hpp"
#include "server/wms/racks.hpp"
#include "server/wms/rolls.hpp"
#include "server/wms/seed.hpp"

namespace tevaro::wms {

namespace {

// rack_id and invoice_id may be null: a roll can stand on no rack and come from no receipt.
// Uniqueness lies on name_key, not on name, so two rack names that fold to one key collide.
constexpr const char* kSchema = R"sql(
CREATE TABLE wms_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE wms_racks (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL UNIQUE,
  barcode TEXT NOT NULL UNIQUE,
  description TEXT NOT NULL DEFAULT '',
  created_at TEXT NOT NULL);
CREATE TABLE wms_rolls (
  id INTEGER PRIMARY KEY,
  barcode TEXT NOT NULL UNIQUE,
  material_id INTEGER NOT NULL REFERENCES materials (id),
  initial_quantity DOUBLE PRECISION NOT NULL,
  current_quantity DOUBLE PRECISION NOT NULL,
  status TEXT NOT NULL,
  rack_id INTEGER REFERENCES wms_racks (id),
  date_added TEXT NOT NULL,
  invoice_id INTEGER REFERENCES stock_history (id));
CREATE INDEX wms_rolls_invoice ON wms_rolls (invoice_id);
CREATE INDEX wms_rolls_material ON wms_rolls (material_id);
CREATE INDEX wms_rolls_rack ON wms_rolls (rack_id);
CREATE TABLE wms_remote_scans (
  id INTEGER PRIMARY KEY,
  user_key TEXT NOT NULL,
  barcode TEXT NOT NULL,
  created_at TEXT NOT NULL);
CREATE INDEX wms_remote_scans_user ON wms_remote_scans (user_key, id);
)sql";

// A repeated bulk request with the same key answers the rolls of the first
// one: the shop floor may confirm a remnant return again after its finish
// failed, and must not put the same rolls into stock twice.
constexpr const char* kBulkKeys = R"sql(
CREATE TABLE wms_bulk_keys (
  user_key TEXT NOT NULL,
  idempotency_key TEXT NOT NULL,
  answer TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (user_key, idempotency_key));
)sql";

// The warehouse-only routes answer only with the access code; the shop
// floor's calls (roll look-up, bulk creation, remote scans) need none.
http::Handler with_code(store::Store& store, http::Handler handler) {
  // The wrapper owns the handler but holds the store by reference, so the store must outlive the
  // registered routes.
  return [&store, handler = std::move(handler)](http::Request& request) {
    if (auto refusal = check_access(store, request)) return *refusal;
    return handler(request);
  };
}

}  // namespace

Family family() {
  Family f;
  f.name = "wms";
  f.migrations = {{1, kSchema}, {2, kBulkKeys}};
  f.install = [](Context& ctx) {
    store::Store& store = ctx.store;
    Clock& clock = ctx.clock;
    auto& r = ctx.router;
    r.add("GET", "/api/Wms/racks",
          with_code(store, [&store](http::Request& q) { return list_racks(store, q); }));
    r.add("POST", "/api/Wms/racks", with_code(store, [&store, &clock](http::Request& q) {
            return create_rack(store, clock, q);
          }));
    r.add("DELETE", "/api/Wms/racks/{id}",
          with_code(store, [&store](http::Request& q) { return delete_rack(store, q); }));
    r.add("GET", "/api/Wms/rolls",
          with_code(store, [&store](http::Request& q) { return list_rolls(store, q); }));
    r.add("DELETE", "/api/Wms/rolls/{barcode}",
          with_code(store, [&store](http::Request& q) { return delete_roll(store, q); }));
    r.add("PUT", "/api/Wms/rolls/{barcode}/rack",
          with_code(store, [&store](http::Request& q) { return place_roll(store, q); }));
    http::RouteOptions bulk;
    // 4u << 20 is 4194304 bytes; at the 10000 rolls create_rolls accepts, that leaves about 419
    // bytes for each.
    bulk.body_limit = 4u << 20;  // thousands of rolls of one delivery
    r.add(
        "POST", "/api/Wms/rolls/bulk",
        [&store, &clock](http::Request& q) { return create_rolls(store, clock, q); }, bulk);
    r.add("GET", "/api/Wms/info/{barcode}",
          [&store](http::Request& q) { return roll_info(store, q); });
    // This GET changes data: it removes the scan it answers, so repeating it yields the next one,
    // or an empty object when none is left.
    r.add("GET", "/api/Wms/remotescan/{user}",
          [&store, &clock](http::Request& q) { return pop_remote_scan(store, clock, q); });
    r.add("POST", "/api/Wms/remotescan/{user}",
          [&store, &clock](http::Request& q) { return push_remote_scan(store, clock, q); });
  };
  f.seed = seed_demo;
  return f;
}

}  // namespace tevaro::wms
