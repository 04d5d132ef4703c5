#pragma once

#include "server/family.hpp"

namespace tevaro::stock {

// Suppliers, months of receipts and write-offs for every demo material.
void seed_demo(SeedContext& seed);

}  // namespace tevaro::stock
