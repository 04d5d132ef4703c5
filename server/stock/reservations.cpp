#include "server/stock/reservations.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "server/http/json_body.hpp"
#include "server/reference/family.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

std::optional<double> number_in(const json& entry, const char* key) {
  const json* v = http::find_key(entry, key);
  if (!v) return std::nullopt;
  auto n = reference::number_value(*v);
  if (!n || !std::isfinite(*n)) return std::nullopt;
  return n;
}

}  // namespace

double reserved_quantity(store::Connection& db, std::int64_t material_id) {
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

std::map<std::int64_t, double> order_reservations(store::Connection& db, std::int64_t order_id) {
  std::map<std::int64_t, double> out;
  auto s = db.query(
      "SELECT material_id, quantity FROM stock_reservations WHERE order_id = ? AND state = "
      "'active'",
      order_id);
  while (s.step()) out[s.integer(0)] += s.real(1);
  return out;
}

void reserve_order(store::Tx& tx, std::int64_t order_id, const std::string& materials_json,
                   const std::string& when) {
  release_order(tx, order_id, when);
  json list = json::parse(materials_json, nullptr, false);
  if (list.is_discarded() || !list.is_array()) return;
  std::map<std::int64_t, double> wanted;
  for (const auto& entry : list) {
    if (!entry.is_object()) continue;
    auto material = number_in(entry, "materialId");
    auto quantity = number_in(entry, "calculatedQuantity");
    if (!material || *material < 1 || std::floor(*material) != *material) continue;
    if (!quantity || *quantity <= 0) continue;
    auto id = static_cast<std::int64_t>(*material);
    // An entry naming a material the catalogue no longer has reserves nothing.
    if (!reference::materials().documents().get(tx, id)) continue;
    wanted[id] += *quantity;
  }
  for (const auto& [material, quantity] : wanted) {
    tx.run(
        "INSERT INTO stock_reservations (order_id, material_id, quantity, state, created_at) "
        "VALUES (?, ?, ?, 'active', ?)",
        order_id, material, quantity, when);
  }
}

void release_order(store::Tx& tx, std::int64_t order_id, const std::string& when) {
  tx.run(
      "UPDATE stock_reservations SET state = 'released', closed_at = ? "
      "WHERE order_id = ? AND state = 'active'",
      when, order_id);
}

void consume_reservation(store::Tx& tx, std::int64_t order_id, std::int64_t material_id,
                         const std::string& when) {
  tx.run(
      "UPDATE stock_reservations SET state = 'consumed', closed_at = ? "
      "WHERE order_id = ? AND material_id = ? AND state = 'active'",
      when, order_id, material_id);
}

}  // namespace tevaro::stock
