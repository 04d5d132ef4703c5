/*
 * Turns loosely typed JSON records into what the directories show, sort, filter and save. Fields
 * are read through one text conversion, which the comparison and both search functions share, so a
 * missing field behaves alike in all of them. Prices go through a parser and then a rate lookup,
 * both on saving and for the equivalent shown in the form. The rest supplies category lists, blank
 * records and number ranges. Nothing here keeps mutable state: each result depends on the
 * arguments and on constant tables.
 */
#include "ui/directories/rules.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "ui/core/encoding.hpp"
#include "ui/core/format.hpp"
#include "ui/core/text.hpp"
#include "ui/directories/new_machine_profile.hpp"

namespace directories {

namespace {

// A value as the text a table or a search reads.
std::string value_text(const Json* v) {
  // Missing and null both become the empty text, so in an ascending sort they come before any
  // other text, and a non-empty needle never matches them.
  if (!v || v->is_null()) return "";
  if (v->is_string()) return v->get<std::string>();
  if (v->is_number()) return ui::js_number_text(v->get<double>());
  if (v->is_boolean()) return v->get<bool>() ? "true" : "false";
  return v->dump();
}

// JavaScript's Number(text) for a non-empty text.
std::optional<double> number_of(const Json* v) {
  // Objects and arrays have no number reading and give nullopt, which sends compare_values on to
  // its text comparison.
  if (!v || v->is_null()) return std::nullopt;
  if (v->is_number()) return v->get<double>();
  if (v->is_boolean()) return v->get<bool>() ? 1.0 : 0.0;
  if (v->is_string()) return ui::parse_number(v->get<std::string>());
  return std::nullopt;
}

void add_unique(std::vector<std::string>& list, const std::string& item) {
  if (item.empty()) return;
  // The match is exact, case included, so "фарба" would be listed beside "Фарба". Items keep the
  // order in which they first appear.
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

std::string lower(std::string_view text) {
  return ui::lower(text);
}

bool contains_lower(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  // The text is lowered again on every call; search_text exists to do that once per row. The
  // needle is taken as it is, so one holding a capital letter finds nothing.
  return lower(text).find(needle) != std::string::npos;
}

bool is_width_variant(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Every slash gets its chance, not just the first: in "A/B / 330" the first is followed by a
    // letter and is passed over, the second leads to 3 and makes the name a variant. The casts to
    // unsigned char matter because Cyrillic bytes may be negative as plain char, which isspace and
    // isdigit do not accept.
    if (name[i] != '/') continue;
    std::size_t j = i + 1;
    while (j < name.size() && std::isspace(static_cast<unsigned char>(name[j]))) ++j;
    if (j < name.size() && std::isdigit(static_cast<unsigned char>(name[j]))) return true;
  }
  return false;
}

void apply_ink_rule(Json& material) {
  if (!material.is_object()) return;
  if (lower(ui::trim(ui::jtext(material, "category"))) != "фарба") return;
  bool pantone = lower(ui::jtext(material, "name")).find("pantone") != std::string::npos;
  // An ink's existing sub-category is overwritten, whatever it was. "PANTONE 485" gives "Pantone";
  // a name without that word gives "Основні фарби".
  material["subCategory"] = pantone ? "Pantone" : "Основні фарби";
}

// Tries three readings in turn: two JSON numbers, two texts that read as numbers, then plain text.
// The number 9 against the text "10" takes the second way and gives -1, where a text comparison
// would put "10" first.
int compare_values(const Json* a, const Json* b) {
  auto num_cmp = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
  bool a_num = a && a->is_number();
  bool b_num = b && b->is_number();
  if (a_num && b_num) return num_cmp(a->get<double>(), b->get<double>());
  std::string at = value_text(a), bt = value_text(b);
  // number_of expects a non-empty text. Without this guard an empty value could be read as a
  // number, as JavaScript reads "" as 0, and no longer be ordered as empty text.
  if (!at.empty() && !bt.empty()) {
    auto an = number_of(a), bn = number_of(b);
    if (an && bn) return num_cmp(*an, *bn);
  }
  // This order follows the bytes of the lower-cased text, not the alphabet of a locale.
  std::string al = lower(at), bl = lower(bt);
  return al < bl ? -1 : (al > bl ? 1 : 0);
}

void sort_rows(std::vector<Json>& rows, std::string_view key, bool descending) {
  // With no sort column the rows keep the order they came in.
  if (key.empty()) return;
  std::stable_sort(rows.begin(), rows.end(), [&](const Json& x, const Json& y) {
    int c = compare_values(ui::jget(x, key), ui::jget(y, key));
    // Descending flips the test instead of reversing the result, so rows with equal values keep
    // their earlier order in both directions. Equal rows must give false here, as std::stable_sort
    // requires of its comparison.
    return descending ? c > 0 : c < 0;
  });
}

std::string search_text(std::string_view tab, const Json& rec) {
  // These fields must stay the same as those in passes_search, or the two searches would disagree.
  // A tab not named here gets an empty text, which only an empty needle matches.
  std::vector<const char*> keys;
  if (tab == "clients") keys = {"name", "clientCode", "contactPerson"};
  if (tab == "dies") keys = {"name", "z", "orderName"};
  if (tab == "materials") keys = {"name", "category", "subCategory"};
  if (tab == "aniloxes") keys = {"lineature", "comment"};
  if (tab == "employees") keys = {"name", "position"};
  if (tab == "machines") keys = {"machineName"};
  std::string text;
  for (const char* key : keys) {
    // A separator no needle holds, so a match never spans two fields.
    if (!text.empty()) text += '\x1f';
    text += lower(value_text(ui::jget(rec, key)));
  }
  return text;
}

bool listed_in(std::string_view tab, const Json& rec, std::string_view machine_category) {
  if (tab == "materials") return !is_width_variant(ui::jtext(rec, "name"));
  // A machine row needs the category passed in: category_of_profile never returns an empty text,
  // so the default empty argument matches no machine.
  if (tab == "machines") return category_of_profile(rec) == machine_category;
  return true;
}

bool passes_search(std::string_view tab, const Json& rec, std::string_view needle,
                   std::string_view machine_category) {
  // Each field is tested by itself, which search_text imitates with its separator. The
  // width-variant and machine-category conditions below apply even when the needle is empty.
  auto has = [&](std::string_view key) {
    return contains_lower(value_text(ui::jget(rec, key)), needle);
  };
  if (tab == "clients") return has("name") || has("clientCode") || has("contactPerson");
  if (tab == "dies") return has("name") || has("z") || has("orderName");
  if (tab == "materials")
    return !is_width_variant(ui::jtext(rec, "name")) &&
           (has("name") || has("category") || has("subCategory"));
  if (tab == "aniloxes") return has("lineature") || has("comment");
  if (tab == "employees") return has("name") || has("position");
  if (tab == "machines") return category_of_profile(rec) == machine_category && has("machineName");
  return true;
}

// ---------------------------------------------------------------- prices

double parse_price(const Json* value) {
  if (!value || value->is_null()) return 0;
  if (value->is_number()) return value->get<double>();
  if (!value->is_string()) return 0;
  std::string text = value->get<std::string>();
  // Only the first comma changes: "12,50" reads as 12.5, while "1,234,5" becomes "1.234,5" and
  // reads as 1.234.
  if (auto comma = text.find(','); comma != std::string::npos) text[comma] = '.';
  // parseFloat: the leading decimal number, the rest ignored.
  const char* begin = text.c_str();
  while (*begin && std::isspace(static_cast<unsigned char>(*begin))) ++begin;
  // strtod also accepts words such as "inf" and "nan", which parseFloat-style reading of a price
  // must not. An empty text, as in a new material, also ends here as 0.
  if (!*begin || !(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '.' ||
                   *begin == '-' || *begin == '+'))
    return 0;
  char* end = nullptr;
  double v = std::strtod(begin, &end);
  // Catches what the first-character test lets through: a lone "-" has no number to read, and
  // "-inf" or an overflowing "1e999" is not finite.
  if (end == begin || !std::isfinite(v)) return 0;
  return v;
}

double conversion_rate(std::string_view currency, const Rates& rates, const EuroSetting& euro) {
  auto or_fallback = [](std::optional<double> rate, double fallback) {
    // A rate that is missing, zero or negative is replaced, so the result is always above zero.
    return rate && *rate > 0 ? *rate : fallback;
  };
  if (currency == "USD") return or_fallback(rates.usd, kUsdFallback);
  // Manual mode never looks at the loaded euro rate. With a manual rate of 0 and a loaded rate of
  // 45 the result is the fallback 43, not 45.
  if (currency == "EUR")
    return or_fallback(euro.manual ? std::optional<double>(euro.manual_rate) : rates.eur,
                       kEurFallback);
  // Any currency text other than USD and EUR counts as hryvnias.
  return 1;
}

// Works on its own copy, so the caller's record keeps the price as typed. For "12,5" in USD at a
// rate of 40, originalPrice becomes the number 12.5 and pricePerUnit 500; no rounding happens
// here.
Json priced_for_save(Json material, const Rates& rates, const EuroSetting& euro) {
  double price = parse_price(ui::jget(material, "originalPrice"));
  std::string currency = ui::jtext(material, "currency", "UAH");
  material["originalPrice"] = price;
  material["pricePerUnit"] = price * conversion_rate(currency, rates, euro);
  return material;
}

std::string hryvnia_equivalent(const Json& material, const Rates& rates, const EuroSetting& euro) {
  double price = parse_price(ui::jget(material, "originalPrice"));
  std::string currency = ui::jtext(material, "currency", "UAH");
  // Hryvnia prices are shown unconverted and without fixed decimals; only converted ones are
  // rounded to two, and only for display.
  if (currency != "USD" && currency != "EUR") return ui::js_number_text(price) + " ₴";
  return ui::fmt_fixed(price * conversion_rate(currency, rates, euro), 2) + " ₴";
}

// ---------------------------------------------------------------- lists

const std::vector<std::string>& builtin_categories() {
  // Built once, on the first call, and alive until the program ends, so the returned reference
  // stays valid. category_list copies it before adding to it.
  static const std::vector<std::string> list = {"Фарба", "Самоклейка", "Клей",
                                                "BOPET", "BOPP",       "Фольга для тиснення"};
  return list;
}

// The category must match exactly, case included. An unknown one gives an empty list, and
// subcategory_list then offers only what the materials themselves use.
std::vector<std::string> builtin_subcategories(std::string_view category) {
  if (category == "Самоклейка")
    return {
        "Термо-папір",  "Власного Виробництва Напівглянець - ВО", "Дизайнерський папір",
        "Напівглянець", "Плівка ПРОЗОРА на бум підкладці",        "Clear on Clear Плівка ПРОЗОРА",
        "РЕ БІЛИЙ",     "РЕ плівка ПРОЗОРА на бум підкладці",     "РР Плівка МЕТАЛІЗОВАНА"};
  if (category == "Фарба") return {"Основні фарби", "Pantone"};
  if (category == "Клей") return {"Клей постійний", "Клей знімний"};
  if (category == "BOPET") return {"Прозорий", "Металізований"};
  if (category == "BOPP") return {"Прозорий", "Білий", "Металізований"};
  if (category == "Фольга для тиснення") return {"Золото", "Срібло", "Голографія", "Кольорова"};
  return {};
}

std::vector<std::string> category_list(const std::vector<Json>& materials) {
  std::vector<std::string> list = builtin_categories();
  for (const auto& m : materials) add_unique(list, ui::jtext(m, "category"));
  return list;
}

std::vector<std::string> subcategory_list(std::string_view category,
                                          const std::vector<Json>& materials) {
  std::vector<std::string> list = builtin_subcategories(category);
  for (const auto& m : materials)
    if (ui::jtext(m, "category") == category) add_unique(list, ui::jtext(m, "subCategory"));
  return list;
}

const std::vector<std::string>& employee_positions() {
  static const std::vector<std::string> list = {
      "Друкар", "Помічник друкаря", "Менеджер", "Директор", "Технолог", "Комірник", "Різчик"};
  return list;
}

// ---------------------------------------------------------------- machines

std::string machine_category(std::string_view subtab) {
  if (subtab == "post") return kPostCategory;
  if (subtab == "slit") return kSlitCategory;
  // "print" lands here together with any unknown or empty sub-tab.
  return kPrintCategory;
}

std::string category_of_profile(const Json& profile) {
  std::string c = ui::jtext(profile, "category");
  return c.empty() ? kPrintCategory : c;
}

// ---------------------------------------------------------------- new records

Json new_client() {
  return {{"name", ""},  {"clientCode", ""}, {"contactPerson", ""}, {"phone", ""},
          {"email", ""}, {"address", ""},    {"managerId", nullptr}};
}

Json new_material() {
  // The number fields start as empty texts so that the form shows them blank; parse_price reads
  // such a price as 0. The category must be spelled as in builtin_categories for its
  // sub-categories to be found.
  return {{"name", ""},         {"category", "Самоклейка"}, {"subCategory", ""},
          {"unit", "м.кв"},     {"currency", "UAH"},        {"originalPrice", ""},
          {"pricePerUnit", ""}, {"minQuantity", ""},        {"thickness", ""}};
}

Json new_anilox() {
  return {{"lineature", ""}, {"volume", ""}, {"quantity", 1}, {"comment", ""}};
}

Json new_employee() {
  // The starting position is one of the entries of employee_positions and should change together
  // with it.
  return {{"name", ""}, {"position", "Друкар"}, {"phone", ""}, {"email", ""}, {"hourlyRate", ""}};
}

Json new_machine_profile(std::string_view category) {
  return new_machine_profile_record("", std::string(category));
}

common::NumberRule rule_of(std::string_view key) {
  // A rule holds the lowest value, the highest value and whether the field takes whole numbers
  // only.
  struct Entry {
    const char* key;
    common::NumberRule rule;
  };
  static const Entry kRules[] = {
      // Clients: a positive code.
      {"clientCode", {1, 999999999, true}},
      // Aniloxes: lines per cm, cell volume, rollers in stock.
      {"lineature", {1, 2000, true}},
      {"volume", {0, 100, false}},
      {"quantity", {0, 100000, true}},
      // Employees.
      {"hourlyRate", {0, 100000, false}},
      // Materials: whole micrometres; a price in its currency per unit.
      {"thickness", {0, 10000, true}},
      // Films: g/cm³ (plastics lie between about 0.8 and 2).
      {"density", {0, 30, false}},
      {"originalPrice", {0, 10000000, false}},
      {"minQuantity", {0, 1000000000, false}},
      // Machine profiles.
      {"printSpeedMMin", {0, 1000, true}},
      {"baseSetupTimeMin", {0, 1440, true}},
      {"setupMetersPerColor", {0, 100000, true}},
      {"rollChangeMeters", {0, 100000, true}},
      {"maxColors", {1, 20, true}},
      {"setupTimePerColorMin", {0, 1440, true}},
      {"idlePowerKw", {0, 1000, false}},
      {"lampPowerKw", {0, 1000, false}},
      {"orthotecCongreveStrokes", {0, 1000000, true}},
      {"orthotecScreenStrokes", {0, 1000000, true}},
      {"orthotecHotStampingStrokes", {0, 1000000, true}},
      {"orthotecCongreveSetupMin", {0, 1440, true}},
      {"orthotecScreenSetupMin", {0, 1440, true}},
      {"orthotecHotStampingSetupMin", {0, 1440, true}},
      {"orthotecPowerKw", {0, 1000, false}},
      {"slitterLimit1", {0, 10000000, true}},
      {"slitterLimit2", {0, 10000000, true}},
      {"slitterSpeed1", {0, 1000, true}},
      {"slitterSpeed2", {0, 1000, true}},
      {"slitterSpeed3", {0, 1000, true}},
      {"slitterRollChangeMin", {0, 1440, true}},
      {"slitterPowerKw", {0, 1000, false}},
      // Financial constants (profile 1).
      {"euroRate", {0, 1000, false}},
      {"clichePriceM2", {0, 1000000, false}},
      {"electricityPriceKwh", {0, 1000, false}},
  };
  // The key is compared by content and must match in full; the first match wins.
  for (const auto& e : kRules)
    if (key == e.key) return e.rule;
  // A field without an entry still gets limits: from 0 to 1e9, fractions allowed. One that needs
  // negative or larger values must be added to the table.
  return {0, 1e9, false};
}

}  // namespace directories
