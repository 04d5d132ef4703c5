#pragma once
// The exchange-rate history dialog of the header: 7, 30 or 90 days of one
// currency as a chart and a table.

#include <string>
#include <vector>

#include "ui/core/lifetime.hpp"
#include "ui/core/node.hpp"
#include "ui/core/ports.hpp"
#include "ui/frame/rates.hpp"
#include "ui/frame/server.hpp"

namespace frame {

struct ChartPoint {
  double x = 0, y = 0;
};

// Points of the 400 x 120 chart for entries given newest first; the result
// runs oldest first. x = i / (n - 1) * 400; y = 120 - (rate - min) / span * 100 - 10
// with span = max - min, or 1 when all rates are equal. Empty below two entries.
std::vector<ChartPoint> chart_points(const std::vector<RateEntry>& newest_first);

// The change column: this rate minus the next (older) one, 0 for the oldest
// row and when the older rate is 0.
std::vector<double> rate_changes(const std::vector<RateEntry>& newest_first);

class RateHistory {
 public:
  static constexpr int kPeriods[] = {7, 30, 90};

  RateHistory(Server& server, ui::Ports& ports) : m_server(server), m_ports(ports) {
    m_self = m_life.handle(this);
  }
  ~RateHistory();
  RateHistory(const RateHistory&) = delete;
  RateHistory& operator=(const RateHistory&) = delete;

  // currency: "USD" or "EUR".
  void open(const std::string& currency);
  void close();
  // The header's switch; reloads when open.
  void set_currency(const std::string& currency);
  void set_period(int days);

  bool is_open() const { return m_open; }
  bool loading() const { return m_loading; }
  int period() const { return m_period; }
  const std::vector<RateEntry>& history() const { return m_history; }

  // The dialog (nothing when closed).
  ui::Node view() const;

 private:
  void load();
  Server& m_server;
  ui::Ports& m_ports;
  bool m_open = false;
  bool m_loading = false;
  int m_period = 30;
  std::string m_currency = "USD";
  std::vector<RateEntry> m_history;
  ui::RequestId m_request = 0;
  ui::Handle<RateHistory> m_self;  // made from m_life in the constructor
  ui::Lifetime m_life;
};

}  // namespace frame
