#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/family.hpp"

namespace tevaro::reference {

// A machine profile with every key the directory gives a new one.
nlohmann::json new_machine_profile(const std::string& name, const std::string& category);

// Profile 1 of a database that has no machines yet: the financial constants
// must be readable (and savable) from the first start.
nlohmann::json first_machine_profile();

// A realistic plant's reference data: machines with the financial constants
// in profile 1, materials with width variants, inks, repeats, anilox
// rollers, employees and clients.
void seed_demo(SeedContext& seed);

}  // namespace tevaro::reference
