#pragma once
// Small pieces the warehouse's screens share: the button styles, a record's
// PascalCase keys read as text or number, a tab's heading and the buttons
// under a form dialog.

#include <string>
#include <string_view>

#include "ui/core/handle.hpp"
#include "ui/core/json.hpp"
#include "ui/core/node.hpp"

namespace warehouse {

inline constexpr const char* kButton =
    "flex items-center gap-2 px-3 py-2 rounded-lg text-sm font-semibold disabled:opacity-40 "
    "disabled:cursor-not-allowed";
inline constexpr const char* kPlain =
    "border border-slate-200 bg-white text-slate-700 hover:bg-slate-100 dark:bg-slate-800 "
    "dark:border-slate-700 dark:text-slate-200";

// A key read exactly as written: a text, or a number as the browser writes
// it; "" otherwise.
std::string exact(const ui::Json& record, std::string_view key);
// A number under the key exactly as written; 0 otherwise.
double exact_num(const ui::Json& record, std::string_view key);

// The text in capitals (Cyrillic too).
std::string capitals(std::string_view text);

// A tab's title with its line under it.
ui::Node heading(const std::string& title, const std::string& line);

// The buttons at the foot of a form dialog: one that cancels and the
// form's submit button (disabled while busy).
ui::Node form_buttons(ui::Callback<> cancel, const char* cancel_text, const char* submit_text,
                      std::string_view submit_tone, bool busy = false);

}  // namespace warehouse
