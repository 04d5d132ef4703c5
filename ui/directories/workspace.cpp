#include "ui/directories/workspace.hpp"

#include <algorithm>

#include "ui/core/format.hpp"
#include "ui/directories/texts.hpp"
#include "ui/directories/widgets.hpp"
#include "ui/frame/icons.hpp"
#include "ui/frame/rates.hpp"

namespace directories {

namespace {

constexpr const char* kProfileOne = "/api/MachineProfiles/1";
constexpr const char* kConstantsSaved = "Фінансові константи успішно збережено";
constexpr const char* kProfileUnreadable = "Не вдалося отримати поточний профіль верстата";
constexpr int kRateDays = 10;

// Which list the loaded rows are: a tab, and for dies its sub-tab.
std::string owner_of(const State& s) {
  return s.tab == "dies" ? "dies/" + s.die_subtab : s.tab;
}

// Writes a key in the record's spelling, dropping the other one so the
// server never sees two values for one key.
void put_key(Json& rec, const std::string& key, Json value) {
  std::string upper = key;
  upper[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[0])));
  rec.erase(upper);
  rec[key] = std::move(value);
}

}  // namespace

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx) {
  return std::make_unique<Directories>(ctx.ports, ctx.server);
}

Directories::Directories(frame::WorkspacePorts ports, frame::Server& server)
    : m_ports(ports), m_server(server), m_tabs(make_tabs()), m_banner(ports.timers) {
  std::string initial = "clients";
  if (auto wanted = m_ports.prefs.get(kActiveTabPref)) {
    m_ports.prefs.remove(kActiveTabPref);
    for (const auto& t : m_tabs)
      if (*wanted == t->id()) initial = *wanted;
  }
  open_tab(initial);
  load_rates();
  load_constants_quietly();
}

Directories::~Directories() = default;

const Tab& Directories::tab() const {
  for (const auto& t : m_tabs)
    if (m_state.tab == t->id()) return *t;
  return *m_tabs.front();
}

Tab& Directories::tab() {
  return const_cast<Tab&>(static_cast<const Directories*>(this)->tab());
}

void Directories::notify(const std::string& text, bool error) {
  if (error)
    m_banner.error(text);
  else
    m_banner.success(text);
  invalidate();
}

void Directories::set_loading(bool on) {
  m_state.loading = on;
  invalidate();
}

void Directories::change(std::function<void(State&)> fn) {
  fn(m_state);
  invalidate();
}

void Directories::open_tab(const std::string& id) {
  m_state.tab = id;
  m_state.sort_key = id == "dies" ? "name" : "";
  m_state.sort_descending = id == "dies";
  load();
}

void Directories::select_subtab(const std::string& subtab) {
  if (m_state.tab == "dies") {
    m_state.die_subtab = subtab;
    m_state.sort_key = "name";
    m_state.sort_descending = true;
    load();
  } else {
    m_state.machine_subtab = subtab;
    invalidate();
  }
}

void Directories::sort_by(const std::string& key) {
  if (m_state.sort_key == key) {
    m_state.sort_descending = !m_state.sort_descending;
  } else {
    m_state.sort_key = key;
    m_state.sort_descending = false;
  }
  invalidate();
}

// ---------------------------------------------------------------- loading

void Directories::load() {
  unsigned seq = ++m_load_seq;
  m_state.loading = true;
  m_banner.clear_error();
  invalidate();
  const std::string tab_id = tab().id();
  const std::string owner = owner_of(m_state);

  auto finish = [this, seq] {
    if (seq != m_load_seq) return;
    m_state.loading = false;
    invalidate();
  };
  auto fail = [this, seq](const std::string& message) {
    if (seq != m_load_seq) return;
    m_banner.error(texts::kLoadFailed + message);
    m_state.loading = false;
    invalidate();
  };
  // A companion list (employees, repeats): a refusal keeps the old one.
  auto companion = [this, seq, finish, fail](const char* path, std::vector<Json> State::*list) {
    m_server.get(path, m_life.bind([this, seq, finish, fail, list](const frame::Result& r) {
      if (seq != m_load_seq) return;
      if (r.network_failed()) return fail(r.message());
      if (r.ok() && r.json().is_array()) m_state.*list = r.json().get<std::vector<Json>>();
      finish();
    }));
  };

  m_server.get(tab().collection(m_state), m_life.bind([this, seq, tab_id, owner, finish, fail,
                                                       companion](const frame::Result& r) {
    if (seq != m_load_seq) return;
    if (auto err = frame::list_failure(r)) return fail(*err);
    if (tab_id == "finance") {
      if (!r.json().is_object()) return fail(frame::kMalformedAnswer);
      take_constants(r.json());
      return finish();
    }
    if (!r.json().is_array()) return fail(frame::kMalformedAnswer);
    m_state.rows = r.json().get<std::vector<Json>>();
    m_state.rows_owner = owner;
    tab().loaded(m_state);
    if (tab_id == "materials")
      for (auto& m : m_state.rows) apply_ink_rule(m);
    if (tab_id == "clients") return companion("/api/Employees", &State::employees);
    if (tab_id == "dies") return companion("/api/Raports", &State::repeats);
    finish();
  }));
}

void Directories::load_rates() {
  // Dollar first, then euro; without an answer the fallbacks stay in use.
  auto take = [this](const char* code, std::optional<double> Rates::*slot) {
    return m_life.bind([this, code, slot](const frame::Rates& r) {
      if (auto rate = frame::current_rate(r)) {
        m_state.rates.*slot = *rate;
        invalidate();
      } else if (!r.result.ok()) {
        m_ports.log.error(std::string("Курс ") + code + ": " + frame::failure_text(r.result, ""));
      }
    });
  };
  auto usd = take("usd", &Rates::usd);
  // The euro request follows the dollar's answer; both are bound to this
  // workspace, so leaving the tab while either is out stops the chain.
  frame::request_rates(
      m_server, m_ports.clock, "usd", kRateDays,
      m_life.bind([this, usd, eur = take("eur", &Rates::eur)](const frame::Rates& r) mutable {
        usd(r);
        frame::request_rates(m_server, m_ports.clock, "eur", kRateDays, eur);
      }));
}

void Directories::load_constants_quietly() {
  m_server.get(kProfileOne, m_life.bind([this](const frame::Result& r) {
    if (auto err = frame::list_failure(r)) return m_ports.log.error("Фінансові константи: " + *err);
    if (!r.json().is_object())
      return m_ports.log.error(std::string("Фінансові константи: ") + frame::kMalformedAnswer);
    take_constants(r.json());
    invalidate();
  }));
}

void Directories::take_constants(const Json& profile) {
  Finance& f = m_state.finance;
  f.profile = profile;
  f.euro_rate = ui::jnum(profile, "euroRate", 40);
  // Stored per cm², shown per m²; rounded so 0.15 reads 1500, not 1499.9999...
  f.cliche_m2 = ui::round_half_away(ui::jnum(profile, "clichePriceCm2", 0.15) * 10000, 6);
  f.electricity = ui::jnum(profile, "electricityPriceKwh", 5);
  f.manual = ui::jbool(profile, "useManualEuroRate", false);
  f.typed.clear();
}

// ---------------------------------------------------------------- saving

void Directories::open_edit(const Json* row) {
  Form form;
  if (row) {
    form.record = *row;
    form.existing = ui::jhas(*row, "id");
    tab().prepare_edit(form.record);
  } else {
    form.record = tab().new_record(m_state);
  }
  m_state.form = std::move(form);
  invalidate();
}

void Directories::close_form() {
  m_state.form.reset();
  invalidate();
}

void Directories::save_form() {
  if (!m_state.form || m_state.form->saving) return;
  Form& form = *m_state.form;
  Json body = tab().body(form, m_state);
  bool existing = form.existing;
  std::string path = tab().collection(m_state);
  if (existing) path += "/" + frame::encode(ui::jtext(form.record, "id"));
  form.saving = true;
  invalidate();
  auto done = m_life.bind([this, existing](const frame::Result& r) {
    if (m_state.form) m_state.form->saving = false;
    if (r.ok()) {
      m_banner.success(existing ? texts::kUpdated : texts::kCreated);
      m_state.form.reset();
      load();
      return;
    }
    // The dialog stays open with the input, so the user can correct it.
    m_banner.error(frame::failure_text(r, r.refused() ? texts::kError : texts::kNetworkError));
    invalidate();
  });
  if (existing)
    m_server.put(path, body, done);
  else
    m_server.post(path, body, done);
}

void Directories::remove(const Json& row) {
  if (!frame::confirm_destructive(m_ports.dialogs)) return;
  std::string path = tab().collection(m_state) + "/" + frame::encode(ui::jtext(row, "id"));
  m_server.del(path, m_life.bind([this](const frame::Result& r) {
    if (r.ok()) {
      m_banner.success(texts::kDeleted);
      load();
      return;
    }
    m_banner.error(
        frame::failure_text(r, r.refused() ? texts::kDeleteError : texts::kNetworkError));
    invalidate();
  }));
}

void Directories::save_constants() {
  Finance& f = m_state.finance;
  if (f.saving) return;
  m_banner.clear();
  f.saving = true;
  invalidate();
  auto stop = [this](std::string message) {
    m_state.finance.saving = false;
    m_banner.error(std::move(message));
    invalidate();
  };
  // Re-read profile 1 so that keys edited elsewhere since are not overwritten.
  m_server.get(kProfileOne, m_life.bind([this, stop](const frame::Result& r) {
    if (r.network_failed()) return stop(texts::kNetworkError + r.message());
    if (!r.ok() || !r.json().is_object())
      return stop(std::string(texts::kNetworkError) + kProfileUnreadable);
    const Finance& f = m_state.finance;
    Json body = r.json();
    put_key(body, "euroRate", f.euro_rate);
    put_key(body, "clichePriceCm2", f.cliche_m2 / 10000);
    put_key(body, "electricityPriceKwh", f.electricity);
    put_key(body, "useManualEuroRate", f.manual);
    m_server.put(kProfileOne, body, m_life.bind([this, stop, body](const frame::Result& put) {
      if (!put.ok())
        return stop(
            frame::failure_text(put, put.refused() ? texts::kSaveError : texts::kNetworkError));
      m_state.finance.saving = false;
      m_state.finance.profile = body;
      m_banner.success(kConstantsSaved);
      invalidate();
    }));
  }));
}

// ---------------------------------------------------------------- view

std::vector<const Json*> Directories::visible_rows() const {
  std::vector<const Json*> out;
  if (m_state.rows_owner != owner_of(m_state)) return out;
  std::string needle = lower(m_state.search);
  std::string category = machine_category(m_state.machine_subtab);
  for (const auto& rec : m_state.rows)
    if (passes_search(m_state.tab, rec, needle, category)) out.push_back(&rec);
  if (!m_state.sort_key.empty()) {
    const std::string& key = m_state.sort_key;
    bool desc = m_state.sort_descending;
    std::stable_sort(out.begin(), out.end(), [&](const Json* a, const Json* b) {
      int c = compare_values(ui::jget(*a, key), ui::jget(*b, key));
      return desc ? c > 0 : c < 0;
    });
  }
  return out;
}

ui::Node Directories::view() const {
  return ui::el("div")
      .cls("p-4 md:p-6 space-y-4 text-slate-900 dark:text-slate-100")
      .child(top_bar())
      .child(banner_view())
      .child(ui::el("section")
                 .cls("rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
                      "dark:bg-slate-900 shadow-sm overflow-hidden")
                 .child(tab().subtabs(*this))
                 .child(body_view()))
      .child(dialog_view())
      .child(tab().overlay(*this));
}

ui::Node Directories::top_bar() const {
  ui::Node tabs = ui::el("nav").cls("flex flex-wrap gap-2");
  for (const auto& t : m_tabs) {
    bool on = m_state.tab == t->id();
    tabs.child(
        ui::el("button")
            .attr("type", "button")
            .cls("px-4 py-2 rounded-xl text-sm font-semibold transition-colors")
            .cls_if(on, "bg-blue-600 text-white shadow-md")
            .cls_if(!on,
                    "bg-white dark:bg-slate-900 text-slate-600 dark:text-slate-300 border "
                    "border-slate-200 dark:border-slate-700 hover:bg-slate-100 "
                    "dark:hover:bg-slate-800")
            .on_click(m_self.bind([id = std::string(t->id())](Directories& d) { d.open_tab(id); }))
            .text(t->label()));
  }
  ui::Node tools = ui::el("div").cls("flex items-center gap-2");
  if (tab().has_list()) {
    tools.child(ui::el("input")
                    .attr("type", "search")
                    .attr("placeholder", texts::kSearch)
                    .cls("w-56 px-3 py-2 rounded-xl border border-slate-300 dark:border-slate-600 "
                         "bg-white dark:bg-slate-800 text-sm focus:outline-none focus:ring-2 "
                         "focus:ring-blue-500")
                    .value(m_state.search)
                    .on_input(m_self.bind([](Directories& d, const ui::Event& e) {
                      d.m_state.search = e.value;
                      d.invalidate();
                    })));
    tools.child(tab().tools(*this));
    if (tab().can_add())
      tools.child(ui::el("button")
                      .attr("type", "button")
                      .cls("px-4 py-2 rounded-xl bg-emerald-600 hover:bg-emerald-700 text-white "
                           "text-sm font-semibold shadow")
                      .on_click(m_self.bind([](Directories& d) { d.open_edit(nullptr); }))
                      .text(texts::kAdd));
  }
  return ui::el("div")
      .cls("flex flex-wrap items-center justify-between gap-3")
      .child(std::move(tabs))
      .child(std::move(tools));
}

ui::Node Directories::banner_view() const {
  if (!m_banner.visible()) return ui::none();
  bool error = m_banner.is_error();
  return ui::el("div")
      .attr("role", error ? "alert" : "status")
      .cls("px-4 py-3 rounded-xl border text-sm font-medium")
      .cls_if(error,
              "bg-red-50 dark:bg-red-900/30 border-red-200 dark:border-red-800 text-red-700 "
              "dark:text-red-300")
      .cls_if(!error,
              "bg-emerald-50 dark:bg-emerald-900/30 border-emerald-200 dark:border-emerald-800 "
              "text-emerald-700 dark:text-emerald-300")
      .text(m_banner.text());
}

ui::Node Directories::body_view() const {
  if (m_state.loading)
    return ui::el("div")
        .cls(
            "flex flex-col items-center justify-center gap-3 py-16 text-slate-500 "
            "dark:text-slate-400")
        .child(frame::icon("spinner", "w-8 h-8 animate-spin text-blue-600"))
        .child(ui::el("p").text(texts::kLoading));
  std::vector<const Json*> rows = visible_rows();
  if (tab().has_list() && rows.empty())
    return ui::el("div")
        .cls("py-16 text-center")
        .child(ui::el("p")
                   .cls("text-lg font-semibold text-slate-700 dark:text-slate-200")
                   .text(texts::kNothingFound))
        .child(ui::el("p")
                   .cls("mt-1 text-sm text-slate-500 dark:text-slate-400")
                   .text(texts::kNothingFoundHint));
  return tab().table(*this, rows);
}

ui::Node Directories::dialog_view() const {
  if (!m_state.form) return ui::none();
  const Form& form = *m_state.form;
  std::string title = tab().dialog_title(form, m_state);
  if (title.empty())
    title =
        std::string(form.existing ? texts::kEditTitle : texts::kNewTitle) + " — " + tab().noun();
  std::string save_label = tab().save_label(form);
  if (save_label.empty()) save_label = texts::kSaveRecord;
  auto close = m_self.bind([](Directories& d) { d.close_form(); });
  return ui::el("div")
      .cls("fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4")
      .child(
          ui::el("div")
              .attr("role", "dialog")
              .attr("aria-modal", "true")
              .cls("w-full max-w-2xl max-h-[90vh] overflow-y-auto rounded-2xl bg-white "
                   "dark:bg-slate-900 "
                   "border border-slate-200 dark:border-slate-700 shadow-2xl")
              .child(
                  ui::el("div")
                      .cls("flex items-center justify-between px-6 py-4 border-b border-slate-200 "
                           "dark:border-slate-700")
                      .child(ui::el("h3").cls("text-lg font-bold").text(title))
                      .child(ui::el("button")
                                 .attr("type", "button")
                                 .title(texts::kClose)
                                 .cls("p-1 rounded-lg text-slate-500 hover:bg-slate-100 "
                                      "dark:hover:bg-slate-800")
                                 .on_click(close)
                                 .child(frame::icon("close"))))
              .child(
                  ui::el("form")
                      .cls("px-6 py-5 space-y-4")
                      .on_submit(m_self.bind([](Directories& d) { d.save_form(); }))
                      .child(tab().form(*this))
                      .child(
                          ui::el("div")
                              .cls("flex justify-end gap-3 pt-4 border-t border-slate-200 "
                                   "dark:border-slate-700")
                              .child(ui::el("button")
                                         .attr("type", "button")
                                         .cls("px-4 py-2 rounded-xl border border-slate-300 "
                                              "dark:border-slate-600 text-sm hover:bg-slate-100 "
                                              "dark:hover:bg-slate-800")
                                         .on_click(close)
                                         .text(texts::kCancel))
                              .child(ui::el("button")
                                         .attr("type", "submit")
                                         .disabled(form.saving)
                                         .cls("px-5 py-2 rounded-xl bg-blue-600 hover:bg-blue-700 "
                                              "text-white text-sm font-semibold shadow "
                                              "disabled:opacity-60")
                                         .text(save_label)))));
}

}  // namespace directories
