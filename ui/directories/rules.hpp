#pragma once
// The plain rules of the reference records: text matching, the ink and
// width-variant rules, sorting, the material price conversion, the open
// category lists and the new-record defaults. No screen, no requests.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/numbers.hpp"
#include "ui/core/json.hpp"

namespace directories {

using ui::Json;

// Lower case over Latin and Cyrillic (Ukrainian letters included), as the
// browser's toLowerCase does for the texts the plant types.
std::string lower(std::string_view text);
// `needle` is already lower-cased; an empty needle matches everything.
bool contains_lower(std::string_view text, std::string_view needle);

// A width variant of a base material: "/" then, after optional spaces, a digit.
bool is_width_variant(std::string_view name);
// Inks ("Фарба", any case, surrounding spaces ignored) get their sub-category
// from the name: "Pantone" when it mentions pantone, else "Основні фарби".
void apply_ink_rule(Json& material);

// The comparison of sortable columns; <0, 0 or >0. A missing value is the
// empty text; numbers (or two non-empty texts that read as numbers) compare
// numerically; anything else as lower-cased text.
int compare_values(const Json* a, const Json* b);
void sort_rows(std::vector<Json>& rows, std::string_view key, bool descending);

// Whether a record passes the search box on a tab (`needle` lower-cased).
// `machine_category` is the open machine sub-tab's category.
bool passes_search(std::string_view tab, const Json& rec, std::string_view needle,
                   std::string_view machine_category = {});
// What the search of a tab looks in, lower-cased once per loaded row; and
// whether a row belongs in the list at all (width variants, a machine of
// another sub-tab). passes_search is the two together.
std::string search_text(std::string_view tab, const Json& rec);
bool listed_in(std::string_view tab, const Json& rec, std::string_view machine_category = {});

// ---------------------------------------------------------------- prices
struct Rates {
  std::optional<double> usd;  // current NBU rates, when loaded
  std::optional<double> eur;
};
struct EuroSetting {
  bool manual = false;      // useManualEuroRate
  double manual_rate = 40;  // euroRate
};
inline constexpr double kUsdFallback = 40;
inline constexpr double kEurFallback = 43;

// The typed price: a number as it is; a text with its first "," read as "."
// and its leading decimal number taken; anything else (or missing) 0.
double parse_price(const Json* value);
// Hryvnias per unit of `currency`: 1 for UAH; the NBU rate or its fallback;
// the manual euro rate when manual mode is on. A zero rate falls back too,
// so the saved price always equals the equivalent shown in the form.
double conversion_rate(std::string_view currency, const Rates& rates, const EuroSetting& euro);
// The material as sent: originalPrice parsed, pricePerUnit in hryvnias.
Json priced_for_save(Json material, const Rates& rates, const EuroSetting& euro);
// The form's "Еквівалент грн" text.
std::string hryvnia_equivalent(const Json& material, const Rates& rates, const EuroSetting& euro);

// ---------------------------------------------------------------- lists
const std::vector<std::string>& builtin_categories();
std::vector<std::string> builtin_subcategories(std::string_view category);
// Built-in categories, then every other one found in the materials.
std::vector<std::string> category_list(const std::vector<Json>& materials);
// Built-in sub-categories of the category, then those the materials of that
// category use.
std::vector<std::string> subcategory_list(std::string_view category,
                                          const std::vector<Json>& materials);
const std::vector<std::string>& employee_positions();

// ---------------------------------------------------------------- machines
inline constexpr const char* kPrintCategory = "Друкарське обладнання";
inline constexpr const char* kPostCategory = "Пост-обробка";
inline constexpr const char* kSlitCategory = "Порізка";
// "print" / "post" / "slit" -> the category text.
std::string machine_category(std::string_view subtab);
// A profile's category; one without counts as a printing press.
std::string category_of_profile(const Json& profile);

// ---------------------------------------------------------------- new records
// The range of each number field of the directories; a value outside it is
// refused at the field (docs/server-interface.md lists them). Integers are
// truncated first.
common::NumberRule rule_of(std::string_view key);

Json new_client();
Json new_material();
Json new_anilox();
Json new_employee();
Json new_machine_profile(std::string_view category);

}  // namespace directories
