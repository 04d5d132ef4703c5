#pragma once
// Mass per square metre of a roll material, the one rule for costing, the
// quoting CLI, the warehouse's roll measures and the server's rolls.
#include <optional>
#include <string_view>

namespace common {

// Density in g/cm³ by film family when the material names none.
inline constexpr double kDensityBopp = 0.91;
inline constexpr double kDensityBopet = 1.39;
inline constexpr double kDensityOther = 1.0;

// The family density from the material's name, sub-category and category (any
// of them may name it): BOPET/PET, then BOPP, else 1.0. Letter case does not matter.
double film_density(std::string_view name, std::string_view subcategory = {},
                    std::string_view category = {});

// kg per m². `thickness` is micrometres; a stored value below 1 is already
// kg/m² (older records and the worked examples) and is used as it is.
// `density` is the material's own (g/cm³) when it has one above 0.
// nullopt when there is no usable thickness.
std::optional<double> mass_per_square_metre(std::optional<double> thickness,
                                            std::optional<double> density, std::string_view name,
                                            std::string_view subcategory = {},
                                            std::string_view category = {});

}  // namespace common
