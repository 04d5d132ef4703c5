/*
 * Builds order numbers from a client's code and a counter row kept per code, and vets the split
 * numbers a caller sends back. The counter is raised through the caller's transaction, and the
 * result is then checked against both existing orders and handed-out bases. The bases recorded by
 * take_base_number are the ones accepted_split_number looks up, so a split number passes only once
 * its base has been stored.
 */
#include "server/orders/numbering.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "common/text.hpp"
#include "server/reference/family.hpp"

namespace tevaro::orders {

namespace {

std::string code_text(const nlohmann::json& v) {
  if (v.is_number_integer()) return std::to_string(v.get<std::int64_t>());
  if (v.is_number_float()) {
    double d = v.get<double>();
    // 1001.0 gives "1001", while 10.5 falls through to the empty text, which client_code_for turns
    // into "0".
    if (std::isfinite(d) && d == std::floor(d)) return std::to_string(static_cast<std::int64_t>(d));
  }
  if (v.is_string()) {
    std::string s(common::trim(v.get<std::string>()));
    bool digits = !s.empty();
    for (char c : s) digits = digits && c >= '0' && c <= '9';
    if (digits) return s;
  }
  return {};
}

bool number_taken(store::Connection& db, const std::string& number) {
  auto s = db.query(
      "SELECT 1 FROM orders WHERE order_number = ? UNION ALL "
      "SELECT 1 FROM order_number_bases WHERE base = ?",
      number, number);
  return s.step();
}

}  // namespace

std::string client_code_for(store::Connection& db, const std::string& client_name) {
  auto c = reference::client_named(db, client_name);
  if (!c) return "0";
  auto code = c->find("clientCode");
  std::string text = code == c->end() ? std::string() : code_text(*code);
  return text.empty() || text == "0" ? "0" : text;
}

std::string take_number(store::Tx& tx, const std::string& client_name) {
  std::string code = client_code_for(tx, client_name);
  for (;;) {
    // With last_number at 7 for code 1001, the upsert returns 8 and the number is "1001-8"; if
    // that is taken, the next pass tries "1001-9". Clients without a usable code share the counter
    // of "0".
    auto s = tx.query(
        "INSERT INTO order_number_counters (client_code, last_number) VALUES (?, 1) "
        "ON CONFLICT (client_code) DO UPDATE SET last_number = order_number_counters.last_number "
        "+ 1 RETURNING last_number",
        code);
    s.step();
    std::string number = code + "-" + std::to_string(s.integer(0));
    while (s.step()) {
    }
    // An order brought in by hand may already carry the next number: skip it.
    if (!number_taken(tx, number)) return number;
  }
}

std::string take_base_number(store::Tx& tx, const std::string& client_name) {
  std::string base = take_number(tx, client_name);
  tx.run("INSERT INTO order_number_bases (base, issued_at) VALUES (?, CURRENT_TIMESTAMP)", base);
  return base;
}

std::optional<std::string> accepted_split_number(store::Connection& db, const std::string& sent) {
  std::string number(common::trim(sent));
  // One character of base at least, plus the two of the suffix: "1001-8/2" splits into "1001-8"
  // and "/2".
  if (number.size() < 3) return std::nullopt;
  std::string suffix = number.substr(number.size() - 2);
  if (suffix != "/1" && suffix != "/2") return std::nullopt;
  std::string base = number.substr(0, number.size() - 2);
  auto s = db.query("SELECT 1 FROM order_number_bases WHERE base = ?", base);
  if (!s.step()) return std::nullopt;
  auto used = db.query("SELECT 1 FROM orders WHERE order_number = ?", number);
  if (used.step()) return std::nullopt;
  return number;
}

}  // namespace tevaro::orders
