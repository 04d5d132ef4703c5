/*
 * Holds the rules of a goods receipt: filling the form, keeping the quantity in step with the roll
 * groups, checking the input and building the JSON for the receipt and its rolls. Number fields
 * stay text and are parsed at each use, where one that does not parse counts as 0; check_receipt
 * is what reports it, so it belongs before receipt_body and receipt_rolls. Once start_labels has
 * switched labels on, the quantity is derived from the groups, and follow_groups has to run after
 * a change of width, count or size. The history and material functions at the end only read their
 * arguments.
 */
#include "ui/warehouse/receipts.hpp"

#include <cmath>
#include <cstdio>
#include <set>

#include "common/keys.hpp"
#include "common/numbers.hpp"
#include "ui/core/text.hpp"
#include "ui/warehouse/parts.hpp"
#include "ui/warehouse/stock.hpp"

namespace warehouse {

namespace {

// A typed number; one that does not parse counts as 0.
double number(const std::string& text) {
  return common::parse_decimal(text).value_or(0);
}
std::string number_text(double v) {
  return ui::js_number_text(v);
}
bool contains(const std::string& haystack, const std::string& needle_lower) {
  return ui::lower(haystack).find(needle_lower) != std::string::npos;
}

struct Predefined {
  const char* category;
  std::vector<const char*> subs;
};
// Built once, on the first call. The order of the entries matters: sub_categories offers them in
// this order, ahead of those found in the materials.
const std::vector<Predefined>& predefined() {
  static const std::vector<Predefined> kList = {
      {"Самоклейка",
       {"Термо-папір", "Власного Виробництва Напівглянець - ВО", "Дизайнерський папір",
        "Напівглянець", "Плівка ПРОЗОРА на бум підкладці", "Clear on Clear Плівка ПРОЗОРА",
        "РЕ БІЛИЙ", "РЕ плівка ПРОЗОРА на бум підкладці", "РР Плівка МЕТАЛІЗОВАНА"}},
      {"Фарба", {"Основні фарби", "Pantone"}},
      {"Клей", {"Клей постійний", "Клей знімний"}},
      {"BOPET", {"Прозорий", "Металізований"}},
      {"BOPP", {"Прозорий", "Білий", "Металізований"}},
      {"Фольга для тиснення", {"Золото", "Срібло", "Голографія", "Кольорова"}},
  };
  return kList;
}

}  // namespace

// Zero-padded, so 5 March 2026 gives "2026-03-05", which ui::parse_iso reads back in receipt_body.
std::string iso_day(const ui::Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

ReceiptForm new_receipt(const std::vector<std::string>& categories,
                        const std::vector<Json>& suppliers, const std::vector<Json>& employees,
                        const ui::Date& today_utc) {
  ReceiptForm f;
  f.category = categories.empty() ? "Самоклейка" : categories.front();
  // The id is kept as text, like the other form fields; receipt_body turns it back into a number.
  if (!suppliers.empty()) f.supplier = exact(suppliers.front(), "Id");
  // Relies on executors returning at least one name, even for an empty employee list.
  f.executor = executors(employees).front();
  f.invoice_date = iso_day(today_utc);
  return f;
}

// Fills the form from a journal entry. The material is sought by id and then by name; if neither
// finds one, form.material stays unset and the category keeps its default.
ReceiptForm correcting(const Json& entry, const std::vector<Json>& materials,
                       const ui::Date& today_utc) {
  ReceiptForm f;
  f.entry_id = static_cast<std::int64_t>(exact_num(entry, "Id"));
  const Json* material = nullptr;
  // A missing MaterialId reads as 0, and the loop skips 0 so that such an entry does not match a
  // material that has no id either.
  std::int64_t id = static_cast<std::int64_t>(exact_num(entry, "MaterialId"));
  for (const Json& m : materials)
    if (id != 0 && ui::jint(m, "id") == id) material = &m;
  if (!material) {
    // Reached only when the id found nothing, so a renamed material is still found by its id. The
    // first material of that name wins, and an empty name matches none.
    std::string name = exact(entry, "MaterialName");
    for (const Json& m : materials)
      if (!material && !name.empty() && ui::jtext(m, "name") == name) material = &m;
  }
  f.category = "Самоклейка";
  if (material) {
    f.material = ui::jint(*material, "id");
    if (!ui::jtext(*material, "category").empty()) f.category = ui::jtext(*material, "category");
    if (!ui::jtext(*material, "subCategory").empty()) f.sub = ui::jtext(*material, "subCategory");
  }
  f.supplier = exact(entry, "SupplierId");
  f.width = ui::jget_exact(entry, "Width") ? number_text(exact_num(entry, "Width")) : "0";
  f.quantity = number_text(exact_num(entry, "Quantity"));
  f.price = number_text(exact_num(entry, "Price"));
  f.executor = exact(entry, "Manager");
  auto invoice = ui::parse_iso(exact(entry, "InvoiceDate"));
  // An invoice date that is missing or does not parse is replaced by today.
  f.invoice_date = invoice ? iso_day(ui::date_of(*invoice)) : iso_day(today_utc);
  f.invoice_number = exact(entry, "InvoiceNumber");
  f.comment = exact(entry, "Comment");
  f.groups = {RollGroup{"1", f.quantity}};
  return f;
}

// The result points into materials and is valid only while that vector is unchanged. It is null
// when nothing is chosen or the chosen id is no longer in the list.
const Json* form_material(const ReceiptForm& form, const std::vector<Json>& materials) {
  if (!form.material) return nullptr;
  for (const Json& m : materials)
    if (ui::jint(m, "id") == *form.material) return &m;
  return nullptr;
}

std::string form_unit(const Json* material) {
  std::string u = material ? ui::jtext(*material, "unit") : std::string();
  return u.empty() ? "м2" : u;
}

// The set drops duplicates while the vector keeps the order. For "Фарба", with materials under
// "Pantone" and "УФ", the result is "Основні фарби", "Pantone", "УФ".
std::vector<std::string> sub_categories(const std::string& category,
                                        const std::vector<Json>& materials) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& p : predefined())
    if (category == p.category)
      for (const char* s : p.subs)
        if (seen.insert(s).second) out.push_back(s);
  for (const Json& m : materials) {
    if (ui::jtext(m, "category") != category) continue;
    std::string s = ui::jtext(m, "subCategory");
    if (!s.empty() && seen.insert(s).second) out.push_back(s);
  }
  return out;
}

// An empty category lets all materials through, but an empty sub does not: it selects those
// without a subcategory, and "Усі" is the value that turns that filter off. The pointers refer
// into materials.
std::vector<const Json*> receipt_materials(const std::vector<Json>& materials,
                                           const std::string& category, const std::string& sub) {
  std::vector<const Json*> out;
  for (const Json& m : materials) {
    if (!category.empty() && ui::jtext(m, "category") != category) continue;
    if (sub != "Усі" && ui::jtext(m, "subCategory") != sub) continue;
    out.push_back(&m);
  }
  return out;
}

std::string material_choice_text(const Json& material) {
  std::string sub = ui::jtext(material, "subCategory");
  return ui::jtext(material, "name") + " (" + ui::jtext(material, "category") + " " +
         (sub.empty() ? std::string() : "| " + sub) + ")";
}

// The price is always replaced, while width and supplier keep what the form had if the material
// gives none. The quantity is not recomputed here, so with labels on a new width calls for
// follow_groups afterwards.
void choose_material(ReceiptForm& form, const Json& material) {
  form.material = ui::jint(material, "id");
  form.price = number_text(ui::jnum(material, "pricePerUnit"));
  if (double w = ui::jnum(material, "width"); w != 0) form.width = number_text(w);
  if (const Json* s = ui::jget(material, "supplierId"); s && s->is_number())
    form.supplier = number_text(s->get<double>());
  form.errors.erase("price");
  form.errors.erase("width");
}

bool square_unit(std::string_view unit) {
  return unit == "м2" || unit == "м.кв";
}
bool kilogram_unit(std::string_view unit) {
  // Lower-cased first, so "Кг" and "КГ" count as well.
  return ui::lower(unit) == "кг";
}

// For a square unit, 500 at width 0.5 gives 1000 metres. For kilograms, thickness acts as the
// weight of one square metre: 100 kg at 0.05 is 2000 square metres, or 4000 metres at width 0.5.
// Other units, and a width of 0, give 0.
double receipt_running_metres(double quantity, const std::string& unit, double width,
                              double thickness) {
  if (width <= 0) return 0;
  if (square_unit(unit)) return std::round(quantity / width);
  if (kilogram_unit(unit) && thickness > 0) return std::round(quantity / thickness / width);
  return 0;
}

// The price is taken without VAT, and vat adds 20%: 100 at 5 is 500, or 600 with it.
double receipt_total(double quantity, double price, bool vat) {
  return quantity * price * (vat ? 1.2 : 1.0);
}

// Takes size as a weight, as in the kilogram case above. An empty result means it cannot be worked
// out, which the caller can tell from a length that rounds to 0.
std::optional<double> group_running_metres(double size, double width, double thickness) {
  if (width <= 0 || thickness <= 0) return std::nullopt;
  return std::round(size / thickness / width);
}

void start_labels(ReceiptForm& form, const std::string& unit) {
  double q = number(form.quantity), w = number(form.width);
  // For a square unit a roll's size is its length, not its area: 100 at width 0.5 starts as one
  // roll of 200. Rounding can shift the quantity slightly: at width 0.33 the roll is 303, and
  // follow_groups then sets about 99.99.
  double size = square_unit(unit) && w > 0 ? std::round(q / w) : q;
  // Covers an empty or unreadable quantity and one that rounds down to 0, so the first group never
  // starts with a zero size.
  if (!(size > 0)) size = 1000;
  form.groups = {RollGroup{"1", number_text(size)}};
  // Must be set before follow_groups, which returns at once while labels are off.
  form.labels = true;
  follow_groups(form, unit);
}

std::string groups_quantity(const ReceiptForm& form, const std::string& unit) {
  double w = number(form.width), sum = 0;
  for (const auto& g : form.groups) {
    double n = number(g.count) * number(g.size);
    // With a square unit the lengths become area: 3 rolls of 200 and 1 of 50 at width 0.5 make
    // 325. Without a usable width the sizes are added as they are.
    sum += square_unit(unit) && w > 0 ? n * w : n;
  }
  return sum > 0 ? number_text(sum) : "0";
}

void follow_groups(ReceiptForm& form, const std::string& unit) {
  if (!form.labels) return;
  form.quantity = groups_quantity(form, unit);
  // The error concerned the text that has just been replaced.
  form.errors.erase("quantity");
}

// Starts from a clean map, so the errors left belong to this pass. Those of a group are stored
// under its index, such as "count0" and "size0", and no longer fit once groups are added or
// removed before it.
bool check_receipt(ReceiptForm& form) {
  form.errors.clear();
  auto check = [&](const std::string& key, const std::string& text, common::NumberRule rule,
                   const char* label) {
    auto reading = common::read_number(text, rule);
    if (reading.status == common::NumberReading::Status::empty)
      form.errors[key] = std::string(label) + ": заповніть поле";
    else if (!reading.ok())
      form.errors[key] = std::string(label) + ": " + reading.error;
  };
  check("width", form.width, {0, 1000, false}, "Ширина");
  // The lower bound is 0.001 rather than 0, so an empty receipt is refused, whereas width and
  // price start at 0.
  check("quantity", form.quantity, {0.001, 1e9, false}, "Кількість");
  check("price", form.price, {0, 1e9, false}, "Ціна");
  if (form.labels)
    for (std::size_t i = 0; i < form.groups.size(); ++i) {
      std::string n = std::to_string(i);
      auto count = common::parse_decimal(form.groups[i].count);
      // receipt_rolls cuts the count to an integer and creates that many records, so "2.5" is
      // refused here instead of silently becoming 2, and the limit bounds the size of the list.
      if (!count || *count < 1 || std::floor(*count) != *count || *count > 10000)
        form.errors["count" + n] = "Кількість рулонів — ціле число від 1 до 10000";
      check("size" + n, form.groups[i].size, {0.001, 1e9, false}, "Розмір рулону");
    }
  return form.errors.empty();
}

Json receipt_body(const ReceiptForm& form) {
  Json supplier = nullptr;
  // A supplier that is blank or not a number goes out as null, as does an invoice date that does
  // not parse.
  if (auto s = common::parse_decimal(form.supplier)) supplier = static_cast<std::int64_t>(*s);
  Json invoice_date = nullptr;
  if (auto d = ui::parse_iso(form.invoice_date)) invoice_date = iso_midnight(ui::date_of(*d));
  // With no material chosen the id goes out as 0; check_receipt does not look at that field.
  return Json{{"MaterialId", form.material.value_or(0)},
              {"SupplierId", supplier},
              {"OperationType", "IN"},
              {"Quantity", number(form.quantity)},
              {"Price", number(form.price)},
              {"Width", number(form.width)},
              {"Comment", form.comment},
              {"Manager", form.executor},
              {"InvoiceNumber", form.invoice_number},
              {"InvoiceDate", invoice_date}};
}

// Makes one record per physical roll, not per group: a group of 3 gives three equal records, tied
// to the receipt by history_id. Each starts full, with its current quantity equal to the initial
// one, and on no rack.
std::vector<Json> receipt_rolls(const ReceiptForm& form, const std::string& unit,
                                std::int64_t target, std::int64_t history_id) {
  std::vector<Json> out;
  double w = number(form.width);
  for (const auto& g : form.groups) {
    double size = number(g.size);
    // The same conversion as in groups_quantity, so the rolls add up to the receipt's quantity: a
    // length of 200 at width 0.5 is stored as 100.
    double quantity = square_unit(unit) && w > 0 ? size * w : size;
    auto count = static_cast<long long>(number(g.count));
    for (long long i = 0; i < count; ++i)
      out.push_back(Json{{"MaterialId", target},
                         {"InitialQuantity", quantity},
                         {"CurrentQuantity", quantity},
                         {"Status", "На складі"},
                         {"RackId", nullptr},
                         {"InvoiceId", history_id}});
  }
  return out;
}

// Gives a roll one set of PascalCase keys whichever spelling it came with, which readers such as
// exact need. Keys absent from the roll stay absent, except the material's id, width and
// thickness, which are always written.
Json normalise_roll(const Json& roll, std::int64_t material_id) {
  Json out = Json::object();
  // Read by the lower-case spelling, which also finds the PascalCase one.
  for (const char* key :
       {"id", "barcode", "materialName", "materialUnit", "initialQuantity", "currentQuantity",
        "status", "rackId", "rackName", "dateAdded", "invoiceId"})
    if (const Json* v = ui::jget(roll, key)) out[common::upper_first(key)] = *v;
  std::int64_t m = ui::jint(roll, "materialId");
  // The roll's own material wins; material_id only fills in when the roll names none.
  out["MaterialId"] = m != 0 ? m : material_id;
  out["MaterialWidth"] = ui::jnum(roll, "materialWidth");
  out["MaterialThickness"] = ui::jnum(roll, "materialThickness");
  return out;
}

std::vector<Json> roll_list(const Json& answer, std::int64_t material_id) {
  // Accepts a bare array or an object that holds the array under "value". Anything else gives an
  // empty list, and elements that are not objects are skipped.
  const Json* list = &answer;
  if (answer.is_object())
    if (const Json* v = ui::jget_exact(answer, "value")) list = v;
  std::vector<Json> out;
  if (!list->is_array()) return out;
  for (const Json& r : *list)
    if (r.is_object()) out.push_back(normalise_roll(r, material_id));
  return out;
}

// Keeps only "IN" entries, in the order of history; an empty search keeps them all. The pointers
// are valid as long as history is unchanged.
std::vector<const Json*> journal(const std::vector<Json>& history, const std::string& search) {
  // Lowered once here, because contains lowers only the text it searches in.
  std::string needle = ui::lower(search);
  std::vector<const Json*> out;
  for (const Json& e : history) {
    if (exact(e, "OperationType") != "IN") continue;
    bool keep = needle.empty();
    for (const char* k : {"MaterialName", "InvoiceNumber", "Comment", "SupplierName", "Manager"})
      if (!keep && contains(exact(e, k), needle)) keep = true;
    if (keep) out.push_back(&e);
  }
  return out;
}

double journal_sum(const std::vector<const Json*>& entries) {
  double sum = 0;
  // Uses the stored price without adding VAT; an entry lacking either number adds 0.
  for (const Json* e : entries) sum += exact_num(*e, "Quantity") * exact_num(*e, "Price");
  return sum;
}

std::string variant_name(const std::string& material_name, double width) {
  std::string base = material_name;
  // Cuts at the first slash, so a name that already ends in a width gets the new one in its place
  // instead of a second one after it.
  if (auto slash = base.find('/'); slash != std::string::npos) base = base.substr(0, slash);
  return std::string(ui::trim(base)) + " / " + with_decimals(width, 3);
}

}  // namespace warehouse
