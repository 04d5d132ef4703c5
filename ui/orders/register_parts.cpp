#include "ui/orders/register_parts.hpp"

#include <cmath>

#include "ui/core/format.hpp"
#include "ui/frame/icons.hpp"

namespace orders {

using ui::Json;

std::string status_badge_classes(std::string_view status) {
  if (status == "Новий") return "bg-sky-100 text-sky-700 dark:bg-sky-900/40 dark:text-sky-300";
  if (status == "Затверджено")
    return "bg-indigo-100 text-indigo-700 dark:bg-indigo-900/40 dark:text-indigo-300";
  if (status == "Очікування матеріалів")
    return "bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300";
  if (status == "План друку")
    return "bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300 animate-pulse";
  if (status == "В друці")
    return "bg-green-100 text-green-700 dark:bg-green-900/40 dark:text-green-300 animate-pulse";
  if (status == "Виконаний")
    return "bg-teal-100 text-teal-700 dark:bg-teal-900/40 dark:text-teal-300";
  if (status == "Відвантажений")
    return "bg-slate-200 text-slate-700 dark:bg-slate-700 dark:text-slate-200";
  if (status == "Відхилено") return "bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300";
  return "bg-gray-100 text-gray-600 dark:bg-gray-800 dark:text-gray-300";
}

std::string run_type_badge_classes(std::string_view run_type) {
  if (run_type == "Новий") return "bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300";
  if (run_type == "З виправленням")
    return "bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300";
  return "bg-purple-100 text-purple-700 dark:bg-purple-900/40 dark:text-purple-300";
}

ui::Node badge(std::string text, std::string_view classes) {
  return ui::el("span")
      .cls("inline-block px-2 py-0.5 rounded-full text-xs font-medium whitespace-nowrap")
      .cls(classes)
      .text(std::move(text));
}

ui::Node status_badge(std::string_view status) {
  return badge(std::string(status), status_badge_classes(status));
}

std::string date_text(const Json& order, std::string_view key, bool with_time,
                      std::string_view fallback) {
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
  return std::isfinite(m) ? m : 0.0;
}

std::string price_text(const Json& order) {
  double p = ui::jnum(order, "finalPrice");
  if (!std::isfinite(p) || p == 0) return "0 грн";
  return ui::fmt_uk(p, 0, 3) + " грн";
}

std::string or_dash(std::string text) {
  return text.empty() ? kDash : text;
}

ui::Node icon_button(std::string title, std::string_view icon, std::string_view colours) {
  return ui::el("button")
      .attr("type", "button")
      .title(title)
      .attr("aria-label", std::move(title))
      .cls("p-1.5 rounded-lg transition-colors")
      .cls(colours)
      .child(frame::icon(icon, "w-4 h-4"));
}

}  // namespace orders
