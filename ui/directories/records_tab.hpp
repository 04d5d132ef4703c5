#pragma once
// One tab of the directories, as a component that owns its own state: the
// rows it loaded, its search, sort and scroll window, the record in its
// dialog and its requests. The workspace makes the tab when the user opens
// it and destroys it when the user leaves it.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/json.hpp"
#include "ui/directories/rules.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/loader.hpp"
#include "ui/widgets/table.hpp"

namespace directories {

// Plant-wide values the tabs read: exchange rates and the euro setting of
// the financial constants. Owned by the workspace.
struct Plant {
  Rates rates;
  EuroSetting euro;
};

// What the workspace lends to its tabs (it outlives every tab).
struct TabContext {
  frame::WorkspacePorts ports;
  frame::Server& server;
  frame::Banner& banner;
  Plant& plant;
  // The search of the top bar: one text for every tab, as the user typed it.
  std::string& search;
  // The financial constants were read or saved (profile 1 as it now is).
  std::function<void(const Json& profile)> constants_changed;
  // The workspace's part (ui::part): redrawn when the shared search changes,
  // which the top bar shows outside the tab.
  const void* workspace = nullptr;
};

class RecordsTab : public ui::Component {
 public:
  explicit RecordsTab(TabContext& ctx);
  ~RecordsTab() override;

  virtual const char* id() const = 0;
  // Loads the tab's list (the workspace calls it once the tab exists, and
  // again when the user picks the open tab). The rows shown stay until the
  // answer replaces them; a failed reload keeps them and says why.
  void load();

  // The search box and "Додати" of the top bar (nothing for tabs without a list).
  ui::Node tools() const;
  // Sub-tabs, the list in its states, and the dialog.
  ui::Node view() const override;

  bool dialog_open() const { return m_form != nullptr; }

 protected:
  // ---- what a tab says about itself
  virtual std::string collection() const = 0;
  virtual const char* noun() const { return ""; }
  virtual bool has_list() const { return true; }
  virtual bool can_add() const { return true; }
  virtual Json new_record() const { return Json::object(); }
  virtual void prepare_edit(Json&) const {}
  virtual Json body() const { return m_form->record; }
  virtual ui::Node subtabs() const { return ui::none(); }
  // `rows`: the loaded rows that pass the search, in display order.
  virtual ui::Node table(const std::vector<const Json*>& rows) const = 0;
  virtual ui::Node form() const { return ui::none(); }
  // The answer of the list is in m_rows; companion lists go through
  // m_loader.also(...).
  virtual void loaded() {}
  // The list's answer (a JSON array for a list tab; the constants take an
  // object instead).
  virtual void take_answer(const Json& answer);
  // Whether a loaded row belongs in the list whatever the search says.
  virtual bool listed(const Json& rec) const { return listed_in(id(), rec); }
  // The body when the tab has no list (the constants form).
  virtual ui::Node panel() const { return ui::none(); }
  // A change of sub-tab: a tab that lists another collection reloads.
  void select_subtab(std::string subtab, bool reload);
  virtual bool subtab_reloads() const { return false; }

  // ---- pieces a tab draws with
  struct Column {
    std::string title;
    std::string sort_key;  // empty: not sortable
  };
  // The windowed list with the sticky action column; `cells` builds the
  // cells of a row that is in the window.
  ui::Node list_table(const std::vector<Column>& columns, const std::vector<const Json*>& rows,
                      const std::function<std::vector<ui::Node>(const Json&)>& cells,
                      bool editable = true) const;
  // Any list of `total` rows of one height through the same window:
  // `row_at(i)` builds row i (keyed) only while it is in the window.
  ui::Node windowed_table(const std::vector<Column>& columns, std::size_t total,
                          const std::function<ui::Node(std::size_t)>& row_at) const;
  // Changes whenever the rows the tab shows (search, sort, sub-tab, a new
  // list) are worked out again: a tab that derives more from them (groups)
  // keeps its result while this stays.
  unsigned shown_rows_version() const { return m_visible_version; }
  // The buttons of a row's action cell: edit (when editable) and delete.
  virtual std::vector<ui::Node> actions(const Json& row, bool editable) const;
  // Buttons of the top bar before "Додати".
  virtual ui::Node extra_tools() const { return ui::none(); }
  // The dialog's title and save button; empty: "Редагувати запис — <noun>"
  // and the usual save text.
  virtual std::string dialog_title() const { return {}; }
  virtual std::string save_label() const { return {}; }
  void open_edit(const Json* row);
  void remove(const std::string& id);
  ui::Node subtab_row(const std::vector<std::pair<std::string, std::string>>& options) const;

  // Changes of the dialog's record from a handler of a tab: the dialog
  // redraws, the list behind it does not.
  template <class F>
  auto on_form(F fn) const {
    return m_self.bind([fn = std::move(fn)](RecordsTab& t, auto&&... args) mutable {
      if (!t.m_form) return;
      fn(*t.m_form, std::forward<decltype(args)>(args)...);
      ui::request_render(t.m_form.get());
    });
  }

  TabContext& m_ctx;
  std::vector<Json> m_rows;
  std::string m_subtab;
  widgets::SortState m_sort;
  std::unique_ptr<widgets::FormModel> m_form;
  widgets::Loader m_loader;

 private:
  std::vector<const Json*> visible_rows() const;
  std::vector<std::string> m_search_texts;  // search_text() of each row, made at load
  // The rows in display order, kept while the rows, search, sort and
  // sub-tab stay the same: a redraw for anything else (the clock, a
  // dialog, a typed field) does not filter and sort 10 000 rows again.
  mutable std::vector<const Json*> m_visible;
  mutable std::string m_visible_for;     // the sort and sub-tab they are for
  mutable std::string m_visible_needle;  // and the search, lower-cased
  mutable unsigned m_visible_rows = 0;
  mutable unsigned m_visible_version = 0;
  mutable std::vector<char> m_listed;  // listed() of each row
  mutable unsigned m_listed_rows = 0;
  mutable std::string m_listed_subtab;
  unsigned m_rows_version = 1;
  ui::Node body_view() const;
  ui::Node dialog_view() const;
  ui::Node dialog_panel() const;
  const Json* find_row(const std::string& id) const;
  void save_form();
  void close_form();

  mutable widgets::Viewport m_viewport;
  ui::Handle<RecordsTab> m_self = handle(this);
};

// Cells and texts the tabs share.
ui::Node cell(std::string text, std::string_view classes = "");
ui::Node cell(ui::Node content);
std::string or_dash(std::string text);
// A value with its unit, or "—" when the key is missing or empty.
std::string with_unit(const Json& rec, std::string_view key, std::string_view unit);

// The tabs in display order: (id, label), and the tab of an id.
const std::vector<std::pair<std::string, std::string>>& tab_list();
std::unique_ptr<RecordsTab> make_tab(const std::string& id, TabContext& ctx);

std::unique_ptr<RecordsTab> make_clients_tab(TabContext& ctx);
std::unique_ptr<RecordsTab> make_dies_tab(TabContext& ctx);
std::unique_ptr<RecordsTab> make_materials_tab(TabContext& ctx);
std::unique_ptr<RecordsTab> make_aniloxes_tab(TabContext& ctx);
std::unique_ptr<RecordsTab> make_employees_tab(TabContext& ctx);
std::unique_ptr<RecordsTab> make_machines_tab(TabContext& ctx);
std::unique_ptr<RecordsTab> make_finance_tab(TabContext& ctx);

}  // namespace directories
