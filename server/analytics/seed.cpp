/*
 * Books demo stock write-offs for orders whose print stage has metres recorded. Each planned
 * material quantity is scaled by printed over planned metres and booked at the moment printing
 * finished. Orders without a usable plan, finish time or material list are skipped.
 */
#include "server/analytics/seed.hpp"

#include <cmath>

#include "server/analytics/figures.hpp"
#include "server/orders/order_rows.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"

namespace tevaro::analytics {

void seed_demo(SeedContext& seed) {
  store::Tx& tx = seed.tx;
  struct Printed {
    std::int64_t id;
    std::string finished;
    double meters;
  };
  // The rows are collected first, so the query is finished before the loop starts writing through
  // the same transaction. Sorting by finish time makes earlier prints draw on the stock first.
  std::vector<Printed> printed;
  {
    auto s = tx.query(
        "SELECT order_id, finished_at, fact_meters FROM order_stage_facts "
        "WHERE stage = 'print' AND fact_meters IS NOT NULL ORDER BY finished_at, order_id");
    while (s.step()) printed.push_back({s.integer(0), s.text(1), s.real(2)});
  }
  for (const Printed& p : printed) {
    json order = orders::load_or_refuse(tx, p.id);
    double plan = order.value("estimatedPrintMeters", 0.0);
    // Written as a negation so that NaN is skipped too, and the division below never meets a zero.
    if (!(plan > 0)) continue;
    double ratio = p.meters / plan;
    auto when = stock::parse_iso_moment(p.finished);
    if (!when) continue;
    json materials = json::parse(stock::text_of(order, "materialsJson"), nullptr, false);
    if (!materials.is_array()) continue;
    for (const auto& entry : materials) {
      std::int64_t material = entry.value("materialId", std::int64_t{0});
      // With 1000 m planned and 1100 m printed, a planned quantity of 50 becomes 55, kept to three
      // decimals.
      double quantity = std::round(entry.value("calculatedQuantity", 0.0) * ratio * 1000) / 1000;
      if (material <= 0 || !(quantity > 0)) continue;
      stock::Movement m;
      m.type = "OUT";
      m.material_id = material;
      m.quantity = quantity;
      m.manager = "Коваленко Олександр Петрович";
      m.comment = "Списання у виробництво";
      m.order_id = p.id;
      m.order_number = stock::text_of(order, "orderNumber");
      m.order_name = stock::text_of(order, "orderName");
      m.mounting_numbers = stock::text_of(order, "mountingNumbers");
      // A material the demo warehouse is short of then simply shows no
      // consumption for this order.
      tx.run("SAVEPOINT demo_write_off");
      try {
        stock::book(tx, m, *when);
        tx.run("RELEASE SAVEPOINT demo_write_off");
      } catch (const stock::Refusal&) {
        // Rolling back to a savepoint leaves it open, so it still has to be released before the
        // next round opens one of the same name. Exceptions other than a refusal pass through and
        // end the seeding.
        tx.run("ROLLBACK TO SAVEPOINT demo_write_off");
        tx.run("RELEASE SAVEPOINT demo_write_off");
      }
    }
  }
}

}  // namespace tevaro::analytics
