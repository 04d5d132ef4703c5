/*
 * Checks the planning rules on hand-built JSON cards, with no screen or server behind them. Small
 * builders make a list of cards, the rule under test changes that list in place, and the
 * assertions read it back through the column functions. A returned queue and the positions stored
 * on the cards are thus held against each other. The tables of cases build their cards anew for
 * every row, because a drop rewrites the list it is given.
 */
#include "ui/production/plan_rules.hpp"

#include <gtest/gtest.h>

namespace production {
namespace {

// Without print_pos the key is left out altogether, which is how a test gets a card with no
// position. Only the print position can be given here, so the slitting test writes its cards by
// hand.
Json card(std::int64_t id, std::string status, std::optional<std::int64_t> print_pos = {}) {
  Json c = {{"id", id}, {"orderStatus", status}, {"orderName", "Замовлення " + std::to_string(id)}};
  if (print_pos) c["printQueueIndex"] = *print_pos;
  return c;
}

// Translates indexes into ids so that expectations do not depend on where a card was loaded: for
// board() the queue column is the indexes 1, 3, 0, 4, which read as ids 1, 2, 3, 4.
std::vector<std::int64_t> ids_of(const std::vector<Json>& cards,
                                 const std::vector<std::size_t>& column) {
  std::vector<std::int64_t> out;
  for (std::size_t i : column) out.push_back(orders::id(cards[i]));
  return out;
}

// A queue 1,2,3,4 (positions 0..3), two ready cards (5 approved, 6 new) and
// an order of another stage that stays out of both columns.
std::vector<Json> board() {
  // The loaded order differs from the positions, so a queue left unsorted would read 3, 1, 2, 4.
  // Card 2 is in progress and still counts as queued.
  return {card(3, "План друку", 2), card(1, "План друку", 0), card(5, "Затверджено"),
          card(2, "В друці", 1),    card(4, "План друку", 3), card(6, "Новий"),
          card(7, "План порізки")};
}

TEST(PlanColumns, QueueSortedByPositionReadyInLoadedOrder) {
  auto cards = board();
  EXPECT_EQ(ids_of(cards, queue_column(cards, Stage::print)),
            (std::vector<std::int64_t>{1, 2, 3, 4}));
  EXPECT_EQ(ids_of(cards, ready_column(cards, Stage::print)), (std::vector<std::int64_t>{5, 6}));
  // A missing position counts as 9999; ties keep the loaded order.
  std::vector<Json> loose = {card(8, "План друку"), card(9, "План друку", 5),
                             card(10, "План друку")};
  // Card 9 leads because 5 is below 9999; 8 and 10 both count as 9999 and stay as loaded.
  EXPECT_EQ(ids_of(loose, queue_column(loose, Stage::print)),
            (std::vector<std::int64_t>{9, 8, 10}));
}

TEST(PlanDrops, EveryCaseGivesItsQueueStatusAndRequests) {
  struct Case {
    const char* name;
    std::int64_t dragged;
    std::optional<std::int64_t> target;  // none: a drop on a column
    Column column;
    std::vector<std::int64_t> queue;    // sent, and the screen's queue afterwards
    std::optional<std::string> status;  // sent first, when set
    std::string dragged_status;         // shown afterwards
  };
  // A queued card dropped on another takes the index the target had: 1 onto 3 moves from index 0
  // to 2 and lands after it, while 4 onto 2 moves from 3 to 1 and lands before it. A ready card is
  // inserted before its target. Reordering by a card drop sends no status, so a running order
  // stays "В друці", but a drop on the queue's free space moves it to the end and sets it back to
  // planned.
  const Case cases[] = {
      {"first onto third", 1, 3, Column::queue, {2, 3, 1, 4}, {}, "План друку"},
      {"fourth onto second", 4, 2, Column::queue, {1, 4, 2, 3}, {}, "План друку"},
      {"ready card onto the second",
       5,
       2,
       Column::queue,
       {1, 5, 2, 3, 4},
       "План друку",
       "План друку"},
      {"queue card back to ready", 2, {}, Column::ready, {1, 3, 4}, "Затверджено", "Затверджено"},
      {"new card on the ready column",
       6,
       {},
       Column::ready,
       {1, 2, 3, 4},
       "Затверджено",
       "Затверджено"},
      {"ready card on the queue's space",
       5,
       {},
       Column::queue,
       {1, 2, 3, 4, 5},
       "План друку",
       "План друку"},
      {"in progress on the queue's space",
       2,
       {},
       Column::queue,
       {1, 3, 4, 2},
       "План друку",
       "План друку"},
      {"in progress onto a card", 2, 4, Column::queue, {1, 3, 4, 2}, {}, "В друці"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto cards = board();
    // With a target the column is not passed on; it then only steers the check of the position
    // further down.
    auto change = c.target ? drop_on_card(cards, Stage::print, c.dragged, *c.target)
                           : drop_on_column(cards, Stage::print, c.dragged, c.column);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->queue, c.queue);
    EXPECT_EQ(change->status, c.status);
    EXPECT_EQ(change->order_id, c.dragged);
    // The queue is derived again from the changed cards, so ids that were returned but not stored
    // would fail here.
    EXPECT_EQ(ids_of(cards, queue_column(cards, Stage::print)), c.queue);
    // Positions must run from 0 without gaps, also on cards that were not dragged: taking 2 out
    // leaves 1, 3, 4 at 0, 1, 2.
    for (std::size_t i = 0; i < c.queue.size(); ++i) {
      for (const Json& o : cards) {
        if (orders::id(o) == c.queue[i]) {
          EXPECT_EQ(orders::queue_index(o, Stage::print), static_cast<std::int64_t>(i));
        }
      }
    }
    for (const Json& o : cards) {
      if (orders::id(o) != c.dragged) continue;
      EXPECT_EQ(orders::status(o), c.dragged_status);
      // A card in the ready column must hold no print position at all, not just a late one.
      if (c.column == Column::ready) {
        EXPECT_FALSE(orders::queue_index(o, Stage::print));
      }
    }
  }
}

TEST(PlanDrops, IgnoredDropsChangeNothing) {
  auto cards = board();
  // The whole list is compared, so a drop that had changed a status or position before giving up
  // would show.
  const auto before = cards;
  EXPECT_FALSE(drop_on_card(cards, Stage::print, 1, 1));   // onto itself
  EXPECT_FALSE(drop_on_card(cards, Stage::print, 99, 1));  // not loaded
  EXPECT_FALSE(drop_on_card(cards, Stage::print, 1, 5));   // target not queued
  EXPECT_FALSE(drop_on_column(cards, Stage::print, 99, Column::queue));
  EXPECT_EQ(cards, before);
}

// Both values are read back through the accessors, so a new value stored beside an old PascalCase
// key that still won would fail. Order 1 takes position 0 from order 2, which moves on to 1.
TEST(PlanDrops, PascalCaseCardsAreRewrittenSoTheNewValueShows) {
  std::vector<Json> cards = {{{"Id", 1}, {"OrderStatus", "Очікування порізки"}},
                             {{"Id", 2}, {"OrderStatus", "План порізки"}, {"SlitQueueIndex", 0}}};
  auto change = drop_on_card(cards, Stage::slit, 1, 2);
  ASSERT_TRUE(change);
  EXPECT_EQ(change->status, "План порізки");
  EXPECT_EQ(change->queue, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(orders::status(cards[0]), "План порізки");
  EXPECT_EQ(orders::queue_index(cards[1], Stage::slit), 1);
}

// Positions run against the ids (10 - id), so jobs 1, 2, 3 stand at 9, 8, 7 and the queue starts
// as 3, 2, 1. A tie kept in loaded order can therefore be told from one kept in queue order.
Json print_job(std::int64_t id, std::optional<std::string> machine, std::string card_text = "") {
  Json c = card(id, "План друку", 10 - id);
  if (machine) c["printMachine"] = *machine;
  c["orderDetailsText"] = card_text;
  return c;
}

TEST(AutoOptimise, NoMachineFirstThenMachinesByName) {
  std::vector<Json> cards = {print_job(1, "Orthotec"), print_job(2, std::nullopt),
                             print_job(3, "Lielhol 6k")};
  auto order = optimise_print_queue(cards);
  ASSERT_TRUE(order);
  EXPECT_EQ(*order, (std::vector<std::int64_t>{2, 3, 1}));
  EXPECT_EQ(ids_of(cards, queue_column(cards, Stage::print)), *order);
}

TEST(AutoOptimise, GroupsCostingCardsByDieAndMaterial) {
  // Costing's card names the die "➤ Висічний ніж:" and the web "➤ Матеріал 1:".
  auto costing = [](std::string die, std::string material) {
    return "📦 РОЗРАХУНОК\n  ➤ Висічний ніж: " + die + "\n  ➤ Матеріал 1: " + material +
           "\n  ➤ Матеріал 2: Клей\n";
  };
  // Jobs 1 to 5 share a machine, so the die decides first: D-10 for 2, 4 and 5, D-20 for 1 and 3.
  // Within D-10 the Latin "PP" of 4 sorts before the Cyrillic "Папір" of 2 and 5. Those two tie
  // and stay as loaded, although 5 had the earlier position (5 against 8).
  std::vector<Json> cards = {
      print_job(1, "Orthotec", costing("D-20", "PP білий")),
      print_job(2, "Orthotec", costing("D-10", "Папір")),
      print_job(3, "Orthotec", costing("D-20", "Папір")),
      print_job(4, "Orthotec", costing("D-10", "PP білий")),
      // The short labels win where present.
      print_job(5, "Orthotec", "Штанцформа: D-10\nМатеріал: Папір\n➤ Висічний ніж: D-99"),
      card(6, "В друці", 0),
  };
  auto order = optimise_print_queue(cards);
  ASSERT_TRUE(order);
  // No machine first (6, in progress, may leave the head), then D-10 before
  // D-20, material within the die, ties in loaded order.
  EXPECT_EQ(*order, (std::vector<std::int64_t>{6, 4, 2, 5, 1, 3}));
}

// The missing result is what tells Planning::optimise to send no request and show no alert.
TEST(AutoOptimise, EmptyQueueDoesNothing) {
  std::vector<Json> cards = {card(1, "Затверджено")};
  EXPECT_FALSE(optimise_print_queue(cards));
}

TEST(CardLines, FirstLineStartingWithTheLabel) {
  // The second line matches once trimmed and with case ignored, Cyrillic included; the third, an
  // exact match, comes too late.
  EXPECT_EQ(card_line_value("a\n  штанцформа:  D-1 \nШтанцформа: D-2", "Штанцформа:"), "D-1");
  EXPECT_EQ(card_line_value("Ніж: D-1", "Штанцформа:"), "");
  EXPECT_EQ(card_line_value("", "Матеріал:"), "");
}

TEST(QueueTotal, ColoursAtTheThresholds) {
  struct Case {
    std::int64_t minutes;
    const char* text;
    Load load;
  };
  const Case cases[] = {{9000, "150 год 0 хв / 168 год", Load::critical},
                        {7200, "120 год 0 хв / 168 год", Load::high},
                        {7199, "119 год 59 хв / 168 год", Load::normal},
                        {0, "0 год 0 хв / 168 год", Load::normal}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    // Split across a planned and a running card; a ready card does not count.
    std::vector<Json> cards = {card(1, "План друку", 0), card(2, "В друці", 1),
                               card(3, "Затверджено")};
    // Subtracting the half keeps an odd minute: 7199 splits into 3600 and 3599.
    cards[0]["estimatedPrintMinutes"] = c.minutes - c.minutes / 2;
    cards[1]["estimatedPrintMinutes"] = c.minutes / 2;
    // Were the ready card counted, 7199 would become 7699 and turn from normal to high.
    cards[2]["estimatedPrintMinutes"] = 500;
    QueueTotal t = queue_total(cards, Stage::print);
    EXPECT_EQ(t.text, c.text);
    EXPECT_EQ(t.load, c.load);
  }
}

TEST(QueueCard, EstimateText) {
  EXPECT_EQ(card_estimate_text(0), "⏱ -");
  EXPECT_EQ(card_estimate_text(-5), "⏱ -");
  EXPECT_EQ(card_estimate_text(125), "⏱ 2г 5хв");
}

}  // namespace
}  // namespace production
