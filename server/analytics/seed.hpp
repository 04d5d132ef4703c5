#pragma once
#include "server/family.hpp"

namespace tevaro::analytics {

// The demo plant's printed orders get the write-offs a press would have
// booked for them, so their fact has materials and inks to compare.
void seed_demo(SeedContext& seed);

}  // namespace tevaro::analytics
