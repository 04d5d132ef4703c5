/*
 * Holds the interface together: it shows a loading screen, then either the login screen or the
 * working frame with sidebar, header and one open workspace. A stored or newly entered login leads
 * to begin_session(), which fills the shared context, watches answer statuses and the stored
 * login, and opens the dashboard; logout() undoes this and brings the login screen back.
 * Workspaces talk back through the callbacks in the context. Tab switches asked for by a
 * workspace, and the logout after a 401, wait for a zero timeout, since they destroy the object
 * that may be calling.
 */
#include "ui/frame/root.hpp"

#include <optional>

#include "ui/core/lifetime.hpp"
#include "ui/frame/header.hpp"
#include "ui/frame/icons.hpp"
#include "ui/frame/login.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/session.hpp"
#include "ui/frame/sidebar.hpp"

namespace frame {

// An empty result means no override, so the caller uses the tab's own title. On the production
// tab, Stage::none gives the main panel title.
std::string title_override(const std::string& active_tab, Stage stage) {
  if (active_tab != "production") return {};
  switch (stage) {
    case Stage::print:
      return "Виробництво (Друк)";
    case Stage::post:
      return "Виробництво (Пост-обробка)";
    case Stage::slit:
      return "Виробництво (Порізка)";
    case Stage::pack:
      return "Виробництво (Пакування)";
    case Stage::none:
      break;
  }
  return "Виробництво (Головна панель)";
}

namespace {

constexpr int kReachabilityMs = 10000;
constexpr int kReachabilityLimitMs = 2000;
constexpr int kIntegrityMs = 2000;
constexpr int kCompromisedLogoutMs = 4000;
constexpr int kRefreshSpinMs = 800;

class Root final : public ui::Component {
 public:
  explicit Root(ui::Ports& ports)
      : m_ports(ports),
        m_server(ports.http, ports.platform),
        m_context{WorkspacePorts(ports), m_server, {}, {}, {}, {}, {}} {
    m_context.switch_tab = [this](const std::string& tab) {
      // A workspace may ask from inside its own handler; switching destroys
      // it, so the switch waits for that handler to return.
      m_ports.timers.set_timeout(0, m_life.bind([this, tab] { select_tab(tab); }));
    };
    m_context.set_title = [this](const std::string& title) {
      if (title == m_workspace_title) return;
      m_workspace_title = title;
      invalidate();
    };
    m_context.report_stage = [this](Stage stage) {
      if (stage == m_stage) return;
      m_stage = stage;
      invalidate();
    };
    m_ports.platform.set_document_title("Tevaro ERP — Керування Виробництвом");
    m_dark = stored_theme_dark(m_ports.prefs);
    m_ports.platform.set_root_class("dark", m_dark);
    // The first check runs at once, since the interval first fires after 10 s and m_reachable
    // starts as false.
    check_reachability();
    m_reach_timer =
        m_ports.timers.set_interval(kReachabilityMs, m_life.bind([this] { check_reachability(); }));
    // The first paint shows the loading state; the stored login is read next.
    m_start_timer = m_ports.timers.set_timeout(0, m_life.bind([this] { start(); }));
  }

  ~Root() override {
    // Ends the three session timers; the others are cancelled below.
    stop_watch();
    m_server.clear_watcher();
    m_ports.timers.cancel(m_reach_timer);
    m_ports.timers.cancel(m_start_timer);
    m_ports.timers.cancel(m_refresh_timer);
    if (m_reach_request) m_server.cancel(m_reach_request);
    m_workspace.reset();
    m_header.reset();
  }

  ui::Node view() const override {
    if (m_loading)
      return ui::el("div")
          .cls(
              "min-h-screen flex flex-col items-center justify-center gap-4 bg-slate-50 "
              "text-slate-600 "
              "dark:bg-slate-950 dark:text-slate-300")
          .child(icon("spinner", "w-10 h-10 animate-spin text-blue-500"))
          .child(ui::el("p").cls("text-sm font-medium").text("Завантаження системи..."));
    // m_login is set whenever this line is reached: start() makes the screen when no login could
    // be restored, and logout() makes a new one. In the same way, m_header exists for as long as
    // the frame is shown.
    if (!m_authenticated) return m_login->view();
    return frame_view();
  }

 private:
  // ---------------------------------------------------------------- start, login, logout
  void start() {
    m_start_timer = 0;
    if (auto stored = restore_login(m_ports.prefs)) begin_session(stored->user_name, stored->role);
    m_loading = false;
    if (!m_authenticated) make_login();
    invalidate();
  }

  void make_login() {
    m_login = std::make_unique<LoginScreen>(
        m_server,
        [this](const std::string& user, const std::string& role) { complete_login(user, role); });
  }

  void complete_login(const std::string& user, const std::string& role) {
    // Comes first because begin_session() starts the timer that checks the stored login.
    store_login(m_ports.prefs, user, role);
    begin_session(user, role);
    // The login screen is in its own answer callback: let it finish first.
    m_ports.timers.set_timeout(0, m_life.bind([this] {
      // A logout may have slipped in before this timer; m_login is then a new screen in use and
      // must stay.
      if (m_authenticated) m_login.reset();
    }));
    invalidate();
  }

  // Serves both a restored and a new login, and must run only while no session is active: it
  // overwrites m_integrity_timer without cancelling it, which is why logout() calls stop_watch().
  // The context is filled before open_workspace(), since the factory receives it.
  void begin_session(const std::string& user, const std::string& role) {
    m_user = user;
    m_role = role;
    m_context.user_name = user;
    m_context.role = role;
    m_compromised = false;
    m_authenticated = true;
    m_active_tab = "dashboard";
    m_stage = Stage::none;
    m_server.set_watcher([this](int status) {
      // 401 is the server saying the session is over (expiry, a password
      // change, a logout elsewhere): nothing was tampered with, so the user
      // simply logs in again. The alarm is for what the client cannot
      // explain: a refused origin (403) or an altered stored login.
      if (status == 401)
        end_session_quietly();
      else if (status == 403)
        compromise();
    });
    m_integrity_timer = m_ports.timers.set_interval(kIntegrityMs, m_life.bind([this] {
      if (!stored_login_intact(m_ports.prefs)) compromise();
    }));
    m_header = std::make_unique<HeaderBar>(m_ports, m_server);
    open_workspace();
  }

  // Shows the alarm first and logs out 4 s later. The integrity check goes on every 2 s meanwhile
  // and finds the flag set. A 401 in that time leads to logout() sooner, and stop_watch() then
  // cancels this timer.
  void compromise() {
    if (m_compromised) return;  // one logout timer, however many alarms
    m_compromised = true;
    m_logout_timer = m_ports.timers.set_timeout(kCompromisedLogoutMs, m_life.bind([this] {
      m_logout_timer = 0;
      logout();
    }));
    invalidate();
  }

  void end_session_quietly() {
    // Several requests may get a 401 in a row; the first one's timer serves them all.
    if (m_end_timer) return;
    // Not inside the answer's own callback: the workspace that asked goes away.
    m_end_timer = m_ports.timers.set_timeout(0, m_life.bind([this] {
      m_end_timer = 0;
      logout();
    }));
  }

  void stop_watch() {
    m_server.clear_watcher();
    m_ports.timers.cancel(m_integrity_timer);
    m_ports.timers.cancel(m_logout_timer);
    m_ports.timers.cancel(m_end_timer);
    // The zero in m_end_timer matters: end_session_quietly() returns early while it is set, so a
    // stale id would make the next session ignore a 401.
    m_integrity_timer = m_logout_timer = m_end_timer = 0;
  }

  void logout() {
    if (!m_authenticated) return;
    // Goes before clear_login() and the request: otherwise the integrity check could take the
    // cleared login for tampering, and a 401 to the logout request could start another logout.
    stop_watch();
    clear_login(m_ports.prefs);
    // Ends the server's session too; the answer changes nothing here.
    m_server.post("/api/Login/logout", Json::object(), nullptr);
    m_authenticated = false;
    m_compromised = false;
    m_user.clear();
    m_role.clear();
    m_context.user_name.clear();
    m_context.role.clear();
    m_stage = Stage::none;
    m_active_tab = "dashboard";
    m_workspace.reset();
    m_header.reset();
    make_login();
    invalidate();
  }

  // ---------------------------------------------------------------- polls
  void check_reachability() {
    if (m_reach_request) m_server.cancel(m_reach_request);
    m_reach_request =
        m_server.send("GET", "/api/Login", "", {}, m_life.bind([this](const Result& r) {
          m_reach_request = 0;
          // Only a network failure counts as unreachable; the answer's status is not looked at.
          bool reachable = !r.network_failed();
          if (reachable != m_reachable) {
            m_reachable = reachable;
            invalidate();
          } else {
            ui::nothing_to_redraw();
          }
        }),
                      kReachabilityLimitMs);
  }

  // ---------------------------------------------------------------- tabs, theme
  void select_tab(const std::string& tab) {
    // Needed because switch_tab delays the call: the session may have ended in between.
    if (!m_authenticated) return;
    if (tab == m_active_tab) {
      // The production tab chosen again returns to its main panel.
      if (tab == "production") {
        m_stage = Stage::none;
        open_workspace();
        invalidate();
      }
      return;
    }
    m_active_tab = tab;
    // Cleared before the workspace is built, so a stage it reports while being built is kept.
    m_stage = Stage::none;
    open_workspace();
    invalidate();
  }

  std::string routed_tab() const { return is_tab_id(m_active_tab) ? m_active_tab : "dashboard"; }

  void open_workspace() {
    m_workspace.reset();  // the old one throws its state away first
    // Also done before the factory runs, so a title set while the new workspace is built survives.
    m_workspace_title.clear();
    read_company();
    // Without a factory m_workspace stays null, and frame_view() draws a placeholder with the
    // tab's title.
    if (const WorkspaceFactory* factory = find_workspace(routed_tab()))
      m_workspace = (*factory)(m_context);
  }

  // Read when a workspace opens and on refresh, not in the view: the
  // settings page writes it, and a view runs on every render.
  void read_company() {
    m_company = m_ports.prefs.get(kPrefClientName).value_or(kDefaultClientName);
    // value_or() covers only a missing preference; a stored empty string is caught here.
    if (m_company.empty()) m_company = kDefaultClientName;
  }

  void toggle_theme() {
    m_dark = !m_dark;
    m_ports.prefs.set(kPrefTheme, m_dark ? "dark" : "light");
    m_ports.platform.set_root_class("dark", m_dark);
    invalidate();
  }

  // Rereads the company name and shows the refreshing state for a fixed time, not tied to a
  // request. Pressing again restarts the 800 ms: presses at 0 and 500 ms end at 1300 ms.
  void refresh() {
    read_company();
    m_refreshing = true;
    m_ports.timers.cancel(m_refresh_timer);
    m_refresh_timer = m_ports.timers.set_timeout(kRefreshSpinMs, m_life.bind([this] {
      m_refresh_timer = 0;
      m_refreshing = false;
      invalidate();
    }));
    invalidate();
  }

  // An alarm outranks the network state, so the badge stays compromised even while the server
  // answers.
  SecurityBadge security() const {
    if (m_compromised) return SecurityBadge::compromised;
    return m_reachable ? SecurityBadge::secure : SecurityBadge::unsecured;
  }

  // ---------------------------------------------------------------- the working frame
  ui::Node frame_view() const {
    auto self = m_self;
    SidebarProps side;
    side.active_tab = m_active_tab;
    side.company = m_company;
    side.collapsed = m_collapsed;
    side.select = self.bind([](Root& r, const std::string& tab) { r.select_tab(tab); });
    side.set_collapsed = self.bind([](Root& r, bool on) {
      r.m_collapsed = on;
      r.invalidate();
    });

    HeaderProps head;
    std::string override_title = title_override(m_active_tab, m_stage);
    // The workspace's own title wins over the stage title, and the tab's title is used when both
    // are empty. With Stage::print on the production tab and no workspace title, the header reads
    // "Виробництво (Друк)".
    if (!m_workspace_title.empty()) override_title = m_workspace_title;
    head.title = override_title.empty() ? std::string(tab_title(m_active_tab)) : override_title;
    head.user_name = m_user;
    head.role = m_role;
    head.reachable = m_reachable;
    head.security = security();
    head.dark = m_dark;
    head.refreshing = m_refreshing;
    head.refresh = self.bind([](Root& r) { r.refresh(); });
    head.toggle_theme = self.bind([](Root& r) { r.toggle_theme(); });
    head.logout = self.bind([](Root& r) { r.logout(); });

    std::string routed = routed_tab();
    // The workspace is a part: its own changes redraw it without the frame.
    ui::Node content =
        m_workspace
            ? ui::part(*m_workspace)
            : ui::el("section")
                  .attr("data-placeholder", routed)
                  .cls(
                      "rounded-2xl border border-dashed border-slate-300 bg-white p-10 "
                      "dark:border-slate-700 dark:bg-slate-900/50")
                  .child(ui::el("h2")
                             .cls("text-xl font-semibold text-slate-700 dark:text-slate-200")
                             .text(std::string(tab_title(routed))));

    // The dialog is a child of the outermost element, outside the column with the scrolling main
    // area. That column's left margin follows m_collapsed to make room for the sidebar.
    return ui::el("div")
        .cls("min-h-screen bg-slate-50 text-slate-900 dark:bg-slate-950 dark:text-slate-100")
        .child(sidebar_view(side))
        .child(ui::el("div")
                   .cls("flex h-screen flex-col transition-[margin] duration-300")
                   .cls_if(m_collapsed, "ml-16")
                   .cls_if(!m_collapsed, "ml-64")
                   .child(m_header->part(std::move(head)))
                   .child(ui::el("main")
                              .cls("flex-1 overflow-y-auto p-6")
                              // Keyed by tab: a new workspace gets fresh elements.
                              .child(ui::el("div")
                                         .key("tab-" + routed)
                                         .cls("mx-auto w-full max-w-[1280px]")
                                         .child(std::move(content)))))
        .child(m_header->dialog_view());
  }

  ui::Ports& m_ports;
  // Declared before m_context, whose initializer uses it; members are built in order of
  // declaration.
  Server m_server;
  Context m_context;
  bool m_loading = true;
  bool m_authenticated = false;
  bool m_compromised = false;
  bool m_reachable = false;
  bool m_dark = true;
  bool m_collapsed = false;
  bool m_refreshing = false;
  std::string m_user;
  std::string m_role;
  std::string m_active_tab = "dashboard";
  std::string m_workspace_title;  // what the open workspace asked for
  std::string m_company = kDefaultClientName;
  Stage m_stage = Stage::none;
  std::unique_ptr<LoginScreen> m_login;
  std::unique_ptr<HeaderBar> m_header;
  std::unique_ptr<ui::Component> m_workspace;
  ui::TimerId m_start_timer = 0;
  ui::TimerId m_reach_timer = 0;
  ui::TimerId m_integrity_timer = 0;
  ui::TimerId m_logout_timer = 0;
  ui::TimerId m_end_timer = 0;
  ui::TimerId m_refresh_timer = 0;
  ui::RequestId m_reach_request = 0;
  ui::Handle<Root> m_self = handle(this);
  // Declared last, so it is destroyed before the members used by the callbacks bound to it.
  ui::Lifetime m_life;
};

}  // namespace

// Root keeps a reference to ports, so ports must outlive the returned component.
std::unique_ptr<ui::Component> make_root(ui::Ports& ports) {
  return std::make_unique<Root>(ports);
}

}  // namespace frame
