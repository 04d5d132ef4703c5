#pragma once

#include "server/family.hpp"

namespace tevaro::stock {

// The warehouse's stock records: history of receipts and write-offs (the
// truth of every balance), suppliers, reservations, expenses, ink recipes,
// and the stock view of materials.
Family family();

}  // namespace tevaro::stock
