#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "server/store/store.hpp"

namespace tevaro::stock {

// `supplier add NAME` / `supplier list`: suppliers have no screen of their own.
int supplier_command(store::Store& store, const std::vector<std::string>& args, std::ostream& out,
                     std::ostream& err);

}  // namespace tevaro::stock
