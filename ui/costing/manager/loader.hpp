#pragma once
// The calculator's reference lists, requested one after the other when the
// workspace opens: machine profiles, the NBU euro rate, clients, repeats,
// working dies, calculated dies, materials, anilox rollers.
#include <functional>
#include <string>
#include <vector>

#include "ui/core/format.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/costing/manager/calculator.hpp"
#include "ui/frame/server.hpp"

namespace costing {

class ListLoader {
 public:
  // `changed` runs after every answer that changed the calculator or the state.
  ListLoader(frame::Server& server, ui::Log& log, Calculator& calc, std::function<void()> changed);

  // Starts the sequence; the exchange rate asks for today − 10 days .. today.
  void start(const ui::Date& today);
  bool loading() const { return m_loading; }
  // The failures the manager is told of (a refused list is left empty and the
  // sequence goes on; a network failure stops it). The rate is only logged.
  const std::vector<std::string>& failures() const { return m_failures; }

 private:
  void step(size_t index);

  frame::Server& m_server;
  ui::Log& m_log;
  Calculator& m_calc;
  std::function<void()> m_changed;
  std::string m_rate_query;
  bool m_loading = false;
  std::vector<std::string> m_failures;
  ui::Lifetime m_life;
};

}  // namespace costing
