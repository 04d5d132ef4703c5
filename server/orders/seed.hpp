#pragma once

#include "server/family.hpp"

namespace tevaro::orders {

// About sixty orders of the demo clients along the whole road, lamination
// pairs, templates, repeat orders and drafts.
void seed_demo(SeedContext& seed);

}  // namespace tevaro::orders
