#pragma once
// The planning board's rules over the one loaded list: which card stands in
// which column, what a drop changes and which requests it sends, the
// changeover-reducing sort of the print queue and the queue-time total.
// Pure: the workspace applies the result to its screen, then sends it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/orders/record.hpp"

namespace production {

using common::Stage;
using ui::Json;

// The printing machines offered on print cards, in this order; the first is
// what a card without a stored machine shows.
inline constexpr std::string_view kMachines[] = {"Omet i-Flex", "Lielhol 6k", "Lielhol 7k",
                                                 "Orthotec"};

// Indexes into the loaded list: the ready column in loaded order, the queue
// column by position (missing = 9999, ties in loaded order).
std::vector<std::size_t> ready_column(const std::vector<Json>& cards, Stage stage);
std::vector<std::size_t> queue_column(const std::vector<Json>& cards, Stage stage);

// What a drop sends, in this order: the status request (when set), then the
// whole queue of the stage.
struct PlanChange {
  std::optional<std::string> status;  // the dragged order's new status
  std::int64_t order_id = 0;
  std::vector<std::int64_t> queue;  // ids, position i = index i
};

enum class Column { ready, queue };

// A drop on a column's free space (or on a ready card). Changes the cards;
// nullopt when the id is not loaded.
std::optional<PlanChange> drop_on_column(std::vector<Json>& cards, Stage stage, std::int64_t id,
                                         Column column);
// A drop of `dragged` on queue card `target`. nullopt (nothing changed) when
// they are the same, either is not loaded or the target is not queued.
std::optional<PlanChange> drop_on_card(std::vector<Json>& cards, Stage stage, std::int64_t dragged,
                                       std::int64_t target);

// The value of the first card line that, trimmed, begins with `label`
// (letter case ignored): the rest of the line, trimmed; "" when none.
std::string card_line_value(std::string_view card_text, std::string_view label);

// Sorts the print queue by machine, die and material so that equal set-ups
// follow each other; renumbers the cards. Returns the new id order, nullopt
// when the queue is empty.
std::optional<std::vector<std::int64_t>> optimise_print_queue(std::vector<Json>& cards);

enum class Load { normal, high, critical };  // green, yellow, red
struct QueueTotal {
  std::string text;  // "<h> год <m> хв / 168 год"
  Load load = Load::normal;
};
QueueTotal queue_total(const std::vector<Json>& cards, Stage stage);

// "⏱ -" for 0 or less, else "⏱ <h>г <m>хв".
std::string card_estimate_text(std::int64_t minutes);

}  // namespace production
