/*
 * Keeps the stored purchase requests and turns them into the JSON that clients get. The lookups
 * share one column list and one row reader. The writers work in the caller's transaction, so
 * several changes can stand or fall together. Each writer sets the status and the open flag in one
 * statement, because the lookups of open requests trust the flag alone.
 */
#include "server/procurement/requests.hpp"

#include <cmath>

#include "server/reference/family.hpp"
#include "server/stock/ledger.hpp"

namespace tevaro::procurement {

namespace {

// read() takes these columns by position, so a change here must be matched there. The trailing
// space lets callers append their clause.
constexpr const char* kSelect =
    "SELECT id, created_at, order_id, order_number, order_name, client_name, material_id, "
    "material_name, required_quantity, unit, status, notes FROM procurement_requests ";

Request read(store::Statement& s) {
  Request r;
  r.id = s.integer(0);
  r.created_at = s.text(1);
  r.order_id = s.integer(2);
  r.order_number = s.text(3);
  r.order_name = s.text(4);
  r.client_name = s.text(5);
  r.material_id = s.integer(6);
  r.material_name = s.text(7);
  r.required = s.real(8);
  r.unit = s.text(9);
  r.status = s.text(10);
  r.notes = s.text(11);
  return r;
}

std::vector<Request> collect(store::Statement s) {
  std::vector<Request> out;
  while (s.step()) out.push_back(read(s));
  return out;
}

struct MaterialLabel {
  std::string name;
  std::string unit;
};

// A material without a document still gets a label, such as "Матеріал #7" in m², so the request
// can be raised.
MaterialLabel label_of(store::Connection& db, std::int64_t material_id) {
  auto doc = reference::materials().documents().get(db, material_id);
  if (!doc) return {"Матеріал #" + std::to_string(material_id), "м2"};
  return {stock::text_of(*doc, "name"), stock::unit_of(*doc)};
}

}  // namespace

bool is_buyer_status(std::string_view text) {
  return text == status::kNew || text == status::kOrdered || text == status::kInWork ||
         text == status::kReceived;
}

// Narrower than is_buyer_status: a buyer may set received, but that closes the request. set_status
// derives the open flag from this.
bool is_open_status(std::string_view text) {
  return text == status::kNew || text == status::kOrdered || text == status::kInWork;
}

json answer(const Request& r) {
  return {{"Id", r.id},
          {"CreatedAt", r.created_at},
          {"OrderId", r.order_id},
          {"OrderNumber", r.order_number},
          {"OrderName", r.order_name},
          {"ClientName", r.client_name},
          {"MaterialId", r.material_id},
          {"MaterialName", r.material_name},
          {"RequiredQuantity", stock::rounded(r.required, 3)},
          {"Unit", r.unit},
          {"Status", r.status},
          {"Notes", r.notes}};
}

std::optional<Request> find_request(store::Connection& db, std::int64_t id) {
  auto s = db.query(std::string(kSelect) + "WHERE id = ?", id);
  if (!s.step()) return std::nullopt;
  return read(s);
}

std::vector<Request> all_requests(store::Connection& db) {
  return collect(db.query(std::string(kSelect) + "ORDER BY id DESC"));
}

// Oldest first, unlike all_requests, so a caller handing out stock in this order serves earlier
// requests first.
std::vector<Request> open_requests(store::Connection& db) {
  return collect(db.query(std::string(kSelect) + "WHERE is_open = 1 ORDER BY id"));
}

std::vector<Request> open_requests_of_order(store::Connection& db, std::int64_t order_id) {
  return collect(
      db.query(std::string(kSelect) + "WHERE is_open = 1 AND order_id = ? ORDER BY id", order_id));
}

// The unique index on open requests allows one match at most, so the first row is the answer.
std::optional<Request> open_request_for(store::Connection& db, std::int64_t order_id,
                                        std::int64_t material_id) {
  auto s = db.query(std::string(kSelect) + "WHERE is_open = 1 AND order_id = ? AND material_id = ?",
                    order_id, material_id);
  if (!s.step()) return std::nullopt;
  return read(s);
}

OrderInfo order_info(std::int64_t id, const json& order) {
  return {id, stock::text_of(order, "orderNumber"), stock::text_of(order, "orderName"),
          stock::text_of(order, "clientName")};
}

// Does not look for an open request. A second one for the same order and material breaks the
// unique index, so callers must know there is none, or use raise.
void raise_new(store::Tx& tx, const OrderInfo& order, std::int64_t material_id, double quantity,
               const std::string& when) {
  MaterialLabel m = label_of(tx, material_id);
  tx.run(
      "INSERT INTO procurement_requests (created_at, updated_at, order_id, order_number, "
      "order_name, client_name, material_id, material_name, required_quantity, unit, status, "
      "is_open, notes) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, '')",
      when, when, order.id, order.number, order.name, order.client, material_id, m.name,
      stock::rounded(quantity, 3), m.unit, status::kNew);
}

// Answers true only when a row was added. An open request keeps its id, status and notes, and its
// quantity is replaced, not added to: 312.5 raised again with 400 becomes 400.
bool raise(store::Tx& tx, const OrderInfo& order, std::int64_t material_id, double quantity,
           const std::string& when) {
  if (auto open = open_request_for(tx, order.id, material_id)) {
    tx.run(
        "UPDATE procurement_requests SET required_quantity = ?, order_number = ?, order_name = ?, "
        "client_name = ?, updated_at = ? WHERE id = ?",
        stock::rounded(quantity, 3), order.number, order.name, order.client, when, open->id);
    return false;
  }
  raise_new(tx, order, material_id, quantity, when);
  return true;
}

// Leaves the notes alone; an unknown id changes nothing.
void set_status(store::Tx& tx, std::int64_t id, std::string_view status, const std::string& when) {
  tx.run("UPDATE procurement_requests SET status = ?, is_open = ?, updated_at = ? WHERE id = ?",
         status, is_open_status(status) ? 1 : 0, when, id);
}

// Closes whatever status is given. The note goes on a new line after those in r, so r must be
// freshly read or notes written since are lost.
void close(store::Tx& tx, const Request& r, std::string_view status, const std::string& note,
           const std::string& when) {
  std::string notes = r.notes.empty() ? note : r.notes + "\n" + note;
  tx.run(
      "UPDATE procurement_requests SET status = ?, is_open = 0, notes = ?, updated_at = ? "
      "WHERE id = ?",
      status, notes, when, r.id);
}

}  // namespace tevaro::procurement
