/*
 * Keeps the stored rates complete by downloading the days that are missing. start runs rounds on a
 * background thread, and run_once asks the store for gaps, fetches them one by one and stores what
 * matches. stop and the thread share m_stopping under m_mutex, with m_wake cutting the pause
 * between rounds short. Failures are reported through m_say and do not end the thread.
 */
#include "server/rates/fetcher.hpp"

#include <curl/curl.h>

#include "server/rates/rates.hpp"

namespace tevaro::rates {

namespace {

constexpr std::size_t kAnswerLimit = 256 * 1024;  // a day's answer is a few hundred bytes

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* out = static_cast<std::string*>(user);
  // Returning fewer bytes than were offered makes libcurl fail the transfer, which fetch_text
  // reports as a failure.
  if (out->size() + size * count > kAnswerLimit) return 0;  // aborts the transfer
  out->append(data, size * count);
  return size * count;
}

}  // namespace

Result<std::string> fetch_text(const std::string& url, std::chrono::seconds timeout) {
  using R = Result<std::string>;
  CURL* curl = curl_easy_init();
  if (!curl) return R::failure("libcurl недоступний");
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeout.count()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout.count()));
  // Keeps libcurl from using signals for its timeouts, which is needed because this runs on a
  // background thread.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  // The status must be read before the cleanup, which destroys the handle. Cleaning up ahead of
  // the checks covers all the returns below.
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) return R::failure(curl_easy_strerror(rc));
  if (status != 200) return R::failure("статус " + std::to_string(status));
  return body;
}

Fetcher::Fetcher(store::Store& store, std::string base_url, int days, Say say)
    : m_store(store), m_base(std::move(base_url)), m_days(days), m_say(std::move(say)) {}

Fetcher::~Fetcher() {
  stop();
}

std::string Fetcher::url_for(const std::string& currency, Date day) const {
  // The base address may already carry a query, in which case the parameters are appended with
  // '&'.
  char sep = m_base.find('?') == std::string::npos ? '?' : '&';
  return m_base + sep + "valcode=" + currency + "&date=" + day.compact() + "&json";
}

Fetcher::Round Fetcher::run_once(Date today) {
  Round round;
  // Today counts as one of the days: for m_days = 30 the range starts 29 days back.
  Date from = today.plus(-(m_days - 1));
  for (const auto& currency : currencies()) {
    auto missing = m_store.read(
        [&](store::Connection& db) { return missing_days(db, currency, from, today); });
    for (const auto& day : missing) {
      {
        // Checked before each download, so a stop waits for at most the one in progress. The lock
        // is released before the fetch; otherwise stop would block on it.
        std::lock_guard lock(m_mutex);
        if (m_stopping) return round;
      }
      auto text = fetch_text(url_for(currency, day), std::chrono::seconds(10));
      if (!text) {
        ++round.failed;
        m_say("NBU rates: " + currency + " " + day.dotted() + " not fetched: " + text.error());
        // A failed download ends the whole round, so an unreachable source costs one timeout
        // instead of one per missing day. A malformed answer skips just its day.
        return round;
      }
      auto parsed = parse_nbu_json(*text);
      if (!parsed) {
        ++round.failed;
        m_say("NBU rates: " + currency + " " + day.dotted() +
              " malformed answer: " + parsed.error());
        continue;
      }
      // Only the asked currency and day are taken from the answer.
      m_store.write([&](store::Tx& tx) {
        for (const auto& r : *parsed) {
          if (r.currency != currency || !(r.date == day)) continue;
          store_rate(tx, r);
          ++round.stored;
        }
      });
    }
  }
  return round;
}

void Fetcher::start(std::chrono::seconds interval) {
  m_thread = std::thread([this, interval] {
    for (;;) {
      try {
        auto round = run_once(Date::today_local());
        if (round.stored > 0 || round.failed > 0) {
          m_say("NBU rates: stored " + std::to_string(round.stored) + ", failed " +
                std::to_string(round.failed));
        }
      } catch (const std::exception& e) {
        // An exception leaving the thread function would terminate the process, so it is reported
        // and the next round still runs.
        m_say(std::string("NBU rates: round failed: ") + e.what());
      }
      std::unique_lock lock(m_mutex);
      // The predicate is tested before sleeping too, so a stop requested during the round ends the
      // thread without a wait.
      if (m_wake.wait_for(lock, interval, [this] { return m_stopping; })) return;
    }
  });
}

void Fetcher::stop() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the mutex, so the change cannot fall between the thread's test and its sleep and
    // have its wake-up lost.
    m_stopping = true;
  }
  m_wake.notify_all();
  // A second stop, such as the destructor's after an explicit one, finds nothing to join and
  // returns.
  if (m_thread.joinable()) m_thread.join();
}

}  // namespace tevaro::rates
