#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/result.hpp"
#include "server/store/store.hpp"

namespace tevaro::auth {

struct User {
  std::int64_t id = 0;
  std::string name;  // as written when the user was added
  std::string role;  // Ukrainian role name: "Менеджер", "Технолог", ...
  std::string password_hash;
  bool second_factor = false;
  std::string second_factor_target;  // where codes go (a chat, a phone)
};

// The roles of the plant, for the admin command's help and the demo seed.
const std::vector<std::string>& plant_roles();

// User names compare without letter case (Latin and Cyrillic).
std::string name_key(std::string_view name);

void ensure_sodium();
// argon2id with libsodium's interactive limits.
Result<std::string> hash_password(std::string_view password);
bool verify_password(const std::string& hash, std::string_view password);
// Spends the time of one verification, so an unknown name answers as slowly
// as a wrong password.
void spend_verification_time(std::string_view password);

std::optional<User> find_user(store::Connection& db, std::string_view name);
std::optional<User> find_user_by_id(store::Connection& db, std::int64_t id);
std::vector<User> list_users(store::Connection& db);

// Refusals are Ukrainian texts for the console.
Result<std::int64_t> add_user(store::Tx& tx, const std::string& name, const std::string& role,
                              const std::string& password,
                              const std::string& second_factor_target = {});
Result<Done> set_password(store::Tx& tx, const std::string& name, const std::string& password);
// An empty target turns the second factor off.
Result<Done> set_second_factor(store::Tx& tx, const std::string& name, const std::string& target);

}  // namespace tevaro::auth
