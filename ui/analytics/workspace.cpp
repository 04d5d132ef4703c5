/*
 * Shows production analytics for a period: key-figure cards, a table of runs and a dialog
 * comparing planned with actual cost. reload fetches the key figures and then calls load_rows,
 * with one loading flag held across both requests. Clicking a row calls open_costs, whose numbered
 * request fills the dialog. The view functions are const and build nodes from the stored state
 * alone; event handlers and server answers change that state, and the server paths call invalidate
 * when the screen must follow.
 */
#include "ui/analytics/workspace.hpp"

#include <cmath>
#include <cstdio>

#include "ui/core/format.hpp"
#include "ui/core/text.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/states.hpp"
#include "ui/widgets/table.hpp"

namespace analytics {

namespace {

using ui::Json;

// Zero-padded year-month-day, the value format of a date input, so the same string serves the
// field and the server query.
std::string iso_day(const ui::Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

// Shared by the date fields and the client filter so that they look alike.
const char* kInput =
    "px-3 py-2 rounded-lg border border-slate-300 dark:border-slate-600 bg-white "
    "dark:bg-slate-800 text-slate-900 dark:text-slate-100 text-sm";

// icon_classes adds the colours to the fixed shape of the icon box. part becomes data-card, which
// identifies a card independently of its visible title.
ui::Node card(const char* title, std::string value, const char* icon_classes, const char* part) {
  return ui::el("div")
      .attr("data-card", part)
      .cls(
          "p-5 rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
          "dark:bg-slate-900 flex items-center gap-4")
      .child(ui::el("div")
                 .attr("data-part", "card-icon")
                 .cls("w-12 h-12 rounded-xl flex items-center justify-center")
                 .cls(icon_classes)
                 .child(widgets::icon("analytics", "w-6 h-6")))
      .child(ui::el("div")
                 .child(ui::el("div").cls("text-sm text-slate-500 dark:text-slate-400").text(title))
                 .child(ui::el("div")
                            .attr("data-part", "card-value")
                            .cls("text-2xl font-bold text-slate-900 dark:text-white")
                            .text(std::move(value))));
}

constexpr const char* kBlueIcon =
    "bg-blue-100 text-blue-600 dark:bg-blue-900/40 dark:text-blue-300";
// Only the waste card switches to red; the other cards stay blue.
constexpr const char* kRedIcon = "bg-red-100 text-red-600 dark:bg-red-900/40 dark:text-red-300";

}  // namespace

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx) {
  return std::make_unique<Analytics>(ctx);
}

// The period starts as the current month up to today by the local clock: opened on the 17th, it
// runs from day 01 to day 17. Both dates must be set before reload, which puts them straight into
// its query.
Analytics::Analytics(frame::Context& ctx) : m_ctx(ctx) {
  ui::Date today = ui::date_of(ctx.ports.clock.local_now());
  m_to = iso_day(today);
  m_from = iso_day(ui::Date{today.year, today.month, 1});
  reload();
}

// Starts the two-step load. The flag set here stays up until the chain ends, either on a network
// failure below or when load_rows gets its answer, so a second call in between does nothing. An
// earlier error message is cleared at once, while the cards keep their old figures until new ones
// arrive.
void Analytics::reload() {
  if (m_loading) return;
  m_loading = true;
  m_error.clear();
  invalidate();
  m_ctx.server.get("/api/analytics/kpis" + frame::query({{"startDate", m_from}, {"endDate", m_to}}),
                   m_self.bind([](Analytics& a, const frame::Result& r) {
                     // A lost connection ends the chain here: the rows are not requested, and the
                     // flag must be cleared on this path or the refresh button would stay
                     // disabled.
                     if (r.network_failed()) {
                       a.m_loading = false;
                       a.m_error = "Помилка підключення: " + r.message();
                       a.invalidate();
                       return;
                     }
                     // A refused key-figure answer leaves the cards as they were.
                     if (r.ok()) a.m_kpis = read_kpis(r.json());
                     // Reached after a refused answer too, so the table can still load when the
                     // key figures do not.
                     a.load_rows();
                   }));
}

// Second half of reload, which has already raised m_loading. The client filter narrows only these
// rows; the key-figure query carries the dates alone.
void Analytics::load_rows() {
  std::vector<std::pair<std::string, std::string>> q = {{"startDate", m_from}, {"endDate", m_to}};
  // A filter of nothing but spaces is trimmed to empty and left out of the query, which then asks
  // for all clients.
  std::string client(ui::trim(m_client));
  if (!client.empty()) q.emplace_back("clientName", client);
  m_ctx.server.get("/api/analytics/profitability" + frame::query(q),
                   m_self.bind([](Analytics& a, const frame::Result& r) {
                     // Cleared before the branches because success, refusal and network failure
                     // all end the load.
                     a.m_loading = false;
                     if (r.network_failed()) {
                       a.m_error = "Помилка підключення: " + r.message();
                     } else if (!r.ok() || !r.json().is_array()) {
                       a.m_error = "Не вдалося завантажити дані рентабельності.";
                     } else {
                       // The old rows are dropped only once a valid array is in hand. After an
                       // error the table therefore still shows the previous rows beneath the
                       // message.
                       a.m_runs.clear();
                       for (const auto& row : r.json()) a.m_runs.push_back(read_run(row));
                     }
                     a.invalidate();
                   }));
}

// Opens the dialog at once with a spinner and fills it when the answer arrives. The view keeps its
// own copy of the run, so the title and the client line do not depend on m_runs, which a reload
// replaces.
void Analytics::open_costs(const Run& run) {
  m_costs = CostView{run, true, {}};
  // Each opening takes a new number, and its answer is accepted only while that number is current.
  // Example: opening run A takes 1, closing moves the counter to 2, opening run B takes 3; a late
  // answer for A still carries 1 and is dropped.
  int request = ++m_cost_request;
  invalidate();
  m_ctx.server.get("/api/Analytics/" + std::to_string(run.id) + "/costs",
                   m_self.bind([request](Analytics& a, const frame::Result& r) {
                     // Drops an answer whose dialog was closed or replaced by another. The first
                     // test also guards the uses of m_costs below.
                     if (!a.m_costs || request != a.m_cost_request) return;
                     if (r.ok()) {
                       a.m_costs->costs = read_costs(r.json());
                       a.m_costs->loading = false;
                     } else {
                       // The dialog is removed before the alert, so a failed request leaves no
                       // endless spinner behind.
                       a.m_costs.reset();
                       a.m_ctx.ports.dialogs.alert(
                           r.network_failed() ? "Помилка зв’язку: " + r.message()
                                              : "Не вдалося завантажити собівартість замовлення.");
                     }
                     a.invalidate();
                   }));
}

// Advancing the counter makes an answer still under way stale: it can neither fill a later dialog
// nor raise an alert for a closed one.
void Analytics::close_costs() {
  m_costs.reset();
  ++m_cost_request;
  invalidate();
}

// Title, filters, refresh button and error line. Typing in a filter only stores the value; nothing
// is fetched until the button calls reload. The button is disabled while loading, matching the
// early return there.
ui::Node Analytics::header() const {
  // Builds both ends of the period; from decides whether the handler writes m_from or m_to, so it
  // must agree with the value passed in.
  auto date_field = [this](const char* label, const char* id, const std::string& value, bool from) {
    return ui::el("div")
        .cls("flex items-center gap-2")
        .child(ui::el("label").attr("for", id).cls("text-sm font-semibold").text(label))
        .child(ui::el("input")
                   .id(id)
                   .attr("type", "date")
                   .cls(kInput)
                   .value(value)
                   .on_input(m_self.bind([from](Analytics& a, const ui::Event& e) {
                     (from ? a.m_from : a.m_to) = e.value;
                   })));
  };
  return ui::el("div")
      .cls("flex flex-col gap-4")
      .child(ui::el("div")
                 .child(ui::el("h1")
                            .cls("text-2xl font-bold text-slate-900 dark:text-white")
                            .text("Аналітика виробництва"))
                 .child(ui::el("p")
                            .cls("text-sm text-slate-500 dark:text-slate-400")
                            .text("Аналіз перевитрат, рентабельності тиражів та порівняння плану "
                                  "з фактом")))
      .child(ui::el("div")
                 .cls("flex flex-wrap items-center gap-3 p-4 rounded-2xl border border-slate-200 "
                      "dark:border-slate-700 bg-white dark:bg-slate-900")
                 .child(date_field("З", "analytics-from", m_from, true))
                 .child(date_field("По", "analytics-to", m_to, false))
                 .child(ui::el("input")
                            .attr("type", "text")
                            .attr("placeholder", "Фільтр по клієнту...")
                            .cls(kInput)
                            .cls("flex-1 min-w-[12rem]")
                            .value(m_client)
                            .on_input(m_self.bind(
                                [](Analytics& a, const ui::Event& e) { a.m_client = e.value; })))
                 .child(ui::el("button")
                            .attr("type", "button")
                            .disabled(m_loading)
                            .cls("flex items-center gap-2 px-4 py-2 rounded-lg text-sm "
                                 "font-semibold bg-indigo-600 text-white hover:bg-indigo-700 "
                                 "disabled:opacity-60")
                            .on_click(m_self.bind([](Analytics& a) { a.reload(); }))
                            .child(widgets::icon("refresh",
                                                 m_loading ? "w-4 h-4 animate-spin" : "w-4 h-4"))
                            .child(ui::el("span").text("Оновити дані"))))
      .child(m_error.empty() ? ui::none()
                             : ui::el("div")
                                   .attr("role", "alert")
                                   .cls("px-4 py-3 rounded-xl border text-sm bg-red-50 "
                                        "border-red-200 text-red-700 dark:bg-red-900/30 "
                                        "dark:border-red-800 dark:text-red-300")
                                   .text(m_error));
}

ui::Node Analytics::cards() const {
  // Waste comes from the period totals, not from an average of the runs' percentages, so long runs
  // weigh more. A plan of 1000 m and a fact of 1060 m give 6.0% and a red icon; exactly 5 stays
  // blue, the same limit as in run_tint.
  double waste = waste_percent(m_kpis.total_plan_meters, m_kpis.total_fact_meters);
  return ui::el("div")
      .cls("grid grid-cols-1 sm:grid-cols-2 xl:grid-cols-4 gap-4")
      .child(card("💰 Загальна виручка", ui::fmt_uk(m_kpis.total_revenue) + " грн", kBlueIcon,
                  "revenue"))
      .child(card("📈 Середній брак", ui::fmt_fixed(waste, 1) + "%",
                  waste > 5 ? kRedIcon : kBlueIcon, "waste"))
      .child(card("⏳ Прострочені тиражі", ui::fmt_fixed(m_kpis.late_orders, 0) + " шт", kBlueIcon,
                  "late"))
      .child(card("⏱ Середній час виконання", ui::fmt_fixed(m_kpis.average_lead_days, 1) + " днів",
                  kBlueIcon, "lead"));
}

// The rows are built first, and the end of the function decides whether they are shown.
ui::Node Analytics::table() const {
  ui::Node body = ui::el("tbody");
  for (const Run& r : m_runs) {
    double waste = r.waste();
    // One tint drives the badge, the row background and data-tint, so the three cannot disagree.
    Tint tint = run_tint(waste);
    // The over-run text follows its own rule: above zero it is red, otherwise green. A plan of
    // 1000 m with 1030 m used shows a red +30.0 beside a neutral 3.0 % badge.
    double over = r.over();
    std::string badge_tone =
        tint == Tint::red ? "bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300"
        : tint == Tint::green
            ? "bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300"
            : "bg-slate-100 text-slate-700 dark:bg-slate-800 dark:text-slate-300";
    // Covers the plain text columns; the over-run and waste cells need their own classes and are
    // built separately.
    auto cell = [](std::string text) {
      return ui::el("td").cls("px-3 py-2").text(std::move(text));
    };
    // The click handler captures the run by value, because the loop reference would not outlive a
    // reload that clears m_runs. The key is the server's id, which ties the node to the run rather
    // than to its position in the list.
    body.child(ui::el("tr")
                   .key(std::to_string(r.id))
                   .attr("data-tint", tint == Tint::red     ? "red"
                                      : tint == Tint::green ? "green"
                                                            : "neutral")
                   .title("Подвійний клік для перегляду детального аналізу собівартості")
                   .cls("cursor-pointer border-t border-slate-100 dark:border-slate-800 "
                        "hover:bg-slate-50 dark:hover:bg-slate-800/60")
                   .cls_if(tint == Tint::red, "bg-red-50 dark:bg-red-900/20")
                   .cls_if(tint == Tint::green, "bg-emerald-50 dark:bg-emerald-900/20")
                   .on_click(m_self.bind([r](Analytics& a) { a.open_costs(r); }))
                   .child(widgets::row_button_cell(r.order_number, "", false, "font-semibold"))
                   .child(cell(r.client_name))
                   .child(cell(r.order_name))
                   .child(cell(ui::iso_to_dmy(r.order_date)))
                   .child(cell(ui::fmt_uk(r.plan_meters, 1, 3)))
                   .child(cell(ui::fmt_uk(r.fact_meters, 1, 3)))
                   .child(cell(ui::fmt_uk(r.net_meters, 1, 3)))
                   .child(cell(ui::fmt_fixed(r.final_price, 2) + " ₴"))
                   .child(ui::el("td")
                              .attr("data-part", "over")
                              .cls("px-3 py-2 font-semibold")
                              .cls(over > 0 ? "text-red-600 dark:text-red-400"
                                            : "text-emerald-700 dark:text-emerald-400")
                              .text((over > 0 ? "+" : "") + ui::fmt_fixed(over, 1)))
                   .child(ui::el("td")
                              .cls("px-3 py-2")
                              .child(widgets::badge(ui::fmt_fixed(waste, 1) + " %", badge_tone))));
  }
  // The order of the tests matters: during a load the spinner replaces even rows that are already
  // held, and the empty message appears only when no load is running.
  ui::Node content;
  if (m_loading) {
    content = widgets::spinner("Завантаження показників рентабельності...");
  } else if (m_runs.empty()) {
    content = widgets::empty_state("За вибраний період не знайдено записів.");
  } else {
    ui::Node head = ui::el("tr");
    // Ten headings in the order of the ten cells added per row above; a column must be added or
    // moved in both places.
    for (const char* h : {"№ Замовл.", "Клієнт", "Назва", "Дата", "План м.п.", "Факт м.п.",
                          "Чистий м.п.", "Вартість", "Перевитр.", "Брак %"})
      head.child(ui::el("th").cls("px-3 py-2 text-left font-semibold").text(h));
    content = ui::el("div")
                  .cls("overflow-x-auto")
                  .child(ui::el("table")
                             .cls("w-full text-sm")
                             .child(ui::el("thead")
                                        .cls("text-xs uppercase text-slate-500 dark:text-slate-400")
                                        .child(std::move(head)))
                             .child(std::move(body)));
  }
  return ui::el("section")
      .cls(
          "p-5 rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
          "dark:bg-slate-900")
      .child(ui::el("h2").cls("text-lg font-bold mb-3").text("Звіти рентабельності тиражів"))
      .child(std::move(content));
}

// Draws planned and actual net cost as two bars with a verdict below. The drawing is 240 by 320
// units, with the baseline at y = 280 and the full scale at y = 20, which leaves 260 units of
// height for the bars.
ui::Node cost_chart(const Costs& c) {
  double plan = c.plan_net_cost, fact = c.fact_net_cost;
  double top = std::max(plan, fact);
  // The extra quarter keeps the taller bar at 80 % of the height, 208 of 260 units, with room
  // above it for its figure. When the larger cost is 0 a fixed 1000 avoids dividing by zero.
  double scale = top == 0 ? 1000 : 1.25 * top;
  auto line = [](double x1, double y1, double x2, double y2, bool dashed) {
    ui::Node l = ui::svg("line")
                     .attr("x1", ui::js_number_text(x1))
                     .attr("y1", ui::js_number_text(y1))
                     .attr("x2", ui::js_number_text(x2))
                     .attr("y2", ui::js_number_text(y2))
                     .attr("stroke", dashed ? "#cbd5e1" : "#64748b")
                     .attr("stroke-width", "1");
    if (dashed) l.attr("stroke-dasharray", "4 4");
    return l;
  };
  // Returns the rectangle, the rounded figure above it and the caption below the baseline. Both
  // texts are centred at x + 22.5, half the fixed width of 45, so changing the width means
  // changing that offset too.
  auto bar = [&](double x, double value, const char* colour, const char* caption,
                 const char* part) {
    // SVG y grows downwards, so the top edge is the baseline minus the height. For costs of 800
    // and 1000 the scale is 1250: the bars are 166.4 and 208 high and start at y = 113.6 and 72.
    double h = value / scale * 260;
    double y = 280 - h;
    return std::vector<ui::Node>{
        ui::svg("rect")
            .attr("data-bar", part)
            .attr("x", ui::js_number_text(x))
            .attr("y", ui::js_number_text(y))
            .attr("width", "45")
            .attr("height", ui::js_number_text(h))
            .attr("fill", colour)
            .attr("rx", "4"),
        ui::svg("text")
            .attr("x", ui::js_number_text(x + 22.5))
            .attr("y", ui::js_number_text(y - 10))
            .attr("text-anchor", "middle")
            .attr("font-size", "11")
            .attr("fill", "currentColor")
            .text("₴" + ui::fmt_grouped(static_cast<std::int64_t>(std::llround(value)))),
        ui::svg("text")
            .attr("x", ui::js_number_text(x + 22.5))
            .attr("y", "295")
            .attr("text-anchor", "middle")
            .attr("font-size", "11")
            .attr("font-weight", "bold")
            .attr("fill", "currentColor")
            .text(caption)};
  };
  // Two solid axes and two dashed guides: y = 150 marks half of the scale, y = 20 all of it.
  ui::Node drawing = ui::svg("svg")
                         .attr("width", "240")
                         .attr("height", "320")
                         .attr("viewBox", "0 0 240 320")
                         .attr("role", "img")
                         .child(line(50, 20, 50, 280, false))
                         .child(line(50, 280, 220, 280, false))
                         .child(line(50, 150, 220, 150, true))
                         .child(line(50, 20, 220, 20, true));
  // The bars cover x from 75 to 120 and from 145 to 190, inside the axis that ends at 220. The
  // actual bar is red only when it exceeds the plan.
  drawing.children(bar(75, plan, "#3b82f6", "ПЛАН", "plan"));
  drawing.children(bar(145, fact, fact > plan ? "#f87171" : "#34d399", "ФАКТ", "fact"));
  // Equal costs count as a saving of ₴0.
  bool over = fact > plan;
  std::string verdict = over ? "⚠️ Перевитрата: +₴" + ui::fmt_fixed(fact - plan, 0)
                             : "✨ Економія: ₴" + ui::fmt_fixed(plan - fact, 0);
  // Tested apart from the over-run, because a run can stay under its planned cost and still lose
  // money: with a price of 900, a plan of 1000 and a fact of 950 it saves 50 and also loses 50.
  if (c.fact_profit() < 0) verdict += " (ЗБИТКОВИЙ ТИРАЖ!)";
  return ui::el("div")
      .cls("flex flex-col items-center gap-2 text-slate-700 dark:text-slate-200")
      .child(ui::el("h4").cls("font-bold").text("Порівняння собівартості тиражу"))
      .child(std::move(drawing))
      .child(ui::el("p")
                 .attr("data-part", "verdict")
                 .cls("text-sm font-semibold text-center")
                 .cls(over ? "text-red-600 dark:text-red-400"
                           : "text-emerald-700 dark:text-emerald-400")
                 .text(verdict));
}

// The cost dialog, or an empty node when none is open. It follows m_costs through its two states:
// a spinner until the answer is in, then the table, the profit box and the chart.
ui::Node Analytics::cost_dialog() const {
  if (!m_costs) return ui::none();
  const Run& run = m_costs->run;
  ui::Node body = ui::el("div").cls("px-6 py-4 flex flex-col gap-4");
  body.child(ui::el("p")
                 .cls("-mt-2 text-sm text-slate-500 dark:text-slate-400")
                 .text("Клієнт: " + run.client_name + " | Назва: " + run.order_name));
  if (m_costs->loading) {
    body.child(widgets::spinner("Завантаження розрахунку собівартості..."));
  } else {
    const Costs& c = m_costs->costs;
    ui::Node rows = ui::el("tbody");
    // Adds a row from finished texts and a ready deviation, for rows that do not fit a plain
    // plan-and-fact pair. The label also goes into data-deviation, so renaming a row changes that
    // attribute as well.
    auto add = [&](const char* label, std::string plan, std::string fact, Deviation dev,
                   bool bold = false) {
      rows.child(ui::el("tr")
                     .cls("border-t border-slate-100 dark:border-slate-800")
                     .cls_if(bold, "font-bold")
                     .child(ui::el("td").cls("px-3 py-2").text(label))
                     .child(ui::el("td").cls("px-3 py-2 text-right").text(std::move(plan)))
                     .child(ui::el("td").cls("px-3 py-2 text-right").text(std::move(fact)))
                     .child(ui::el("td")
                                .attr("data-deviation", label)
                                .cls("px-3 py-2 text-right font-semibold")
                                .cls(dev.red ? "text-red-600 dark:text-red-400"
                                             : "text-emerald-700 dark:text-emerald-400")
                                .text(dev.text)));
    };
    // The usual row, computed from two numbers. deviation takes fact first and plan second, the
    // reverse of the order here; swapping them would flip the sign and the colour.
    auto line = [&](const char* label, double plan, double fact, bool bold = false) {
      add(label, amount(plan), amount(fact), deviation(fact, plan), bold);
    };
    line("Матеріали", c.plan_materials, c.fact_materials);
    line("Фарби", c.plan_inks, c.fact_inks);
    line("Кліше", c.plan_cliche, c.fact_cliche);
    line("Електроенергія", c.plan_electricity, c.fact_electricity);
    // Wages are not priced separately in the plan: all of them read as over-run.
    add("ЗП Операторів", "0.00", amount(c.fact_salary), {"+" + amount(c.fact_salary), true});
    line("Post-press (ЗП+ЕЕ)", c.plan_post, c.fact_post);
    line("Порізка (ЗП+ЕЕ)", c.plan_slit, c.fact_slit);
    line("ЧИСТА СОБІВАРТІСТЬ", c.plan_net_cost, c.fact_net_cost, true);
    // Costs holds a single sale price, the planned one, so both columns show it and the deviation
    // is fixed at 0.00.
    add("СУМА ДО ОПЛАТИ (Реалізація)", amount(c.plan_final_price), amount(c.plan_final_price),
        {"0.00", false});
    ui::Node head = ui::el("tr");
    for (const char* h : {"Стаття витрат", "План (грн)", "Факт (грн)", "Відхилення"})
      head.child(ui::el("th").cls("px-3 py-2 text-left font-semibold").text(h));

    // Both profits start from that same planned price, so they differ only by net cost. With a
    // price of 10000 and costs of 8000 planned and 8500 actual, they are 2000 and 1500.
    double p = c.plan_profit(), f = c.fact_profit();
    // Breaking even is not good enough: a profit of exactly 0 takes the red tone.
    bool good = f > 0;
    ui::Node profit =
        ui::el("div")
            .attr("data-part", "profit")
            .attr("data-tone", good ? "green" : "red")
            .cls("p-4 rounded-xl border")
            .cls(good ? "bg-emerald-50 border-emerald-200 dark:bg-emerald-900/20 "
                        "dark:border-emerald-800"
                      : "bg-red-50 border-red-200 dark:bg-red-900/20 dark:border-red-800")
            .child(ui::el("h4").cls("font-bold mb-2").text("Розрахунковий прибуток"))
            .child(
                ui::el("div")
                    .cls("flex justify-between text-sm")
                    .child(ui::el("span").text("План:"))
                    .child(ui::el("span").attr("data-part", "plan-profit").text(amount(p) + " ₴")))
            .child(ui::el("div")
                       .cls("flex justify-between text-sm")
                       .child(ui::el("span").text("Факт:"))
                       .child(ui::el("span")
                                  .attr("data-part", "fact-profit")
                                  .cls("font-bold")
                                  .cls(good ? "text-emerald-700 dark:text-emerald-300"
                                            : "text-red-700 dark:text-red-300")
                                  .text(amount(f) + " ₴")))
            .child(ui::el("div")
                       .cls("flex justify-between text-sm mt-2")
                       .child(ui::el("span").text("Зміна прибутку"))
                       .child(ui::el("span")
                                  .attr("data-part", "profit-change")
                                  .text(profit_change(p, f))));

    // On wide screens the table and the profit box take two of three columns and the chart the
    // third; on narrow ones they stack.
    body.child(
        ui::el("div")
            .cls("grid grid-cols-1 lg:grid-cols-3 gap-4")
            .child(ui::el("div")
                       .cls("lg:col-span-2 flex flex-col gap-4")
                       .child(ui::el("div")
                                  .cls("overflow-x-auto")
                                  .child(ui::el("table")
                                             .cls("w-full text-sm")
                                             .child(ui::el("thead")
                                                        .cls("text-xs uppercase text-slate-500")
                                                        .child(std::move(head)))
                                             .child(std::move(rows))))
                       .child(std::move(profit)))
            .child(cost_chart(c)));
  }
  // Added outside the loading branch, so the dialog can be closed while its costs are still on the
  // way.
  body.child(ui::el("div")
                 .cls("flex justify-end pt-2 border-t border-slate-200 dark:border-slate-700")
                 .child(ui::el("button")
                            .attr("type", "button")
                            .cls("px-4 py-2 rounded-lg text-sm font-semibold border "
                                 "border-slate-300 dark:border-slate-600")
                            .on_click(m_self.bind([](Analytics& a) { a.close_costs(); }))
                            .text("Закрити")));
  widgets::Dialog d;
  d.id = "analytics-costs";
  d.title = "Детальна аналітика витрат: Замовлення #" + run.order_number;
  d.body = std::move(body);
  // Ends in close_costs like the button above, so either way of closing also makes a pending
  // answer stale.
  d.close = m_self.bind([](Analytics& a) { a.close_costs(); });
  d.width = "max-w-5xl";
  return widgets::dialog(std::move(d));
}

// cost_dialog is called on each render and yields an empty node while no run is open, so no test
// is needed here.
ui::Node Analytics::view() const {
  return ui::el("div")
      .cls("flex flex-col gap-6 p-6")
      .child(header())
      .child(cards())
      .child(table())
      .child(cost_dialog());
}

}  // namespace analytics
