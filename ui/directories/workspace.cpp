/*
 * Runs the directories workspace: it opens a starting tab, keeps one tab alive at a time and draws
 * the top bar and banner around it. Tabs reach the server, banner, search and plant data through
 * one shared context. Exchange rates and the financial constants load alongside the tab, and each
 * successful answer updates the plant data and redraws. Their callbacks are bound to the
 * workspace's lifetime, so a late answer does not touch a closed one.
 */
#include "ui/directories/workspace.hpp"

#include "ui/directories/texts.hpp"
#include "ui/frame/rates.hpp"
#include "ui/widgets/states.hpp"

namespace directories {

namespace {

constexpr const char* kProfileOne = "/api/MachineProfiles/1";
// Used for both currencies. The test fixture builds its rate paths with the same 10, so the two
// must change together.
constexpr int kRateDays = 10;

}  // namespace

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx) {
  return std::make_unique<Directories>(ctx.ports, ctx.server);
}

// The order is the display order. The ids are also what make_tab matches and what the active-tab
// preference may hold.
const std::vector<std::pair<std::string, std::string>>& tab_list() {
  static const std::vector<std::pair<std::string, std::string>> kTabs = {
      {"clients", "Клієнти"},
      {"dies", "Ножі / Штампи"},
      {"materials", "Матеріали"},
      {"aniloxes", "Анілокси"},
      {"employees", "Співробітники"},
      {"machines", "Параметри верстатів"},
      {"finance", "Фінансові константи"}};
  return kTabs;
}

// An id without a branch of its own, "clients" included, opens the clients tab.
std::unique_ptr<RecordsTab> make_tab(const std::string& tab_id, TabContext& ctx) {
  if (tab_id == "dies") return make_dies_tab(ctx);
  if (tab_id == "materials") return make_materials_tab(ctx);
  if (tab_id == "aniloxes") return make_aniloxes_tab(ctx);
  if (tab_id == "employees") return make_employees_tab(ctx);
  if (tab_id == "machines") return make_machines_tab(ctx);
  if (tab_id == "finance") return make_finance_tab(ctx);
  return make_clients_tab(ctx);
}

Directories::Directories(frame::WorkspacePorts ports, frame::Server& server)
    : m_ports(ports), m_server(server), m_banner(ports.timers), m_context{ports,    server,
                                                                          m_banner, m_plant,
                                                                          m_search, nullptr} {
  // The context is built with a null workspace and completed here, before the first tab is made
  // from it.
  m_context.workspace = this;
  // Lets a tab that changes the constants pass the new profile on, so the shared euro setting
  // follows without another request.
  m_context.constants_changed = [this](const Json& profile) {
    take_constants(profile);
    invalidate();
  };
  std::string initial = "clients";
  // The preference works once: it is removed as soon as it is read, even when its id is unknown
  // and the clients tab opens instead.
  if (auto wanted = m_ports.prefs.get(kActiveTabPref)) {
    m_ports.prefs.remove(kActiveTabPref);
    for (const auto& [id, label] : tab_list())
      if (*wanted == id) initial = *wanted;
  }
  open_tab(initial);
  load_rates();
  load_constants_quietly();
}

Directories::~Directories() {
  m_tab.reset();  // the tab borrows the context and the banner
}

void Directories::open_tab(const std::string& id) {
  if (m_tab && id == m_tab_id) {
    m_tab->load();  // the open tab again: a fresh list, the rest kept
    return;
  }
  m_tab.reset();  // the old tab throws its state away first
  m_tab_id = id;
  m_banner.clear_error();
  m_tab = make_tab(id, m_context);
  m_tab->load();
  invalidate();
}

void Directories::load_rates() {
  // Dollar first, then euro; without an answer the fallbacks stay in use.
  auto take = [this](const char* code, std::optional<double> Rates::*slot) {
    return m_life.bind([this, code, slot](const frame::Rates& r) {
      // Without a usable rate the stored one stays. A failed request is logged, while a successful
      // answer that holds no current rate passes silently.
      if (auto rate = frame::current_rate(r)) {
        m_plant.rates.*slot = *rate;
        invalidate();
      } else if (!r.result.ok()) {
        m_ports.log.error(std::string("Курс ") + code + ": " + frame::failure_text(r.result, ""));
      }
    });
  };
  auto usd = take("usd", &Rates::usd);
  // The euro request follows the dollar's answer; both are bound to this
  // workspace, so leaving it while either is out ends the chain.
  frame::request_rates(
      m_server, m_ports.clock, "usd", kRateDays,
      m_life.bind([this, usd, eur = take("eur", &Rates::eur)](const frame::Rates& r) mutable {
        // The euro request goes out whatever the dollar's answer was, so one failure does not
        // block the other currency.
        usd(r);
        frame::request_rates(m_server, m_ports.clock, "eur", kRateDays, eur);
      }));
}

void Directories::load_constants_quietly() {
  m_server.get(kProfileOne, m_life.bind([this](const frame::Result& r) {
    // Failures go to the log and not to the banner, and the euro setting stays as it was.
    if (auto err = frame::list_failure(r)) return m_ports.log.error("Фінансові константи: " + *err);
    if (!r.json().is_object())
      return m_ports.log.error(std::string("Фінансові константи: ") + frame::kMalformedAnswer);
    take_constants(r.json());
    invalidate();
  }));
}

void Directories::take_constants(const Json& profile) {
  // Missing keys mean a rate of 40 with the manual mode off. A profile with only euroRate 41
  // therefore stores 41, but prices keep using the loaded rate until the flag is set.
  m_plant.euro.manual_rate = ui::jnum(profile, "euroRate", 40);
  m_plant.euro.manual = ui::jbool(profile, "useManualEuroRate", false);
}

ui::Node Directories::view() const {
  return ui::el("div")
      .cls("p-4 md:p-6 space-y-4 text-slate-900 dark:text-slate-100")
      .child(top_bar())
      .child(widgets::banner_view(m_banner))
      // The tab is a part: its list, scroll and dialogs redraw without the top bar.
      .child(m_tab ? ui::part(*m_tab) : ui::none());
}

ui::Node Directories::top_bar() const {
  return ui::el("div")
      .cls("flex flex-wrap items-center justify-between gap-3")
      .child(
          widgets::tabs(tab_list(), m_tab_id,
                        m_self.bind([](Directories& d, const std::string& id) { d.open_tab(id); })))
      .child(m_tab ? m_tab->tools() : ui::none());
}

}  // namespace directories
