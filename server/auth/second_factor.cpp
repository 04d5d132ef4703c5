/*
 * Makes the one-time codes for logins, keeps the pending logins and sends the codes out.
 * PendingLogins::begin stores a login under the hash of a random id; the caller then has a
 * CodeDelivery send the code and gives the id to the client, and verify needs both back. A pending
 * login ends by success, expiry, too many wrong codes, a drop or a newer login of the same user.
 * make_delivery chooses between a program, a webhook and the console.
 */
#include "server/auth/second_factor.hpp"

#include <curl/curl.h>
#include <signal.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/auth/sessions.hpp"
#include "server/auth/users.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace tevaro::auth {

// libsodium must be initialised before its random functions are used. The number is drawn evenly
// from 0 to 999999 and padded with zeros, so 42 becomes "000042"; cutting the zeros would break
// the fixed length.
std::string new_code() {
  ensure_sodium();
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06u", randombytes_uniform(1000000));
  return buf;
}

namespace {

// The tables store times as whole microseconds; expiry and issue times must go through here to be
// comparable.
std::int64_t micros(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
}

// The code keyed by the pending-login id, which the database never holds:
// a copy of the table does not give the codes away.
std::string code_hash(const std::string& id, const std::string& code) {
  return token_hash(id + ":" + code);
}

}  // namespace

// Returns the id to give to the client, or nullopt when the user has had too many codes within the
// window. The store gets just the id's hash, so a lost id cannot be read back.
std::optional<std::string> PendingLogins::begin(std::int64_t user_id, std::string name_key,
                                                std::string password_stamp, std::string code,
                                                Clock::time_point expires, Clock::time_point now) {
  std::string id = random_token();
  auto at = micros(now);
  auto since = at - std::chrono::duration_cast<std::chrono::microseconds>(m_window).count();
  bool issued = m_store.write([&](store::Tx& tx) {
    // Forget the stale ones; the tables hold only logins of the last minutes.
    tx.run("DELETE FROM pending_logins WHERE expires < ? OR user_id = ?", at, user_id);
    tx.run("DELETE FROM issued_codes WHERE issued_at <= ?", since);
    // Rows older than the window are gone by now, so the count needs no time condition. With a
    // limit of 10, ten remaining rows refuse the eleventh code.
    auto s = tx.query("SELECT COUNT(*) FROM issued_codes WHERE user_id = ?", user_id);
    if (s.step() && s.integer(0) >= m_codes_per_window) return false;
    // Neither verify nor drop removes this row, so a used code and a failed delivery still count
    // toward the limit.
    tx.run("INSERT INTO issued_codes (user_id, issued_at) VALUES (?, ?)", user_id, at);
    tx.run(
        "INSERT INTO pending_logins (id_hash, user_id, name_key, password_stamp, code_hash, "
        "expires, wrong) VALUES (?, ?, ?, ?, ?, ?, 0)",
        token_hash(id), user_id, name_key, password_stamp, code_hash(id, code), micros(expires));
    return true;
  });
  if (!issued) return std::nullopt;
  return id;
}

// Does not look at the expiry: a late code still yields its name key, so the caller can count the
// failure against that name.
std::optional<std::string> PendingLogins::name_key_of(const std::string& id) {
  return m_store.read([&](store::Connection& db) -> std::optional<std::string> {
    auto s = db.query("SELECT name_key FROM pending_logins WHERE id_hash = ?", token_hash(id));
    if (!s.step()) return std::nullopt;
    return s.text(0);
  });
}

// Checks and updates in one write, so a code cannot be accepted without its pending login being
// deleted. Expiry is tested before the code, which makes a right but late code expired.
PendingLogins::Check PendingLogins::verify(const std::string& id, const std::string& code,
                                           Clock::time_point now, int attempts) {
  std::string key = token_hash(id);
  std::string given = code_hash(id, code);
  return m_store.write([&](store::Tx& tx) -> Check {
    auto s = tx.query(
        "SELECT user_id, name_key, password_stamp, code_hash, expires, wrong FROM pending_logins "
        "WHERE id_hash = ?",
        key);
    if (!s.step()) return {Verdict::unknown, 0, {}, {}};
    // Starts as wrong; the branches below change the verdict, and a miss with tries left returns
    // it as it is.
    Check check{Verdict::wrong, s.integer(0), s.text(1), s.text(2)};
    std::string stored = s.text(3);
    auto expires = s.integer(4);
    auto wrong = s.integer(5);
    // A code is already expired at the exact moment of expires.
    if (micros(now) >= expires) {
      tx.run("DELETE FROM pending_logins WHERE id_hash = ?", key);
      check.verdict = Verdict::expired;
      return check;
    }
    // sodium_memcmp takes the same time wherever the strings differ, but reads one length from
    // both, so the sizes must be compared first.
    bool right = stored.size() == given.size() &&
                 sodium_memcmp(stored.data(), given.data(), given.size()) == 0;
    if (right) {
      tx.run("DELETE FROM pending_logins WHERE id_hash = ?", key);
      check.verdict = Verdict::accepted;
      return check;
    }
    // wrong does not yet include this miss. With attempts = 5 and wrong = 4, 4 + 1 reaches the
    // limit and the login is deleted; with wrong = 3 it is raised to 4.
    if (wrong + 1 >= attempts) {
      tx.run("DELETE FROM pending_logins WHERE id_hash = ?", key);
      check.verdict = Verdict::too_many;
    } else {
      tx.run("UPDATE pending_logins SET wrong = wrong + 1 WHERE id_hash = ?", key);
    }
    return check;
  });
}

void PendingLogins::drop_user(std::int64_t user_id) {
  m_store.write(
      [&](store::Tx& tx) { tx.run("DELETE FROM pending_logins WHERE user_id = ?", user_id); });
}

// Harmless for an unknown id: the DELETE then matches no row.
void PendingLogins::drop(const std::string& id) {
  m_store.write([&](store::Tx& tx) {
    tx.run("DELETE FROM pending_logins WHERE id_hash = ?", token_hash(id));
  });
}

// Blocks the calling thread until the program ends or the limit passes. Success means exit status
// 0; another status, death by a signal or a timeout is a failure. No shell is involved, so spaces
// or quotes in an argument have no special meaning.
Result<Done> run_program(const std::string& program, const std::vector<std::string>& args,
                         std::chrono::seconds limit, const std::vector<std::string>& extra_env) {
  std::vector<char*> argv;
  // The array borrows the strings' memory, which stays valid through the spawn. The casts are
  // needed because the POSIX signature takes char* without const, though it does not change the
  // text.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (char** e = environ; e && *e; ++e) envp.push_back(*e);
  for (const auto& e : extra_env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  // Looks the program up in PATH when its name has no slash. Errors come back as the return value,
  // not through errno.
  int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data());
  if (rc != 0) return Result<Done>::failure("не вдалося запустити " + program);
  // The steady clock keeps changes of the system time from stretching or cutting the limit.
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // With WNOHANG the result is 0 while the program still runs, so the loop can watch the
    // deadline.
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Done{};
      return Result<Done>::failure(program + " завершився з помилкою");
    }
    if (done < 0) return Result<Done>::failure("не вдалося дочекатися " + program);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Waits for the killed process to be collected; otherwise it would stay as a zombie.
      waitpid(pid, &status, 0);
      return Result<Done>::failure(program + " не завершився вчасно");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

namespace {

class ConsoleDelivery : public CodeDelivery {
 public:
  explicit ConsoleDelivery(std::function<void(const std::string&)> say) : m_say(std::move(say)) {}
  Result<Done> deliver(const std::string& user, const std::string&,
                       const std::string& code) override {
    m_say("2FA code for " + user + ": " + code);
    return Done{};
  }

 private:
  std::function<void(const std::string&)> m_say;
};

class CommandDelivery : public CodeDelivery {
 public:
  explicit CommandDelivery(std::string program) : m_program(std::move(program)) {}
  Result<Done> deliver(const std::string&, const std::string& target,
                       const std::string& code) override {
    // The code goes in the environment, not in argv: any local user can read a
    // process's arguments, only its owner can read its environment.
    return run_program(m_program, {target}, std::chrono::seconds(15), {"TEVARO_2FA_CODE=" + code});
  }

 private:
  std::string m_program;
};

// Replaces libcurl's default of writing the response body to standard output. It must report the
// full size, as a smaller number makes libcurl abort the transfer.
std::size_t discard(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

class WebhookDelivery : public CodeDelivery {
 public:
  explicit WebhookDelivery(std::string url) : m_url(std::move(url)) {}
  Result<Done> deliver(const std::string&, const std::string& target,
                       const std::string& code) override {
    // The replace handler swaps invalid UTF-8 in the target for a substitute character; by default
    // dump would throw.
    std::string body =
        nlohmann::json{{"target", target}, {"text", "Код входу Tevaro: " + code}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    CURL* curl = curl_easy_init();
    if (!curl) return Result<Done>::failure("libcurl недоступний");
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, m_url.c_str());
    // libcurl does not copy this data, so body must live until the transfer is done.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Keeps libcurl from using signals for timeouts, which is needed in a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) return Result<Done>::failure(curl_easy_strerror(rc));
    // Redirects are not followed by default, so a 302 also counts as a failed delivery.
    if (status < 200 || status >= 300) {
      return Result<Done>::failure("вебхук відповів статусом " + std::to_string(status));
    }
    return Done{};
  }

 private:
  std::string m_url;
};

}  // namespace

// The command wins when both it and the webhook are set; with neither, codes go to the console
// through say.
std::unique_ptr<CodeDelivery> make_delivery(const Settings& settings,
                                            std::function<void(const std::string&)> say) {
  if (!settings.two_fa_command.empty()) {
    return std::make_unique<CommandDelivery>(settings.two_fa_command);
  }
  if (!settings.two_fa_webhook.empty()) {
    return std::make_unique<WebhookDelivery>(settings.two_fa_webhook);
  }
  return std::make_unique<ConsoleDelivery>(std::move(say));
}

}  // namespace tevaro::auth
