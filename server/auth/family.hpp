#pragma once

#include "server/family.hpp"

namespace tevaro::auth {

// Users, login with a second factor, sessions, and the authentication hook
// every other family relies on (request.user is set for them).
Family family();

// A random password of `length` characters from an alphabet without look-alikes.
std::string readable_password(std::size_t length = 12);

}  // namespace tevaro::auth
