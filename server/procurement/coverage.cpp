#include "server/procurement/coverage.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "common/order_status.hpp"
#include "server/orders/order_rows.hpp"
#include "server/procurement/requests.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/reservations.hpp"

namespace tevaro::procurement {

namespace {

namespace st = common::status;

double balance_of(store::Connection& db, std::int64_t material_id) {
  return stock::figures_of(db, material_id).quantity;
}

std::string release_note(orders::ReleaseReason reason) {
  switch (reason) {
    case orders::ReleaseReason::rejected:
      return "Замовлення відхилено: резерв знято, заявку закрито";
    case orders::ReleaseReason::deleted:
      return "Замовлення видалено: резерв знято, заявку закрито";
    case orders::ReleaseReason::completed:
      return "Замовлення виконано: резерв знято, заявку закрито";
    case orders::ReleaseReason::cancelled:
      return "Резерв замовлення знято на складі: заявку закрито";
    case orders::ReleaseReason::printed:
      return "Замовлення надруковано: матеріал більше не потрібен";
  }
  return "Резерв замовлення знято: заявку закрито";
}

}  // namespace

void follow_reservation(store::Tx& tx, std::int64_t order_id, const json& order,
                        const std::string& when) {
  OrderInfo info = order_info(order_id, order);
  auto needs = stock::reservable_needs(tx, stock::text_of(order, "materialsJson"));
  // What this order holds now: its old reservation or its new one,
  // whichever listener ran first; either way the rest belongs to others.
  auto held = stock::order_reservations(tx, order_id);
  for (const auto& [material, need] : needs) {
    double others = stock::reserved_quantity(tx, material) - held[material];
    double free_for_order = std::max(0.0, balance_of(tx, material) - others);
    double missing = stock::rounded(need - free_for_order, 3);
    if (missing > kShortageEps) {
      raise(tx, info, material, missing, when);
    } else if (auto open = open_request_for(tx, order_id, material)) {
      close(tx, *open, status::kReceived,
            "Покрито зі складу: після зміни замовлення вільного залишку достатньо", when);
    }
  }
  for (const Request& r : open_requests_of_order(tx, order_id)) {
    if (needs.count(r.material_id)) continue;
    close(tx, r, status::kCancelled, "Замовлення змінено: цей матеріал більше не потрібен", when);
  }
}

void close_for_order(store::Tx& tx, std::int64_t order_id, orders::ReleaseReason reason,
                     const std::string& when) {
  for (const Request& r : open_requests_of_order(tx, order_id))
    close(tx, r, status::kCancelled, release_note(reason), when);
}

void raise_in_turn(store::Tx& tx, const std::vector<std::int64_t>& order_ids,
                   const std::string& when) {
  std::map<std::int64_t, double> left;  // balance not yet claimed, by material
  for (std::int64_t id : order_ids) {
    auto order = orders::load_order(tx, id);
    if (!order) continue;
    for (const auto& [material, held] : stock::order_reservations(tx, id)) {
      auto it = left.find(material);
      if (it == left.end()) it = left.emplace(material, balance_of(tx, material)).first;
      double missing = stock::rounded(held - std::max(0.0, it->second), 3);
      it->second -= held;
      if (missing > kShortageEps && !open_request_for(tx, id, material))
        raise_new(tx, order_info(id, *order), material, missing, when);
    }
  }
}

int cover_from_stock(store::Tx& tx, const std::string& when, const std::string& day_text) {
  auto open = open_requests(tx);
  std::map<std::int64_t, double> available;
  for (const Request& r : open) available[r.material_id] += r.required;
  for (auto& [material, stock_for_requests] : available)
    stock_for_requests += stock::free_quantity(tx, material);
  int covered = 0;
  for (const Request& r : open) {
    double& left = available[r.material_id];
    if (left + stock::kQuantityEps < r.required) continue;
    left -= r.required;
    close(
        tx, r, status::kReceived,
        "Покрито зі складу " + day_text + ": вільного залишку достатньо, резерв замовлення повний",
        when);
    ++covered;
  }
  return covered;
}

int scan_for_shortages(store::Tx& tx, const std::string& when) {
  // Orders that are about to use their material: in the print plan, printing,
  // or waiting for material.
  auto scope = orders::load_orders_in(tx, {st::kAwaitingMaterials, st::kPrintPlan, st::kPrinting});
  // The newest orders are the ones the balance backs last.
  std::sort(scope.begin(), scope.end(), [](const json& a, const json& b) {
    return a.value("id", std::int64_t{0}) > b.value("id", std::int64_t{0});
  });
  std::map<std::int64_t, std::map<std::int64_t, double>> held_by_order;
  std::set<std::int64_t> materials;
  for (const json& o : scope) {
    auto id = o.value("id", std::int64_t{0});
    auto held = stock::order_reservations(tx, id);
    for (const auto& [m, q] : held) materials.insert(m);
    held_by_order[id] = std::move(held);
  }
  std::map<std::int64_t, double> requested;
  for (const Request& r : open_requests(tx)) requested[r.material_id] += r.required;

  int created = 0;
  for (std::int64_t material : materials) {
    double unbacked =
        std::max(0.0, stock::reserved_quantity(tx, material) - balance_of(tx, material));
    double unrequested = unbacked - requested[material];
    for (const json& o : scope) {
      if (unrequested <= kShortageEps) break;
      auto id = o.value("id", std::int64_t{0});
      auto it = held_by_order[id].find(material);
      if (it == held_by_order[id].end() || it->second <= kShortageEps) continue;
      if (open_request_for(tx, id, material)) continue;
      double amount = stock::rounded(std::min(it->second, unrequested), 3);
      if (amount <= kShortageEps) continue;
      raise_new(tx, order_info(id, o), material, amount, when);
      unrequested -= amount;
      ++created;
    }
  }
  return created;
}

}  // namespace tevaro::procurement
