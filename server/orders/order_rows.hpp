#pragma once
// The orders table: each order is kept as its JSON document (unknown keys
// survive every operation) with the columns the server queries beside it.
// Every operation loads, changes and saves inside one write transaction.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/http/list_cache.hpp"
#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::orders {

using nlohmann::json;

// A refusal thrown inside a write transaction: the transaction rolls back and
// the client gets `status` with the text (see write_or_refuse).
struct Refusal {
  int status = 409;
  std::string text;
};

// Runs `f` in one write transaction; a Refusal rolls everything back and
// becomes the answer.
template <class F>
http::Response write_or_refuse(store::Store& store, F&& f) {
  try {
    return store.write(std::forward<F>(f));
  } catch (const Refusal& r) {
    return http::text(r.status, r.text);
  }
}

inline constexpr const char* kOrderNotFound = "Замовлення не знайдено";

// Keys only the server writes; a create body or a forceUpdate never sets them.
const std::vector<std::string_view>& server_written_keys();

// The stored order with its `id`, or nullopt.
std::optional<json> load_order(store::Connection& db, std::int64_t id);
// Like load_order, but refuses with 404 inside a transaction.
json load_or_refuse(store::Connection& db, std::int64_t id);
// Every order, oldest first.
std::vector<json> load_orders(store::Connection& db);
// Orders whose status is one of `statuses`, oldest first.
std::vector<json> load_orders_in(store::Connection& db,
                                 const std::vector<std::string_view>& statuses);

struct RowKeys {
  std::string plant_day;  // yyyy-mm-dd, the creation day in the plant's zone
};
// Inserts a new order (the document without `id`); answers its id.
std::int64_t insert_order(store::Tx& tx, const json& doc, const RowKeys& keys);
// Writes the document back with its columns.
void save_order(store::Tx& tx, std::int64_t id, const json& doc);
void set_reserved(store::Tx& tx, std::int64_t id, bool reserved);
bool is_reserved(store::Connection& db, std::int64_t id);

// The order as answered: every key of the record present in lower-case form
// (missing ones as null, false, 0 or "" by their kind).
json answer_form(json doc);

// Every order as answered (answer_form of each, oldest first), as the JSON
// array's text, made from the stored texts without parsing them: the list
// as the server keeps it (http::list_answer), and made from scratch.
const http::RowList& kept_order_list();
std::string answer_list_text(store::Connection& db);

// The status an order is treated as having: its text, "Новий" when none.
std::string status_of(const json& doc);

}  // namespace tevaro::orders
