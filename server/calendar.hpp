#pragma once
// The server's name for the shared calendar.
#include "common/calendar.hpp"

namespace tevaro {

using common::Date;
using common::parse_compact_date;
using common::parse_dotted_date;
using common::parse_iso_date;
using common::valid_date;

}  // namespace tevaro
