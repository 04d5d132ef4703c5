#pragma once
// Incoming invoices as the receipt form reads and writes them: the form's
// starting values for a new or corrected receipt, the materials it offers,
// the running length and total it shows, the roll groups and the quantity
// they make, the field checks, the StockOperation it sends and the rolls it
// asks the server to create. Pure: no requests, no state.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/format.hpp"
#include "ui/core/json.hpp"

namespace warehouse {

using ui::Json;

// A number of rolls of one size; both as typed.
struct RollGroup {
  std::string count = "1";
  std::string size = "1";
};

struct ReceiptForm {
  std::optional<std::int64_t> entry_id;  // set when correcting
  std::string category;
  std::string sub = "Усі";
  bool new_category = false, new_sub = false;
  std::optional<std::int64_t> material;
  std::string supplier;  // a supplier's Id as text; empty: none
  std::string width = "0";
  std::string quantity = "1";
  std::string price = "0";
  bool vat = false;
  std::string executor;
  std::string invoice_date;  // "2026-12-21"; empty: none
  std::string invoice_number;
  std::string comment;
  bool labels = false;
  std::vector<RollGroup> groups = {RollGroup{}};
  std::map<std::string, std::string> errors;  // field key -> reason
  bool sending = false;
};

// "2026-12-21"
std::string iso_day(const ui::Date& d);

ReceiptForm new_receipt(const std::vector<std::string>& categories,
                        const std::vector<Json>& suppliers, const std::vector<Json>& employees,
                        const ui::Date& today_utc);
ReceiptForm correcting(const Json& entry, const std::vector<Json>& materials,
                       const ui::Date& today_utc);

// The material of a form by id; nullptr when none is chosen or it is gone.
const Json* form_material(const ReceiptForm& form, const std::vector<Json>& materials);
// The unit of the form: the material's `unit`, else "м2".
std::string form_unit(const Json* material);

// The predefined sub-categories of a category, then those of its loaded
// materials, without repeats.
std::vector<std::string> sub_categories(const std::string& category,
                                        const std::vector<Json>& materials);
// The materials of a category ("" for any) and sub-category ("Усі" for any).
std::vector<const Json*> receipt_materials(const std::vector<Json>& materials,
                                           const std::string& category, const std::string& sub);
// "Name (Category | Sub)" or "Name (Category )".
std::string material_choice_text(const Json& material);
// Chosen from the list: the price, width and supplier the material brings.
void choose_material(ReceiptForm& form, const Json& material);

bool square_unit(std::string_view unit);  // "м2" or "м.кв"
bool kilogram_unit(std::string_view unit);

// Running metres the box shows: 0 when they do not apply.
double receipt_running_metres(double quantity, const std::string& unit, double width,
                              double thickness);
// Quantity × price, with VAT when marked: the displayed total only.
double receipt_total(double quantity, double price, bool vat);
// "~<m> п.м." of a kilogram group, when width and thickness allow it.
std::optional<double> group_running_metres(double size, double width, double thickness);

// Turning the label mark on: one group of 1 roll sized from the quantity.
void start_labels(ReceiptForm& form, const std::string& unit);
// The quantity the groups make, as the form writes it ("0" when none).
std::string groups_quantity(const ReceiptForm& form, const std::string& unit);
// While labels are to be created the quantity follows the groups.
void follow_groups(ReceiptForm& form, const std::string& unit);

// Checks every number the form sends; the reasons land in form.errors.
// True when nothing is refused.
bool check_receipt(ReceiptForm& form);

// The receipt StockOperation.
Json receipt_body(const ReceiptForm& form);
// The rolls of the groups, booked to `target` under `history_id`.
std::vector<Json> receipt_rolls(const ReceiptForm& form, const std::string& unit,
                                std::int64_t target, std::int64_t history_id);
// A roll read either case, written in the keys of the roll record; a roll
// without a material takes `material_id`; missing width and thickness are 0.
Json normalise_roll(const Json& roll, std::int64_t material_id);
// The rolls of an answer: an array or {"value": [...]}.
std::vector<Json> roll_list(const Json& answer, std::int64_t material_id);

// The journal: receipts ("IN") whose material, invoice number, comment,
// supplier or manager holds the search (without case, not trimmed).
std::vector<const Json*> journal(const std::vector<Json>& history, const std::string& search);
double journal_sum(const std::vector<const Json*>& entries);

// The name the server books a receipt of another width to.
std::string variant_name(const std::string& material_name, double width);

}  // namespace warehouse
