#pragma once
// Mixing a Pantone ink from base inks in stock: the write-offs of the
// components, the ink's card when it is new, its receipt and its recipe, all
// in one transaction, so a failure at any step books nothing.
#include "server/clock.hpp"
#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::stock {

// POST /api/stock/mix.
http::Response post_mix(store::Store& store, Clock& clock, http::Request& request);

inline constexpr const char* kMixManager = "Система (Заміс Pantone)";

}  // namespace tevaro::stock
