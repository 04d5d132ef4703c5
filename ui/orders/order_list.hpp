#pragma once
// Reading the orders list answer (GET /api/CalculatedOrders) fast: a plant's
// list holds 10 000 orders of about 2.7 KB each, most of it the order card,
// materials and stations that a list never shows. The reader walks the text
// once, builds JSON values only for the keys asked for and skips the rest
// without decoding it, and remembers where each order lies in the text so
// the whole order can be read when its details open.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "ui/core/json.hpp"

namespace orders {

struct ListedOrder {
  // An object of the kept keys (as spelt in the answer); an element of the
  // list that is no object, as it is.
  ui::Json keys;
  std::size_t begin = 0, size = 0;  // the element's text in the answer
};

// Which keys of an order to keep (either spelling is the caller's choice).
using KeepKey = bool (*)(std::string_view key);

// The elements of a JSON array answer. nullopt when the text is not one
// well-formed JSON array.
std::optional<std::vector<ListedOrder>> read_order_list(std::string_view text, KeepKey keep);

// One element of the list read whole (the details of an order); a null
// Json when the span is not valid JSON.
ui::Json read_listed_order(std::string_view text, const ListedOrder& order);

}  // namespace orders
