/*
 * Carries out the console commands that manage users. The verb in args[0] picks a branch, which
 * checks its arguments, reads a password if it needs one and then makes its change in one store
 * write. The exit code is 0 on success, 1 when the user operation reports an error and 2 for wrong
 * usage or an unacceptable password.
 */
#include "server/auth/admin.hpp"

#include <iostream>

#include "server/auth/users.hpp"

namespace tevaro::auth {

namespace {

bool read_password(std::istream& in, std::string& password, std::ostream& err) {
  if (!std::getline(in, password)) {
    err << "пароль очікується у стандартному вводі (один рядок)\n";
    return false;
  }
  // Input with Windows line ends leaves a '\r' behind. It is dropped before the length check, so
  // seven characters plus '\r' are refused and the '\r' never becomes part of the password.
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.size() < 8) {
    err << "пароль має містити щонайменше 8 символів\n";
    return false;
  }
  return true;
}

}  // namespace

int user_command(store::Store& store, const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << "очікується: user add|passwd|2fa|list\n";
    return 2;
  }
  const std::string& verb = args[0];
  if (verb == "list" && args.size() == 1) {
    auto users = store.read([](store::Connection& db) { return list_users(db); });
    for (const auto& u : users) {
      out << u.name << "\t" << u.role << "\t"
          << (u.second_factor ? "2FA: " + u.second_factor_target : std::string("2FA: вимкнено"))
          << "\n";
    }
    return 0;
  }
  if (verb == "add" && args.size() >= 2) {
    std::string role, target;
    // Options start after the verb and the name. One that stands last without its value falls
    // through to the unknown-parameter branch, and a repeated one takes its last value.
    for (std::size_t i = 2; i < args.size(); ++i) {
      if (args[i] == "--role" && i + 1 < args.size())
        role = args[++i];
      else if (args[i] == "--2fa" && i + 1 < args.size())
        target = args[++i];
      else {
        err << "невідомий параметр " << args[i] << "\n";
        return 2;
      }
    }
    if (role.empty()) {
      err << "потрібна роль: --role \"Менеджер\" (ролі заводу:";
      for (const auto& r : plant_roles()) err << " \"" << r << "\"";
      err << ")\n";
      return 2;
    }
    std::string password;
    // Read after the arguments have been checked, so a mistyped command fails without waiting for
    // input.
    if (!read_password(in, password, err)) return 2;
    auto added =
        store.write([&](store::Tx& tx) { return add_user(tx, args[1], role, password, target); });
    if (!added) {
      err << added.error() << "\n";
      return 1;
    }
    out << "користувача " << args[1] << " додано\n";
    return 0;
  }
  if (verb == "passwd" && args.size() == 2) {
    std::string password;
    if (!read_password(in, password, err)) return 2;
    auto done = store.write([&](store::Tx& tx) { return set_password(tx, args[1], password); });
    if (!done) {
      err << done.error() << "\n";
      return 1;
    }
    out << "пароль змінено\n";
    return 0;
  }
  if (verb == "2fa" && args.size() >= 3) {
    std::string target;
    // An empty target is refused here because further down it stands for switching the factor off.
    if (args[2] == "on" && args.size() == 4 && !args[3].empty())
      target = args[3];
    else if (!(args[2] == "off" && args.size() == 3)) {
      err << "очікується: user 2fa NAME on TARGET|off\n";
      return 2;
    }
    // For "off" the target is still empty at this point, and that is what clears the second
    // factor.
    auto done = store.write([&](store::Tx& tx) { return set_second_factor(tx, args[1], target); });
    if (!done) {
      err << done.error() << "\n";
      return 1;
    }
    out << (target.empty() ? "другий фактор вимкнено\n" : "другий фактор увімкнено\n");
    return 0;
  }
  err << "очікується: user add|passwd|2fa|list\n";
  return 2;
}

}  // namespace tevaro::auth
