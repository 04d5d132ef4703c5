#pragma once
// The directories' screen state and the actions a tab may call from the
// handlers its view builds.

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/core/handle.hpp"
#include "ui/core/json.hpp"
#include "ui/core/ports.hpp"
#include "ui/directories/rules.hpp"

namespace frame {
class Server;
struct WorkspacePorts;
}  // namespace frame

namespace directories {

// The record being edited in the dialog.
struct Form {
  Json record = Json::object();  // the whole record as loaded, plus the changes
  bool existing = false;
  // Number fields as typed, so a half-typed "4." stays on screen while the
  // record already holds the number.
  std::map<std::string, std::string> typed;
  bool new_category = false;  // the category is typed instead of chosen
  bool new_subcategory = false;
  bool saving = false;
};

// The financial constants, kept in machine profile 1.
struct Finance {
  double euro_rate = 40;   // manual euro rate
  double cliche_m2 = 250;  // per m²; stored per cm²
  double electricity = 5;  // per kWh
  bool manual = false;
  Json profile = Json::object();  // the whole profile 1 as last loaded or saved
  std::map<std::string, std::string> typed;
  bool saving = false;
};

struct State {
  std::string tab = "clients";
  std::string die_subtab = "working";    // working | calculated
  std::string machine_subtab = "print";  // print | post | slit
  std::vector<Json> rows;
  std::string rows_owner;  // the list the rows belong to (a tab, dies by sub-tab)
  std::vector<Json> employees;
  std::vector<Json> repeats;
  std::string search;
  std::string sort_key;
  bool sort_descending = false;
  std::set<std::string> expanded;  // material groups, see group_key()
  std::optional<Form> form;
  bool loading = false;
  Rates rates;
  Finance finance;

  EuroSetting euro() const { return {finance.manual, finance.euro_rate}; }
};

// The key of a material group in State::expanded.
inline std::string group_key(const std::string& category, const std::string* sub = nullptr) {
  return sub ? category + '\x1f' + *sub : category;
}

class Desk {
 public:
  virtual ~Desk() = default;
  virtual const State& state() const = 0;
  // The desk as handlers reach it later: made at construction, empty once
  // the desk is gone.
  virtual ui::Handle<Desk> self() const = 0;
  // A change of screen state only (typing, toggling); a render follows.
  virtual void change(std::function<void(State&)> fn) = 0;
  // Opens the dialog on a copy of the row, or on a new record (nullptr).
  virtual void open_edit(const Json* row) = 0;
  virtual void remove(const Json& row) = 0;
  virtual void sort_by(const std::string& key) = 0;
  // Switches the die or machine sub-tab (the die lists reload).
  virtual void select_subtab(const std::string& subtab) = 0;
  virtual void save_constants() = 0;

  // What a tab with requests and dialogs of its own (the dies) works with.
  virtual frame::Server& server() const = 0;
  virtual const frame::WorkspacePorts& ports() const = 0;
  virtual void notify(const std::string& text, bool error) = 0;  // the banner
  virtual void reload() = 0;
  virtual void set_loading(bool on) = 0;
};

}  // namespace directories
