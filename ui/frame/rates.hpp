#pragma once
// The NBU exchange-rate request, shared by the header, the directories and
// costing:
//
//   frame::request_rates(m_server, m_ports.clock, "eur", 10, m_life.bind([this](const frame::Rates&
//   r) {
//     if (auto rate = frame::current_rate(r)) m_eur = *rate;
//   }));

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/ports.hpp"
#include "ui/frame/server.hpp"

namespace frame {

struct RateEntry {
  double rate = 0;   // hryvnias per unit; 0 when the entry has none
  std::string date;  // `exchangedate` as the server writes it
};

struct Rates {
  Result result;                   // how the request ended
  std::vector<RateEntry> entries;  // newest first; empty unless listed()
  // A 2xx answer holding a JSON array.
  bool listed() const { return m_listed; }
  bool m_listed = false;
};

// Bound to its owner, like every request callback (see Server::Callback).
using RatesCallback = ui::Callback<const Rates&>;

// "/api/ExchangeRate?start=<today - days_back>&end=<today>&valcode=<code>",
// dates in local time as yyyymmdd, the code lower-cased.
std::string rates_path(const ui::Clock& clock, std::string_view code, int days_back);

// GET of the rates of one currency ("usd" or "eur") for the last days_back
// days up to today.
ui::RequestId request_rates(Server& server, const ui::Clock& clock, std::string_view code,
                            int days_back, RatesCallback done);

// Reads an answer into entries (nullopt unless it is a JSON array).
std::optional<std::vector<RateEntry>> read_rates(const Json& answer);

// The current rate: the first (newest) entry's; nullopt when the list is
// empty or the request failed.
std::optional<double> current_rate(const Rates& rates);
std::optional<double> current_rate(const std::vector<RateEntry>& entries);

}  // namespace frame
