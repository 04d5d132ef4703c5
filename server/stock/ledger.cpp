/*
 * Computes balances and prices by replaying history entries in order of operation date and id, and
 * books new entries against the result. `Replay` holds the arithmetic, and the single-material,
 * all-materials and write-off queries each feed it rows in that order. `book` checks the current
 * balance, inserts the entry and replays the material again, throwing a `Refusal` when the history
 * no longer holds. It relies on its caller's transaction, usually opened by `booking`, to undo the
 * insert in that case.
 */
#include "server/stock/ledger.hpp"

#include <cmath>
#include <cstdio>

#include "server/http/json_body.hpp"
#include "server/reference/family.hpp"

namespace tevaro::stock {

namespace {

using nlohmann::json;

// One pass over a material's entries in booking order. A receipt into an
// empty balance starts the average afresh at its own price; a write-off
// leaves the average as it is.
struct Replay {
  // The state after the entries applied so far. `below_zero` stays set once raised, even if a
  // later receipt brings the balance back up.
  Figures figures;
  bool below_zero = false;
  std::string below_zero_at;  // operation date of the first entry that overdraws

  // Entries must arrive in booking order, since the average depends on it. Receipts of 10 at 5 and
  // 10 at 7 give (50 + 70) / 20 = 6; writing off all 20 and then receiving at 8 gives 8, with no
  // trace of the 6.
  void apply(const std::string& type, double quantity, double price, const std::string& when) {
    Figures& f = figures;
    if (type == "IN") {
      // This branch also keeps the division below away from a zero or negative balance.
      if (f.quantity <= kQuantityEps) {
        f.average_price = price;
      } else {
        f.average_price =
            (f.quantity * f.average_price + quantity * price) / (f.quantity + quantity);
      }
      f.quantity += quantity;
      f.last_price = price;
    } else {
      f.quantity -= quantity;
      if (f.quantity < -kQuantityEps && !below_zero) {
        below_zero = true;
        below_zero_at = when;
      }
      // Clears rounding residue: 0.1 + 0.2 less 0.3 leaves about 5.6e-17, which would otherwise
      // stay as stock.
      if (std::fabs(f.quantity) <= kQuantityEps) f.quantity = 0;
    }
  }
};

constexpr const char* kReplayColumns =
    "SELECT material_id, operation_type, quantity, price, operation_date, id FROM stock_history ";

Replay replay_one(store::Connection& db, std::int64_t material_id) {
  Replay r;
  auto s =
      db.query(std::string(kReplayColumns) + "WHERE material_id = ? ORDER BY operation_date, id",
               material_id);
  while (s.step()) r.apply(s.text(1), s.real(2), s.real(3), s.text(4));
  return r;
}

// Cuts by fixed positions, so a text shorter than a full date is returned as it is; `substr` would
// throw on a start past its end.
std::string day_of(const std::string& iso) {
  // "2026-12-20T…" → "20.12.2026"
  if (iso.size() < 10) return iso;
  return iso.substr(8, 2) + "." + iso.substr(5, 2) + "." + iso.substr(0, 4);
}

json optional_text(store::Statement& s, int column) {
  return s.is_null(column) ? json(nullptr) : json(s.text(column));
}
json optional_integer(store::Statement& s, int column) {
  return s.is_null(column) ? json(nullptr) : json(s.integer(column));
}

}  // namespace

// `history_entry` reads these columns by position, so adding or moving one means renumbering
// there. The left join keeps entries that have no supplier.
const char* const kHistorySelect =
    "SELECT h.id, h.operation_type, h.operation_date, h.material_id, h.material_name, "
    "h.quantity, h.unit, h.price, h.width, h.supplier_id, s.name, h.manager, h.comment, "
    "h.invoice_number, h.invoice_date, h.order_id, h.order_number, h.order_name, "
    "h.mounting_numbers FROM stock_history h LEFT JOIN stock_suppliers s ON s.id = h.supplier_id ";

// A missing supplier id, order id, invoice number or invoice date becomes JSON null, while a
// missing supplier name or order text becomes an empty string.
json history_entry(store::Statement& s) {
  return {
      {"Id", s.integer(0)},
      {"OperationType", s.text(1)},
      {"OperationDate", s.text(2)},
      {"MaterialId", s.integer(3)},
      {"MaterialName", s.text(4)},
      {"Quantity", s.real(5)},
      {"Unit", s.text(6)},
      {"Price", s.real(7)},
      {"Width", s.real(8)},
      {"SupplierId", optional_integer(s, 9)},
      {"SupplierName", s.is_null(10) ? "" : s.text(10)},
      {"Manager", s.text(11)},
      {"Comment", s.text(12)},
      {"InvoiceNumber", optional_text(s, 13)},
      {"InvoiceDate", optional_text(s, 14)},
      {"OrderId", optional_integer(s, 15)},
      {"OrderNumber", s.is_null(16) ? "" : s.text(16)},
      {"OrderName", s.is_null(17) ? "" : s.text(17)},
      {"MountingNumbers", s.is_null(18) ? "" : s.text(18)},
  };
}

// One query serves all materials. A material without history has no key in the result, and
// `fill_figures` supplies zeros for it.
std::map<std::int64_t, Figures> all_figures(store::Connection& db) {
  std::map<std::int64_t, Replay> replays;
  // Dates only order the rows here: they are not read out.
  auto s = db.query(
      "SELECT material_id, operation_type, quantity, price FROM stock_history "
      "ORDER BY material_id, operation_date, id");
  static const std::string no_date;
  Replay* current = nullptr;
  std::int64_t current_id = 0;
  while (s.step()) {
    std::int64_t id = s.integer(0);
    // Rows come grouped by material, so the map is searched once per group. The pointer survives
    // later insertions because `std::map` does not move its elements.
    if (!current || id != current_id) {
      current = &replays[id];
      current_id = id;
    }
    current->apply(s.text(1), s.real(2), s.real(3), no_date);
  }
  std::map<std::int64_t, Figures> out;
  for (auto& [id, r] : replays) out[id] = r.figures;
  return out;
}

Figures figures_of(store::Connection& db, std::int64_t material_id) {
  return replay_one(db, material_id).figures;
}

// Meant to run after the change and inside the same transaction, so that it sees the new rows and
// its refusal undoes them. If the material record is gone, the message names the id instead.
Figures replay_checked(store::Connection& db, std::int64_t material_id) {
  Replay r = replay_one(db, material_id);
  if (r.below_zero) {
    auto material = reference::materials().documents().get(db, material_id);
    std::string name = material ? text_of(*material, "name") : std::to_string(material_id);
    throw Refusal{409, "Операцію відхилено: залишок матеріалу «" + name +
                           "» став би від'ємним після операції від " + day_of(r.below_zero_at)};
  }
  return r.figures;
}

std::map<std::int64_t, double> write_off_prices(store::Connection& db) {
  std::map<std::int64_t, Replay> replays;
  std::map<std::int64_t, double> out;
  auto s = db.query(std::string(kReplayColumns) + "ORDER BY material_id, operation_date, id");
  while (s.step()) {
    Replay& r = replays[s.integer(0)];
    // The price is the average at that moment, not the entry's own price: after 10 at 5 and 10 at
    // 7 a write-off is valued at 6, and later receipts do not alter it.
    if (s.text(1) == "OUT") out[s.integer(5)] = r.figures.average_price;
    r.apply(s.text(1), s.real(2), s.real(3), s.text(4));
  }
  return out;
}

json material_or_refuse(store::Connection& db, std::int64_t id, int status) {
  auto material = reference::materials().documents().get(db, id);
  if (!material) throw Refusal{status, "Матеріал не знайдено"};
  return *material;
}

// Numbers are turned into their JSON text, so a code sent as 1004 reads as "1004". Null, booleans,
// arrays and objects count as empty.
std::string text_of(const json& record, const char* key) {
  const json* v = http::find_key(record, key);
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return v->dump();
  return "";
}

// Missing, unreadable and infinite values all give 0, so a caller cannot tell them from a real
// zero and has to test for a positive number.
double number_of(const json& record, const char* key) {
  const json* v = http::find_key(record, key);
  auto n = v ? reference::number_value(*v) : std::nullopt;
  return n && std::isfinite(*n) ? *n : 0.0;
}

std::string unit_of(const json& material) {
  std::string unit = http::trim(text_of(material, "unit"));
  return unit.empty() ? "м2" : unit;
}

double rounded(double value, int decimals) {
  double scale = std::pow(10.0, decimals);
  double r = std::round(value * scale) / scale;
  return r == 0 ? 0.0 : r;  // no "-0"
}

// 12.5 is printed as "12.500", stripped to "12.5" and returned as "12,5". For 100 the stripping
// stops at the point, so the zeros of the whole part survive.
std::string quantity_text(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3f", rounded(value, 3));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  for (char& c : s) {
    if (c == '.') c = ',';
  }
  return s;
}

// The material's name and unit are copied into the entry, so later edits of the card leave old
// entries as booked. The quantity's sign is left to the table's CHECK constraint.
std::int64_t book(store::Tx& tx, const Movement& m, const std::string& when) {
  json material = material_or_refuse(tx, m.material_id);
  std::string unit = unit_of(material);
  if (m.type == "OUT") {
    Figures before = figures_of(tx, m.material_id);
    // Compares with the balance over the whole history, whatever `when` is.
    if (m.quantity > before.quantity + kQuantityEps) {
      throw Refusal{409, "Недостатньо матеріалу «" + text_of(material, "name") +
                             "» на складі: залишок " + quantity_text(before.quantity) + " " + unit +
                             ", потрібно " + quantity_text(m.quantity) + " " + unit};
    }
  }
  auto s = tx.query(
      "INSERT INTO stock_history (operation_type, operation_date, material_id, material_name, "
      "quantity, unit, price, width, supplier_id, manager, comment, invoice_number, "
      "invoice_date, order_id, order_number, order_name, mounting_numbers) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
      m.type, when, m.material_id, text_of(material, "name"), m.quantity, unit, m.price, m.width,
      m.supplier_id, m.manager, m.comment, m.invoice_number, m.invoice_date, m.order_id,
      m.order_number, m.order_name, m.mounting_numbers);
  s.step();
  std::int64_t id = s.integer(0);
  // Catches what the check above cannot. With 10 in on day 1, 8 out on day 3 and 20 in on day 5,
  // the balance is 22 and a write-off of 5 dated day 2 passes, but day 3 would then stand at -3.
  replay_checked(tx, m.material_id);
  return id;
}

}  // namespace tevaro::stock
