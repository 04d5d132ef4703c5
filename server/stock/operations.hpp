/*
 * Handlers for manual stock movements and their lists.
 */
#pragma once
#include "server/clock.hpp"
#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::stock {

// POST /api/Stock/operation, PUT and DELETE /api/Stock/history/{id}.
http::Response post_operation(store::Store& store, Clock& clock, http::Request& request);
// Replays the old material too when the edit moves the entry.
http::Response put_history(store::Store& store, http::Request& request);
// Releases the entry's rolls.
http::Response delete_history(store::Store& store, http::Request& request);
// GET /api/Stock/history[?materialId=], GET /api/Stock/expenses.
http::Response list_history(store::Store& store, http::Request& request);
// Write-offs only, newest first, with computed prices.
http::Response list_expenses(store::Store& store, http::Request& request);

}  // namespace tevaro::stock
