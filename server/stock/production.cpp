/*
 * Ties stock to the life of an order through three hooks. Setting the order's materials reserves
 * them, finishing a print writes off the rolls it used, and releasing the reservations either
 * frees them or counts them as consumed. The hooks work in the transaction they are given and
 * answer with a text when something is refused, or nullopt when all is well.
 */
#include "server/stock/production.hpp"

#include <cmath>
#include <cstdio>

#include "server/http/json_body.hpp"
#include "server/orders/hooks.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"
#include "server/stock/reservations.hpp"
#include "server/wms/rolls.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

std::string metres_text(double metres) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", metres);
  return buf;
}

}  // namespace

// Entries are booked one by one, so a refusal can come after earlier rolls were already written to
// tx. Nothing is undone here; that is up to whoever owns the transaction.
std::optional<std::string> book_print_consumption(store::Tx& tx, std::int64_t order_id,
                                                  const json& order, const json& body,
                                                  const std::string& operator_name,
                                                  const std::string& when) {
  const json* rolls = http::find_key(body, "consumedRolls");
  // No list means no rolls to book, which is not an error.
  if (!rolls || rolls->is_null()) return std::nullopt;
  if (!rolls->is_array()) return "ConsumedRolls має бути масивом рулонів";
  try {
    for (const auto& entry : *rolls) {
      if (!entry.is_object()) return "Кожен спожитий рулон має бути JSON-об'єктом";
      std::string barcode = http::trim(text_of(entry, "barcode"));
      if (barcode.empty()) return "Спожитий рулон без штрихкоду";
      const json* q = http::find_key(entry, "consumedQuantity");
      double quantity = number_of(entry, "consumedQuantity");
      if ((q && !q->is_null() && !q->is_number() && !q->is_string()) || quantity < 0) {
        return "Витрата рулону " + barcode + " має бути невід'ємним числом";
      }
      std::int64_t material = wms::take_from_roll(tx, barcode, quantity);
      // A roll with 0 used still goes through take_from_roll but leaves no movement.
      if (quantity <= 0) continue;
      Movement m;
      m.type = "OUT";
      m.material_id = material;
      m.quantity = quantity;
      m.manager = operator_name.empty() ? "Оператор друку" : operator_name;
      m.comment = "Друк: рулон " + barcode + " (" +
                  metres_text(number_of(entry, "consumedLinear")) + " м.п.)";
      m.order_id = order_id;
      m.order_number = text_of(order, "orderNumber");
      m.order_name = text_of(order, "orderName");
      m.mounting_numbers = text_of(order, "mountingNumbers");
      book(tx, m, when);
      // The material is now written off, so the order must not go on holding it as reserved.
      consume_reservation(tx, order_id, material, when);
    }
  } catch (const Refusal& refusal) {
    return refusal.text;
  }
  return std::nullopt;
}

void plug_into_orders(orders::Hooks& hooks, Clock& clock) {
  // The hooks keep this pointer, so the clock must outlive them.
  Clock* c = &clock;
  hooks.on_materials_set("stock", [c](store::Tx& tx, const orders::OrderEvent& e) {
    reserve_order(tx, e.order_id, text_of(e.order, "materialsJson"), iso_utc(c->now()));
    return std::optional<std::string>();
  });
  hooks.on_reservations_released("stock", [c](store::Tx& tx, const orders::OrderEvent& e) {
    std::string when = iso_utc(c->now());
    // After the print, what the order still holds was used up by the run.
    if (e.reason == orders::ReleaseReason::printed) {
      for (const auto& [material, quantity] : order_reservations(tx, e.order_id)) {
        consume_reservation(tx, e.order_id, material, when);
      }
    } else {
      // The order ended its hold without a print, so the material becomes free again.
      release_order(tx, e.order_id, when);
    }
    return std::optional<std::string>();
  });
  hooks.on_print_finished("stock", [c](store::Tx& tx, const orders::OrderEvent& e) {
    // Without a request body there is no roll list to read.
    if (!e.body) return std::optional<std::string>();
    return book_print_consumption(tx, e.order_id, e.order, *e.body, e.user_name, iso_utc(c->now()));
  });
}

}  // namespace tevaro::stock
