#pragma once

#include "server/family.hpp"

namespace tevaro::wms {

// The demo warehouse: its access code, named locations and rolls on them.
void seed_demo(SeedContext& seed);

}  // namespace tevaro::wms
