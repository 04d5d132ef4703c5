#pragma once

#include "server/family.hpp"

namespace tevaro::wms {

// The warehouse's physical side: locations, rolls with barcodes, the roll
// look-up and remote scans of the shop floor, the warehouse access code.
Family family();

}  // namespace tevaro::wms
