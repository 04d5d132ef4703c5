/*
 * Draws the plant's dashboard from one server answer: figure cards, machine cards, a shift chart
 * with a lane per machine, and a dialog about one order. The constructor sends the request; its
 * callback stores the JSON, turns the chart entries into bars and asks for a redraw, and view()
 * builds the page from that state. Until an answer is stored the JSON is null, and the same
 * drawing code then shows dashes. The chart and the dialog share the list of bars: a click stores
 * a bar's index, and the dialog looks the bar up by it.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/format.hpp"
#include "ui/frame/pages/pages.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/states.hpp"

namespace pages {

namespace {

using ui::Json;

// Width of the chart in hours. The hour cells and the bar percentages both divide the lane by this
// number, so the labels and the bars stay aligned only while they share it.
constexpr int kAxisHours = 14;
constexpr const char* kDash = "—";

// Green marks a good or active state: a positive figure, a running press, an approved layout. Grey
// is for the other figure cards, amber for a waiting machine or an unapproved layout, blue for a
// ready machine and the dialog's heading badge.
constexpr const char* kGreenBadge =
    "bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300";
constexpr const char* kGreyBadge =
    "bg-slate-100 text-slate-600 dark:bg-slate-800 dark:text-slate-300";
constexpr const char* kAmberBadge =
    "bg-amber-100 text-amber-700 dark:bg-amber-900/40 dark:text-amber-300";
constexpr const char* kBlueBadge =
    "bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300";

// Keeps "no figure" apart from zero: a missing key, a null or a value that is not a number gives
// nullopt, while 0 comes back as 0. Callers print a dash for the first and the number for the
// second.
std::optional<double> maybe(const Json& o, const char* key) {
  const Json* v = ui::jget(o, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// Cuts HH:MM out of an ISO time by position: in "2026-12-21T17:30:00+02:00" the five characters
// from index 11 are "17:30". Text shorter than 16 characters, the empty string included, gives a
// dash. The offset is not applied, so the clock reads as the server wrote it.
std::string clock_text(const std::string& iso) {
  return iso.size() >= 16 ? iso.substr(11, 5) : kDash;
}

std::string or_dash(const std::string& text) {
  return text.empty() ? kDash : text;
}

// One chart entry, already converted for drawing. start and end are hours on the same scale as the
// axis and place the bar; start_time and end_time are only the printed text. Nothing ties the two
// pairs together here, so they agree only if the server sends them so.
struct Bar {
  std::string machine, order_number, client, product, start_time, end_time, op, materials;
  double start = 0, end = 0, quantity = 0, meters = 0;
  // Empty when the server gave no speed; the dialog then prints a dash rather than 0.
  std::optional<double> speed;
  bool running = false, approved = false;
};

class Dashboard final : public ui::Component {
 public:
  // load() may use m_self because the constructor body runs after all the member initialisers,
  // although m_self is declared last.
  explicit Dashboard(frame::Context& ctx) : m_ctx(ctx) { load(); }

  // A failure is shown above the cards and does not replace them; with no data they fall back to
  // dashes. details() comes last and yields an empty node while no bar is open.
  ui::Node view() const override {
    ui::Node page = ui::el("div").cls("flex flex-col gap-6 p-6");
    if (m_error) page.child(widgets::failure_state(*m_error));
    page.child(kpi_cards());
    page.child(machine_cards());
    page.child(chart());
    page.child(details());
    return page;
  }

 private:
  void load() {
    m_loading = true;
    // The callback is bound through m_self rather than a captured this, and gets the page as its
    // argument.
    m_ctx.server.get("/api/analytics/dashboard",
                     m_self.bind([](Dashboard& d, const frame::Result& r) {
                       // Cleared before the outcome is looked at, so that a failed request also
                       // ends the loading text in machine_cards().
                       d.m_loading = false;
                       if (auto err = frame::list_failure(r)) {
                         d.m_error = *err;
                       } else {
                         // m_data has to be stored first, because read_chart() reads from it and
                         // not from the result. On failure neither m_data nor the bars are
                         // touched.
                         d.m_data = r.json();
                         d.read_chart();
                       }
                       d.invalidate();
                     }));
  }

  // Rebuilds m_bars from m_data, in the server's order. That order matters beyond drawing: m_open
  // is an index into this list, so a rebuild while a dialog is open could make it point at a
  // different order.
  void read_chart() {
    m_bars.clear();
    const Json& chart = ui::jarr(m_data, "chart");
    for (const auto& b : chart) {
      Bar bar;
      bar.machine = ui::jtext(b, "machine");
      bar.order_number = ui::jtext(b, "orderNumber");
      bar.client = ui::jtext(b, "clientName");
      bar.product = ui::jtext(b, "orderName");
      bar.start_time = clock_text(ui::jtext(b, "startTime"));
      bar.end_time = clock_text(ui::jtext(b, "endTime"));
      bar.op = ui::jtext(b, "operator");
      bar.materials = ui::jtext(b, "materials");
      bar.start = ui::jnum(b, "start");
      bar.end = ui::jnum(b, "end");
      bar.quantity = ui::jnum(b, "quantity");
      bar.meters = ui::jnum(b, "meters");
      bar.speed = maybe(b, "speed");
      // Only the exact text "running" counts; any other state is drawn in the queue style.
      bar.running = ui::jtext(b, "state") == "running";
      bar.approved = ui::jbool(b, "layoutApproved");
      m_bars.push_back(std::move(bar));
    }
  }

  // "—" until the server has answered, and where it has no figure.
  std::string figure(const char* key, int decimals, const char* unit) const {
    auto v = maybe(m_data, key);
    if (!v) return kDash;
    return ui::fmt_uk(*v, 0, decimals) + unit;
  }

  // The badge is green when positive is true and grey otherwise; there is no separate colour for a
  // bad figure. The title doubles as the data-kpi attribute by which the tests find the card.
  ui::Node kpi(const char* title, std::string value, std::string badge, bool positive,
               const char* icon) const {
    return ui::el("div")
        .attr("data-kpi", title)
        .cls(
            "p-5 rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
            "dark:bg-slate-900 flex flex-col gap-2")
        .child(ui::el("div")
                   .cls("flex items-center justify-between")
                   .child(ui::el("span")
                              .cls("text-xs font-semibold uppercase tracking-wide text-slate-500 "
                                   "dark:text-slate-400")
                              .text(title))
                   .child(widgets::icon(icon, "w-5 h-5 text-indigo-500")))
        .child(ui::el("div")
                   .attr("data-part", "kpi-value")
                   .cls("text-2xl font-bold text-slate-900 dark:text-white")
                   .text(std::move(value)))
        .child(ui::el("div").child(
            widgets::badge(std::move(badge), positive ? kGreenBadge : kGreyBadge)));
  }

  // Works out the texts of the four cards, then lays them out. Each source figure is checked on
  // its own, so one absent value turns its own card to a dash and leaves the others alone.
  ui::Node kpi_cards() const {
    // The order counts are read as plain integers, which cannot say "absent". Whether an object
    // has arrived decides between a count and a dash, so a real 0 is still printed as 0.
    bool have = m_data.is_object();
    auto printed = maybe(m_data, "printedMeters");
    auto previous = maybe(m_data, "previousShiftMeters");
    std::string change = "за зміну";
    bool change_positive = false;
    // The change needs both figures, and a previous shift above zero because it is the divisor.
    // With 3170 printed after 2780 the result is 390 / 2780 * 100, about 14.03, printed as "+14%".
    // Only the plus sign is added here.
    if (printed && previous && *previous > 0) {
      double pct = (*printed - *previous) / *previous * 100;
      change = (pct >= 0 ? "+" : "") + ui::fmt_fixed(pct, 0) + "% за зміну";
      change_positive = pct >= 0;
    } else {
      change = kDash;
    }
    std::string active =
        have ? std::to_string(ui::jint(m_data, "activeOrders")) + " в роботі" : kDash;
    std::string queued =
        have ? std::to_string(ui::jint(m_data, "queuedOrders")) + " у черзі" : kDash;
    auto approved = maybe(m_data, "approvedLayoutsPercent");
    std::int64_t awaiting = ui::jint(m_data, "layoutsAwaiting");
    // Without a percentage the badge is a dash whatever the awaiting count says. With one, a count
    // of 0 reads as all files ready, and any other count is printed. The card's green badge below
    // asks for the same two conditions.
    std::string layouts_badge = !approved       ? kDash
                                : awaiting == 0 ? "всі файли готові"
                                                : std::to_string(awaiting) + " без погодження";
    return ui::el("div")
        .cls("grid grid-cols-1 sm:grid-cols-2 xl:grid-cols-4 gap-4")
        .child(kpi("Загальний метраж друку",
                   printed ? ui::fmt_uk(*printed, 0, 1) + " пог. м" : kDash, change,
                   change_positive, "trend"))
        .child(kpi("Активні замовлення", active, queued, false, "orders"))
        // The plant records no availability or quality losses: no OEE to show.
        .child(kpi("Ефективність обладнання (OEE)", kDash, "немає даних", false, "activity"))
        .child(kpi("Погоджено макетів", approved ? ui::fmt_fixed(*approved, 1) + " %" : kDash,
                   layouts_badge, approved && awaiting == 0, "prepress"));
  }

  // One card per machine in the server's order. Absent texts are handled field by field: no
  // operator reads as not assigned, no order number as a dash.
  ui::Node machine_cards() const {
    ui::Node grid = ui::el("div").cls("grid grid-cols-1 md:grid-cols-3 gap-4");
    const Json& machines = ui::jarr(m_data, "machines");
    for (const auto& m : machines) {
      std::string state = ui::jtext(m, "state");
      bool running = state == "running";
      // Any state other than "running" and "ready", a missing one included, reads as waiting for
      // an order. The tone below makes the same three-way choice, so a new state has to be added
      // to both.
      const char* status = running            ? "Друк тиражу"
                           : state == "ready" ? "Готовий до роботи"
                                              : "Очікування замовлення";
      const char* tone = running ? kGreenBadge : state == "ready" ? kBlueBadge : kAmberBadge;
      auto speed = maybe(m, "speed");
      // A machine that is not running shows 0 even if the server sent a speed for it. A running
      // one without a speed shows a dash, since its speed is unknown and not zero.
      std::string speed_text = !running ? "0 м/хв" : speed ? ui::fmt_uk(*speed) + " м/хв" : kDash;
      std::string op = ui::jtext(m, "operator");
      std::string job = ui::jtext(m, "orderNumber");
      std::string client = ui::jtext(m, "clientName");
      // The client is appended only when there is an order number: "02-05" and "Сирна" give "02-05
      // — Сирна", while a client alone still gives a dash.
      std::string job_text = job.empty() ? kDash : job + (client.empty() ? "" : " — " + client);
      auto line = [](const char* label, std::string value) {
        return ui::el("div")
            .cls("flex justify-between text-sm")
            .child(ui::el("span").cls("text-slate-500 dark:text-slate-400").text(label))
            .child(ui::el("span").cls("font-semibold").text(std::move(value)));
      };
      grid.child(ui::el("div")
                     .attr("data-machine", ui::jtext(m, "name"))
                     .cls("p-5 rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
                          "dark:bg-slate-900 flex flex-col gap-3")
                     .child(ui::el("div")
                                .cls("flex items-center justify-between")
                                .child(ui::el("h3").cls("font-bold").text(ui::jtext(m, "name")))
                                .child(widgets::badge(status, tone)))
                     .child(line("Оператор:", op.empty() ? "Не призначено" : op))
                     .child(line("Швидкість роботи:", speed_text))
                     .child(ui::el("div")
                                .cls("pt-3 border-t border-slate-200 dark:border-slate-700")
                                .child(ui::el("div")
                                           .cls("text-xs uppercase text-slate-500")
                                           .text("Поточне завдання"))
                                .child(ui::el("div")
                                           .attr("data-part", "current-job")
                                           .cls("text-sm font-semibold")
                                           .text(job_text))));
    }
    // An empty list has two meanings: the request is still under way, or it has ended with no
    // machines or with a failure. m_loading tells them apart.
    if (machines.empty())
      grid.child(
          ui::el("p").cls("text-sm text-slate-500").text(m_loading ? "Завантаження..." : kDash));
    return ui::el("section")
        .child(
            ui::el("h2").cls("text-lg font-bold mb-3").text("Статус обладнання в реальному часі"))
        .child(std::move(grid));
  }

  // Builds a header row of hours, then one lane per machine with its bars placed by percentage,
  // then the line for the current time. Positions are hours since the start of the axis divided by
  // kAxisHours, so they hold at any width of the page.
  ui::Node chart() const {
    int axis = static_cast<int>(ui::jint(m_data, "shiftStartHour", 16));
    ui::Node labels = ui::el("div").cls("flex");
    labels.child(ui::el("div")
                     .cls("w-48 shrink-0 px-3 py-2 text-xs font-semibold uppercase")
                     .text("Верстат"));
    ui::Node axis_row = ui::el("div").cls("flex-1 flex");
    for (int i = 0; i < kAxisHours; ++i) {
      char buf[8];
      // The modulo carries the labels past midnight: with a start of 16 the last cell is 16 + 13 =
      // 29, shown as "05:00". The bars get no such wrap, so 01:30 after midnight has to arrive as
      // 25.5; as 1.5 it would fall before the axis.
      std::snprintf(buf, sizeof buf, "%02d:00", (axis + i) % 24);
      axis_row.child(ui::el("div")
                         .attr("data-hour", buf)
                         .cls("flex-1 px-1 py-2 text-xs text-slate-500 border-l border-slate-200 "
                              "dark:border-slate-700")
                         .text(buf));
    }
    labels.child(std::move(axis_row));

    std::vector<std::string> rows;
    // The lanes come from the machine list and not from the bars, so an idle machine still gets an
    // empty lane, and a bar whose machine name matches none of them is not drawn.
    for (const auto& m : ui::jarr(m_data, "machines")) rows.push_back(ui::jtext(m, "name"));
    ui::Node body = ui::el("div").cls("relative");
    for (const auto& name : rows) {
      ui::Node lane = ui::el("div").cls("relative flex-1 h-20");
      // Counted by index because the click handler below stores the position in m_bars.
      for (std::size_t i = 0; i < m_bars.size(); ++i) {
        const Bar& b = m_bars[i];
        if (b.machine != name) continue;
        // Clips the bar to the axis. From 16, a job from 15 to 17 becomes 0 to 1 and is drawn as
        // its visible hour only, though its text keeps the full times. A job wholly outside the
        // axis, or one without length, ends up with to not above from and is skipped.
        double from = std::max(b.start - axis, 0.0),
               to = std::min(b.end - axis, double(kAxisHours));
        if (to <= 0 || from >= kAxisHours || to <= from) continue;
        char style[96];
        // A job from 17.5 to 19.75 on an axis from 16 starts at 1.5 / 14 = 10.7143% and is 2.25 /
        // 14 = 16.0714% wide. The doubled percent sign prints a single one.
        std::snprintf(style, sizeof style, "left:%.4f%%;width:%.4f%%", from / kAxisHours * 100,
                      (to - from) / kAxisHours * 100);
        lane.child(
            ui::el("button")
                .attr("type", "button")
                .attr("data-bar", b.order_number)
                .attr("data-state", b.running ? "running" : "queued")
                .style(style)
                .cls("absolute top-2 bottom-2 rounded-lg px-2 py-1 text-left text-xs "
                     "overflow-hidden")
                .cls_if(b.running,
                        "bg-gradient-to-r from-fuchsia-600 to-pink-500 text-white ring-2 "
                        "ring-fuchsia-300")
                .cls_if(!b.running,
                        "bg-violet-500/20 text-violet-900 dark:text-violet-100 border "
                        "border-violet-400")
                .on_click(m_self.bind([i](Dashboard& d) {
                  // The index is captured by value, since the loop variable is gone by the time of
                  // the click.
                  d.m_open = i;
                  d.invalidate();
                }))
                .child(ui::el("div").cls("font-semibold").text(b.start_time + " - " + b.end_time))
                .child(ui::el("div").text("#" + b.order_number + " - " + b.client))
                .child(ui::el("div").text("Тираж: " + ui::fmt_uk(b.quantity) + " шт. | " +
                                          ui::fmt_uk(b.meters, 0, 0) + " м.")));
      }
      body.child(
          ui::el("div")
              .cls("flex border-t border-slate-200 dark:border-slate-700")
              .child(ui::el("div").cls("w-48 shrink-0 px-3 py-2 font-semibold text-sm").text(name))
              .child(std::move(lane)));
    }
    double now_at = ui::jnum(m_data, "nowHour", axis) - axis;
    // Before an answer nowHour falls back to the axis start, which would put the line at the left
    // edge; the is_object() test prevents that. A time outside the axis draws no line.
    if (m_data.is_object() && now_at >= 0 && now_at <= kAxisHours) {
      char style[96];
      // The line belongs to the body, which also holds the column of names, so its offset is that
      // column's width, 12rem for w-48, plus a share of what remains. Changing w-48 in the lanes
      // means changing both 12rem here.
      std::snprintf(style, sizeof style, "left:calc(12rem + (100%% - 12rem) * %.5f)",
                    now_at / kAxisHours);
      body.child(ui::el("div")
                     .attr("data-part", "now")
                     .style(style)
                     .cls("absolute top-0 bottom-0 w-0.5 bg-red-500")
                     .child(ui::el("div").cls(
                         "absolute -top-1 -left-1 w-2.5 h-2.5 rounded-full bg-red-500")));
    }
    return ui::el("section")
        .cls(
            "p-5 rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
            "dark:bg-slate-900")
        .child(
            ui::el("div")
                .cls("flex flex-wrap items-start justify-between gap-3 mb-4")
                .child(
                    ui::el("div")
                        .child(ui::el("h2")
                                   .cls("text-lg font-bold")
                                   .text("Процес виробництва (Діаграма Ганта)"))
                        .child(
                            ui::el("p")
                                .cls("text-sm text-slate-500 dark:text-slate-400")
                                .text("Поточний запуск замовлень по верстатах на поточну зміну")))
                .child(
                    ui::el("div")
                        .cls("flex items-center gap-4 text-xs")
                        .child(ui::el("span")
                                   .cls("flex items-center gap-1")
                                   .child(ui::el("span").cls("w-3 h-3 rounded-full bg-fuchsia-600"))
                                   .child(ui::text("Виконується")))
                        .child(ui::el("span")
                                   .cls("flex items-center gap-1")
                                   .child(ui::el("span").cls(
                                       "w-3 h-3 rounded-full border-2 border-violet-500"))
                                   .child(ui::text("Черга")))))
        .child(ui::el("div")
                   .cls("overflow-x-auto")
                   .child(ui::el("div")
                              .cls("min-w-[1000px]")
                              .child(std::move(labels))
                              .child(std::move(body))));
  }

  // Shows the open bar in a dialog, or nothing. The range check covers an index left over from a
  // longer list, as read_chart() replaces m_bars without resetting m_open.
  ui::Node details() const {
    if (!m_open || *m_open >= m_bars.size()) return ui::none();
    const Bar& b = m_bars[*m_open];
    auto field = [](const char* label, std::string value) {
      return ui::el("div")
          .child(ui::el("div").cls("text-xs text-slate-500 dark:text-slate-400").text(label))
          .child(ui::el("div").cls("text-sm font-semibold").text(std::move(value)));
    };
    // A copy for the layout button's handler, which runs after this method has returned; b is a
    // reference into m_bars, whose elements read_chart() destroys.
    std::string number = b.order_number;
    ui::Node body =
        ui::el("div")
            .cls("px-6 py-4 flex flex-col gap-4")
            .child(ui::el("div").child(widgets::badge("Деталі замовлення", kBlueBadge)))
            .child(ui::el("h4").cls("text-xl font-bold").text("#" + number))
            .child(ui::el("div")
                       .cls("grid grid-cols-2 gap-3")
                       .child(field("Клієнт", or_dash(b.client)))
                       .child(field("Виріб", or_dash(b.product)))
                       .child(field("Запланований час", b.start_time + " — " + b.end_time))
                       .child(field("Швидкість друку",
                                    b.speed ? ui::fmt_uk(*b.speed) + " м/хв" : kDash))
                       .child(field("Тираж (шт)", ui::fmt_uk(b.quantity)))
                       .child(field("Метраж (пог. м)", ui::fmt_uk(b.meters, 0, 0)))
                       .child(field("Матеріали", or_dash(b.materials)))
                       .child(field("Оператор зміни", or_dash(b.op))))
            .child(ui::el("div").child(b.approved
                                           ? widgets::badge("Макет погоджено", kGreenBadge)
                                           : widgets::badge("Макет не погоджено", kAmberBadge)))
            .child(ui::el("div")
                       .cls("flex justify-end gap-2 pt-2 border-t border-slate-200 "
                            "dark:border-slate-700")
                       .child(ui::el("button")
                                  .attr("type", "button")
                                  .cls("px-4 py-2 rounded-lg text-sm font-semibold border "
                                       "border-slate-300")
                                  .on_click(m_self.bind([](Dashboard& d) {
                                    d.m_ctx.ports.dialogs.alert(
                                        "Друк етикетки/карти замовлення...");
                                  }))
                                  .text("Друк карти"))
                       .child(ui::el("button")
                                  .attr("type", "button")
                                  .cls("px-4 py-2 rounded-lg text-sm font-semibold border "
                                       "border-slate-300")
                                  .on_click(m_self.bind([number](Dashboard& d) {
                                    d.m_ctx.ports.dialogs.alert("Перехід до препресу для макета " +
                                                                number);
                                  }))
                                  .text("Переглянути макет"))
                       .child(ui::el("button")
                                  .attr("type", "button")
                                  .cls("px-4 py-2 rounded-lg text-sm font-semibold bg-indigo-600 "
                                       "text-white")
                                  .on_click(m_self.bind([](Dashboard& d) { d.close(); }))
                                  .text("Закрити")));
    widgets::Dialog d;
    d.id = "dashboard-order";
    d.title = "Деталі замовлення";
    d.body = std::move(body);
    // The dialog's own way of closing and the button in the body both end in close(), so m_open is
    // reset whichever is used.
    d.close = m_self.bind([](Dashboard& dash) { dash.close(); });
    return widgets::dialog(std::move(d));
  }

  void close() {
    m_open.reset();
    invalidate();
  }

  frame::Context& m_ctx;
  // Null until a request succeeds; kpi_cards() and chart() use is_object() to tell whether there
  // is an answer.
  Json m_data;
  std::vector<Bar> m_bars;
  bool m_loading = false;
  std::optional<std::string> m_error;
  // Index into m_bars of the order shown in the dialog; empty when the dialog is closed.
  std::optional<std::size_t> m_open;
  ui::Handle<Dashboard> m_self = handle(this);
};

}  // namespace

// Constructing the page already sends its request, so ctx must be complete before this call. The
// page keeps a reference to ctx, which therefore has to outlive it.
std::unique_ptr<ui::Component> make_dashboard(frame::Context& ctx) {
  return std::make_unique<Dashboard>(ctx);
}

}  // namespace pages
