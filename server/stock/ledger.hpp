#pragma once
// The stock ledger: every movement of a material is one history entry, and a
// material's balance, moving average price and last purchase price are
// computed from its entries, never kept beside them.
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::stock {

// A refusal raised inside a write: thrown, so the transaction rolls back and
// nothing is half-booked; `booking` turns it into the answer.
struct Refusal {
  int status = 409;
  std::string text;
};

template <class F>
http::Response booking(store::Store& store, F&& f) {
  try {
    return store.write(std::forward<F>(f));
  } catch (const Refusal& refusal) {
    return http::text(refusal.status, refusal.text);
  }
}

// Quantities are compared with this much slack so that 0.1 + 0.2 can be
// written off as 0.3.
inline constexpr double kQuantityEps = 1e-7;

struct Figures {
  double quantity = 0;
  double average_price = 0;
  std::optional<double> last_price;  // of the latest receipt
};

// The figures of every material that has history.
std::map<std::int64_t, Figures> all_figures(store::Connection& db);
Figures figures_of(store::Connection& db, std::int64_t material_id);
// Replays one material's history after a change: refuses (409) when its
// balance would fall below zero at any point.
Figures replay_checked(store::Connection& db, std::int64_t material_id);

// The average price in force at each write-off, by entry id (expenses).
std::map<std::int64_t, double> write_off_prices(store::Connection& db);

struct Movement {
  std::string type;  // "IN" or "OUT"
  std::int64_t material_id = 0;
  double quantity = 0;
  double price = 0;
  double width = 0;
  std::optional<std::int64_t> supplier_id;
  std::string manager;
  std::string comment;
  std::optional<std::string> invoice_number;
  std::optional<std::string> invoice_date;
  std::optional<std::int64_t> order_id;
  std::string order_number;
  std::string order_name;
  std::string mounting_numbers;
};

// Books one movement at `when` (ISO UTC) onto `material_id` as given: a
// write-off beyond what the history leaves is refused. Answers the entry id.
std::int64_t book(store::Tx& tx, const Movement& m, const std::string& when);

// The material record (catalogue document) or a 404/400 refusal thrown.
nlohmann::json material_or_refuse(store::Connection& db, std::int64_t id, int status = 400);
// The unit a material's quantities are in; "м2" when the record names none.
std::string unit_of(const nlohmann::json& material);
std::string text_of(const nlohmann::json& record, const char* key);
double number_of(const nlohmann::json& record, const char* key);

// "12,5" — a quantity for a Ukrainian message.
std::string quantity_text(double value);
double rounded(double value, int decimals);

// One history entry in the warehouse's PascalCase form.
nlohmann::json history_entry(store::Statement& row);
// The SELECT that `history_entry` reads, up to its WHERE clause.
extern const char* const kHistorySelect;

}  // namespace tevaro::stock
