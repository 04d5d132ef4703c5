/*
 * Turns the server's JSON lists into what the stock screens show: choices for the receipt form,
 * balances grouped by category, totals, date and number texts, and the body of a write-off. For
 * balances, read_reservations first parses the materials of each reservation, and group_balances
 * then matches them to the stock by id or name. Both group_balances and summarise price a material
 * through unit_price, so their values agree. apply_category_rule changes its material in place and
 * has to run before grouping if inks are to land under their corrected sub-category.
 */
#include "ui/warehouse/stock.hpp"

#include <cmath>
#include <cstdio>
#include <set>
#include <unordered_map>

#include "ui/core/text.hpp"

namespace warehouse {

namespace {

// Both arguments must already be lower-cased. An empty needle is found in everything, so callers
// test for it first.
bool contains(const std::string& haystack_lower, const std::string& needle_lower) {
  return haystack_lower.find(needle_lower) != std::string::npos;
}

}  // namespace

std::string rounded(double v) {
  // Infinity and NaN are written as "0", so neither reaches the screen as a word. Below, -0.4
  // rounds to negative zero, which compares equal to 0 and so loses its sign.
  if (!std::isfinite(v)) return "0";
  double r = std::round(v);
  if (r == 0) return "0";  // no "-0"
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f", r);
  return buf;
}

std::string date_or_dash(std::string_view iso) {
  auto t = ui::parse_iso(iso);
  return t ? ui::fmt_date_dmy(t->year, t->month, t->day) : "—";
}

std::string date_time_or_dash(std::string_view iso) {
  auto t = ui::parse_iso(iso);
  if (!t) return "—";
  char hm[8];
  // The remainders keep each number to two digits, so the text fits the 8 bytes whatever the
  // parser returns.
  std::snprintf(hm, sizeof hm, "%02d:%02d", t->hour % 100, t->minute % 100);
  return ui::fmt_date_dmy(t->year, t->month, t->day) + " " + hm;
}

void apply_category_rule(Json& material) {
  if (!material.is_object()) return;
  // The category is compared trimmed and without case, so " ФАРБА " counts as ink. A paper with
  // "Pantone" in its name keeps its own sub-category.
  if (ui::lower(ui::trim(ui::jtext(material, "category"))) != "фарба") return;
  std::string sub =
      contains(ui::lower(ui::jtext(material, "name")), "pantone") ? "Pantone" : "Основні фарби";
  // The lower-case key is the one the warehouse reads first; a PascalCase
  // twin would otherwise keep the card's value.
  material["subCategory"] = sub;
  if (material.contains("SubCategory")) material["SubCategory"] = sub;
}

std::vector<Json> supplier_list(const Json& answer) {
  const Json* list = &answer;
  // Only an object with the key "value" is unwrapped. Any other object stays as it is and fails
  // the array test below, giving an empty list.
  if (answer.is_object() && answer.contains("value")) list = &answer["value"];
  std::vector<Json> out;
  if (!list->is_array()) return out;
  for (const Json& s : *list)
    if (s.is_object()) out.push_back(s);
  return out;
}

std::vector<std::string> receipt_categories(const std::vector<Json>& materials) {
  std::vector<std::string> out = {"Фарба", "Самоклейка", "Клей",
                                  "BOPET", "BOPP",       "Фольга для тиснення"};
  // Seeding the set with the fixed names stops a material's "BOPP" from being listed twice. The
  // comparison is exact, so a different letter case counts as a new category.
  std::set<std::string> seen(out.begin(), out.end());
  for (const Json& m : materials) {
    std::string c = ui::jtext(m, "category");
    if (!c.empty() && seen.insert(c).second) out.push_back(c);
  }
  return out;
}

std::vector<std::string> executors(const std::vector<Json>& employees) {
  std::vector<std::string> out;
  for (const Json& e : employees) {
    std::string name = ui::jtext(e, "name");
    if (!name.empty()) out.push_back(name);
  }
  // Added even when there are no employees, so the list is never empty.
  out.push_back("Admin");
  return out;
}

std::vector<Reservation> read_reservations(const Json& answer) {
  std::vector<Reservation> out;
  if (!answer.is_array()) return out;
  for (const Json& r : answer) {
    if (!r.is_object()) continue;
    // A reservation whose materials cannot be read still gets an entry, with an empty list, so it
    // stays visible on screen.
    out.push_back({r, orders::materials(r)});
  }
  return out;
}

const orders::MaterialEntry* entry_for(const Reservation& r, std::int64_t material_id,
                                       const std::string& material_name) {
  // The first match in list order wins, whether by id or by name. Id 0 means no id, so such a
  // material can match only by name.
  for (const auto& e : r.materials)
    if ((material_id != 0 && e.material_id == material_id) ||
        (!e.material_name.empty() && e.material_name == material_name))
      return &e;
  return nullptr;
}

double unit_price(const Json& material) {
  // An average of exactly 0 counts as not known and gives way to the other price. A negative
  // average would be returned as it is.
  double avg = ui::jnum(material, "averagePrice");
  if (avg != 0) return avg;
  return ui::jnum(material, "pricePerUnit");
}

std::vector<Group> group_balances(const std::vector<Json>& materials,
                                  const std::vector<Reservation>& reservations,
                                  const std::map<std::int64_t, std::string>& supplier_names,
                                  std::string_view search) {
  // Reserved amounts by id and by name, summed once over every entry.
  std::unordered_map<std::int64_t, double> by_id;
  std::unordered_map<std::string, double> by_name;
  for (const auto& r : reservations)
    for (const auto& e : r.materials) {
      if (e.material_id != 0) by_id[e.material_id] += e.calculated_quantity;
      if (!e.material_name.empty()) by_name[e.material_name] += e.calculated_quantity;
    }
  // An entry that names the material both ways counts once: sum the
  // matching entries directly when both maps would hit.
  auto reserved_of = [&](std::int64_t id, const std::string& name) {
    double sum = 0;
    bool id_hit = by_id.count(id) != 0, name_hit = !name.empty() && by_name.count(name) != 0;
    // When no entry names the material, the answer is 0 without walking the reservations.
    // Otherwise one pass adds each matching entry once: 30 and 25.5 for the same id give 55.5.
    if (!id_hit && !name_hit) return 0.0;
    for (const auto& r : reservations)
      for (const auto& e : r.materials)
        if (e.material_id == id || (!e.material_name.empty() && e.material_name == name))
          sum += e.calculated_quantity;
    return sum;
  };

  // A search of spaces only becomes empty here and filters nothing.
  std::string needle = ui::lower(ui::trim(search));
  std::vector<Group> groups;
  std::unordered_map<std::string, std::size_t> group_at;
  for (const Json& m : materials) {
    double qty = ui::jnum(m, "quantity");
    // Only a balance of exactly 0 is dropped. A negative one stays listed and lowers the value of
    // its group.
    if (qty == 0) continue;
    std::string name = ui::jtext(m, "name");
    std::string category = ui::jtext(m, "category");
    std::string sub = ui::jtext(m, "subCategory");
    if (!needle.empty()) {
      std::string supplier;
      if (auto it = supplier_names.find(ui::jint(m, "supplierId")); it != supplier_names.end())
        supplier = it->second;
      if (!contains(ui::lower(name), needle) && !contains(ui::lower(category), needle) &&
          !contains(ui::lower(sub), needle) && !contains(ui::lower(supplier), needle))
        continue;
    }
    // Filled in after the search, so the placeholder words themselves never produce a match.
    if (category.empty()) category = "Без категорії";
    if (sub.empty()) sub = "Без підкатегорії";
    BalanceRow row;
    // The row points into the caller's list, which must outlive the groups and must not be resized
    // while they are in use.
    row.material = &m;
    row.reserved = reserved_of(ui::jint(m, "id"), name);
    // May go below zero: a balance of -5 with 2 reserved leaves -7.
    row.free = qty - row.reserved;
    row.unit_price = unit_price(m);
    row.value = qty * row.unit_price;

    // The stored position is that of the group about to be appended. A position stays valid when
    // the vector grows, where a pointer would not.
    auto [it, fresh] = group_at.try_emplace(category, groups.size());
    if (fresh) groups.push_back({category, 0, {}});
    Group& g = groups[it->second];
    g.value += row.value;
    // Looked up again for each material, because adding a sub-group may move the earlier ones.
    SubGroup* s = nullptr;
    for (auto& candidate : g.subs)
      if (candidate.name == sub) s = &candidate;
    if (!s) s = &g.subs.emplace_back(SubGroup{sub, 0, {}});
    s->value += row.value;
    s->rows.push_back(row);
  }
  return groups;
}

StockSummary summarise(const std::vector<Json>& materials) {
  StockSummary s;
  for (const Json& m : materials) {
    double q = ui::jnum(m, "quantity");
    // Only positive balances are counted, but negative ones still lower the value and volume. 100
    // at 10 and -5 at 2 give a count of 1, a value of 990 and a volume of 95.
    if (q > 0) ++s.in_stock;
    s.value += q * unit_price(m);
    s.volume += q;
  }
  return s;
}

ui::Date utc_today(std::int64_t now_ms) {
  // Division truncates toward zero, so times before 1970 are shifted first to round down: -1 ms
  // gives day -1, not day 0.
  std::int64_t days = now_ms >= 0 ? now_ms / 86400000 : (now_ms - 86399999) / 86400000;
  return ui::civil_from_days(days);
}

std::string iso_midnight(const ui::Date& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT00:00:00.000Z", d.year, d.month, d.day);
  return buf;
}

Json write_off_body(std::int64_t material_id, double quantity, const std::string& manager,
                    const std::string& comment, const ui::Date& today_utc) {
  // The quantity goes out as given; OperationType alone says that the stock goes down.
  return Json{{"MaterialId", material_id},
              {"SupplierId", nullptr},
              {"OperationType", "OUT"},
              {"Quantity", quantity},
              {"Price", 0},
              {"Width", 0},
              {"Comment", comment},
              {"Manager", manager},
              {"InvoiceNumber", nullptr},
              {"InvoiceDate", iso_midnight(today_utc)}};
}

}  // namespace warehouse
