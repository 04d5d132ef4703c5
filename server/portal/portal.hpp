#pragma once
// The prepress web portal's password: set by the head of production,
// checked by the portal. Only its argon2id hash is stored.

#include <string_view>

#include "server/family.hpp"
#include "server/store/store.hpp"

namespace tevaro::portal {

// Whether a password is the portal's current one (false when none is set).
bool password_matches(store::Connection& db, std::string_view password);

// PUT /api/Settings/PrepressPortalPassword {"Value": "..."}.
Family family();

}  // namespace tevaro::portal
