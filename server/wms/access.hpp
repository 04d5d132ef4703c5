#pragma once
// The warehouse access code: five digits the warehouse screens send in
// `X-WMS-Auth`. Kept in the database as a salted hash, checked in constant
// time, set with `tevaro-server wms-code set` (or by the demo seed).
#include <optional>
#include <string>

#include "server/http/message.hpp"
#include "server/result.hpp"
#include "server/store/store.hpp"

namespace tevaro::wms {

inline constexpr const char* kWrongCode = "Невірний код доступу складу";

// Refuses anything but five decimal digits.
Result<Done> set_access_code(store::Tx& tx, const std::string& code);
bool access_code_set(store::Connection& db);
// True when `code` is the stored one.
bool access_code_matches(store::Connection& db, const std::string& code);

// The refusal for a request without the right code, or nullopt. A wrong or
// missing code answers 409, never 401/403: those end the user's session.
std::optional<http::Response> check_access(store::Store& store, const http::Request& request);

}  // namespace tevaro::wms
