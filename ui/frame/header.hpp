#pragma once
// The header bar: title, server and session indicators, the NBU rate badge
// with its history, the clock, and the theme and logout controls.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ui/core/lifetime.hpp"
#include "ui/core/node.hpp"
#include "ui/core/ports.hpp"
#include "ui/frame/rate_history.hpp"
#include "ui/frame/server.hpp"

namespace frame {

enum class SecurityBadge { secure, unsecured, compromised };

struct HeaderProps {
  std::string title;
  std::string user_name;
  std::string role;
  bool reachable = false;
  SecurityBadge security = SecurityBadge::secure;
  bool dark = true;
  bool refreshing = false;
  std::function<void()> refresh;
  std::function<void()> toggle_theme;
  std::function<void()> logout;
};

// The upper-cased first letter of a name (Cyrillic too); "" for "".
std::string avatar_letter(const std::string& name);

// One currency's badge values: both set once two entries arrived.
struct CurrencyRate {
  std::optional<double> rate;
  std::optional<double> change;
};

class HeaderBar {
 public:
  static constexpr int kClockMs = 1000;
  static constexpr int kRatesMs = 3600000;
  static constexpr int kRatesDays = 10;

  // Starts the clock and the hourly rates (the first round at once).
  HeaderBar(ui::Ports& ports, Server& server);
  ~HeaderBar();
  HeaderBar(const HeaderBar&) = delete;
  HeaderBar& operator=(const HeaderBar&) = delete;

  ui::Node view(const HeaderProps& props) const;
  // The bar as a part of the frame (ui::part): the clock's tick, the rates
  // and the currency switch redraw the bar alone.
  ui::Node part(HeaderProps props) const;
  // The history dialog, drawn outside the header bar (whose backdrop blur
  // would otherwise become the frame of a fixed overlay).
  ui::Node dialog_view() const { return m_history.view(); }

  const std::string& clock_text() const { return m_clock; }
  const CurrencyRate& usd() const { return m_usd; }
  const CurrencyRate& eur() const { return m_eur; }
  const std::string& currency() const { return m_currency; }
  void select_currency(const std::string& currency);
  RateHistory& history() { return m_history; }

 private:
  void tick();
  void load_rates();
  void load_eur();
  ui::Node rate_badge() const;

  ui::Ports& m_ports;
  Server& m_server;
  std::string m_clock;
  CurrencyRate m_usd, m_eur;
  std::string m_currency = "USD";
  RateHistory m_history;
  ui::TimerId m_clock_timer = 0;
  ui::TimerId m_rates_timer = 0;
  ui::Handle<HeaderBar> m_self;  // made from m_life in the constructor
  ui::Lifetime m_life;
};

}  // namespace frame
