#include "server/stock/seed.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "server/orders/order_rows.hpp"
#include "server/reference/family.hpp"
#include "server/stock/catalog.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/reservations.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

const char* const kSuppliers[] = {
    "ТОВ «Полімер-Трейд»",   "ТОВ «Флексо Матеріали»", "ПП «Фарби Поділля»",
    "ТОВ «Рол-Пак Україна»", "ТОВ «Клей-Сервіс»",      "ТОВ «Фольга Плюс»",
};

// A small fixed generator: the same demo plant on every machine.
struct Dice {
  std::uint32_t state = 20261220;
  double next() {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  }
  double between(double lo, double hi) { return lo + (hi - lo) * next(); }
};

std::string moment(Date day, int hour, int minute) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%sT%02d:%02d:00Z", day.iso().c_str(), hour, minute);
  return buf;
}

// How much of a material a plant receives at once, by its unit.
double lot_size(const json& material, Dice& dice) {
  std::string unit = unit_of(material);
  std::string category = text_of(material, "category");
  if (unit == "кг") return std::round(dice.between(category == "Фарба" ? 10 : 40, 160));
  if (unit == "шт" || unit == "л") return std::round(dice.between(10, 60));
  return std::round(dice.between(8, 30)) * 250;  // square metres in whole rolls
}

}  // namespace

void seed_demo(SeedContext& seed) {
  store::Tx& tx = seed.tx;
  std::vector<std::int64_t> suppliers;
  for (const char* name : kSuppliers) {
    auto s = add_supplier(tx, name, moment(seed.today.plus(-150), 8, 0));
    if (!s) throw std::runtime_error(s.error());
    suppliers.push_back(s->id);
  }
  Dice dice;
  const char* managers[] = {"Коваленко Олена", "Admin", "Петренко Ігор"};
  int n = 0;
  for (const auto& material : reference::materials().documents().list(tx)) {
    std::int64_t id = material["id"].get<std::int64_t>();
    double list_price = number_of(material, "pricePerUnit");
    if (list_price <= 0) list_price = 10;
    int receipts = 2 + static_cast<int>(dice.next() * 2);
    double balance = 0;
    for (int r = 0; r < receipts; ++r) {
      // Receipts spread over the last four months, oldest first.
      Date day = seed.today.plus(-120 + r * 110 / receipts + static_cast<int>(dice.next() * 10));
      Movement in;
      in.type = "IN";
      in.material_id = id;
      in.quantity = lot_size(material, dice);
      in.price = std::round(list_price * dice.between(0.93, 1.07) * 100) / 100;
      in.width = number_of(material, "width");
      in.supplier_id = suppliers[(n + r) % suppliers.size()];
      in.manager = managers[(n + r) % 3];
      in.comment = "Поставка за договором";
      in.invoice_number = "РН-" + std::to_string(1000 + n * 3 + r);
      in.invoice_date = day.iso() + "T00:00:00Z";
      book(tx, in, moment(day, 9 + r, 15));
      balance += in.quantity;
      // Between receipts the plant uses part of what it has; every seventh
      // material runs low, so shortages show at once.
      double share = n % 7 == 0 ? dice.between(0.8, 0.95) : dice.between(0.1, 0.4);
      if (r + 1 < receipts || n % 7 == 0) {
        Movement out;
        out.type = "OUT";
        out.material_id = id;
        out.quantity = std::round(balance * share * 10) / 10;
        if (out.quantity <= 0) continue;
        out.manager = managers[(n + r + 1) % 3];
        out.comment = r % 2 ? "Списання у виробництво" : "Пробний друк і приладка";
        book(tx, out, moment(day.plus(5), 14, 30));
        balance -= out.quantity;
      }
    }
    ++n;
  }
  // The demo orders were seeded before the warehouse listened to them: their
  // reservations are made here, from the orders that hold material.
  auto held = tx.query("SELECT id FROM orders WHERE reserved = 1 ORDER BY id");
  std::vector<std::int64_t> ids;
  while (held.step()) ids.push_back(held.integer(0));
  for (auto id : ids) {
    json order = orders::load_or_refuse(tx, id);
    reserve_order(tx, id, text_of(order, "materialsJson"), moment(seed.today, 8, 0));
  }
}

}  // namespace tevaro::stock
