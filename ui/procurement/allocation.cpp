/*
 * Computes how the metres a request needs are spread over substitute rolls and what that costs.
 * read_offer turns the server's answer into an Offer, which the other functions read but never
 * change. The allocations are a separate map owned by the caller: auto_pick builds a new one and
 * press_quick edits one in place. totals and booking_question then judge the result.
 */
#include "ui/procurement/allocation.hpp"

#include <algorithm>
#include <cmath>

namespace procurement {

namespace {

// In metres: amounts closer than this count as the same fill when the button is pressed again.
constexpr double kSameFill = 0.001;

double number_at(const Json& rec, const char* key) {
  return ui::jnum(rec, key, 0.0);
}

}  // namespace

std::optional<Offer> read_offer(const Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  Offer o;
  o.width = number_at(answer, "originalWidth");
  o.meters = number_at(answer, "originalMeters");
  o.cost = number_at(answer, "originalCost");
  for (const Json& c : ui::jarr(answer, "candidates")) {
    if (!c.is_object()) continue;
    Candidate k;
    // A candidate without a numeric id stays in the list, but it can get no allocation, since the
    // map is keyed by id.
    if (const Json* id = ui::jget(c, "materialId"); id && id->is_number())
      k.material_id = id->get<std::int64_t>();
    k.name = ui::jtext(c, "materialName");
    k.width = number_at(c, "width");
    k.available = number_at(c, "availableMeters");
    k.cost = number_at(c, "estimatedCost");
    o.candidates.push_back(std::move(k));
  }
  return o;
}

double allocated_total(const Allocations& a) {
  double sum = 0;
  for (const auto& [id, m] : a) sum += m;
  return sum;
}

QuickButton quick_button(const Offer& offer, const Allocations& a, const Candidate& c) {
  double other = 0;
  // Leaves out the candidate's own metres, so its fill is the same before and after a press. That
  // is what lets press_quick recognise a second press.
  for (const auto& [id, m] : a)
    if (!c.material_id || id != *c.material_id) other += m;
  double left = std::max(0.0, offer.meters - other);
  QuickButton q;
  q.fill = std::min(left, c.available);
  // With 1000 needed, 800 taken elsewhere and 800 free here, 200 are left: the fill is 200 and the
  // roll only completes the need.
  q.complete = left > 0 && c.available > left;
  return q;
}

void press_quick(const Offer& offer, Allocations& a, const Candidate& c) {
  if (!c.material_id) return;
  QuickButton q = quick_button(offer, a, c);
  auto it = a.find(*c.material_id);
  double now = it == a.end() ? 0.0 : it->second;
  double next = std::fabs(now - q.fill) < kSameFill && q.fill > 0 ? 0.0 : q.fill;
  if (next > 0)
    a[*c.material_id] = next;
  else
    a.erase(*c.material_id);
}

Allocations auto_pick(const Offer& offer) {
  std::vector<const Candidate*> order;
  for (const Candidate& c : offer.candidates) order.push_back(&c);
  // Stable, so rolls with equal free metres keep the order of the offer.
  std::stable_sort(order.begin(), order.end(), [](const Candidate* x, const Candidate* y) {
    return x->available < y->available;
  });
  Allocations a;
  double left = offer.meters;
  for (const Candidate* c : order) {
    if (left <= 0) break;
    if (!c->material_id || c->available <= 0) continue;
    if (c->available > left) continue;
    a[*c->material_id] += c->available;
    left -= c->available;
  }
  return a;
}

Totals totals(const Offer& offer, const Allocations& a) {
  Totals t;
  t.need = offer.meters;
  t.total = allocated_total(a);
  t.diff = t.need - t.total;
  for (const Candidate& c : offer.candidates) {
    if (!c.material_id) continue;
    auto it = a.find(*c.material_id);
    if (it == a.end()) continue;
    // The candidate's cost covers the whole need, so dividing by the need gives a price per metre:
    // 15000 / 1000 * 400 = 6000.
    t.donor += it->second * (t.need > 0 ? c.cost / t.need : 0.0);
  }
  t.share = t.need > 0 ? t.total / t.need * offer.cost : 0.0;
  t.over = t.donor - t.share;
  t.over_percent = t.share > 0 ? t.over / t.share * 100 : 0.0;
  return t;
}

std::string booking_question(double total, double need) {
  // A shortfall of up to one percent passes without a question: for 1000 needed, 990 is accepted
  // and 989 asks.
  if (total < 0.99 * need)
    return "Ви виділили тільки " + ui::js_number_text(total) + " м.п. із необхідних " +
           ui::js_number_text(need) + " м.п. Продовжити?";
  if (total > need) {
    double excess = std::round((total - need) * 100) / 100;
    return "Ви виділили на " + ui::js_number_text(excess) + " м.п. більше, ніж необхідно (" +
           ui::js_number_text(total) + " м.п. замість " + ui::js_number_text(need) +
           " м.п.). Продовжити?";
  }
  return {};
}

}  // namespace procurement
