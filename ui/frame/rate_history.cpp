/*
 * Runs the rate history dialog and turns a list of rates into its chart and table. open(),
 * set_currency() and set_period() lead to load(), which replaces any request still running; its
 * callback stores the entries and asks for a render, and view() then draws from that stored state.
 * The entries stay newest first, the order the table shows, while chart_points() reverses them so
 * that time runs left to right. Closing or destroying the dialog cancels the request in flight.
 */
#include "ui/frame/rate_history.hpp"

#include <algorithm>

#include "ui/core/component.hpp"
#include "ui/core/format.hpp"
#include "ui/core/json.hpp"
#include "ui/frame/icons.hpp"

namespace frame {

// Worked through with 42, 41, 40 (newest first): min is 40 and span is 2, so the points are (0,
// 110), (200, 60) and (400, 10). The lowest rate lands at y 110 and the highest at 10, which
// leaves a margin of 10 at both edges of the height of 120. Higher rates get a smaller y because
// SVG counts y downwards.
std::vector<ChartPoint> chart_points(const std::vector<RateEntry>& newest_first) {
  std::vector<ChartPoint> points;
  std::size_t n = newest_first.size();
  // One entry would make n - 1 zero in the x formula below, and with none minmax_element returns
  // end iterators that must not be dereferenced.
  if (n < 2) return points;
  auto [lo, hi] =
      std::minmax_element(newest_first.begin(), newest_first.end(),
                          [](const RateEntry& a, const RateEntry& b) { return a.rate < b.rate; });
  double min = lo->rate;
  double span = hi->rate - lo->rate;
  // Equal rates would mean a division by zero. With 1 instead, rate - min is 0 throughout, so the
  // line is flat at y 110.
  if (span == 0) span = 1;
  points.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    double rate = newest_first[n - 1 - i].rate;
    points.push_back({static_cast<double>(i) / static_cast<double>(n - 1) * 400.0,
                      120.0 - (rate - min) / span * 100.0 - 10.0});
  }
  return points;
}

// For 42, 41.5, 0 the result is 0.5, 0, 0: the second value stays 0 because the older rate next to
// it is 0, which read_rates() also uses for an entry without a rate. The result is as long as the
// input, so table() can index both with the same i.
std::vector<double> rate_changes(const std::vector<RateEntry>& newest_first) {
  std::vector<double> changes(newest_first.size(), 0.0);
  // Written as i + 1 < size() because size() - 1 would wrap round to a huge number for an empty
  // list.
  for (std::size_t i = 0; i + 1 < newest_first.size(); ++i) {
    double older = newest_first[i + 1].rate;
    if (older != 0) changes[i] = newest_first[i].rate - older;
  }
  return changes;
}

RateHistory::~RateHistory() {
  if (m_request) m_server.cancel(m_request);
}

// Loads even when the currency is the one already held, which set_currency() would skip, so each
// opening asks for the rates again. The period is kept from the last time.
void RateHistory::open(const std::string& currency) {
  m_currency = currency;
  m_open = true;
  load();
}

void RateHistory::close() {
  if (m_request) m_server.cancel(m_request);
  // The callback in load() normally clears the id and the loading flag; after a cancel that is
  // done here.
  m_request = 0;
  m_open = false;
  m_loading = false;
  ui::request_render();
}

void RateHistory::set_currency(const std::string& currency) {
  if (currency == m_currency) return;
  m_currency = currency;
  if (m_open) load();
}

// Choosing the current period again sends nothing. While the dialog is closed the new period is
// only stored, and the next open() uses it.
void RateHistory::set_period(int days) {
  if (days == m_period) return;
  m_period = days;
  if (m_open) load();
}

void RateHistory::load() {
  // Only the latest choice may fill the dialog: an older answer arriving
  // late would show the wrong currency or period.
  if (m_request) m_server.cancel(m_request);
  // Set before the render asked for at the end, so that it shows the spinner instead of the
  // previous choice's rates.
  m_loading = true;
  std::string code = m_currency == "EUR" ? "eur" : "usd";
  m_request = request_rates(
      m_server, m_ports.clock, code, m_period, m_life.bind([this](const Rates& rates) {
        // The request is over, so its id is dropped; otherwise a later load(), close() or the
        // destructor would cancel an id no longer in use.
        m_request = 0;
        m_loading = false;
        if (rates.listed()) {
          m_history = rates.entries;
        } else {
          m_ports.log.error("Не вдалося завантажити історію курсу " + m_currency + ": " +
                            failure_text(rates.result, ""));
        }
        ui::request_render();
      }));
  ui::request_render();
}

namespace {

std::string num(double v) {
  return ui::js_number_text(ui::round_half_away(v, 2));
}

// Needs at least two entries: with fewer, chart_points() returns nothing and the front() and
// back() calls below are undefined. view() checks this before calling.
ui::Node chart(const std::vector<RateEntry>& history) {
  auto points = chart_points(history);
  std::string line, area;
  for (std::size_t i = 0; i < points.size(); ++i) {
    std::string xy = num(points[i].x) + "," + num(points[i].y);
    // M starts the path and L draws to each further point, which gives M0,110 L200,60 L400,10 for
    // the rates 40, 41, 42.
    line += (i == 0 ? "M" : " L") + xy;
  }
  // Extends the same line down to the bottom edge: M0,120 L0,110 L200,60 L400,10 L400,120 Z.
  // substr(1) drops the leading M, because the outline now starts at the bottom left and reaches
  // the line's first point with L.
  area = "M" + num(points.front().x) + ",120 L" + line.substr(1) + " L" + num(points.back().x) +
         ",120 Z";
  // Points run oldest first but history runs newest first, so the date labels under the chart take
  // history.back() for the left end and history.front() for the right.
  const ChartPoint& first = points.front();
  const ChartPoint& last = points.back();
  return ui::el("div")
      .cls(
          "rounded-xl border border-slate-200 bg-slate-50 p-4 dark:border-slate-800 "
          "dark:bg-slate-950/50")
      .child(ui::svg("svg")
                 .cls("w-full h-auto overflow-visible")
                 .attr("viewBox", "0 0 400 120")
                 .attr("role", "img")
                 .attr("data-chart", "rates")
                 .child(ui::svg("defs").child(ui::svg("linearGradient")
                                                  .id("rate-area")
                                                  .attr("x1", "0")
                                                  .attr("y1", "0")
                                                  .attr("x2", "0")
                                                  .attr("y2", "1")
                                                  .child(ui::svg("stop")
                                                             .attr("offset", "0%")
                                                             .attr("stop-color", "#2563eb")
                                                             .attr("stop-opacity", "0.25"))
                                                  .child(ui::svg("stop")
                                                             .attr("offset", "100%")
                                                             .attr("stop-color", "#2563eb")
                                                             .attr("stop-opacity", "0"))))
                 .child(ui::svg("path")
                            .attr("data-part", "area")
                            .attr("d", area)
                            .attr("fill", "url(#rate-area)"))
                 .child(ui::svg("path")
                            .attr("data-part", "line")
                            .attr("d", line)
                            .attr("fill", "none")
                            .attr("stroke", "#3b82f6")
                            .attr("stroke-width", "2")
                            .attr("stroke-linejoin", "round"))
                 .child(ui::svg("circle")
                            .attr("cx", num(first.x))
                            .attr("cy", num(first.y))
                            .attr("r", "3")
                            .attr("fill", "#3b82f6"))
                 .child(ui::svg("circle")
                            .attr("cx", num(last.x))
                            .attr("cy", num(last.y))
                            .attr("r", "4")
                            .attr("fill", "#3b82f6")))
      .child(ui::el("div")
                 .cls("mt-2 flex justify-between text-xs text-slate-500")
                 .child(ui::el("span").text(history.back().date))
                 .child(ui::el("span").text(history.front().date)));
}

ui::Node table(const std::vector<RateEntry>& history) {
  auto changes = rate_changes(history);
  std::vector<ui::Node> rows;
  for (std::size_t i = 0; i < history.size(); ++i) {
    // Judged on the shown value, so a float residue never reads "+0.0000".
    double change = ui::round_half_away(changes[i], 4);
    ui::Node cell = ui::el("td").cls("px-4 py-2 text-right font-mono");
    // A rise needs the plus sign added, while a fall carries its minus in the number. A change of
    // 0.00004 was rounded to 0 above, so it takes the grey branch.
    if (change > 0)
      cell.cls("text-green-700 dark:text-green-400").text("+" + ui::fmt_fixed(change, 4));
    else if (change < 0)
      cell.cls("text-red-600 dark:text-red-400").text(ui::fmt_fixed(change, 4));
    else
      cell.cls("text-slate-400").text("0.0000");
    // The index keeps the key unique even when two entries carry the same date or none.
    rows.push_back(ui::el("tr")
                       .key(std::to_string(i) + "|" + history[i].date)
                       .cls("border-t border-slate-100 dark:border-slate-800")
                       .child(ui::el("td").cls("px-4 py-2").text(history[i].date))
                       .child(ui::el("td")
                                  .cls("px-4 py-2 text-right font-mono")
                                  .text(ui::fmt_fixed(history[i].rate, 4) + " ₴"))
                       .child(std::move(cell)));
  }
  return ui::el("div")
      .cls("max-h-64 overflow-y-auto rounded-xl border border-slate-200 dark:border-slate-800")
      .child(
          ui::el("table")
              .cls("w-full text-sm text-slate-700 dark:text-slate-300")
              .child(ui::el("thead")
                         .cls("sticky top-0 bg-slate-100 text-xs uppercase text-slate-500 "
                              "dark:bg-slate-800 "
                              "dark:text-slate-400")
                         .child(ui::el("tr")
                                    .child(ui::el("th").cls("px-4 py-2 text-left").text("Дата"))
                                    .child(ui::el("th").cls("px-4 py-2 text-right").text("Курс"))
                                    .child(ui::el("th").cls("px-4 py-2 text-right").text("Зміна"))))
              .child(ui::el("tbody").children(std::move(rows))));
}

}  // namespace

ui::Node RateHistory::view() const {
  if (!m_open) return ui::none();
  // view() is const, but the click handlers call set_period() and close(), which are not; the
  // handle passes them a mutable RateHistory&.
  auto self = m_self;
  std::vector<ui::Node> periods;
  for (int days : kPeriods) {
    bool chosen = days == m_period;
    periods.push_back(
        ui::el("button")
            .attr("type", "button")
            .cls("px-3 py-1.5 rounded-lg text-sm font-medium transition-colors")
            .cls_if(chosen, "bg-blue-600 text-white")
            .cls_if(!chosen,
                    "bg-slate-100 text-slate-600 hover:bg-slate-200 dark:bg-slate-800 "
                    "dark:text-slate-300 dark:hover:bg-slate-700")
            .on_click(self.bind([days](RateHistory& r) { r.set_period(days); }))
            .text(std::to_string(days) + " днів"));
  }
  ui::Node body = ui::el("div").cls("space-y-4");
  if (m_loading) {
    body.child(ui::el("div")
                   .cls("flex items-center justify-center gap-2 py-10 text-slate-500")
                   .child(icon("spinner", "w-5 h-5 animate-spin"))
                   .child(ui::el("span").text("Завантаження історії...")));
  } else {
    // A line needs two points, so a single entry gives the table only, and an empty history leaves
    // the body blank.
    if (m_history.size() > 1) body.child(chart(m_history));
    if (!m_history.empty()) body.child(table(m_history));
  }
  return ui::el("div")
      .cls("fixed inset-0 z-50 flex items-center justify-center bg-black/60 p-4 backdrop-blur-sm")
      .child(
          ui::el("div")
              .attr("role", "dialog")
              .attr("aria-modal", "true")
              .attr("aria-labelledby", "rate-history-title")
              .modal()
              .cls("w-full max-w-2xl rounded-2xl border border-slate-200 bg-white p-6 shadow-2xl "
                   "dark:border-slate-800 dark:bg-slate-900")
              .child(
                  ui::el("div")
                      .cls("flex items-start justify-between gap-4 mb-4")
                      .child(ui::el("div")
                                 .child(ui::el("h2")
                                            .id("rate-history-title")
                                            .cls("text-lg font-bold text-slate-900 dark:text-white")
                                            .text("Історія курсу " + m_currency + " (НБУ)"))
                                 .child(ui::el("p")
                                            .cls("text-sm text-slate-500 dark:text-slate-400")
                                            .text(std::string("Офіційний курс гривні до ") +
                                                  (m_currency == "EUR" ? "євро" : "долара США"))))
                      .child(ui::el("button")
                                 .attr("type", "button")
                                 .title("Закрити")
                                 .attr("aria-label", "Закрити")
                                 .cls("p-2 rounded-lg text-slate-500 hover:bg-slate-100 "
                                      "dark:hover:bg-slate-800")
                                 .on_click(self.bind([](RateHistory& r) { r.close(); }))
                                 .child(icon("close", "w-5 h-5"))))
              .child(ui::el("div").cls("flex gap-2 mb-4").children(std::move(periods)))
              .child(std::move(body)));
}

}  // namespace frame
