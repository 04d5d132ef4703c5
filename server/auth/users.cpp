/*
 * Keeps the user accounts: hashes and verifies passwords with libsodium, and reads and changes
 * rows of the users table. Lookups by name go through name_key, so the spelling a caller passes
 * need not equal the stored one. The functions that change rows work in the caller's transaction
 * and do their checks first, handing refusals back as a failed Result.
 */
#include "server/auth/users.hpp"

#include <sodium.h>

#include <mutex>
#include <stdexcept>

#include "common/text.hpp"
#include "server/http/json_body.hpp"

namespace tevaro::auth {

const std::vector<std::string>& plant_roles() {
  static const std::vector<std::string> kRoles = {
      "Адміністратор",         "Менеджер", "Технолог", "Фінансовий директор",
      "Начальник виробництва", "Оператор", "Комірник", "Препрес"};
  return kRoles;
}

std::string name_key(std::string_view name) {
  // add_user stores this key and find_user searches by it. If the rule changed, rows saved under
  // the old keys could no longer be found by name.
  return common::lower(http::trim(name));
}

void ensure_sodium() {
  static std::once_flag once;
  std::call_once(once, [] {
    // sodium_init answers 1 when the library is already running, so only a negative value is a
    // failure. After a throw the once_flag stays unset and the next call tries again.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not start");
  });
}

Result<std::string> hash_password(std::string_view password) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  // The text written to `out` is zero-terminated and carries the salt and the cost limits along
  // with the hash. Verification needs nothing else, and hashes made under other limits stay
  // verifiable if these are changed.
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    return Result<std::string>::failure("не вистачило пам'яті для хешування пароля");
  }
  return std::string(out);
}

bool verify_password(const std::string& hash, std::string_view password) {
  ensure_sodium();
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void spend_verification_time(std::string_view password) {
  // Static, so the dummy is hashed once and later calls pay for the verification alone. It comes
  // from hash_password and so has the same cost limits as the hashes of real users.
  static const std::string kDummy = [] {
    auto h = hash_password("tevaro-no-such-user");
    return h ? *h : std::string();
  }();
  (void)verify_password(kDummy, password);
}

namespace {

// read_user picks the columns by position, so both must change together. The trailing space lets
// callers append their WHERE or ORDER BY.
constexpr const char* kColumns =
    "SELECT id, name, role, password_hash, second_factor, second_factor_target FROM users ";

User read_user(const store::Statement& s) {
  return User{s.integer(0), s.text(1), s.text(2), s.text(3), s.integer(4) != 0, s.text(5)};
}

Result<Done> check_password(const std::string& password) {
  if (password.empty()) return Result<Done>::failure("пароль порожній");
  return Done{};
}

}  // namespace

std::optional<User> find_user(store::Connection& db, std::string_view name) {
  auto s = db.query(std::string(kColumns) + "WHERE name_key = ?", name_key(name));
  if (!s.step()) return std::nullopt;
  return read_user(s);
}

std::optional<User> find_user_by_id(store::Connection& db, std::int64_t id) {
  auto s = db.query(std::string(kColumns) + "WHERE id = ?", id);
  if (!s.step()) return std::nullopt;
  return read_user(s);
}

std::vector<User> list_users(store::Connection& db) {
  std::vector<User> out;
  auto s = db.query(std::string(kColumns) + "ORDER BY name_key");
  while (s.step()) out.push_back(read_user(s));
  return out;
}

Result<std::int64_t> add_user(store::Tx& tx, const std::string& name, const std::string& role,
                              const std::string& password,
                              const std::string& second_factor_target) {
  using R = Result<std::int64_t>;
  std::string clean = http::trim(name);
  if (clean.empty()) return R::failure("ім'я користувача порожнє");
  if (http::trim(role).empty()) return R::failure("роль порожня");
  if (auto ok = check_password(password); !ok) return R::failure(ok.error());
  if (find_user(tx, clean)) return R::failure("користувач " + clean + " уже існує");
  // Hashing is deliberately expensive, so it waits until the cheap refusals are through. Name and
  // role are stored trimmed, the password is hashed exactly as given.
  auto hash = hash_password(password);
  if (!hash) return R::failure(hash.error());
  // The second factor is on exactly when a target was given. RETURNING hands back the new id from
  // the same statement, without a second query.
  auto inserted = tx.query(
      "INSERT INTO users (name, name_key, role, password_hash, second_factor, "
      "second_factor_target, created_at) VALUES (?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP) RETURNING id",
      clean, name_key(clean), http::trim(role), *hash, !second_factor_target.empty(),
      second_factor_target);
  if (!inserted.step()) return R::failure("користувача не додано");
  return inserted.integer(0);
}

Result<Done> set_password(store::Tx& tx, const std::string& name, const std::string& password) {
  if (auto ok = check_password(password); !ok) return ok;
  auto user = find_user(tx, name);
  if (!user) return Result<Done>::failure("користувача " + name + " не знайдено");
  auto hash = hash_password(password);
  if (!hash) return Result<Done>::failure(hash.error());
  // This update and the session deletion below belong to the caller's transaction, so they take
  // effect together or not at all.
  tx.run("UPDATE users SET password_hash = ? WHERE id = ?", *hash, user->id);
  // A new password ends every session opened with the old one.
  tx.run("DELETE FROM sessions WHERE user_id = ?", user->id);
  return Done{};
}

Result<Done> set_second_factor(store::Tx& tx, const std::string& name, const std::string& target) {
  auto user = find_user(tx, name);
  if (!user) return Result<Done>::failure("користувача " + name + " не знайдено");
  // The flag follows from the target, as in add_user, so an empty target clears both columns.
  tx.run("UPDATE users SET second_factor = ?, second_factor_target = ? WHERE id = ?",
         !target.empty(), target, user->id);
  return Done{};
}

}  // namespace tevaro::auth
