#pragma once
// Order numbers: "<clientCode>-<n>", n the client's running count from 1,
// never reused (a deleted order's number stays spent). The client is found
// by name, trimmed and without letter case; without one the code is 0.
#include <optional>
#include <string>

#include "server/store/store.hpp"

namespace tevaro::orders {

// The client's code as text ("1001"), "0" when no client has that name.
std::string client_code_for(store::Connection& db, const std::string& client_name);

// Takes the next number of the client. It is spent at once, whatever the
// caller does with it; it never equals an existing order's number.
std::string take_number(store::Tx& tx, const std::string& client_name);

// The same, recorded as a base that a lamination split may then send as
// "<base>/1" and "<base>/2".
std::string take_base_number(store::Tx& tx, const std::string& client_name);

// A number sent with a create that the server keeps: "<base>/1" or
// "<base>/2" of a handed-out base, not yet used by an order. nullopt for
// anything else (the server then assigns a number).
std::optional<std::string> accepted_split_number(store::Connection& db, const std::string& sent);

}  // namespace tevaro::orders
