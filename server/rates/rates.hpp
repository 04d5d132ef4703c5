#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "server/calendar.hpp"
#include "server/http/message.hpp"
#include "server/result.hpp"
#include "server/store/store.hpp"

namespace tevaro::rates {

// One official NBU rate: hryvnias per unit of the currency on a day.
struct Rate {
  std::string currency;  // "USD", "EUR"
  Date date;
  double rate = 0;
};

// The currencies the plant prices with.
const std::vector<std::string>& currencies();
// "usd" -> "USD"; "" when the plant does not use that currency.
std::string currency_code(std::string_view text);

void store_rate(store::Tx& tx, const Rate& rate);
// Newest first, both bounds included.
std::vector<Rate> rates_between(store::Connection& db, const std::string& currency, Date start,
                                Date end);
// The days of [from, to] with no stored rate of the currency, oldest first.
std::vector<Date> missing_days(store::Connection& db, const std::string& currency, Date from,
                               Date to);

// The answer form: {"rate": 41.2345, "exchangedate": "20.12.2026", "cc": "USD"}.
nlohmann::json to_json(const Rate& rate);

// The NBU's JSON form:
// [{"r030":840,"txt":"...","rate":41.1,"cc":"USD","exchangedate":"20.12.2026"}]. Entries of other
// currencies are skipped; a broken entry fails the whole text.
Result<std::vector<Rate>> parse_nbu_json(std::string_view text);
// Lines "date,code,rate" (date as 2026-12-20, 20.12.2026 or 20261220); a
// first line that is a heading is skipped.
Result<std::vector<Rate>> parse_csv(std::string_view text);

// GET /api/ExchangeRate?start=yyyymmdd&end=yyyymmdd&valcode=usd|eur
http::Response exchange_rate(store::Store& store, http::Request& request);

}  // namespace tevaro::rates
