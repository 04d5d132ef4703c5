/*
 * Finds wider rolls that can stand in for a shortage of roll material, and books them in its
 * place. offer_for turns an open request into running metres and collects the materials with the
 * same base name and a larger width. offer_answer presents those with free metres, while
 * book_substitutes runs offer_for again inside its own transaction, so it checks against the
 * figures of that moment. Booking checks the allocations first, then moves the reservations,
 * rewrites the order's materials list and closes the request. Metres are the common measure,
 * because materials may be kept in different units.
 */
#include "server/procurement/substitutes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "common/stock_units.hpp"
#include "common/text.hpp"
#include "server/http/json_body.hpp"
#include "server/orders/order_rows.hpp"
#include "server/reference/family.hpp"
#include "server/stock/materials.hpp"
#include "server/stock/reservations.hpp"
#include "server/stock/variants.hpp"

namespace tevaro::procurement {

namespace {

using stock::Refusal;

// A candidate must be at least this much wider (mm): variants are named to
// the millimetre.
constexpr double kWiderMm = 0.5;

// Width in metres: a positive stored field wins, otherwise the width is read from the name. Zero
// means unknown; offer_for refuses the original then, and a candidate fails the wider test.
double width_m(const json& material) {
  double w = stock::number_of(material, "width");
  if (w > 0) return w;
  auto v = stock::split_variant_name(stock::text_of(material, "name"));
  return v.width.value_or(0.0);
}

// A material without a positive average price is costed at its listed unit price.
double price_of(const json& material) {
  double average = stock::number_of(material, "averagePrice");
  return average > 0 ? average : stock::number_of(material, "pricePerUnit");
}

std::string base_key(const json& material) {
  return common::match_key(stock::split_variant_name(stock::text_of(material, "name")).base);
}

// Quantity of the material's unit in one running metre of its roll.
double quantity_per_metre(const common::RollBasis& b) {
  // A roll 1.5 m wide at 0.2 kg/m² holds 1.5 m² or 0.3 kg per metre. For other units one metre
  // counts as one unit. A zero width or mass gives 0, which keeps the candidate from being offered
  // or booked.
  switch (b.unit) {
    case common::StockUnit::SquareMetres:
      return b.width;
    case common::StockUnit::Kilograms:
      return b.width * b.mass_per_m2;
    case common::StockUnit::Other:
      return 1.0;
  }
  return 0.0;
}

common::RollBasis basis_of(const json& material) {
  common::RollBasis b = common::roll_basis(json::object(), &material);
  // The name is consulted only when the roll basis has no width of its own.
  if (b.width <= 0) b.width = width_m(material);
  return b;
}

// Two decimals with trailing zeros cut: 12.50 gives "12.5" and 100.00 gives "100", since the
// cutting stops at the decimal point.
std::string number_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

// The order's entries of the material: their running metres and quantities.
struct EntryTotals {
  double metres = 0;
  double quantity = 0;
  bool web = false;
};

// Sums all entries of the material, counting negative figures as zero. One entry with a
// linearMeters key, even a zero one, marks it as roll material. A list that did not parse is no
// array and yields empty totals, which offer_for refuses.
EntryTotals entries_of(const json& list, std::int64_t material_id) {
  EntryTotals t;
  if (!list.is_array()) return t;
  for (const json& e : list) {
    if (!e.is_object()) continue;
    if (static_cast<std::int64_t>(stock::number_of(e, "materialId")) != material_id) continue;
    t.quantity += std::max(0.0, stock::number_of(e, "calculatedQuantity"));
    if (http::find_key(e, "linearMeters")) {
      t.web = true;
      t.metres += std::max(0.0, stock::number_of(e, "linearMeters"));
    }
  }
  return t;
}

}  // namespace

Offer offer_for(store::Connection& db, const Request& request) {
  if (!is_open_status(request.status))
    throw Refusal{409, "Заявка вже закрита (статус «" + request.status + "»): заміна неможлива"};
  auto order = orders::load_order(db, request.order_id);
  if (!order) throw Refusal{409, std::string(orders::kOrderNotFound)};
  json list = json::parse(stock::text_of(*order, "materialsJson"), nullptr, false);
  EntryTotals entries = entries_of(list, request.material_id);
  if (!entries.web)
    throw Refusal{409, "Заміна ширшими рулонами можлива лише для рулонного матеріалу"};

  auto materials = reference::materials().documents().list(db);
  stock::fill_figures(db, materials);
  // Points into `materials`, so that list must not grow or be reordered while `orig` is in use.
  const json* original = nullptr;
  for (const json& m : materials)
    if (m.value("id", std::int64_t{0}) == request.material_id) original = &m;
  // If the material is no longer in the list, the request's own name still allows its width and
  // base to be read.
  json fallback = {{"name", request.material_name}, {"unit", request.unit}};
  const json& orig = original ? *original : fallback;

  Offer offer;
  // The order is moved away here, so its materials list has to be parsed before this point.
  offer.order = std::move(*order);
  common::RollBasis ob = basis_of(orig);
  offer.width_mm = stock::rounded(ob.width * 1000, 1);
  if (offer.width_mm <= 0)
    throw Refusal{409, "Невідома ширина матеріалу «" + request.material_name +
                           "»: ширші рулони підібрати неможливо"};
  // The request's share of the order's running metres; by the roll measure
  // when the list gives no quantity to share by.
  double metres = entries.quantity > 0 && entries.metres > 0
                      ? entries.metres * request.required / entries.quantity
                      : common::measure_roll(ob, request.required).linear_metres;
  // If the order lists 100 m for a quantity of 150 and the request asks for 30, it stands for 100
  // * 30 / 150 = 20 m.
  offer.meters = stock::rounded(metres, 2);
  offer.cost = stock::rounded(request.required * price_of(orig), 2);

  std::string base = base_key(orig);
  for (const json& m : materials) {
    auto id = m.value("id", std::int64_t{0});
    // Bases are compared by match key, not by raw text. The original itself is left out.
    if (id == request.material_id || base_key(m) != base) continue;
    common::RollBasis b = basis_of(m);
    double width_mm = stock::rounded(b.width * 1000, 1);
    // With an original of 1000 mm, a roll of 1000.4 mm is skipped and one of 1000.5 mm is
    // accepted.
    if (width_mm < offer.width_mm + kWiderMm) continue;
    Candidate c;
    c.material_id = id;
    c.name = stock::text_of(m, "name");
    c.unit = stock::unit_of(m);
    c.width_mm = width_mm;
    c.per_metre = quantity_per_metre(b);
    double free = std::max(0.0, stock::number_of(m, "freeQuantity"));
    // Rounded down: never offer a centimetre that is not there.
    c.available_m = std::floor(common::measure_roll(b, free).linear_metres * 100 + 1e-6) / 100;
    // Priced for all the needed metres, even when fewer are free: 0.3 kg per metre for 20 m at 50
    // a kilogram is 300.
    c.cost = stock::rounded(c.per_metre * offer.meters * price_of(m), 2);
    offer.compatible.push_back(std::move(c));
  }
  // Narrowest first, with equal widths ordered by name, so the answer has a stable order.
  std::sort(offer.compatible.begin(), offer.compatible.end(),
            [](const Candidate& a, const Candidate& b) {
              if (a.width_mm != b.width_mm) return a.width_mm < b.width_mm;
              return a.name < b.name;
            });
  return offer;
}

json offer_answer(const Offer& offer) {
  json candidates = json::array();
  for (const Candidate& c : offer.compatible) {
    // Candidates without free metres, or without a conversion from metres to their unit, stay in
    // the offer but are not shown.
    if (c.available_m <= 0 || c.per_metre <= 0) continue;
    candidates.push_back({{"MaterialId", c.material_id},
                          {"MaterialName", c.name},
                          {"Width", c.width_mm},
                          {"AvailableMeters", c.available_m},
                          {"EstimatedCost", c.cost},
                          {"Unit", c.unit}});
  }
  return {{"OriginalWidth", offer.width_mm},
          {"OriginalMeters", offer.meters},
          {"OriginalCost", offer.cost},
          {"Candidates", candidates}};
}

json book_substitutes(store::Tx& tx, const Request& request,
                      const std::vector<Allocation>& allocations, const std::string& when) {
  Offer offer = offer_for(tx, request);
  // Allocations of the same material are added up before the check. Two of 3 m and 4 m are tested
  // as 7 m; singly, both could pass against 5 free metres.
  std::map<std::int64_t, double> wanted;
  for (const Allocation& a : allocations) wanted[a.material_id] += a.meters;

  struct Booked {
    // Points into offer.compatible, which must stay unchanged until the answer is built.
    const Candidate* candidate;
    double meters;
    double quantity;
  };
  std::vector<Booked> booked;
  double total = 0;
  for (const auto& [id, meters] : wanted) {
    auto it = std::find_if(offer.compatible.begin(), offer.compatible.end(),
                           [id = id](const Candidate& c) { return c.material_id == id; });
    if (it == offer.compatible.end()) {
      // A material outside the offer is looked up just to name it in the refusal; an unknown one
      // appears as "#" and its id.
      auto doc = reference::materials().documents().get(tx, id);
      std::string name = doc ? stock::text_of(*doc, "name") : "#" + std::to_string(id);
      throw Refusal{409, "Матеріал «" + name +
                             "» не є сумісною заміною: потрібен ширший матеріал тієї ж основи"};
    }
    // The small tolerance lets an allocation equal to the offered metres pass despite
    // floating-point error.
    if (meters > it->available_m + 1e-6 || it->per_metre <= 0)
      throw Refusal{409, "Вільного метражу «" + it->name + "» вже недостатньо: доступно " +
                             number_text(it->available_m) + " м.п., виділено " +
                             number_text(meters) + " м.п."};
    booked.push_back({&*it, meters, stock::rounded(meters * it->per_metre, 6)});
    total += meters;
  }

  // Reached only after all allocations have passed, so the refusals above come before the first
  // write.
  for (const Booked& b : booked)
    stock::add_reservation(tx, request.order_id, b.candidate->material_id, b.quantity, when);
  // The substitutes take over the part of the shortage their metres cover.
  double share = offer.meters > 0 ? std::min(1.0, total / offer.meters) : 1.0;
  stock::reduce_reservation(tx, request.order_id, request.material_id, request.required * share,
                            when);

  std::string names, note = "Заміна:";
  double quantity = 0;
  json answer_list = json::array();
  for (const Booked& b : booked) {
    names += (names.empty() ? "" : " + ") + b.candidate->name;
    quantity += b.quantity;
    note += " " + b.candidate->name + " — " + number_text(b.meters) + " м.п. (" +
            stock::quantity_text(b.quantity) + " " + b.candidate->unit + ");";
    answer_list.push_back({{"MaterialId", b.candidate->material_id},
                           {"MaterialName", b.candidate->name},
                           {"AllocatedMeters", b.meters},
                           {"Quantity", b.quantity},
                           {"Unit", b.candidate->unit}});
  }
  if (!note.empty() && note.back() == ';') note.pop_back();

  json doc = offer.order;
  // offer_for has already refused an order whose list has no entry of this material, so this parse
  // yields an array with a match.
  json list = json::parse(stock::text_of(doc, "materialsJson"), nullptr, false);
  for (json& e : list) {
    if (!e.is_object()) continue;
    if (static_cast<std::int64_t>(stock::number_of(e, "materialId")) != request.material_id)
      continue;
    // A second substitution of the same material adds to the first.
    std::string before = stock::text_of(e, "substitutedMaterialName");
    // The earlier name and quantity must be read before the erases below. Erasing the camelCase
    // keys keeps the entry from carrying both spellings once the PascalCase ones are written.
    double had = stock::number_of(e, "substitutedCalculatedQuantity");
    e.erase("substitutedMaterialName");
    e.erase("substitutedCalculatedQuantity");
    e["SubstitutedMaterialName"] = before.empty() ? names : before + " + " + names;
    e["SubstitutedCalculatedQuantity"] = stock::rounded(had + quantity, 3);
    // Only the first entry of the material is marked. The quantity covers the whole booking, so
    // writing it to further entries would count it again.
    break;
  }
  doc["materialsJson"] = list.dump();
  orders::save_order(tx, request.order_id, doc);
  close(tx, request, status::kSubstituted, note, when);

  // Read again after closing, so that the answer carries the new status and note instead of the
  // caller's older copy.
  auto after = find_request(tx, request.id);
  json out = answer(after ? *after : request);
  out["Substitutions"] = std::move(answer_list);
  return out;
}

}  // namespace tevaro::procurement
