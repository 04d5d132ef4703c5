#pragma once
// One tab of the directories: what it loads, how it lists, how it edits.
// The workspace owns the state and the requests; a tab only reads the state
// and builds its part of the screen.

#include <memory>
#include <string>
#include <vector>

#include "ui/core/node.hpp"
#include "ui/directories/state.hpp"

namespace directories {

class Tab {
 public:
  virtual ~Tab() = default;
  virtual const char* id() const = 0;
  virtual const char* label() const = 0;
  // The collection listed, saved to and deleted from.
  virtual std::string collection(const State& state) const = 0;
  // The dialog title's noun ("Клієнт"); tabs without a dialog leave it empty.
  virtual const char* noun() const { return ""; }
  // Tabs with a list get the search box, "Додати" and the empty state.
  virtual bool has_list() const { return true; }
  virtual bool can_add() const { return true; }

  virtual Json new_record(const State&) const { return Json::object(); }
  // Fix-ups of a row copied into the dialog.
  virtual void prepare_edit(Json&) const {}
  // The body sent when the dialog is saved.
  virtual Json body(const Form& form, const State&) const { return form.record; }

  virtual ui::Node subtabs(const Desk&) const { return ui::none(); }
  // `rows` are the loaded rows that pass the search, in display order.
  virtual ui::Node table(const Desk& desk, const std::vector<const Json*>& rows) const = 0;
  virtual ui::Node form(const Desk&) const { return ui::none(); }

  // Buttons of the top bar before "Додати".
  virtual ui::Node tools(const Desk&) const { return ui::none(); }
  // Dialogs of the tab's own, over the workspace.
  virtual ui::Node overlay(const Desk&) const { return ui::none(); }
  // The edit dialog's title and save button; empty: the workspace's own.
  virtual std::string dialog_title(const Form&, const State&) const { return {}; }
  virtual std::string save_label(const Form&) const { return {}; }
  // The tab's list was (re)loaded.
  virtual void loaded(const State&) {}
};

// The seven tabs in display order.
std::vector<std::unique_ptr<Tab>> make_tabs();

std::unique_ptr<Tab> make_clients_tab();
std::unique_ptr<Tab> make_dies_tab();
std::unique_ptr<Tab> make_materials_tab();
std::unique_ptr<Tab> make_aniloxes_tab();
std::unique_ptr<Tab> make_employees_tab();
std::unique_ptr<Tab> make_machines_tab();
std::unique_ptr<Tab> make_finance_tab();

}  // namespace directories
