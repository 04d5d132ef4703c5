/*
 * Sorts a stage's cards into a ready and a queue column and works out what a drag, a drop or the
 * print optimiser does to them. Functions pass around indexes into the caller's card vector, and
 * the moves edit those JSON cards in place. Each change ends in renumber, which writes gapless
 * positions from 0 and collects the ids in the same order for the caller. Columns must be read
 * before a status is changed, because they are derived from the cards themselves.
 */
#include "ui/production/plan_rules.hpp"

#include <algorithm>
#include <cstdio>

#include "ui/core/text.hpp"

namespace production {

namespace {

// Cards without a position sort behind those with a lower one.
constexpr std::int64_t kNoPosition = 9999;

std::int64_t position_or_last(const Json& card, Stage stage) {
  return orders::queue_index(card, stage).value_or(kNoPosition);
}

std::optional<std::size_t> find_card(const std::vector<Json>& cards, std::int64_t id) {
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (orders::id(cards[i]) == id) return i;
  return std::nullopt;
}

// Writes the lower-case keys: they win over PascalCase ones when both exist.
void set_status(Json& card, std::string_view status) {
  card["orderStatus"] = std::string(status);
}

// Clearing writes an explicit null instead of removing the key.
void set_position(Json& card, Stage stage, std::optional<std::int64_t> position) {
  std::string key(common::stage_info(stage).queue_key);
  if (position)
    card[key] = *position;
  else
    card[key] = nullptr;
}

// `order` holds card indexes in their new sequence. Cards not listed keep their old position, and
// the status and order id of the change are left for the caller to fill in.
PlanChange renumber(std::vector<Json>& cards, Stage stage, const std::vector<std::size_t>& order) {
  PlanChange change;
  for (std::size_t i = 0; i < order.size(); ++i) {
    set_position(cards[order[i]], stage, static_cast<std::int64_t>(i));
    change.queue.push_back(orders::id(cards[order[i]]));
  }
  return change;
}

// Text comparison for the optimiser's keys: letter case folded first, so
// "orthotec" and "Orthotec" stand together; then the exact text.
int collate(const std::string& a, const std::string& b) {
  // Comparison goes by bytes, so equal texts end up together but the order is not alphabetical:
  // Cyrillic і comes after я.
  std::string la = ui::lower(a), lb = ui::lower(b);
  if (la != lb) return la < lb ? -1 : 1;
  if (a != b) return a < b ? -1 : 1;
  return 0;
}

// The set-up keys the optimiser groups by. Cards written by costing carry
// the die as "➤ Висічний ніж:" and the web material as "➤ Матеріал 1:";
// the short labels win where a card has them.
struct SetUp {
  std::string machine, die, material;
};

// Declared early because line_or needs it; the definition is in the second unnamed namespace
// below, which is the same one within this source.
bool has_line(std::string_view text, std::string_view label);

// The fallback is used only when the first label has no line at all. A short label with nothing
// after it gives "" and does not fall through.
std::string line_or(std::string_view text, std::string_view label, std::string_view fallback) {
  return card_line_value(text, has_line(text, label) ? label : fallback);
}

SetUp set_up(const Json& card) {
  std::string text = ui::jtext(card, "orderDetailsText");
  SetUp s;
  s.machine = orders::print_machine(card).value_or("");
  s.die = line_or(text, "Штанцформа:", "➤ Висічний ніж:");
  s.material = line_or(text, "Матеріал:", "➤ Матеріал 1:");
  return s;
}

}  // namespace

std::vector<std::size_t> ready_column(const std::vector<Json>& cards, Stage stage) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (orders::is_ready_for_plan(cards[i], stage)) out.push_back(i);
  return out;
}

std::vector<std::size_t> queue_column(const std::vector<Json>& cards, Stage stage) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (orders::is_in_queue(cards[i], stage)) out.push_back(i);
  // A stable sort, so cards with equal or missing positions keep their order in `cards`.
  std::stable_sort(out.begin(), out.end(), [&](std::size_t a, std::size_t b) {
    return position_or_last(cards[a], stage) < position_or_last(cards[b], stage);
  });
  return out;
}

std::optional<PlanChange> drop_on_column(std::vector<Json>& cards, Stage stage, std::int64_t id,
                                         Column column) {
  auto dragged = find_card(cards, id);
  if (!dragged) return std::nullopt;
  const common::StageInfo& info = common::stage_info(stage);
  std::vector<std::size_t> list;
  // Taken before the status changes. The dragged card is left out even if it was queued, so
  // dropping a queued card on the queue moves it to the end.
  for (std::size_t i : queue_column(cards, stage))
    if (i != *dragged) list.push_back(i);
  if (column == Column::queue) list.push_back(*dragged);
  std::string status(column == Column::queue ? info.plan_status : info.waiting_status);
  set_status(cards[*dragged], status);
  // The card is no longer in the list that renumber writes, so its old position has to be cleared
  // here.
  if (column == Column::ready) set_position(cards[*dragged], stage, std::nullopt);
  PlanChange change = renumber(cards, stage, list);
  change.status = status;
  change.order_id = id;
  return change;
}

std::optional<PlanChange> drop_on_card(std::vector<Json>& cards, Stage stage, std::int64_t dragged,
                                       std::int64_t target) {
  if (dragged == target) return std::nullopt;
  auto d = find_card(cards, dragged);
  auto t = find_card(cards, target);
  if (!d || !t || !orders::is_in_queue(cards[*t], stage)) return std::nullopt;
  std::vector<std::size_t> queue = queue_column(cards, stage);
  // The target's index is taken before the dragged card is removed, so the side depends on the
  // direction. In A B C, A dropped on C gives B C A, after the target; C dropped on A gives C A B,
  // before it.
  auto at = static_cast<std::size_t>(std::find(queue.begin(), queue.end(), *t) - queue.begin());
  bool member = orders::is_in_queue(cards[*d], stage);
  if (member) queue.erase(std::find(queue.begin(), queue.end(), *d));
  queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(std::min(at, queue.size())), *d);
  std::optional<std::string> status;
  // Only a card from outside the queue gets the plan status. For a mere reorder the change's
  // status stays empty.
  if (!member) {
    status = std::string(common::stage_info(stage).plan_status);
    set_status(cards[*d], *status);
  }
  PlanChange change = renumber(cards, stage, queue);
  change.status = status;
  change.order_id = dragged;
  return change;
}

namespace {

std::optional<std::string> find_line(std::string_view text, std::string_view label) {
  std::string lab = ui::lower(label);
  std::size_t start = 0;
  // "<=" lets the last line through when no newline follows it; start then becomes size + 1 and
  // the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = ui::trim(text.substr(start, end - start));
    // Lower-casing keeps byte lengths for the letters a label holds, so the
    // label's length in the lowered line is its length in the line.
    if (ui::lower(line).compare(0, lab.size(), lab) == 0)
      return std::string(ui::trim(line.substr(lab.size())));
    start = end + 1;
  }
  return std::nullopt;
}

bool has_line(std::string_view text, std::string_view label) {
  return find_line(text, label).has_value();
}

}  // namespace

// Gives "" both for a missing line and for an empty value; has_line tells the two apart.
std::string card_line_value(std::string_view text, std::string_view label) {
  return find_line(text, label).value_or("");
}

std::optional<std::vector<std::int64_t>> optimise_print_queue(std::vector<Json>& cards) {
  std::vector<std::size_t> queue;
  // Collected in card order rather than by present position, so cards with the same machine, die
  // and material end up in the order of `cards`.
  for (std::size_t i = 0; i < cards.size(); ++i)
    if (orders::is_in_queue(cards[i], Stage::print)) queue.push_back(i);
  if (queue.empty()) return std::nullopt;
  // Indexed by card, not by queue place, so the entries stay valid while the sort moves the
  // indexes and each card text is parsed once.
  std::vector<SetUp> by_card(cards.size());
  for (std::size_t i : queue) by_card[i] = set_up(cards[i]);
  std::stable_sort(queue.begin(), queue.end(), [&](std::size_t a, std::size_t b) {
    const SetUp &x = by_card[a], &y = by_card[b];
    if (int c = collate(x.machine, y.machine)) return c < 0;
    if (int c = collate(x.die, y.die)) return c < 0;
    return collate(x.material, y.material) < 0;
  });
  return renumber(cards, Stage::print, queue).queue;
}

QueueTotal queue_total(const std::vector<Json>& cards, Stage stage) {
  std::int64_t t = 0;
  for (std::size_t i : queue_column(cards, stage)) t += orders::estimate_minutes(cards[i], stage);
  std::int64_t h = t / 60, m = t % 60;
  QueueTotal total;
  total.text = std::to_string(h) + " год " + std::to_string(m) + " хв / 168 год";
  // Works on whole hours: 7199 minutes is 119 h 59 min and still normal, while 7530 reads "125 год
  // 30 хв / 168 год" and is high.
  total.load = h >= 150 ? Load::critical : h >= 120 ? Load::high : Load::normal;
  return total;
}

std::string card_estimate_text(std::int64_t minutes) {
  // Zero and negative estimates show a dash. Hours are kept even when 0, so 45 gives "⏱ 0г 45хв".
  if (minutes <= 0) return "⏱ -";
  return "⏱ " + std::to_string(minutes / 60) + "г " + std::to_string(minutes % 60) + "хв";
}

}  // namespace production
