/*
 * Keeps the material held by orders as rows of stock_reservations, whose state starts as active
 * and ends as released or consumed. Sums count active rows only, so closing a row frees its
 * quantity while the row itself stays. An order's materials text passes through reservable_needs,
 * which filters and adds up its entries, and reserve_order writes the result after closing what
 * the order held. The writers take the caller's transaction, so their steps stand or fall with it.
 */
#include "server/stock/reservations.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "server/http/json_body.hpp"
#include "server/reference/family.hpp"
#include "server/stock/ledger.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

// Missing keys, values that give no number and infinities or NaN all come back as nullopt, so
// callers have one case to skip.
std::optional<double> number_in(const json& entry, const char* key) {
  const json* v = http::find_key(entry, key);
  if (!v) return std::nullopt;
  auto n = reference::number_value(*v);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

}  // namespace

double reserved_quantity(store::Connection& db, std::int64_t material_id) {
  // SUM over no rows is NULL in SQL; COALESCE makes that 0.
  auto s = db.query(
      "SELECT COALESCE(SUM(quantity), 0) FROM stock_reservations "
      "WHERE material_id = ? AND state = 'active'",
      material_id);
  return s.step() ? s.real(0) : 0.0;
}

std::map<std::int64_t, double> reserved_by_material(store::Connection& db) {
  std::map<std::int64_t, double> out;
  auto s = db.query(
      "SELECT material_id, SUM(quantity) FROM stock_reservations WHERE state = 'active' "
      "GROUP BY material_id");
  while (s.step()) out[s.integer(0)] = s.real(1);
  return out;
}

// Adds up rather than assigns, because add_reservation inserts a new row each time and an order
// can hold several for one material.
std::map<std::int64_t, double> order_reservations(store::Connection& db, std::int64_t order_id) {
  std::map<std::int64_t, double> out;
  auto s = db.query(
      "SELECT material_id, quantity FROM stock_reservations WHERE order_id = ? AND state = "
      "'active'",
      order_id);
  while (s.step()) out[s.integer(0)] += s.real(1);
  return out;
}

std::map<std::int64_t, double> reservable_needs(store::Connection& db,
                                                const std::string& materials_json) {
  std::map<std::int64_t, double> wanted;
  // With exceptions turned off, bad text gives a discarded value instead of throwing.
  json list = json::parse(materials_json, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return wanted;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    auto material = number_in(entry, "materialId");
    auto quantity = number_in(entry, "calculatedQuantity");
    // Ids arrive as doubles, so a fraction such as 12.5 is skipped here rather than cut to 12 by
    // the cast below.
    if (!material || *material < 1 || std::floor(*material) != *material) continue;
    if (!quantity || *quantity <= 0) continue;
    auto id = static_cast<std::int64_t>(*material);
    // An entry naming a material the catalogue no longer has reserves nothing.
    if (!reference::materials().documents().get(db, id)) continue;
    wanted[id] += *quantity;
  }
  return wanted;
}

double free_quantity(store::Connection& db, std::int64_t material_id) {
  return figures_of(db, material_id).quantity - reserved_quantity(db, material_id);
}

void add_reservation(store::Tx& tx, std::int64_t order_id, std::int64_t material_id,
                     double quantity, const std::string& when) {
  // Written as a negation so that NaN is turned away along with 0 and negatives.
  if (!(quantity > 0)) return;
  tx.run(
      "INSERT INTO stock_reservations (order_id, material_id, quantity, state, created_at) "
      "VALUES (?, ?, ?, 'active', ?)",
      order_id, material_id, quantity, when);
}

// Works from the newest row back, so later additions go first. With an older row of 100 and a
// newer one of 30, taking 50 releases the newer and leaves 80 in the older. Anything beyond what
// is held is ignored. The rows are read in full before the first update changes the table being
// queried.
void reduce_reservation(store::Tx& tx, std::int64_t order_id, std::int64_t material_id,
                        double quantity, const std::string& when) {
  std::vector<std::pair<std::int64_t, double>> rows;
  {
    auto s = tx.query(
        "SELECT id, quantity FROM stock_reservations WHERE order_id = ? AND material_id = ? "
        "AND state = 'active' ORDER BY id DESC",
        order_id, material_id);
    while (s.step()) rows.emplace_back(s.integer(0), s.real(1));
  }
  for (const auto& [id, held] : rows) {
    if (quantity <= kQuantityEps) break;
    double take = std::min(held, quantity);
    quantity -= take;
    if (held - take <= kQuantityEps) {
      tx.run("UPDATE stock_reservations SET state = 'released', closed_at = ? WHERE id = ?", when,
             id);
    } else {
      tx.run("UPDATE stock_reservations SET quantity = ? WHERE id = ?", held - take, id);
    }
  }
}

void reserve_order(store::Tx& tx, std::int64_t order_id, const std::string& materials_json,
                   const std::string& when) {
  // Must come before the inserts: afterwards it would release the new rows too.
  release_order(tx, order_id, when);
  for (const auto& [material, quantity] : reservable_needs(tx, materials_json))
    add_reservation(tx, order_id, material, quantity, when);
}

void release_order(store::Tx& tx, std::int64_t order_id, const std::string& when) {
  tx.run(
      "UPDATE stock_reservations SET state = 'released', closed_at = ? "
      "WHERE order_id = ? AND state = 'active'",
      when, order_id);
}

// Closes every active row of the pair in full, even if production used less or more than was
// reserved.
void consume_reservation(store::Tx& tx, std::int64_t order_id, std::int64_t material_id,
                         const std::string& when) {
  tx.run(
      "UPDATE stock_reservations SET state = 'consumed', closed_at = ? "
      "WHERE order_id = ? AND material_id = ? AND state = 'active'",
      when, order_id, material_id);
}

}  // namespace tevaro::stock
