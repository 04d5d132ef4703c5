#pragma once

#include <iosfwd>
#include <string>

#include "server/store/store.hpp"

namespace tevaro::rates {

// "rates import FILE": a JSON array in the NBU form or CSV date,code,rate.
// All of the file or nothing is stored.
int import_command(store::Store& store, const std::string& file, std::ostream& out,
                   std::ostream& err);

}  // namespace tevaro::rates
