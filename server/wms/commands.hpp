#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "server/store/store.hpp"

namespace tevaro::wms {

// `wms-code set`: the warehouse access code, five digits read from `in`
// (never from the command line, which every local user can read).
int code_command(store::Store& store, const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err);

}  // namespace tevaro::wms
