#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "server/store/store.hpp"

namespace tevaro::auth {

// "user add NAME --role ROLE [--2fa TARGET]", "user passwd NAME",
// "user 2fa NAME on TARGET|off", "user list" (args without "user" and --db).
// Passwords are read from `in`, one line.
int user_command(store::Store& store, const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err);

}  // namespace tevaro::auth
