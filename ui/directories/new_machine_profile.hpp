#pragma once
// The values a new machine profile starts with live in the shared library,
// so the server's seed and the directory's "Додати" write the same record.
#include "common/new_machine_profile.hpp"

namespace directories {

using common::new_machine_profile_record;

}  // namespace directories
