#pragma once

#include "server/family.hpp"

namespace tevaro::procurement {

// Purchase requests (/api/Procurement): raised by the server for orders
// short of material, covered from stock, found by the deficit scan, and
// covered by substitutes from wider rolls.
Family family();

}  // namespace tevaro::procurement
