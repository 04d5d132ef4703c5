#pragma once

#include "server/family.hpp"

namespace tevaro::orders {

// The orders (/api/CalculatedOrders) with their numbers, statuses, stage
// operations and mockups; drafts (/api/ColdCalculations) and repeat orders
// and templates (/api/RepeatOrders).
Family family();

}  // namespace tevaro::orders
