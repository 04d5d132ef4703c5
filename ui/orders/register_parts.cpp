/*
 * Turns order fields into the badges and texts that the register shows, with a fallback for dates,
 * metres and prices that cannot be used.
 */
#include "ui/orders/register_parts.hpp"

#include <cmath>

#include "ui/core/format.hpp"
#include "ui/orders/record.hpp"
#include "ui/widgets/states.hpp"

namespace orders {

using ui::Json;

ui::Node status_badge_view(std::string_view status) {
  Badge b = status_badge(status);
  std::string classes(badge_classes(b.colour));
  // The leading space keeps this class apart from the colour classes before it.
  if (b.pulsing) classes += " animate-pulse";
  return widgets::badge(std::string(status), classes);
}

ui::Node run_type_badge_view(std::string text, std::string_view run_type) {
  return widgets::badge(std::move(text), badge_classes(run_type_badge(run_type)));
}

std::string date_text(const Json& order, std::string_view key, bool with_time,
                      std::string_view fallback) {
  // Text that does not parse as an ISO date gives the caller's fallback.
  auto t = ui::parse_iso(ui::jtext(order, key));
  if (!t) return std::string(fallback);
  if (with_time) return ui::fmt_datetime(*t);
  return ui::fmt_date_dmy(t->year, t->month, t->day);
}

std::string quantity_text(const Json& order) {
  return ui::fmt_grouped(ui::jint(order, "quantity")) + " шт.";
}

double metres_of(const Json& order) {
  double m = ui::jnum(order, "estimatedPrintMeters");
  // NaN or infinity becomes 0, which details_view shows as a dash.
  return std::isfinite(m) ? m : 0.0;
}

std::string price_text(const Json& order) {
  double p = ui::jnum(order, "finalPrice");
  // The same guard keeps such values out of the price text.
  if (!std::isfinite(p) || p == 0) return "0 грн";
  return ui::fmt_uk(p, 0, 3) + " грн";
}

}  // namespace orders
