#pragma once
// The modal dialog of every screen.
//
//   widgets::Dialog d;
//   d.id = "client";
//   d.title = "Редагувати запис — Клієнт";
//   d.body = form_fields;
//   d.error = m_form->save_error();
//   d.close = m_self.bind([](Clients& c) { c.close_form(); });
//   return widgets::dialog(std::move(d));
//
// Focus moves into the dialog when it opens, Tab stays inside it, and the
// element that opened it gets the focus back when it closes. With a close
// callback the dialog has a close button (✕), and Escape and a click on the
// backdrop close it too; without one it closes only from its own buttons.
// It is labelled by its title. The error area (role "alert") sits inside
// the dialog, above its buttons, so a refused save stays readable there
// until the user acts.

#include <string>

#include "ui/core/handle.hpp"
#include "ui/core/node.hpp"

namespace widgets {

struct Dialog {
  std::string id;  // unique on the page; the title's id derives from it
  std::string title;
  ui::Node body;
  std::string error;
  ui::Callback<> close;             // empty: no close button, no Escape, no backdrop
  std::string width = "max-w-2xl";  // panel width class
};

ui::Node dialog(Dialog d);

// The error area of a dialog on its own (a dialog built by hand).
ui::Node dialog_error(const std::string& text);

}  // namespace widgets
