#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "server/calendar.hpp"
#include "server/result.hpp"
#include "server/store/store.hpp"

namespace tevaro::rates {

// GET of a URL with libcurl; the body of a 200 answer, else a reason.
Result<std::string> fetch_text(const std::string& url, std::chrono::seconds timeout);

// Fills the days of the last `days` days that have no stored rate, one NBU
// request per currency and day. A failed or malformed answer stores nothing
// for that day and is reported; a failed connection ends the round, so an
// unreachable bank costs one timeout, not a hundred.
class Fetcher {
 public:
  using Say = std::function<void(const std::string&)>;
  Fetcher(store::Store& store, std::string base_url, int days, Say say);
  ~Fetcher();

  struct Round {
    int stored = 0;
    int failed = 0;
  };
  Round run_once(Date today);

  // Once now, then every `interval`, on a thread of its own.
  void start(std::chrono::seconds interval);
  void stop();

  // "<base>?valcode=USD&date=20261220&json" (or "&valcode=..." when the base has a query).
  std::string url_for(const std::string& currency, Date day) const;

 private:
  store::Store& m_store;
  std::string m_base;
  int m_days;
  Say m_say;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stopping = false;
};

}  // namespace tevaro::rates
