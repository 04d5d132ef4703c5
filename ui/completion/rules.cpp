/*
 * Holds the calculations behind both completion dialogs, as functions without shared state. For
 * printing, a stock record becomes a row in running metres, its material is checked against the
 * job, and the consumed metres are turned back into stock units for the request and into labels
 * for what is left. For slitting, the job's material is matched to a choice, the width in its name
 * converts metres to stock quantity, and the server's reply becomes labels. Missing or malformed
 * input mostly yields a neutral value: 0, a factor of 1 or an empty list.
 */
#include "ui/completion/rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/stock_units.hpp"
#include "common/text.hpp"
#include "ui/core/format.hpp"
#include "ui/orders/record.hpp"

namespace completion {

namespace {

// In running metres. A remainder has to exceed this to get a label.
constexpr double kRemnantThreshold = 0.05;

// Compares bytes and so respects case; callers that want case ignored lower both sides first.
bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// "0,33", "1.5" at the start of a text: digits, commas and points, the first
// comma read as a decimal point, then read as far as it is a number.
double leading_decimal(std::string_view text) {
  // "0,33 м" gives 0.33, and "1.5.2" gives 1.5 because the conversion stops at the second point. A
  // sign or letter in front gives 0.
  std::string digits;
  bool comma_seen = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      digits += c;
    } else if (c == ',' && !comma_seen) {
      comma_seen = true;
      digits += '.';
    } else if (c == '.' || c == ',') {
      digits += c;
    } else {
      break;
    }
  }
  if (digits.empty()) return 0;
  double v = std::strtod(digits.c_str(), nullptr);
  // A run of digits too long for a double becomes infinite and is treated as no number.
  return std::isfinite(v) ? v : 0;
}

// The text after the first "Матеріал 1:" of the order card, to the line's end.
std::string card_first_material(std::string_view card) {
  // The cut is made in the lowered text, where the position was found, so the result is already in
  // lower case like the other allowed names. "Матеріал 1: Папір / 0.33" gives "папір".
  std::string lowered = common::lower(card);
  std::string marker = common::lower("Матеріал 1:");
  std::size_t at = lowered.find(marker);
  if (at == std::string::npos) return "";
  std::string rest = lowered.substr(at + marker.size());
  std::size_t end = rest.find('\n');
  if (end != std::string::npos) rest = rest.substr(0, end);
  // Drops the width, so rolls of other widths can still match.
  std::size_t slash = rest.find('/');
  if (slash != std::string::npos) rest = rest.substr(0, slash);
  return std::string(common::trim(rest));
}

}  // namespace

// ---------------------------------------------------------------- print

std::vector<std::string> allowed_materials(const Json& job) {
  // Collects lower-case names from three places: the job's materials, their substitutes and the
  // order card. An empty result means no restriction.
  std::vector<std::string> out;
  for (const orders::MaterialEntry& m : orders::materials(job)) {
    out.push_back(common::lower(m.material_name));
    if (!m.substituted_material_name.empty())
      out.push_back(common::lower(m.substituted_material_name));
  }
  std::string card = card_first_material(ui::jtext(job, "orderDetailsText"));
  if (!card.empty()) out.push_back(std::move(card));
  return out;
}

bool material_allowed(const std::vector<std::string>& allowed, std::string_view roll_material) {
  // Differs from a list whose entries are all skipped below: that one refuses every roll.
  if (allowed.empty()) return true;
  std::string n = common::lower(roll_material);
  for (const std::string& a : allowed) {
    // Inks, varnishes and primers are booked by weight elsewhere: they never
    // admit a roll of web material.
    if (contains(a, "фарб") || contains(a, "лак") || contains(a, "праймер")) continue;
    // The first word alone is enough, so "напівглянець / 0.33" admits a roll named "Напівглянець /
    // 0.25". Without a space the whole entry is the word.
    std::string first_word = a.substr(0, a.find(' '));
    if (contains(a, n) || contains(n, a) || contains(n, first_word)) return true;
  }
  return false;
}

// Returns 0 both for a missing marker and for one with no number behind it, so callers can go on
// to their next source. "Напівглянець / 0.33" with "/" gives 0.33.
double number_after(std::string_view text, std::string_view marker) {
  std::string lowered = common::lower(text);
  std::size_t at = lowered.find(common::lower(marker));
  if (at == std::string::npos) return 0;
  // Both offsets are taken from lowered text, since lowering may change the length in bytes.
  std::string_view rest = std::string_view(lowered).substr(at + common::lower(marker).size());
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  return leading_decimal(rest);
}

// Turns a stock record into a table row. The quantity is kept in stock units beside its length in
// metres, because finish_print_body needs the exact figure later.
ScannedRoll scanned_roll(std::string barcode, const Json& roll, std::string_view card_text) {
  ScannedRoll r;
  r.barcode = std::string(common::trim(barcode));
  r.material_name = ui::jtext(roll, "materialName", "Невідомий матеріал");
  if (r.material_name.empty()) r.material_name = "Невідомий матеріал";
  double q = ui::jnum(roll, "currentQuantity", 0);
  r.roll_quantity = q;
  std::string unit = ui::jtext(roll, "materialUnit", "м");
  if (common::stock_unit(unit.empty() ? "м" : unit) == common::StockUnit::SquareMetres) {
    // The width comes from the material name, then from the card's format, and failing both is 1,
    // which leaves the figure unchanged.
    double width = number_after(r.material_name, "/");
    if (!(width > 0)) width = number_after(card_text, "Формат:");
    if (!(width > 0)) width = 1;
    r.width_factor = width;
    common::RollBasis basis;
    basis.unit = common::StockUnit::SquareMetres;
    basis.width = width;
    // 500 m² at a width of 0.33 gives 1515.15, kept as 1515.2.
    r.base_quantity = ui::round_half_away(common::measure_roll(basis, q).linear_metres, 1);
  } else {
    // Kilograms and pieces are not converted: the operator corrects the metres.
    r.base_quantity = ui::round_half_away(q, 1);
  }
  // A new row starts as fully used; the operator lowers it if some is left.
  r.consumed = r.base_quantity;
  return r;
}

double total_metres(const std::vector<ScannedRoll>& rows) {
  double sum = 0;
  for (const ScannedRoll& r : rows) sum += r.consumed;
  return sum;
}

// Converts each row's metres back to stock units and gathers the totals. The metres in the body
// are rounded to one decimal, the stock quantities to two.
Json finish_print_body(double net_metres, const std::vector<ScannedRoll>& rows) {
  Json consumed = Json::array();
  for (const ScannedRoll& r : rows) {
    double quantity = ui::round_half_away(r.consumed * r.width_factor, 2);
    // Rounded metres can exceed the stock: 1515.2 × 0.33 = 500.016 becomes 500.02 for a roll
    // holding 500. A fully used or overshooting roll is therefore booked at its exact stock, never
    // below 0.
    if (r.consumed >= r.base_quantity || quantity > r.roll_quantity)
      quantity = std::max(0.0, r.roll_quantity);
    consumed.push_back({{"Barcode", r.barcode},
                        {"MaterialName", r.material_name},
                        {"ConsumedQuantity", quantity},
                        {"ConsumedLinear", ui::round_half_away(r.consumed, 1)},
                        {"BaseQty", ui::round_half_away(r.base_quantity, 1)}});
  }
  return {{"FactNetMeters", ui::round_half_away(net_metres, 1)},
          {"FactMeters", ui::round_half_away(total_metres(rows), 1)},
          {"ConsumedRolls", consumed}};
}

// Gives one label for each roll with a usable remainder, in row order. 1515.2 with 1200 consumed
// is labelled "315.2 пог.м"; a used-up roll is left out.
std::vector<production::LeftoverLabel> print_remnants(const std::vector<ScannedRoll>& rows) {
  std::vector<production::LeftoverLabel> out;
  for (const ScannedRoll& r : rows) {
    // Rounded first, so that 100 − 99.95 counts as the 0.05 it is.
    double left = ui::round_half_away(r.base_quantity - r.consumed, 6);
    if (!(left > kRemnantThreshold)) continue;
    out.push_back(
        {r.barcode, r.material_name, ui::fmt_fixed(left, 1) + " пог.м", "РУЛОН (ЗАЛИШОК ДРУКУ)"});
  }
  return out;
}

// ---------------------------------------------------------------- slitting

std::vector<ReturnMaterial> return_materials(const Json& materials) {
  std::vector<ReturnMaterial> out;
  if (!materials.is_array()) return out;
  for (const Json& m : materials) {
    if (!m.is_object()) continue;
    std::string category = ui::jtext(m, "category");
    // A category qualifies if it contains one of these words, in exactly this case.
    if (!contains(category, "Самоклейка") && !contains(category, "BOPP") &&
        !contains(category, "Папір"))
      continue;
    out.push_back({ui::jint(m, "id"), ui::jtext(m, "name"), category});
  }
  return out;
}

// Only the job's first material is considered, and its name must match exactly. 0 means that
// nothing is preselected.
std::int64_t preselected_material(const std::vector<ReturnMaterial>& choices, const Json& job) {
  auto list = orders::materials(job);
  if (list.empty()) return 0;
  for (const ReturnMaterial& c : choices)
    if (c.name == list.front().material_name) return c.id;
  return 0;
}

// "Напівглянець / 0.33" gives 0.33. A name without a slash or a readable width gives 1, so metres
// pass through as they are.
double slit_width_factor(std::string_view name) {
  std::size_t slash = name.find('/');
  if (slash == std::string_view::npos) return 1;
  // Trimmed before the cut at a space, or the blank after the slash would leave nothing to read.
  std::string_view rest = common::trim(name.substr(slash + 1));
  rest = rest.substr(0, rest.find(' '));
  double w = leading_decimal(rest);
  return w > 0 ? w : 1;
}

// Makes one entry per remnant, in the order given. Initial and current quantity are equal because
// nothing has been taken from a new roll yet.
Json remnant_rolls_body(std::int64_t material_id, double width_factor,
                        const std::vector<double>& metres) {
  Json body = Json::array();
  for (double m : metres) {
    // Sent unrounded: the warehouse keeps square metres as they come.
    double q = m * width_factor;
    body.push_back({{"MaterialId", material_id},
                    {"InitialQuantity", q},
                    {"CurrentQuantity", q},
                    {"Status", "На складі"}});
  }
  return body;
}

// Labels follow the order of the server's reply, which supplies the barcodes. They show a fixed
// text in place of a quantity, and entries that are not objects are skipped.
std::vector<production::LeftoverLabel> returned_labels(const Json& created) {
  std::vector<production::LeftoverLabel> out;
  if (!created.is_array()) return out;
  for (const Json& r : created) {
    if (!r.is_object()) continue;
    out.push_back({ui::jtext(r, "barcode"), ui::jtext(r, "materialName"), "Залишок WMS",
                   "РУЛОН (ПОВЕРНЕННЯ)"});
  }
  return out;
}

}  // namespace completion
