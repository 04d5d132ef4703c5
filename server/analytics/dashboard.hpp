#pragma once
// The dashboard's figures: what the press printed this shift, the orders at
// work and in the queues, the share of approved layouts, and for each
// machine its current job and queue. Nothing here is invented: a figure the
// plant has no data for is answered as null.
#include "server/clock.hpp"
#include "server/http/message.hpp"
#include "server/orders/plant_time.hpp"
#include "server/store/store.hpp"

namespace tevaro::analytics {

// Shifts run 06:00–16:00 and 16:00–06:00, plant time.
inline constexpr int kDayShiftHour = 6;
inline constexpr int kNightShiftHour = 16;

http::Response dashboard(store::Store& store, Clock& clock, const orders::PlantTime& time,
                         http::Request& request);

}  // namespace tevaro::analytics
