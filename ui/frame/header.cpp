/*
 * Draws the bar at the top of the application and keeps its clock and exchange rates fresh. What
 * the parent knows (title, user, theme, server and security state, callbacks) arrives as
 * HeaderProps through part(), while the clock text, the chosen currency and the two rates are the
 * bar's own state. Two timers and the currency buttons change that state, and each change asks for
 * a new render, which runs view() again. The rates load as a chain, dollar first and euro from the
 * dollar's callback. The destructor stops both timers.
 */
#include "ui/frame/header.hpp"

#include <cmath>

#include "ui/core/component.hpp"
#include "ui/core/format.hpp"
#include "ui/core/text.hpp"
#include "ui/frame/icons.hpp"

namespace frame {

std::string avatar_letter(const std::string& name) {
  return ui::first_letter_upper(name);
}

// Server and ports are kept by reference, also by the history panel, so both must outlive the bar.
// The timer callbacks are bound through m_life because they hold a bare this pointer.
HeaderBar::HeaderBar(ui::Ports& ports, Server& server)
    : m_ports(ports), m_server(server), m_history(server, ports) {
  m_self = m_life.handle(this);
  // Set here as well as in tick(), so that the first render already has a time to show.
  m_clock = ui::fmt_datetime(m_ports.clock.local_now());
  m_clock_timer = m_ports.timers.set_interval(kClockMs, m_life.bind([this] { tick(); }));
  m_rates_timer = m_ports.timers.set_interval(kRatesMs, m_life.bind([this] { load_rates(); }));
  // An interval timer first fires after a full period, so without this call the badge would show
  // "..." until kRatesMs had passed.
  load_rates();
}

// The timers belong to the ports, which live on after the bar, and would keep firing if they were
// not cancelled. Rate requests still on their way are not cancelled here; their callbacks are
// bound through m_life as well.
HeaderBar::~HeaderBar() {
  m_ports.timers.cancel(m_clock_timer);
  m_ports.timers.cancel(m_rates_timer);
}

// The props move into the closure, so a render started by the bar itself, such as a clock tick,
// reuses the last props the parent gave. The bar's own members are read afresh each time. The
// closure holds this, hence the life token passed beside it.
ui::Node HeaderBar::part(HeaderProps props) const {
  return ui::part(this, m_life.token(), [this, props = std::move(props)] { return view(props); });
}

void HeaderBar::tick() {
  std::string now = ui::fmt_datetime(m_ports.clock.local_now());
  // Ticks whose formatted time has not changed end here, so the bar is redrawn only when the
  // visible text differs.
  if (now == m_clock) return;
  m_clock = std::move(now);
  ui::request_render(this);
}

// Both rates are already held, so a switch needs no request, only a redraw. The history panel gets
// the currency too, to stay in step with the badge. The codes are upper case here and in the
// comparisons of the badge, while the rate requests use "usd" and "eur".
void HeaderBar::select_currency(const std::string& currency) {
  if (currency == m_currency) return;
  m_currency = currency;
  m_history.set_currency(currency);
  ui::request_render(this);
}

namespace {

// Two entries give a rate and its change; anything less keeps what was there.
void take(const Rates& rates, CurrencyRate& into) {
  // This check has to come first, as entries 0 and 1 are read without another one. Entry 0 is the
  // current rate and entry 1 the one it is compared with: 41.50 and 41.75 give a rate of 41.50 and
  // a change of -0.25. Rate and change are set together, so the badge never pairs a new rate with
  // an old change.
  if (!rates.listed() || rates.entries.size() < 2) return;
  into.rate = rates.entries[0].rate;
  into.change = rates.entries[0].rate - rates.entries[1].rate;
}

}  // namespace

// Starts one round, both from the constructor and from the hourly timer. A network failure ends
// it, and the rates shown stay as they were. A refusal by the server is not a network failure:
// take() then changes nothing, and the euro is still asked for.
void HeaderBar::load_rates() {
  request_rates(m_server, m_ports.clock, "usd", kRatesDays, m_life.bind([this](const Rates& rates) {
    if (rates.result.network_failed()) {
      // No answer ends the round: the euro waits for the next hour.
      m_ports.log.error("Не вдалося завантажити курс USD: " + rates.result.message());
      return;
    }
    take(rates, m_usd);
    ui::request_render(this);
    // Called from the dollar's callback and not beside the first request, which keeps the order
    // fixed and has only one request of the round out at a time.
    load_eur();
  }));
}

// The second half of the round. By now the dollar has been stored and drawn, so a failure here
// leaves just the euro at its previous value.
void HeaderBar::load_eur() {
  request_rates(m_server, m_ports.clock, "eur", kRatesDays, m_life.bind([this](const Rates& rates) {
    if (rates.result.network_failed()) {
      m_ports.log.error("Не вдалося завантажити курс EUR: " + rates.result.message());
      return;
    }
    take(rates, m_eur);
    ui::request_render(this);
  }));
}

// Shows one currency at a time; any value of m_currency other than "EUR" counts as the dollar.
// Until a first usable answer the amount reads "..." and there is no arrow. The click handler
// reads m_currency when it runs, so it opens the history of the currency chosen at that moment.
ui::Node HeaderBar::rate_badge() const {
  auto self = m_self;
  bool euro = m_currency == "EUR";
  const CurrencyRate& current = euro ? m_eur : m_usd;
  ui::Node badge = ui::el("button")
                       .attr("type", "button")
                       .attr("data-part", "rate-badge")
                       .title(euro ? "Курс Євро (НБУ). Натисніть для історії"
                                   : "Курс Долара (НБУ). Натисніть для історії")
                       .cls(
                           "flex items-center gap-1 px-2 py-1 rounded-lg border border-slate-200 "
                           "bg-slate-50 text-sm whitespace-nowrap "
                           "hover:border-blue-400 dark:border-slate-700 dark:bg-slate-800/60 "
                           "dark:hover:border-blue-500")
                       .on_click(self.bind([](HeaderBar& h) { h.m_history.open(h.m_currency); }))
                       .child(ui::el("span")
                                  .cls("text-xs font-bold text-slate-500 dark:text-slate-400")
                                  .text(m_currency))
                       .child(ui::el("span")
                                  .cls("font-mono font-semibold text-slate-900 dark:text-white")
                                  .text(current.rate ? ui::fmt_fixed(*current.rate, 2) : "..."));
  if (current.change) {
    // An unchanged rate counts as up and shows a green ▲ with 0.00. The arrow carries the sign, so
    // the number is printed without it: a change of -0.25 appears as ▼ 0.25.
    bool up = *current.change >= 0;
    badge.child(ui::el("span")
                    .cls("flex items-center gap-0.5 text-xs font-medium")
                    .cls_if(up, "text-green-700 dark:text-green-400")
                    .cls_if(!up, "text-red-600 dark:text-red-400")
                    .child(ui::el("span").text(up ? "▲" : "▼"))
                    .child(ui::el("span").text(ui::fmt_fixed(std::fabs(*current.change), 2))));
  }
  auto choice = [&](const char* code) {
    bool on = m_currency == code;
    // The click handler runs after this function has returned, so it captures its own copy of the
    // code, not the lambda's parameter.
    std::string c = code;
    return ui::el("button")
        .attr("type", "button")
        .attr("data-currency", code)
        .cls("px-1.5 py-0.5 text-xs font-bold rounded-md transition-colors")
        .cls_if(on, "bg-blue-600 text-white")
        .cls_if(!on,
                "text-slate-600 hover:text-slate-900 dark:text-slate-400 dark:hover:text-white")
        .on_click(m_self.bind([c](HeaderBar& h) { h.select_currency(c); }))
        .text(code);
  };
  // The whole group, rate and currency switch together, is hidden below 1024 px.
  return ui::el("div")
      .cls("hidden lg:flex items-center gap-1")
      .child(std::move(badge))
      .child(ui::el("div")
                 .cls("flex rounded-lg border border-slate-200 bg-slate-100 p-0.5 "
                      "dark:border-slate-700 "
                      "dark:bg-slate-800")
                 .child(choice("USD"))
                 .child(choice("EUR")));
}

// Builds the complete bar from the props and the current members and changes nothing, so it can
// run as often as a render is asked for. The server and security badges are prepared first, then
// moved into the tree.
ui::Node HeaderBar::view(const HeaderProps& p) const {
  // Below 1536 px the badges keep their icon and colour and give their text
  // to the tooltip, so the clock and the user's name keep their room.
  auto badge_text = [](const char* text) {
    return ui::el("span").cls("hidden 2xl:inline").text(text);
  };
  // Shared by both badges, so that they keep the same size and spacing. Only the server badge adds
  // a rule to hide on screens under 768 px; the security badge is shown at every width.
  const char* badge_shape =
      "flex items-center gap-1 whitespace-nowrap px-1.5 2xl:px-2 py-1 rounded-full text-xs "
      "font-medium ";
  ui::Node server = ui::el("div")
                        .attr("data-part", "server")
                        .title(p.reachable ? "API Connected" : "API Disconnected")
                        .cls(std::string("hidden md:flex ") + badge_shape);
  if (p.reachable)
    server.cls("bg-green-50 text-green-700 dark:bg-green-500/10 dark:text-green-400")
        .child(icon("activity", "w-3.5 h-3.5 animate-pulse"))
        .child(badge_text("API Connected"));
  else
    server.cls("bg-red-50 text-red-700 dark:bg-red-500/10 dark:text-red-400")
        .child(icon("activity", "w-3.5 h-3.5"))
        .child(badge_text("API Disconnected"));

  ui::Node security = ui::el("div").attr("data-part", "security").cls(badge_shape);
  // There is no default branch, so a compiler with switch warnings can point here when a new state
  // is added. A state without a case would leave a badge with no icon, text or colour. Only
  // "Compromised" makes the whole badge pulse.
  switch (p.security) {
    case SecurityBadge::compromised:
      security.title("Compromised")
          .cls("bg-red-100 text-red-700 animate-pulse dark:bg-red-500/20 dark:text-red-400")
          .child(icon("alert", "w-3.5 h-3.5"))
          .child(badge_text("Compromised"));
      break;
    case SecurityBadge::unsecured:
      security.title("Unsecured")
          .cls("bg-amber-50 text-amber-700 dark:bg-amber-500/10 dark:text-amber-400")
          .child(icon("shield", "w-3.5 h-3.5"))
          .child(badge_text("Unsecured"));
      break;
    case SecurityBadge::secure:
      security.title("Secure (JWT)")
          .cls("bg-blue-50 text-blue-700 dark:bg-blue-500/10 dark:text-blue-400")
          .child(icon("shield", "w-3.5 h-3.5"))
          .child(badge_text("Secure (JWT)"));
      break;
  }

  // Copied out of p because the click handlers outlive this call and must not hold a reference to
  // the props.
  auto refresh = p.refresh;
  auto toggle = p.toggle_theme;
  auto logout = p.logout;
  const char* round_button =
      "p-1.5 rounded-lg text-slate-500 hover:bg-slate-100 hover:text-slate-900 dark:text-slate-400 "
      "dark:hover:bg-slate-800 dark:hover:text-white";

  // The left group may shrink and cuts off what does not fit, while the right group keeps its
  // width, so a long title never pushes the buttons out. A running refresh shows only as a
  // spinning icon; the button stays clickable, so the callback has to cope with a second call.
  return ui::el("header")
      .cls(
          "sticky top-0 z-30 h-16 shrink-0 flex items-center justify-between gap-2 px-3 border-b "
          "border-slate-200 bg-white/90 backdrop-blur dark:border-slate-800 dark:bg-slate-900/90")
      .child(ui::el("div")
                 .cls("flex flex-1 items-center gap-2 min-w-0 overflow-hidden")
                 // The title gives way first: cut with an ellipsis, whole in its tooltip.
                 .child(ui::el("h1")
                            .cls("min-w-0 truncate text-lg font-bold text-slate-900 "
                                 "dark:text-white")
                            .title(p.title)
                            .text(p.title))
                 .child(ui::el("span")
                            .title("System Active")
                            .cls("hidden sm:flex shrink-0 items-center gap-1.5 "
                                 "whitespace-nowrap text-xs text-slate-500 "
                                 "dark:text-slate-400")
                            .child(ui::el("span").cls("w-2 h-2 shrink-0 rounded-full bg-green-500"))
                            .child(badge_text("System Active"))))
      .child(
          ui::el("div")
              .cls("flex items-center gap-1 shrink-0")
              .child(std::move(server))
              .child(std::move(security))
              .child(rate_badge())
              .child(ui::el("span")
                         .attr("data-part", "clock")
                         // Who is logged in and the time stay from 1024 px up.
                         .cls("hidden lg:block px-1 whitespace-nowrap font-mono text-xs "
                              "text-slate-600 "
                              "dark:text-slate-300")
                         .text(m_clock))
              .child(ui::el("button")
                         .attr("type", "button")
                         .title("Оновити панель")
                         .cls(round_button)
                         .on_click([refresh] {
                           // The parent may leave a callback empty, and calling an empty one would
                           // fail, so the click then does nothing. The theme and logout buttons
                           // follow the same rule.
                           if (refresh) refresh();
                         })
                         .child(p.refreshing ? icon("refresh", "w-5 h-5 animate-spin")
                                             : icon("refresh", "w-5 h-5")))
              .child(ui::el("button")
                         .attr("type", "button")
                         .attr("aria-label", "Сповіщення")
                         .cls("relative p-1.5 rounded-lg text-slate-500 hover:bg-slate-100 "
                              "dark:text-slate-400 "
                              "dark:hover:bg-slate-800")
                         .child(icon("bell", "w-5 h-5"))
                         .child(ui::el("span").cls(
                             "absolute top-1.5 right-1.5 w-2 h-2 rounded-full bg-blue-500")))
              .child(ui::el("button")
                         .attr("type", "button")
                         .title(p.dark ? "Переключити на світлу тему" : "Переключити на темну тему")
                         .cls(round_button)
                         .on_click([toggle] {
                           // The icon and the tooltip name the theme the click leads to, not the
                           // present one: in the dark theme the button shows a sun. The bar does
                           // not change p.dark itself; the new look comes with the next props.
                           if (toggle) toggle();
                         })
                         .child(icon(p.dark ? "sun" : "moon", "w-5 h-5")))
              .child(
                  ui::el("div")
                      .cls("flex items-center gap-1.5 pl-1.5 ml-0.5 border-l border-slate-200 "
                           "dark:border-slate-800")
                      .child(ui::el("div")
                                 .cls("hidden lg:block max-w-[10rem] text-right whitespace-nowrap")
                                 .child(ui::el("p")
                                            .attr("data-part", "user-name")
                                            .cls("truncate text-sm font-semibold text-slate-900 "
                                                 "dark:text-white")
                                            .title(p.user_name)
                                            .text(p.user_name))
                                 .child(ui::el("p")
                                            .attr("data-part", "user-role")
                                            .cls("truncate text-[10px] uppercase tracking-wider "
                                                 "text-slate-500 dark:text-slate-400")
                                            .title(p.role)
                                            .text(p.role)))
                      .child(ui::el("div")
                                 .attr("data-part", "avatar")
                                 .title(p.user_name)
                                 .cls("w-9 h-9 rounded-lg bg-gradient-to-br from-blue-500 "
                                      "to-blue-700 flex "
                                      "items-center justify-center font-bold text-white")
                                 .text(avatar_letter(p.user_name)))
                      .child(ui::el("button")
                                 .attr("type", "button")
                                 .title("Вийти з системи")
                                 .cls("p-1.5 rounded-lg text-slate-500 hover:bg-red-50 "
                                      "hover:text-red-600 "
                                      "dark:text-slate-400 dark:hover:bg-red-500/10 "
                                      "dark:hover:text-red-400")
                                 .on_click([logout] {
                                   // The bar keeps no login state. It only passes the click on,
                                   // and the name, role and avatar stay as drawn until the parent
                                   // supplies other props.
                                   if (logout) logout();
                                 })
                                 .child(icon("logout", "w-5 h-5")))));
}

}  // namespace frame
