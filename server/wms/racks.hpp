#pragma once
#include "server/clock.hpp"
#include "server/http/message.hpp"
#include "server/store/store.hpp"

namespace tevaro::wms {

// /api/Wms/racks: storage locations.
http::Response list_racks(store::Store& store, http::Request& request);
http::Response create_rack(store::Store& store, Clock& clock, http::Request& request);
http::Response delete_rack(store::Store& store, http::Request& request);

// /api/wms/remotescan/{user}: codes scanned for a user, handed out once.
http::Response push_remote_scan(store::Store& store, Clock& clock, http::Request& request);
http::Response pop_remote_scan(store::Store& store, Clock& clock, http::Request& request);

}  // namespace tevaro::wms
