/*
 * Checks the mass rule with a table of materials and the family lookup with direct calls. The
 * table leaves out sub-category and category, so there the family comes from the name alone; the
 * second test covers the other two fields.
 */
#include "common/material_mass.hpp"

#include <gtest/gtest.h>

namespace {

TEST(MaterialMass, FilmsByFamilyOwnDensityAndOlderKilogramValues) {
  // An empty expected value means the thickness is unusable and no mass may come back.
  struct Case {
    const char* what;
    std::optional<double> thickness, density;
    const char* name;
    std::optional<double> expected;
  } cases[] = {
      {"BOPP 20 µm", 20, std::nullopt, "BOPP Прозорий 20 мкм", 0.0182},
      {"BOPET 20 µm", 20, std::nullopt, "bopet металізований", 0.0278},
      {"PET in lower case", 12, std::nullopt, "Плівка pet", 12 * 1.39 / 1000},
      {"unknown family", 50, std::nullopt, "Папір крейдований", 0.05},
      {"own density wins", 20, 0.95, "BOPP", 0.019},
      {"zero density falls back", 20, 0.0, "BOPP", 0.0182},
      {"already kg per m²", 0.02, std::nullopt, "BOPP", 0.02},
      {"no thickness", std::nullopt, std::nullopt, "BOPP", std::nullopt},
      {"zero thickness", 0, std::nullopt, "BOPP", std::nullopt},
      {"negative thickness", -5, std::nullopt, "BOPP", std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = common::mass_per_square_metre(c.thickness, c.density, c.name);
    // The fatal form ends the test on a mismatch, so below both optionals hold a value or neither
    // does.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
    if (got) {
      EXPECT_NEAR(*got, *c.expected, 1e-12) << c.what;
    }
  }
}

TEST(MaterialMass, SubcategoryOrCategoryNamesTheFamilyWhenTheNameDoesNot) {
  // The Cyrillic name holds no family, so the density can come only from the later arguments.
  EXPECT_DOUBLE_EQ(common::film_density("Прозора 20", "BOPET"), common::kDensityBopet);
  EXPECT_DOUBLE_EQ(common::film_density("Прозора 20", "BOPP"), common::kDensityBopp);
  EXPECT_DOUBLE_EQ(common::film_density("Прозора 20", "Прозорий", "BOPET"), common::kDensityBopet);
  EXPECT_DOUBLE_EQ(common::film_density("Прозора 20", "Прозорий", "BOPP"), common::kDensityBopp);
  EXPECT_NEAR(*common::mass_per_square_metre(20, std::nullopt, "Прозора", "", "BOPP"), 0.0182,
              1e-12);
}

}  // namespace
