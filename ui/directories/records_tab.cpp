/*
 * Runs the life of a directory list: it loads the rows, filters and sorts them, draws the part in
 * view and edits one record in a dialog. An accepted answer replaces the rows, raises their
 * version and rebuilds the search texts; the view then works out the visible rows and hands them
 * to the concrete tab's table. The visible lists hold pointers into the rows, so whatever replaces
 * the rows must also raise the version. A successful save or delete loads the list again and does
 * not patch it in place.
 */
#include "ui/directories/records_tab.hpp"

#include <algorithm>

#include "ui/core/text.hpp"
#include "ui/directories/texts.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/states.hpp"

namespace directories {

RecordsTab::RecordsTab(TabContext& ctx) : m_ctx(ctx), m_loader(ctx.server, &ctx.banner) {}

RecordsTab::~RecordsTab() = default;

void RecordsTab::select_subtab(std::string subtab, bool reload) {
  m_subtab = std::move(subtab);
  // The new list may be shorter, so the old scroll position could lie past its end.
  m_viewport.reset();
  if (reload) {
    // Were they kept, a failed load would leave them on screen under the new sub-tab, because
    // body_view() holds on to old rows after a failure.
    m_rows.clear();  // the rows of the other list
    // The cached visible rows point into what was just cleared; the new version keeps them from
    // being used.
    ++m_rows_version;
    m_search_texts.clear();
    load();
  } else
    invalidate();
}

// ---------------------------------------------------------------- loading

void RecordsTab::load() {
  // The path is asked for at the time of the call, so a sub-tab that decides it must be set before
  // loading.
  m_loader.load(collection(),
                m_self.bind([](RecordsTab& t, const Json& answer) { t.take_answer(answer); }));
}

void RecordsTab::take_answer(const Json& answer) {
  // An answer of another shape is reported as a failure before anything is touched, so the last
  // good rows survive it.
  if (!answer.is_array()) return m_loader.fail(frame::kMalformedAnswer);
  // This destroys the old rows and with them the target of every row pointer handed out so far.
  m_rows = answer.get<std::vector<Json>>();
  ++m_rows_version;
  // Tabs may correct the rows here, so it has to come before the search texts are made from them.
  loaded();
  // Lower-cased once here, not for every row on every keystroke.
  m_search_texts.clear();
  m_search_texts.reserve(m_rows.size());
  // Entry i belongs to row i. visible_rows() relies on the two lists having the same order.
  for (const auto& r : m_rows) m_search_texts.push_back(search_text(id(), r));
}

// ---------------------------------------------------------------- saving

const Json* RecordsTab::find_row(const std::string& row_id) const {
  // Ids are compared as text, so a numeric id 3 in the record matches "3". The pointer returned is
  // good until the rows are next replaced.
  for (const auto& r : m_rows)
    if (ui::jtext(r, "id") == row_id) return &r;
  return nullptr;
}

void RecordsTab::open_edit(const Json* row) {
  if (row) {
    // The form edits a copy, so the list keeps showing the stored values until a save succeeds. A
    // null row means a new record.
    Json rec = *row;
    prepare_edit(rec);
    // The id is looked up in the original row because rec may already have been moved from: the
    // order in which arguments are evaluated is not fixed. Having an id is what later makes the
    // save an update instead of a creation.
    m_form = std::make_unique<widgets::FormModel>(std::move(rec), ui::jhas(*row, "id"));
  } else {
    m_form = std::make_unique<widgets::FormModel>(new_record(), false);
  }
  invalidate();
}

void RecordsTab::close_form() {
  m_form.reset();
  invalidate();
}

void RecordsTab::save_form() {
  // A second submit while the first is under way is ignored, so a double click sends one request.
  if (!m_form || m_form->saving) return;
  widgets::FormModel& form = *m_form;
  // A refused field keeps the record as it was; saving it would store
  // something other than what the user sees.
  if (form.has_field_errors()) {
    form.set_save_error(texts::kError + form.first_field_error());
    invalidate();
    return;
  }
  // Taken before the request starts, so typing during the save does not change what is sent.
  Json sent = body();
  bool existing = form.existing;
  std::string path = collection();
  // An existing record goes to its own address, such as /api/Materials/3; a new one goes to the
  // collection itself.
  if (existing) path += "/" + frame::encode(ui::jtext(form.record, "id"));
  // Also disables the submit button at the redraw below.
  form.saving = true;
  form.clear_save_error();
  invalidate();
  // The flag is captured by value because the form may have been closed by the time the answer
  // comes; for the same reason m_form is tested before each use.
  auto done = m_self.bind([existing](RecordsTab& t, const frame::Result& r) {
    if (t.m_form) t.m_form->saving = false;
    if (r.ok()) {
      t.m_ctx.banner.success(existing ? texts::kUpdated : texts::kCreated);
      t.m_form.reset();
      // The list is fetched again, so it shows the record as the server stored it.
      t.load();
      return;
    }
    // The dialog stays open with the input and says why, inside itself.
    std::string why = frame::failure_text(r, r.refused() ? texts::kError : texts::kNetworkError);
    if (t.m_form) t.m_form->set_save_error(why);
    t.invalidate();
  });
  if (existing)
    m_ctx.server.put(path, sent, done);
  else
    m_ctx.server.post(path, sent, done);
}

void RecordsTab::remove(const std::string& row_id) {
  if (!frame::confirm_destructive(m_ctx.ports.dialogs)) return;
  std::string path = collection() + "/" + frame::encode(row_id);
  m_ctx.server.del(path, m_self.bind([](RecordsTab& t, const frame::Result& r) {
    if (r.ok()) {
      t.m_ctx.banner.success(texts::kDeleted);
      // The row stays in the list until this reload, so a failed delete has nothing to put back.
      t.load();
      return;
    }
    // There is no dialog to hold the message here, so it goes to the banner.
    t.m_ctx.banner.error(
        frame::failure_text(r, r.refused() ? texts::kDeleteError : texts::kNetworkError));
    t.invalidate();
  }));
}

// ---------------------------------------------------------------- view

std::vector<const Json*> RecordsTab::visible_rows() const {
  // Everything but the rows and the search text that decides the list: sort key, direction and
  // sub-tab. Sorting by "name" downwards in sub-tab "a" gives name, 1 and a with separators
  // between. The literals are split because "\x1f1" in one piece would be read as a single, longer
  // hex escape.
  std::string key = m_sort.key +
                    (m_sort.descending ? "\x1f"
                                         "1"
                                       : "\x1f"
                                         "0") +
                    '\x1f' + m_subtab;
  std::string needle = lower(m_ctx.search);
  if (m_visible_rows == m_rows_version && m_visible_for == key) {
    // The version is left alone, so a tab that caches its lines against it can keep them.
    if (needle == m_visible_needle) return m_visible;
    // A needle that holds the last one (a letter typed) keeps a part of the
    // rows shown, in their order: only those are searched again.
    if (ui::contains(needle, m_visible_needle)) {
      std::erase_if(m_visible, [&](const Json* rec) {
        // The distance from the first row is the row's index. That holds because m_visible_rows
        // matched above, so the pointers still lead into the present m_rows.
        auto i = static_cast<std::size_t>(rec - m_rows.data());
        // A row without a search text counts as no match, which avoids reading past the end of the
        // list.
        return i >= m_search_texts.size() || !ui::contains(m_search_texts[i], needle);
      });
      m_visible_needle = std::move(needle);
      ++m_visible_version;
      return m_visible;
    }
  }
  // Which rows belong in the list at all, once per list and sub-tab (not
  // per keystroke: it reads each record).
  if (m_listed_rows != m_rows_version || m_listed_subtab != m_subtab) {
    m_listed.assign(m_rows.size(), 0);
    // The result is kept until the rows or the sub-tab change, so listed() must not depend on
    // anything else, the search text included.
    for (std::size_t i = 0; i < m_rows.size(); ++i) m_listed[i] = listed(m_rows[i]) ? 1 : 0;
    m_listed_rows = m_rows_version;
    m_listed_subtab = m_subtab;
  }
  std::vector<const Json*> out;
  out.reserve(m_rows.size());
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const Json& rec = m_rows[i];
    if (!m_listed[i]) continue;
    if (!needle.empty() && (i >= m_search_texts.size() || !ui::contains(m_search_texts[i], needle)))
      continue;
    out.push_back(&rec);
  }
  if (!m_sort.key.empty()) {
    const std::string& key = m_sort.key;
    bool desc = m_sort.descending;
    // Stable, so rows with equal values keep the order in which the server sent them.
    std::stable_sort(out.begin(), out.end(), [&](const Json* a, const Json* b) {
      int c = compare_values(ui::jget(*a, key), ui::jget(*b, key));
      // Swapping the test, instead of reversing the sorted list, keeps equal rows in that order
      // when descending too. Equal values give false both ways, as the sort requires.
      return desc ? c > 0 : c < 0;
    });
  }
  m_visible = out;
  m_visible_for = std::move(key);
  m_visible_needle = std::move(needle);
  m_visible_rows = m_rows_version;
  // Raised with each change to the visible rows, so that lines built from the former ones are not
  // reused.
  ++m_visible_version;
  return out;
}

ui::Node RecordsTab::tools() const {
  ui::Node tools = ui::el("div").cls("flex items-center gap-2");
  if (!has_list()) return tools;
  tools.child(ui::el("input")
                  .attr("type", "search")
                  .attr("placeholder", texts::kSearch)
                  .cls("w-56 px-3 py-2 rounded-xl border border-slate-300 dark:border-slate-600 "
                       "bg-white dark:bg-slate-800 text-sm focus:outline-none focus:ring-2 "
                       "focus:ring-blue-500")
                  .value(m_ctx.search)
                  .on_input(m_self.bind([](RecordsTab& t, const ui::Event& e) {
                    t.m_ctx.search = e.value;
                    // A narrower result may be much shorter than the old scroll position, so the
                    // list starts again at the top.
                    t.m_viewport.reset();
                    // The search box is drawn by tools(), apart from view(), so the redraw is
                    // asked of the whole workspace.
                    ui::request_render(t.m_ctx.workspace);
                  })));
  tools.child(extra_tools());
  if (can_add())
    tools.child(ui::el("button")
                    .attr("type", "button")
                    .cls("px-4 py-2 rounded-xl bg-emerald-700 hover:bg-emerald-800 text-white "
                         "text-sm font-semibold shadow")
                    .on_click(m_self.bind([](RecordsTab& t) { t.open_edit(nullptr); }))
                    .text(texts::kAdd));
  return tools;
}

ui::Node RecordsTab::view() const {
  // The dialog stands beside the section, not in it, because the section clips whatever overflows
  // it.
  return ui::el("div")
      .child(ui::el("section")
                 .cls("rounded-2xl border border-slate-200 dark:border-slate-700 bg-white "
                      "dark:bg-slate-900 shadow-sm overflow-hidden")
                 .child(subtabs())
                 .child(body_view()))
      .child(dialog_view());
}

ui::Node RecordsTab::body_view() const {
  if (!has_list()) {
    if (m_loader.loading()) return widgets::spinner(texts::kLoading);
    if (m_loader.failed()) return widgets::failure_state(m_loader.failure());
    return panel();
  }
  // A failed reload keeps the rows of the last good answer on screen (the
  // banner says why); a list that never loaded shows the failure instead.
  bool keep = m_loader.failed() && !m_rows.empty();
  if (!keep && !m_loader.loaded())
    return widgets::list_area(m_loader, true, ui::none(), {}, texts::kLoading);
  // The rows are not empty merely because the search found nothing: that case, like an empty
  // answer, gets its own message below.
  std::vector<const Json*> rows = visible_rows();
  if (rows.empty()) return widgets::empty_state(texts::kNothingFound, texts::kNothingFoundHint);
  return table(rows);
}

ui::Node RecordsTab::dialog_view() const {
  if (!m_form) return ui::none();
  // A part of its own: typing in the dialog redraws the dialog, never the
  // list behind it.
  return ui::part(m_form.get(), token(), [this] { return dialog_panel(); });
}

ui::Node RecordsTab::dialog_panel() const {
  // Checked again because this part can be redrawn on its own, apart from the test in
  // dialog_view().
  if (!m_form) return ui::none();
  const widgets::FormModel& f = *m_form;
  widgets::Dialog d;
  d.id = std::string("dir-dialog-") + id();
  d.title = dialog_title();
  if (d.title.empty())
    d.title = std::string(f.existing ? texts::kEditTitle : texts::kNewTitle) + " — " + noun();
  d.error = f.save_error();
  d.close = m_self.bind([](RecordsTab& t) { t.close_form(); });
  // Saving hangs on the form's submit event, so Enter in a field works like the save button.
  // Cancel is a plain button and therefore does not submit.
  d.body = ui::el("form")
               .cls("px-6 py-5 space-y-4")
               .on_submit(m_self.bind([](RecordsTab& t) { t.save_form(); }))
               .child(form())
               .child(ui::el("div")
                          .cls("flex justify-end gap-3 pt-4 border-t border-slate-200 "
                               "dark:border-slate-700")
                          .child(ui::el("button")
                                     .attr("type", "button")
                                     .cls("px-4 py-2 rounded-xl border border-slate-300 "
                                          "dark:border-slate-600 text-sm hover:bg-slate-100 "
                                          "dark:hover:bg-slate-800")
                                     .on_click(m_self.bind([](RecordsTab& t) { t.close_form(); }))
                                     .text(texts::kCancel))
                          .child(ui::el("button")
                                     .attr("type", "submit")
                                     .disabled(f.saving)
                                     .cls("px-5 py-2 rounded-xl bg-blue-600 hover:bg-blue-700 "
                                          "text-white text-sm font-semibold shadow "
                                          "disabled:opacity-60")
                                     .text(save_label().empty() ? std::string(texts::kSaveRecord)
                                                                : save_label())));
  return widgets::dialog(std::move(d));
}

std::vector<ui::Node> RecordsTab::actions(const Json& row, bool editable) const {
  // The handlers keep the id, not the row: a reload between drawing and click would leave a
  // reference to a destroyed record.
  std::string row_id = ui::jtext(row, "id");
  std::vector<ui::Node> out;
  if (editable)
    out.push_back(widgets::icon_button(
        texts::kEdit, "edit", "text-blue-600 hover:bg-blue-50 dark:hover:bg-blue-900/30",
        m_self.bind([row_id](RecordsTab& t) { t.open_edit(t.find_row(row_id)); })));
  out.push_back(widgets::icon_button(texts::kDelete, "delete",
                                     "text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30",
                                     m_self.bind([row_id](RecordsTab& t) { t.remove(row_id); })));
  return out;
}

ui::Node RecordsTab::list_table(const std::vector<Column>& columns,
                                const std::vector<const Json*>& rows,
                                const std::function<std::vector<ui::Node>(const Json&)>& cells,
                                bool editable) const {
  return windowed_table(columns, rows.size(), [&](std::size_t i) {
    const Json& r = *rows[i];
    return ui::el("tr")
        .key("row-" + ui::jtext(r, "id"))
        .cls("hover:bg-slate-50 dark:hover:bg-slate-800/60")
        .children(cells(r))
        .child(widgets::actions_cell(actions(r, editable)));
  });
}

ui::Node RecordsTab::windowed_table(const std::vector<Column>& columns, std::size_t total,
                                    const std::function<ui::Node(std::size_t)>& row_at) const {
  widgets::TableParts parts;
  for (const auto& c : columns) parts.heads.push_back({c.title, c.sort_key});
  parts.actions = true;
  parts.actions_title = texts::kActions;
  parts.sort = m_sort;
  parts.sort_by = m_self.bind([](RecordsTab& t, const std::string& key) {
    // Changing the sort also changes the key in visible_rows(), so the next drawing sorts the list
    // again.
    t.m_sort.click(key);
    t.invalidate();
  });
  parts.scrolled = widgets::follow_scroll(m_self, &RecordsTab::m_viewport, total);
  // Only the rows in this slice are built. With 1000 rows and a slice from 40 to 70, row_at runs
  // 30 times, while the total still sets the scroll range.
  parts.slice = m_viewport.slice(total);
  parts.row_height = m_viewport.row_height();
  parts.rows.reserve(parts.slice.last - parts.slice.first);
  for (std::size_t i = parts.slice.first; i < parts.slice.last; ++i)
    parts.rows.push_back(row_at(i));
  return widgets::table_frame(std::move(parts));
}

ui::Node RecordsTab::subtab_row(
    const std::vector<std::pair<std::string, std::string>>& options) const {
  return widgets::tabs(options, m_subtab, m_self.bind([](RecordsTab& t, const std::string& sub) {
    // The tab decides whether its sub-tabs filter the rows already loaded or need a list of their
    // own.
    t.select_subtab(sub, t.subtab_reloads());
  }),
                       widgets::TabStyle::sub);
}

// ---------------------------------------------------------------- shared cells

ui::Node cell(std::string text, std::string_view classes) {
  return widgets::text_cell(std::move(text), classes);
}

ui::Node cell(ui::Node content) {
  return widgets::node_cell(std::move(content));
}

std::string or_dash(std::string text) {
  return text.empty() ? texts::kDash : text;
}

std::string with_unit(const Json& rec, std::string_view key, std::string_view unit) {
  std::string v = ui::jtext(rec, key);
  // The unit brings its own space, so 60 with " мкм" gives "60 мкм". A missing value shows a bare
  // dash, without the unit.
  return v.empty() ? texts::kDash : v + std::string(unit);
}

}  // namespace directories
