/*
 * Limits password guessing by storing each counted attempt as two rows in login_failures, one for
 * the name and one for the address. An attempt is refused once either count within the window
 * reaches its limit. try_attempt books the attempt as a failure before its outcome is known and
 * succeeded takes it back, while blocked only looks and failed only adds.
 */
#include "server/auth/throttle.hpp"

namespace tevaro::auth {

namespace {

constexpr const char* kName = "name";
constexpr const char* kAddress = "address";

std::int64_t count(store::Connection& db, const char* kind, const std::string& key,
                   std::int64_t since) {
  auto s =
      db.query("SELECT COUNT(*) FROM login_failures WHERE kind = ? AND key = ? AND failed_at > ?",
               kind, key, since);
  return s.step() ? s.integer(0) : 0;
}

void add(store::Tx& tx, const std::string& name_key, const std::string& address, std::int64_t now,
         std::int64_t since) {
  // The boundary matches count(), which takes rows strictly newer than `since`: a row exactly as
  // old as the window no longer counts and may go.
  tx.run("DELETE FROM login_failures WHERE failed_at <= ?", since);
  tx.run("INSERT INTO login_failures (kind, key, failed_at) VALUES (?, ?, ?), (?, ?, ?)", kName,
         name_key, now, kAddress, address, now);
}

}  // namespace

std::int64_t LoginThrottle::now_micros() const {
  return std::chrono::duration_cast<std::chrono::microseconds>(m_clock.now().time_since_epoch())
      .count();
}

std::int64_t LoginThrottle::window_start() const {
  return now_micros() - std::chrono::duration_cast<std::chrono::microseconds>(m_window).count();
}

bool LoginThrottle::blocked(const std::string& name_key, const std::string& address) {
  auto since = window_start();
  return m_store.read([&](store::Connection& db) {
    return count(db, kName, name_key, since) >= m_per_name ||
           count(db, kAddress, address, since) >= m_per_address;
  });
}

void LoginThrottle::failed(const std::string& name_key, const std::string& address) {
  auto now = now_micros(), since = window_start();
  m_store.write([&](store::Tx& tx) { add(tx, name_key, address, now, since); });
}

bool LoginThrottle::try_attempt(const std::string& name_key, const std::string& address) {
  auto now = now_micros(), since = window_start();
  return m_store.write([&](store::Tx& tx) {
    // Counting and adding share one write transaction. With a name limit of 5, the fifth attempt
    // finds 4 rows and passes, the sixth finds 5 and is refused. A refused attempt adds no rows,
    // so it does not prolong the block.
    if (count(tx, kName, name_key, since) >= m_per_name ||
        count(tx, kAddress, address, since) >= m_per_address) {
      return false;
    }
    add(tx, name_key, address, now, since);
    return true;
  });
}

void LoginThrottle::succeeded(const std::string& name_key, const std::string& address) {
  m_store.write([&](store::Tx& tx) {
    tx.run("DELETE FROM login_failures WHERE kind = ? AND key = ?", kName, name_key);
    // Only the newest row of the address goes, so one good login does not wipe out the failures
    // the address collected on other names.
    tx.run(
        "DELETE FROM login_failures WHERE id = (SELECT MAX(id) FROM login_failures "
        "WHERE kind = ? AND key = ?)",
        kAddress, address);
  });
}

}  // namespace tevaro::auth
