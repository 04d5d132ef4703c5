#pragma once

#include "server/family.hpp"
#include "server/rates/rates.hpp"

namespace tevaro::rates {

// NBU exchange rates: the stored history, its request, the fetch job.
Family family();

// A smooth, repeatable history of `days` days up to `today`, for the demo.
std::vector<Rate> demo_history(const std::string& currency, Date today, int days);

}  // namespace tevaro::rates
