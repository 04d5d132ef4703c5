#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/result.hpp"
#include "server/store/store.hpp"

namespace tevaro::store {

struct TableCount {
  std::string table;
  std::int64_t source = 0;
  std::int64_t target = 0;
};

// Copies every row of a SQLite plant into `target`, whose schema was just
// made by the same migrations and holds no plant data yet: in one write
// transaction, tables that others point at first, ids kept. Answers the rows
// of each table on both sides, counted afterwards; a failure leaves the
// target as it was. `source` is read in one snapshot.
Result<std::vector<TableCount>> copy_plant(Store& source, Store& target);

// True when the location holds no plant yet (no schema step was applied).
Result<bool> is_empty_plant(const std::string& location);

}  // namespace tevaro::store
