#pragma once
// Controls both completion dialogs show.

#include <string>

#include "ui/core/handle.hpp"
#include "ui/core/node.hpp"

namespace completion::parts {

// "✕" that takes a row out.
ui::Node remove_button(ui::Callback<> click);
// A number field of running metres (from 0, step 0.1) showing `text`.
ui::Node metres_field(const std::string& label, const std::string& text,
                      ui::Callback<const ui::Event&> typed);
// "Скасувати" and the confirm button, which spins while `sending`.
ui::Node buttons(const std::string& confirm_text, bool sending, bool disabled,
                 ui::Callback<> confirm, ui::Callback<> cancel);

}  // namespace completion::parts
