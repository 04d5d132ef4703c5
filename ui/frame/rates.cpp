/*
 * Asks the server for one currency's rates over a span of days and turns the JSON answer into a
 * list of entries. request_rates() builds the path, sends it and hands the callback a Rates that
 * is listed only when read_rates() accepted the answer; current_rate() then takes the first entry.
 * The entries keep the answer's order, so newest first depends on the server.
 */
#include "ui/frame/rates.hpp"

#include <cctype>

#include "ui/core/format.hpp"
#include "ui/core/json.hpp"

namespace frame {

std::string rates_path(const ui::Clock& clock, std::string_view code, int days_back) {
  // One clock reading serves both ends; days_back 7 on the 10th gives a start on the 3rd.
  ui::Date today = ui::date_of(clock.local_now());
  std::string lower(code);
  // tolower() is undefined for most negative values, hence the cast through unsigned char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string start = ui::yyyymmdd(ui::minus_days(today, days_back));
  std::string end = ui::yyyymmdd(today);
  return "/api/ExchangeRate" + query({{"start", start}, {"end", end}, {"valcode", lower}});
}

std::optional<std::vector<RateEntry>> read_rates(const Json& answer) {
  if (!answer.is_array()) return std::nullopt;
  std::vector<RateEntry> entries;
  entries.reserve(answer.size());
  for (const auto& item : answer) {
    RateEntry entry;
    entry.rate = ui::jnum(item, "rate", 0.0);
    // "exchangedate", or "ExchangeDate" (which the first-letter rule of
    // jtext would not find from the lower-case spelling).
    entry.date = ui::jhas(item, "exchangedate") ? ui::jtext(item, "exchangedate")
                                                : ui::jtext(item, "exchangeDate");
    entries.push_back(std::move(entry));
  }
  return entries;
}

ui::RequestId request_rates(Server& server, const ui::Clock& clock, std::string_view code,
                            int days_back, RatesCallback done) {
  // Taken first, because done is moved into the lambda in the call below.
  ui::OwnerToken owner = done.owner();
  return server.get(rates_path(clock, code, days_back),
                    ui::bind_to(owner, [done = std::move(done)](const Result& result) {
                      Rates rates{result, {}};
                      if (result.ok() && result.json_valid()) {
                        if (auto entries = read_rates(result.json())) {
                          rates.entries = std::move(*entries);
                          rates.m_listed = true;
                        }
                      }
                      if (done) done(rates);
                    }));
}

// An entry without a rate gives 0 here, not nullopt.
std::optional<double> current_rate(const std::vector<RateEntry>& entries) {
  if (entries.empty()) return std::nullopt;
  return entries.front().rate;
}

std::optional<double> current_rate(const Rates& rates) {
  if (!rates.listed()) return std::nullopt;
  return current_rate(rates.entries);
}

}  // namespace frame
