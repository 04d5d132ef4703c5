/*
 * Turns rate texts into Rate values, keeps them in the exchange_rates table and answers range
 * queries over HTTP. Both parsers build a complete vector or return a failure, so a caller can
 * store the result without having to undo half of it. Currency codes from files and from queries
 * go through currency_code, so rows and lookups use the same upper-case spelling. Dates are bound
 * as ISO text, on which the SQL range comparisons and ordering depend.
 */
#include "server/rates/rates.hpp"

#include <cstdlib>
#include <sstream>

#include "server/http/json_body.hpp"

namespace tevaro::rates {

const std::vector<std::string>& currencies() {
  static const std::vector<std::string> kCodes = {"USD", "EUR"};
  return kCodes;
}

// Only ASCII a-z is raised, independent of locale, and the match must be exact: "usd" gives "USD",
// while "gbp" gives an empty string that callers test for.
std::string currency_code(std::string_view text) {
  std::string upper(http::trim(text));
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const auto& code : currencies()) {
    if (code == upper) return code;
  }
  return {};
}

// One row per currency and day: storing a pair again replaces its rate, so importing the same file
// twice adds no rows. The ON CONFLICT clause needs a unique index on exactly these two columns.
void store_rate(store::Tx& tx, const Rate& rate) {
  tx.run(
      "INSERT INTO exchange_rates (currency, rate_date, rate) VALUES (?, ?, ?) "
      "ON CONFLICT (currency, rate_date) DO UPDATE SET rate = excluded.rate",
      rate.currency, rate.date.iso(), rate.rate);
}

std::vector<Rate> rates_between(store::Connection& db, const std::string& currency, Date start,
                                Date end) {
  std::vector<Rate> out;
  auto s = db.query(
      "SELECT rate_date, rate FROM exchange_rates WHERE currency = ? AND rate_date >= ? AND "
      "rate_date <= ? ORDER BY rate_date DESC",
      currency, start.iso(), end.iso());
  while (s.step()) {
    auto date = parse_iso_date(s.text(0));
    if (date) out.push_back(Rate{currency, *date, s.real(1)});
  }
  return out;
}

std::vector<Date> missing_days(store::Connection& db, const std::string& currency, Date from,
                               Date to) {
  std::vector<Date> have;
  auto s = db.query(
      "SELECT rate_date FROM exchange_rates WHERE currency = ? AND rate_date >= ? AND rate_date "
      "<= ? ORDER BY rate_date",
      currency, from.iso(), to.iso());
  while (s.step()) {
    if (auto d = parse_iso_date(s.text(0))) have.push_back(*d);
  }
  std::vector<Date> out;
  // The calendar days and the stored days both ascend, so one index walks through have once; this
  // relies on the ORDER BY above. With from 16, to 20 and only 18 stored, the loop skips 18 and
  // returns 16, 17, 19 and 20.
  std::size_t next = 0;
  for (auto day = from.days(); day <= to.days(); ++day) {
    while (next < have.size() && have[next].days() < day) ++next;
    if (next < have.size() && have[next].days() == day) continue;
    out.push_back(Date::from_days(day));
  }
  return out;
}

nlohmann::json to_json(const Rate& rate) {
  return {{"rate", rate.rate}, {"exchangedate", rate.date.dotted()}, {"cc", rate.currency}};
}

namespace {

std::optional<Date> any_date(std::string_view text) {
  if (auto d = parse_iso_date(text)) return d;
  if (auto d = parse_dotted_date(text)) return d;
  return parse_compact_date(text);
}

bool positive_number(std::string_view text, double& out) {
  // strtod needs a terminated string, which a view does not promise. The whole text must be
  // consumed: "41.05" passes, "abc" stops at its first letter and fails, and NaN or infinity fails
  // the range test.
  std::string t(text);
  if (t.empty()) return false;
  char* end = nullptr;
  out = std::strtod(t.c_str(), &end);
  return end && *end == '\0' && out > 0 && out < 1e6;
}

}  // namespace

Result<std::vector<Rate>> parse_nbu_json(std::string_view text) {
  using R = Result<std::vector<Rate>>;
  auto value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded() || !value.is_array()) return R::failure("очікується JSON-масив курсів");
  std::vector<Rate> out;
  for (const auto& item : value) {
    const auto* cc = http::find_key(item, "cc");
    const auto* rate = http::find_key(item, "rate");
    const auto* date = http::find_key(item, "exchangedate");
    if (!cc || !cc->is_string() || !rate || !rate->is_number() || !date || !date->is_string()) {
      return R::failure("запис курсу без cc, rate або exchangedate");
    }
    auto day = any_date(date->get<std::string>());
    double value_rate = rate->get<double>();
    if (!day || !(value_rate > 0)) return R::failure("некоректна дата або курс у записі");
    // The currency is looked at after the checks, so an entry in an unused currency still fails
    // the text when its date or rate is bad.
    std::string code = currency_code(cc->get<std::string>());
    if (code.empty()) continue;
    out.push_back(Rate{code, *day, value_rate});
  }
  return out;
}

Result<std::vector<Rate>> parse_csv(std::string_view text) {
  using R = Result<std::vector<Rate>>;
  std::vector<Rate> out;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines are counted too, so the number in the error matches the line in the file.
    ++number;
    std::string clean = http::trim(line);
    if (clean.empty()) continue;
    std::vector<std::string> fields;
    std::stringstream parts(clean);
    std::string field;
    while (std::getline(parts, field, ',')) fields.push_back(http::trim(field));
    auto day = fields.size() == 3 ? any_date(fields[0]) : std::nullopt;
    if (number == 1 && !day) continue;  // heading
    double rate = 0;
    std::string code = fields.size() == 3 ? currency_code(fields[1]) : std::string();
    // day is set only when there are three fields, so testing it first keeps fields[2] in range.
    if (!day || code.empty() || !positive_number(fields[2], rate)) {
      return R::failure("рядок " + std::to_string(number) + ": очікується дата,код,курс");
    }
    out.push_back(Rate{code, *day, rate});
  }
  return out;
}

http::Response exchange_rate(store::Store& store, http::Request& request) {
  auto start_text = request.query_value("start");
  auto end_text = request.query_value("end");
  auto code_text = request.query_value("valcode");
  if (!start_text || !end_text || !code_text) {
    return http::text(400, "Потрібні параметри start, end і valcode");
  }
  auto start = parse_compact_date(*start_text);
  if (!start) return http::text(400, "Некоректна дата start: очікується РРРРММДД");
  auto end = parse_compact_date(*end_text);
  if (!end) return http::text(400, "Некоректна дата end: очікується РРРРММДД");
  if (start->days() > end->days()) {
    return http::text(400, "Початкова дата пізніша за кінцеву");
  }
  std::string code = currency_code(*code_text);
  if (code.empty()) return http::text(400, "Невідома валюта: підтримуються usd та eur");
  auto found =
      store.read([&](store::Connection& db) { return rates_between(db, code, *start, *end); });
  // Starts as an array so that a range with no rates answers [] rather than null.
  nlohmann::json out = nlohmann::json::array();
  for (const auto& r : found) out.push_back(to_json(r));
  return http::json(out);
}

}  // namespace tevaro::rates
