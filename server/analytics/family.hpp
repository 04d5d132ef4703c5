#pragma once
// Production analytics: key figures of a period, the profitability of its
// runs and the plan/fact cost comparison of one order. Read only: plan is
// the costing an order was launched with, fact what the shop floor and the
// warehouse booked for it.
#include "server/family.hpp"

namespace tevaro::analytics {

Family family();

}  // namespace tevaro::analytics
