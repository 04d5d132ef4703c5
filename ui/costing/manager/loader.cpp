/*
 * Fills the calculator by walking a fixed table of requests, one at a time. start resets the state
 * and calls step(0); step sends one GET, and its callback handles the answer and calls step for
 * the next index. A refused list is noted and passed over, while a network failure on a list ends
 * the walk early. The change callback runs along the way, so its receiver can see the calculator
 * partly filled.
 */
#include "ui/costing/manager/loader.hpp"

namespace costing {

namespace {

struct Step {
  const char* path;
  const char* what;  // "Не вдалося завантажити <what>: ..."
  void (Calculator::*set)(const Json&);
};

// Must stay the index of the exchange rate row below: step uses it to add the query and to pick
// the separate handling.
constexpr size_t kRateStep = 1;

// Row order is request order. The rate row has no setter, because step handles its answer apart.
const Step kSteps[] = {
    {"/api/MachineProfiles", "профілі обладнання", &Calculator::set_profiles},
    {"/api/ExchangeRate", "курс євро", nullptr},
    {"/api/Clients", "клієнтів", &Calculator::set_clients},
    {"/api/Raports", "рапорти", &Calculator::set_raports},
    {"/api/WorkingDies", "штанці в наявності", &Calculator::set_working_dies},
    {"/api/CalculatedDies", "розрахункові штанці", &Calculator::set_calculated_dies},
    {"/api/Materials", "матеріали", &Calculator::set_materials},
    {"/api/Aniloxes", "анілокси", &Calculator::set_aniloxes},
};

}  // namespace

ListLoader::ListLoader(frame::Server& server, ui::Log& log, Calculator& calc,
                       std::function<void()> changed)
    : m_server(server), m_log(log), m_calc(calc), m_changed(std::move(changed)) {}

void ListLoader::start(const ui::Date& today) {
  // Built here because step reaches the rate row later and is not given the date.
  m_rate_query = frame::query({{"start", ui::yyyymmdd(ui::minus_days(today, 10))},
                               {"end", ui::yyyymmdd(today)},
                               {"valcode", "eur"}});
  m_failures.clear();
  m_loading = true;
  step(0);
}

void ListLoader::step(size_t index) {
  if (index >= std::size(kSteps)) {
    m_loading = false;
    m_changed();
    return;
  }
  const Step& s = kSteps[index];
  std::string path = s.path;
  if (index == kRateStep) path += m_rate_query;
  m_server.get(path, m_life.bind([this, index](const frame::Result& r) {
    const Step& s = kSteps[index];
    auto failure = frame::list_failure(r);
    if (index == kRateStep) {
      // The rate has its fallback (43): a failure is only logged.
      const Json& body = r.json();
      if (failure || !body.is_array() || body.empty() || !body[0].is_object())
        m_log.error("Курс євро НБУ не отримано: " + failure.value_or("порожня відповідь"));
      else
        m_calc.set_nbu_euro_rate(number_field(body[0], "rate"));
      // Goes on whether or not a rate came, and returns before the setter call below, which would
      // go through a null pointer for this row.
      step(index + 1);
      return;
    }
    if (failure) {
      m_failures.push_back("Не вдалося завантажити " + std::string(s.what) + ": " + *failure);
      if (r.network_failed()) {
        // The server is out of reach: the later lists stay empty.
        m_log.error("Завантаження довідників зупинено: " + *failure);
        // step is not called again on this path, so loading has to be cleared here.
        m_loading = false;
        m_changed();
        return;
      }
    } else {
      (m_calc.*s.set)(r.json());
    }
    // m_loading is still true here, even after the last list; the closing step clears it and
    // reports once more.
    m_changed();
    step(index + 1);
  }));
}

}  // namespace costing
