#pragma once
// What the calculator sends to the orders family: the order body of a launch
// or a template, the repeat-order record kept beside it and the draft.
#include <string>
#include <string_view>

#include "ui/core/json.hpp"
#include "ui/costing/manager/calculator.hpp"

namespace costing {

inline constexpr const char* kStatusNew = "Новий";
inline constexpr const char* kStatusTemplate = "Шаблон";
inline constexpr const char* kNeedClientAndName =
    "Будь ласка, введіть клієнта та назву замовлення!";

// The order record for POST /api/CalculatedOrders (no `orderNumber`: the
// server assigns it).
Json order_body(const Calculator& calc, const CalcResult& result, std::string_view status,
                std::string_view manager);

// Trimmed names of the chosen materials, one a line; "Не вказано" when none.
std::string material_summary(const Calculator& calc);
// "Друк (4ф.), Конгрев, Порізка"; "Лише друк" when nothing is chosen.
std::string process_summary(const CalcInputs& in);

// The repeat-order record kept after a launch, split or template save.
Json repeat_record(const Calculator& calc, std::string_view order_number, double final_price,
                   std::string_view manager);

// The draft for POST /api/ColdCalculations; `finalPrice` 0 without a result.
Json draft_body(const Calculator& calc);

}  // namespace costing
