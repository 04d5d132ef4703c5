/*
 * Registers the exchange rate table, its request and the background fetch, and fills a demo plant
 * with invented rates. Installing starts a Fetcher if a source URL is set and has it stopped with
 * the server. Seeding stores 120 days of demo_history for each currency. The history is repeatable
 * because its generator starts from constants.
 */
#include "server/rates/family.hpp"

#include <cmath>
#include <memory>

#include "server/rates/fetcher.hpp"
#include "server/rates/rates.hpp"

namespace tevaro::rates {

std::vector<Rate> demo_history(const std::string& currency, Date today, int days) {
  // A bounded random walk from a fixed seed: the same plant every time.
  double low = currency == "USD" ? 41.0 : 43.0;
  double high = currency == "USD" ? 42.0 : 45.0;
  std::uint64_t state = currency == "USD" ? 0x9E3779B97F4A7C15ull : 0xD1B54A32D192ED03ull;
  auto next_unit = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Keeps the top 53 bits, as many as a double holds exactly, giving a value from 0 up to but
    // not including 1.
    return static_cast<double>(state >> 11) / static_cast<double>(1ull << 53);
  };
  double rate = (low + high) / 2;
  double drift = 0;
  std::vector<Rate> out;
  for (int i = days - 1; i >= 0; --i) {
    drift = drift * 0.8 + (next_unit() - 0.5) * 0.06;
    rate += drift;
    // Reflects at the bound and turns the drift inward: with low 41, a rate of 40.98 becomes
    // 41.02. Drift stays within 0.15, so one reflection is enough.
    if (rate < low) rate = low + (low - rate), drift = std::abs(drift);
    if (rate > high) rate = high - (rate - high), drift = -std::abs(drift);
    out.push_back(Rate{currency, today.plus(-i), std::round(rate * 10000) / 10000});
  }
  return out;
}

Family family() {
  Family f;
  f.name = "rates";
  f.migrations = {{1,
                   "CREATE TABLE exchange_rates ("
                   " currency TEXT NOT NULL,"
                   " rate_date TEXT NOT NULL,"
                   " rate DOUBLE PRECISION NOT NULL,"
                   " PRIMARY KEY (currency, rate_date))"}};
  f.install = [](Context& ctx) {
    ctx.router.add("GET", "/api/ExchangeRate",
                   [&store = ctx.store](http::Request& r) { return exchange_rate(store, r); });
    if (ctx.settings.nbu_url.empty()) return;
    auto fetcher =
        std::make_shared<Fetcher>(ctx.store, ctx.settings.nbu_url, ctx.settings.nbu_days, ctx.say);
    fetcher->start(ctx.settings.nbu_interval);
    // The captured pointer also keeps the fetcher alive after install returns.
    ctx.on_stop.push_back([fetcher] { fetcher->stop(); });
  };
  f.seed = [](SeedContext& seed) {
    for (const auto& currency : currencies()) {
      for (const auto& r : demo_history(currency, seed.today, 120)) store_rate(seed.tx, r);
    }
  };
  return f;
}

}  // namespace tevaro::rates
