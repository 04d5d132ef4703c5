#pragma once
// The order as the warehouse sees it: general data, the four approvals, the
// reserved materials with their substitutes, the press stations with a
// swatch per ink and the order card. A read-only dialog any workspace can
// open with an order record (a reservation row or the full order):
//
//   warehouse::order_details_dialog(order, m_self.bind([](W& w) { w.close_details(); }),
//                                   m_self.bind([](W& w, std::int64_t id) { w.release(id); }));
//
// Without a cancel handler it offers no "Скасувати резерв".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/handle.hpp"
#include "ui/core/json.hpp"
#include "ui/core/node.hpp"
#include "ui/orders/record.hpp"

namespace warehouse {

// The stations to show: the order's own, else one per ink-like material of
// its materials list (numbered from 1, coverage 0, protocol "—").
std::vector<orders::PrintStation> stations_to_show(const ui::Json& order);

struct Swatch {
  std::string css;   // background
  bool rim = false;  // a grey rim (black and white inks)
};
// The colour of an ink by its name, first rule that matches.
Swatch ink_swatch(std::string_view ink_name);
// The stable hue (degrees) of a named Pantone ink.
int pantone_hue(std::string_view ink_name);

ui::Node order_details_dialog(const ui::Json& order, ui::Callback<> close,
                              ui::Callback<std::int64_t> cancel = nullptr);

}  // namespace warehouse
