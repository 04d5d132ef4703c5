/*
 * Keeps one screen in step with a chosen area, its job list and one selected job. The selection is
 * held as an id in m_selected and looked up in m_jobs when needed, so it survives a reload of the
 * list. choose(), load() and select() settle the selection first and then call restart_countdown()
 * and reread_job(), which read it. User actions go out as requests whose replies call load() again
 * on success, so the screen shows what the server holds and not a local guess. View functions are
 * const and just read this state; handlers bound through m_self change it and call invalidate().
 */
#include "ui/production/line.hpp"

#include <map>

#include "ui/core/format.hpp"
#include "ui/production/line_parts.hpp"
#include "ui/widgets/states.hpp"

namespace production {

namespace {

using parts::section;

// Prefix of the requests made here: the list adds "/production/" and the area's segment, while an
// action adds the job id and its name, as in "/42/finish-post".
constexpr const char* kOrders = "/api/CalculatedOrders";

// Ties a stage to its tab id and wording. The id goes out to the tab widget and comes back on a
// click, where view() matches it against this table to find the stage again.
struct AreaTexts {
  Stage stage;
  const char* id;
  const char* tab;
  const char* header;
  const char* started_badge;
  const char* planned_badge;
  frame::Stage frame_stage;
};

// Rows must stand in the order of the Stage values, counted from zero, because area_texts()
// indexes by that value and doesn't compare the stage field. The tabs also appear in this order.
constexpr AreaTexts kAreas[] = {
    {Stage::print, "print", "🖍️ ДРУК", "НАРЯД НА ДРУК:", "В ДРУЦІ", "ПЛАН ДРУКУ",
     frame::Stage::print},
    {Stage::post, "post", "✨ ПОСТ-ОБРОБКА", "НАРЯД НА ПОСТ-ОБРОБКУ:", "В ПОСТ-ОБРОБЦІ",
     "ПЛАН ПОСТ-ОБР", frame::Stage::post},
    {Stage::slit, "slit", "✂️ ПОРІЗКА", "НАРЯД НА ПОРІЗКУ:", "В ПОРІЗЦІ", "ПЛАН ПОРІЗКИ",
     frame::Stage::slit},
};

// There is no range check: a Stage without a row here would read past the table.
const AreaTexts& area_texts(Stage s) {
  return kAreas[static_cast<std::size_t>(s)];
}

// The map is created on the first call, so a dialog can be registered during static initialisation
// in whatever order the program's units start. It is shared by the Line objects of the process.
std::map<Stage, CompletionSeam>& completions() {
  static std::map<Stage, CompletionSeam> seams;
  return seams;
}

// Both `disabled` and the handler are set, so a disabled button still carries its click; start()
// and finish() therefore test their own preconditions again.
ui::Node action_button(std::string text, std::string_view classes, bool enabled,
                       ui::Callback<> click) {
  return ui::el("button")
      .attr("type", "button")
      .cls(
          "px-4 py-2 rounded-lg text-sm font-semibold text-white disabled:opacity-40 "
          "disabled:cursor-not-allowed")
      .cls(classes)
      .disabled(!enabled)
      .on_click(std::move(click))
      .text(std::move(text));
}

ui::Node figure(std::string label, std::string value, std::string_view value_classes = "") {
  return ui::el("div")
      .cls("flex justify-between gap-3 py-1 text-sm")
      .child(ui::el("span").cls("text-slate-500").text(std::move(label)))
      .child(ui::el("span").cls("font-semibold").cls(value_classes).text(std::move(value)));
}

// card_figures() reports a figure it couldn't find as "", and the dash keeps that apart from a
// real zero.
std::string or_dash(const std::string& v) {
  return v.empty() ? "—" : v;
}

}  // namespace

// Registering a stage twice replaces the earlier dialog. An entry for the post stage would go
// unused, since finish() handles that stage itself before it looks here.
void set_completion(Stage stage, CompletionSeam seam) {
  completions()[stage] = std::move(seam);
}

std::unique_ptr<ui::Component> make_line_workspace(frame::Context& ctx) {
  return std::make_unique<Line>(ctx);
}

// Starting through choose() with no area puts the object in the same state as a reset: no jobs, no
// timer, and the frame told that no stage is active. Nothing is requested from the server yet.
Line::Line(frame::Context& ctx) : m_ctx(ctx) {
  choose(std::nullopt);
}

// The interval belongs to the timer port, not to this object, so it has to be cancelled here. An
// m_timer of 0 means that none is running.
Line::~Line() {
  m_ctx.ports.timers.cancel(m_timer);
}

// Null when nothing is selected or the id is no longer in the list. The pointer leads into m_jobs
// and dies when load() or choose() changes that vector, so callers look the job up afresh and
// don't store it.
const Json* Line::selected() const {
  if (!m_selected) return nullptr;
  for (const Json& j : m_jobs)
    if (orders::id(j) == *m_selected) return &j;
  return nullptr;
}

void Line::choose(std::optional<Stage> area) {
  // The area and the emptied list must be in place before the calls below: restart_countdown() and
  // reread_job() then find no job and drop what belonged to the previous area. Choosing the
  // current area again also clears and reloads it.
  m_area = area;
  m_jobs.clear();
  m_selected.reset();
  // The callback is optional, so it is tested before use. Leaving the areas is reported as
  // Stage::none.
  if (m_ctx.report_stage)
    m_ctx.report_stage(area ? area_texts(*area).frame_stage : frame::Stage::none);
  restart_countdown();
  reread_job();
  if (area == Stage::print) load_print_references();
  if (area) load();
  invalidate();
}

// Fetches the area's jobs and keeps the selection if its id is still listed. The old list stays
// visible until the reply arrives.
void Line::load() {
  if (!m_area) return;
  // Numbers the request so that a late reply can be recognised. If print is request 1 and the user
  // switches to slitting, request 2, then reply 1 finds m_load_seq at 2 and is dropped; without
  // this it would put print jobs under the slitting tab.
  unsigned seq = ++m_load_seq;
  m_loading = true;
  invalidate();
  std::string path =
      std::string(kOrders) + "/production/" + std::string(common::stage_info(*m_area).list_segment);
  m_ctx.server.get(path, m_life.bind([this, seq](const frame::Result& r) {
    if (seq != m_load_seq) return;
    // A dropped reply returns before this line, so the flag stays set while the newer request is
    // still under way.
    m_loading = false;
    // A failed load keeps the list as it was.
    if (r.ok() && r.json().is_array()) {
      m_jobs.clear();
      // Entries that aren't objects are left out, so the rest of the class can read fields from
      // each job without testing its type.
      for (const Json& j : r.json())
        if (j.is_object()) m_jobs.push_back(j);
      // With job 7 selected and a reply listing 5 and 9, the selection moves to 5, the first. An
      // empty reply leaves nothing selected.
      if (!selected()) {
        m_selected.reset();
        if (!m_jobs.empty()) m_selected = orders::id(m_jobs.front());
      }
      // Needed even when the selected id is unchanged: the job may have gained a start time or a
      // new estimate since the last load.
      restart_countdown();
      reread_job();
    }
    invalidate();
  }));
}

// The id isn't checked against the list; one that has gone makes selected() return null and the
// view shows its empty state. Tapping the job already selected restarts the countdown and re-reads
// its fields too.
void Line::select(std::int64_t id) {
  m_selected = id;
  restart_countdown();
  reread_job();
  invalidate();
}

// Shows the time left for the selected job and refreshes it each second. The early return leaves
// no timer and an empty text, which order_view() takes as "show no countdown".
void Line::restart_countdown() {
  // The old interval goes first. Setting a new one over it would lose its id, and it would go on
  // ticking with no way to cancel it.
  m_ctx.ports.timers.cancel(m_timer);
  m_timer = 0;
  m_countdown.clear();
  const Json* job = selected();
  if (!job || !m_area) return;
  // The job is looked up on each tick and not captured, because a reload between two ticks
  // replaces the elements of m_jobs. The same closure serves the immediate call and the interval.
  auto tick = [this] {
    const Json* j = selected();
    if (!j || !m_area) return;
    ui::Clock& clock = m_ctx.ports.clock;
    std::int64_t now = clock.now_ms();
    ui::LocalDateTime local = clock.local_now();
    std::int64_t local_ms = (ui::days_from_civil(ui::date_of(local)) * 86400LL +
                             local.hour * 3600LL + local.minute * 60LL + local.second) *
                            1000LL;
    // The zone offset rounded to whole minutes (local_now carries no milliseconds).
    std::int64_t offset = (local_ms - now + 30'000) / 60'000 * 60'000;
    auto start = instant_ms(orders::start_time(*j, *m_area), offset);
    std::optional<std::string> text;
    // A job without a readable start time, or with an estimate of zero or less, gives no text; the
    // interval keeps running but changes nothing.
    if (start) text = countdown_text(*start, orders::estimate_minutes(*j, *m_area), now);
    std::string next = text.value_or("");
    // Redraws when the text differs from the last one, so a job without a countdown doesn't cause
    // a redraw every second.
    if (next != m_countdown) {
      m_countdown = std::move(next);
      invalidate();
    }
  };
  // Runs once at once; otherwise the countdown would be blank for the first second after a
  // selection.
  tick();
  m_timer = m_ctx.ports.timers.set_interval(1000, m_self.bind([tick](Line&) { tick(); }));
}

// Asks the server to record the start of the selected job. m_busy is shared with the
// post-processing request in finish(), so a second tap, or a finish while this is pending, does
// nothing.
void Line::start() {
  const Json* job = selected();
  if (!job || !m_area || m_busy) return;
  m_busy = true;
  invalidate();
  // The path is complete before the request is sent, so the reply handler has no need of `job`,
  // which may no longer exist by then.
  std::string path = std::string(kOrders) + "/" + std::to_string(orders::id(*job)) + "/" +
                     std::string(common::stage_info(*m_area).start_action);
  m_ctx.server.send("PUT", path, "", {}, m_life.bind([this](const frame::Result& r) {
    // Cleared before the outcome is examined, so a failed request leaves the buttons usable for
    // another try. Failures leave the list as it is; success reloads it to pick up the new status.
    m_busy = false;
    if (r.ok()) {
      m_ctx.ports.dialogs.alert("Час початку виконання успішно зафіксовано!");
      load();
    } else if (r.network_failed()) {
      m_ctx.ports.dialogs.alert("Помилка зв’язку з сервером.");
    } else {
      m_ctx.ports.dialogs.alert("Помилка реєстрації часу початку.");
    }
    invalidate();
  }));
}

// Takes one of two ways. Post-processing needs just a confirmation and one request; print and
// slitting hand over to a registered dialog, which reports back through `done` or `closed`.
void Line::finish() {
  const Json* job = selected();
  if (!job || !m_area || m_busy) return;
  if (*m_area == Stage::post) {
    // Asked before m_busy is set, so declining leaves nothing to undo.
    if (!m_ctx.ports.dialogs.confirm("Ви дійсно бажаєте завершити пост-обробку цього наряду?"))
      return;
    m_busy = true;
    invalidate();
    std::string path =
        std::string(kOrders) + "/" + std::to_string(orders::id(*job)) + "/finish-post";
    m_ctx.server.send("PUT", path, "", {}, m_life.bind([this](const frame::Result& r) {
      m_busy = false;
      if (r.ok()) {
        m_ctx.ports.dialogs.alert("Пост-обробку замовлення завершено та передано на порізку!");
        load();
      } else if (r.network_failed()) {
        m_ctx.ports.dialogs.alert("Помилка зв’язку.");
      } else {
        m_ctx.ports.dialogs.alert("Помилка завершення пост-обробки.");
      }
      invalidate();
    }));
    return;
  }
  // Without a registered dialog the call has no effect; order_view() keeps the button disabled for
  // an area that has no entry.
  auto seam = completions().find(*m_area);
  if (seam == completions().end() || !seam->second.make) return;
  // Copied because the user can switch tabs while the dialog is open, and the closing message must
  // name the stage that was finished, not the one now shown.
  Stage area = *m_area;
  // The job is passed as a reference into m_jobs, so it stays good just until the list is next
  // replaced. The dialog lives in m_completion, and view() draws it after the work order.
  m_completion = seam->second.make(
      m_ctx, *job,
      [this, area](std::vector<LeftoverLabel> labels) {
        m_completion.reset();
        // An empty label list gets a plain message; otherwise the label sheet takes its place.
        if (labels.empty())
          m_ctx.ports.dialogs.alert(area == Stage::print ? "Друк замовлення успішно завершено!"
                                                         : "Порізку замовлення завершено!");
        else
          show_labels(std::move(labels));
        load();
        invalidate();
      },
      [this] {
        m_completion.reset();
        invalidate();
      });
  invalidate();
}

// The order of the tests decides what is shown: an open scanner replaces the whole screen, then a
// missing area leads to the chooser. Past these tests m_area is set, and strip_view(),
// order_view() and print_sections() dereference it without asking again.
ui::Node Line::view() const {
  if (m_scanner) return m_scanner->view();
  if (!m_area) return chooser_view();
  std::vector<std::pair<std::string, std::string>> tabs;
  for (const AreaTexts& a : kAreas) tabs.emplace_back(a.id, a.tab);
  const Json* job = selected();
  return ui::el("div")
      .cls("flex flex-col gap-4 h-full min-h-0")
      .child(ui::el("div")
                 .cls("flex flex-wrap items-center justify-between gap-3")
                 .child(widgets::tabs(tabs, area_texts(*m_area).id,
                                      m_self.bind([](Line& l, const std::string& id) {
                                        // Turns the tab id back into a stage; an id that isn't in
                                        // the table changes nothing.
                                        for (const AreaTexts& a : kAreas)
                                          if (id == a.id) l.choose(a.stage);
                                      })))
                 .child(ui::el("button")
                            .attr("type", "button")
                            .cls("flex items-center gap-2 px-4 py-2 rounded-lg border "
                                 "border-slate-200 bg-white text-sm dark:bg-slate-800 "
                                 "dark:border-slate-700 dark:text-slate-200")
                            .on_click(m_self.bind([](Line& l) { l.load(); }))
                            .child(widgets::icon("refresh", "w-4 h-4"))
                            .child(ui::el("span").text("Оновити"))))
      .child(strip_view())
      .child(job ? order_view(*job)
                 : widgets::empty_state("Оберіть наряд із списку ліворуч для перегляду деталей"))
      .child(m_completion ? m_completion->view() : ui::none())
      .child(m_recipe ? m_recipe->view() : ui::none())
      .child(m_labels.empty() ? ui::none() : labels_view());
}

ui::Node Line::chooser_view() const {
  // Local to this function and unrelated to the Tile values that print_sections() uses. A tile
  // without a stage shows a notice and opens no area.
  struct Tile {
    const char* label;
    std::optional<Stage> stage;
  };
  const Tile tiles[] = {{"ДРУК", Stage::print},
                        {"ПОСТ-ОБРОБКА", Stage::post},
                        {"ПОРІЗКА", Stage::slit},
                        {"ПАКУВАННЯ", std::nullopt}};
  ui::Node grid = ui::el("div").cls("grid grid-cols-2 lg:grid-cols-4 gap-4 mt-6");
  for (const Tile& t : tiles) {
    // Captured by value in the click handler, which runs long after the local `tiles` array is
    // gone.
    auto stage = t.stage;
    grid.child(ui::el("button")
                   .attr("type", "button")
                   .cls("h-32 rounded-2xl border-2 border-slate-200 bg-white text-xl font-bold "
                        "hover:border-blue-500 hover:bg-blue-50 dark:bg-slate-800 "
                        "dark:border-slate-700 dark:text-white")
                   .on_click(m_self.bind([stage](Line& l) {
                     if (stage)
                       l.choose(stage);
                     else
                       l.m_ctx.ports.dialogs.alert(
                           "Інформація\n\nДілянка 'Пакування та маркування' знаходиться у "
                           "стадії розробки.");
                   }))
                   .text(t.label));
  }
  return ui::el("div")
      .cls("flex flex-col p-4")
      .child(ui::el("h2")
                 .cls("text-2xl font-bold text-slate-900 dark:text-white")
                 .text("Оберіть виробничу ділянку"))
      .child(ui::el("p")
                 .cls("mt-1 text-sm text-slate-500")
                 .text("Оберіть необхідний виробничий цех для перегляду та виконання поточних "
                       "нарядів та завдань"))
      .child(std::move(grid))
      .child(ui::el("button")
                 .attr("type", "button")
                 .cls("mt-6 self-start px-4 py-2 rounded-lg border border-slate-300 text-sm "
                      "font-semibold dark:border-slate-600 dark:text-slate-100")
                 .on_click(m_self.bind([](Line& l) {
                   l.m_scanner = std::make_unique<RemoteScanner>(l.m_ctx, [&l] {
                     l.m_scanner.reset();
                     l.invalidate();
                   });
                   l.invalidate();
                 }))
                 .text("📱 Сканер"));
}

// Draws a tile for each job of the area, with the selected one outlined.
ui::Node Line::strip_view() const {
  const AreaTexts& a = area_texts(*m_area);
  ui::Node strip = ui::el("div").cls("flex gap-3 overflow-x-auto pb-2");
  // The loading text appears just while there is nothing to show; during a refresh the existing
  // tiles stay in place and no text replaces them.
  if (m_loading && m_jobs.empty()) {
    strip.child(ui::el("span").cls("text-sm text-slate-500").text("Завантаження..."));
  } else if (m_jobs.empty()) {
    strip.child(ui::el("span").cls("text-sm text-slate-500").text("Немає активних замовлень."));
  }
  for (const Json& j : m_jobs) {
    std::int64_t id = orders::id(j);
    // The badge goes by the presence of a start time, whereas the buttons in order_view() go by
    // the job's status, so these are two separate readings of the job.
    bool started = !orders::start_time(j, *m_area).empty();
    // Compares an optional with a value, which is false when nothing is selected.
    bool chosen = m_selected == id;
    // Empty for an estimate of zero, in which case the tile leaves the element out altogether.
    std::string estimate = tile_estimate_text(orders::estimate_minutes(j, *m_area));
    strip.child(
        ui::el("button")
            .key(std::to_string(id))
            .attr("type", "button")
            .attr("data-job-id", std::to_string(id))
            .attr("aria-pressed", chosen ? "true" : "false")
            .cls("min-w-[14rem] text-left rounded-xl border-2 p-3 bg-white dark:bg-slate-800")
            .cls(chosen ? "border-blue-500" : "border-slate-200 dark:border-slate-700")
            .on_click(m_self.bind([id](Line& l) { l.select(id); }))
            .child(ui::el("div")
                       .cls("flex items-center gap-2 text-xs font-bold")
                       .child(ui::el("span")
                                  .cls(started ? "text-green-700 dark:text-green-400"
                                               : "text-amber-700 dark:text-amber-400")
                                  .text(std::string("[") +
                                        (started ? a.started_badge : a.planned_badge) + "]"))
                       .child(estimate.empty()
                                  ? ui::none()
                                  : ui::el("span").cls("text-slate-500").text(estimate)))
            .child(ui::el("div").cls("font-bold").text(orders::order_number(j)))
            .child(
                ui::el("div").cls("text-xs text-slate-500 truncate").text(orders::client_name(j)))
            .child(ui::el("div").cls("text-sm truncate").text(orders::order_name(j))));
  }
  return ui::el("div")
      .child(ui::el("h3")
                 .cls("text-sm font-semibold text-slate-600 mb-2 dark:text-slate-300")
                 .text("Наряди в роботі (" + std::to_string(m_jobs.size()) + ")"))
      .child(std::move(strip));
}

// Builds the work order of one job. The status must equal the stage's plan status to start and its
// active status to finish; with another status both buttons are disabled. start() and finish()
// don't test the status themselves.
ui::Node Line::order_view(const Json& job) const {
  const common::StageInfo& info = common::stage_info(*m_area);
  std::string status = orders::status(job);
  bool can_start = status == info.plan_status && !m_busy;
  // Post-processing is finished without a dialog, so it needs no registration; the other areas do.
  bool has_dialog = *m_area == Stage::post || completions().count(*m_area) > 0;
  bool can_finish = status == info.active_status && !m_busy && has_dialog;
  // The countdown's colour is chosen by its first symbol: "⏳" gives blue and anything else red.
  // That symbol comes from countdown_text(), so the two must be changed together.
  ui::Node head =
      ui::el("div")
          .cls("flex flex-wrap items-start justify-between gap-3")
          .child(ui::el("div")
                     .child(ui::el("h3")
                                .cls("text-xl font-bold dark:text-white")
                                .text(std::string(area_texts(*m_area).header) + " " +
                                      orders::order_number(job)))
                     .child(ui::el("p")
                                .cls("text-sm text-slate-500")
                                .text("Клієнт: " + orders::client_name(job) +
                                      " | Назва: " + orders::order_name(job))))
          .child(
              ui::el("div")
                  .cls("flex items-center gap-2")
                  .child(m_countdown.empty()
                             ? ui::none()
                             : ui::el("span")
                                   .attr("data-countdown", "")
                                   .cls("px-3 py-1 rounded-full font-mono text-sm font-bold")
                                   .cls(m_countdown.rfind("⏳", 0) == 0 ? "bg-blue-100 text-blue-800"
                                                                       : "bg-red-100 text-red-700")
                                   .text(m_countdown))
                  .child(action_button("Почати роботу", "bg-blue-600 hover:bg-blue-700", can_start,
                                       m_self.bind([](Line& l) { l.start(); })))
                  .child(action_button("Завершити", "bg-green-700 hover:bg-green-800", can_finish,
                                       m_self.bind([](Line& l) { l.finish(); }))));
  ui::Node body = ui::el("div")
                      .cls("flex flex-col gap-4 overflow-y-auto")
                      .child(std::move(head))
                      .child(mockup_section(job));
  // Print gets its card split into separate figures; the other areas show the same card text
  // whole, with its line breaks kept.
  if (*m_area == Stage::print) {
    body.child(print_sections(job));
  } else {
    body.child(section("2. Деталі розрахунку", ui::el("pre")
                                                   .cls("whitespace-pre-wrap font-mono text-xs")
                                                   .text(ui::jtext(job, "orderDetailsText"))));
  }
  return body;
}

// Reads the figures out of the job's card text, so a reworded label there makes its figure show as
// missing here, not as an error.
ui::Node Line::print_sections(const Json& job) const {
  CardFigures f = card_figures(ui::jtext(job, "orderDetailsText"));
  ui::Node tech = ui::el("div")
                      .child(figure("Машина:", orders::print_machine(job).value_or("Omet i-Flex")))
                      .child(figure("Рапорт:", "Z " + or_dash(f.repeat)))
                      .child(figure("Номер штанця:",
                                    f.die_number.empty() ? "Відсутній в розрахунку" : f.die_number))
                      .child(figure("Секцій фарб:", or_dash(f.new_plates) + " шт"))
                      .child(envelope_field());
  ui::Node metres = ui::el("div")
                        .child(figure("Чистий тираж (м):", or_dash(f.net_metres)))
                        .child(figure("Приладка (м):", or_dash(f.setup_metres)))
                        .child(figure("Склейки рулонів (м):", or_dash(f.splices)))
                        .child(figure("ЗАГАЛЬНИЙ МЕТРАЖ:", or_dash(f.total_metres) + " м.п.",
                                      "text-blue-700 text-base"));
  ui::Node mats = ui::el("ul").cls("text-sm flex flex-col gap-1");
  auto list = printing_materials(job);
  // Remembers whether some listed material was replaced, for the single warning after the list.
  bool substituted = false;
  for (const orders::MaterialEntry& m : list) {
    // A substitute's name being present is what marks a replacement. The substitute is then shown
    // in red in place of the original, while the format is still taken from the original name.
    bool sub = !m.substituted_material_name.empty();
    substituted = substituted || sub;
    std::string format = material_format(m.material_name);
    mats.child(
        ui::el("li")
            .child(ui::el("span")
                       .cls_if(sub, "text-red-600 font-semibold")
                       .text("• " + (sub ? m.substituted_material_name : m.material_name)))
            .child(
                format.empty()
                    ? ui::none()
                    : ui::el("span").cls("ml-2 text-xs text-slate-500").text("Format: " + format)));
  }
  if (list.empty())
    mats.child(ui::el("li").cls("text-slate-500").text("Матеріали відсутні в наряді."));
  if (substituted)
    mats.child(ui::el("li").cls("text-red-600 font-bold").text("Увага: Деякі матеріали замінені!"));
  ui::Node scheme = ui::el("div").cls("grid grid-cols-4 gap-2");
  // With print winding 3 and client winding 1, tile 3 is red, tile 1 blue, and 2 and 4 stay grey.
  // A winding outside 1 to 4 lights no tile.
  for (int n = 1; n <= 4; ++n) {
    Tile t = unwinding_tile(n, f);
    scheme.child(ui::el("div")
                     .attr("data-tile", std::to_string(n))
                     .cls("rounded-lg p-3 text-center font-bold text-sm")
                     .cls(t == Tile::print    ? "bg-red-600 text-white"
                          : t == Tile::client ? "bg-blue-600 text-white"
                                              : "bg-slate-100 text-slate-500")
                     .child(ui::el("div").text("№ " + std::to_string(n)))
                     .child(ui::el("div").cls("text-xs").text(t == Tile::print ? "ДРУК 🖍️"
                                                              : t == Tile::client ? "КЛІЄНТ 🏢"
                                                                                  : "РОЗМОТКА")));
  }
  ui::Node orientation =
      ui::el("div")
          .cls("mb-2 text-sm")
          .child(figure("ОРІЄНТАЦІЯ ДЛЯ ДРУКУ:", "№ " + or_dash(f.print_winding)));
  // The client's winding is left out when the card lacks it, while a missing print winding still
  // shows a dash.
  if (!f.client_winding.empty())
    orientation.child(figure("Клієнт очікує кінцевий рулон намотки: ", "№ " + f.client_winding));
  return ui::el("div")
      .cls("grid grid-cols-1 xl:grid-cols-2 gap-4")
      .child(ui::el("div").cls("xl:col-span-2").child(stations_section()))
      .child(section("2. Технічні параметри", std::move(tech)))
      .child(section("3. Розрахунок метражу", std::move(metres)))
      .child(section("5. Матеріали для друку", std::move(mats)))
      .child(section("6. Схема розмотки",
                     ui::el("div").child(std::move(orientation)).child(std::move(scheme))));
}

}  // namespace production
