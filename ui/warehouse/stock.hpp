#pragma once
// The warehouse's reading of the stock lists: the category rule, the
// balances grouped by category and sub-category with their reserved and
// free amounts, the write-off body, and the number forms the warehouse
// screens write. Pure: no requests, no state.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/format.hpp"
#include "ui/core/json.hpp"
#include "ui/orders/record.hpp"

namespace warehouse {

using ui::Json;

// ---------------------------------------------------------------- number forms
// "with n decimals": a point, no grouping ("1234.500").
inline std::string with_decimals(double v, int n) {
  return ui::fmt_fixed(v, n);
}
// "in Ukrainian format": groups of three, decimal comma, up to three
// decimals unless told (min, max).
inline std::string uk(double v, int min_decimals = 0, int max_decimals = 3) {
  return ui::fmt_uk(v, min_decimals, max_decimals);
}
// "rounded": the nearest integer (halves away from zero), no grouping.
std::string rounded(double v);
// A date of the server as "20.12.2026"; "—" when it holds none.
std::string date_or_dash(std::string_view iso);
// "20.12.2026 10:05"; "—" when it holds no date.
std::string date_time_or_dash(std::string_view iso);

// ---------------------------------------------------------------- lists
// Inks are grouped by what they are, whatever the card says: "Pantone" when
// the name says so, else "Основні фарби".
void apply_category_rule(Json& material);
// The suppliers as a bare array or as {"value": [...]}; anything else: none.
std::vector<Json> supplier_list(const Json& answer);
// The categories a receipt offers: the fixed ones, then those of the
// materials, without repeats.
std::vector<std::string> receipt_categories(const std::vector<Json>& materials);
// The executors offered: the employees' names, then "Admin".
std::vector<std::string> executors(const std::vector<Json>& employees);

// A reservation with its materials list read once.
struct Reservation {
  Json record;
  std::vector<orders::MaterialEntry> materials;
};
std::vector<Reservation> read_reservations(const Json& answer);
// The first entry of a reservation that names the material (by id, or by
// a non-empty name); nullptr when none does.
const orders::MaterialEntry* entry_for(const Reservation& r, std::int64_t material_id,
                                       const std::string& material_name);

// ---------------------------------------------------------------- balances
struct BalanceRow {
  const Json* material = nullptr;
  double reserved = 0;
  double free = 0;
  double unit_price = 0;
  double value = 0;
};
struct SubGroup {
  std::string name;
  double value = 0;
  std::vector<BalanceRow> rows;
};
struct Group {
  std::string name;
  double value = 0;
  std::vector<SubGroup> subs;
};

// The first non-zero of averagePrice and pricePerUnit.
double unit_price(const Json& material);
// Materials with a balance other than 0 that pass the search (name,
// category, sub-category or supplier name; trimmed, without case), grouped
// in the order each group first appears.
std::vector<Group> group_balances(const std::vector<Json>& materials,
                                  const std::vector<Reservation>& reservations,
                                  const std::map<std::int64_t, std::string>& supplier_names,
                                  std::string_view search);

struct StockSummary {
  std::size_t in_stock = 0;  // quantity > 0
  double value = 0;
  double volume = 0;
};
StockSummary summarise(const std::vector<Json>& materials);

// ---------------------------------------------------------------- operations
// The write-off StockOperation, dated today (UTC midnight).
Json write_off_body(std::int64_t material_id, double quantity, const std::string& manager,
                    const std::string& comment, const ui::Date& today_utc);
ui::Date utc_today(std::int64_t now_ms);
std::string iso_midnight(const ui::Date& d);

}  // namespace warehouse
