#pragma once
// Small pieces the warehouse's screens share: a record's PascalCase keys
// read as text or number, the summary cards over a list and the buttons
// under a form dialog.

#include <string>
#include <string_view>

#include "ui/core/handle.hpp"
#include "ui/core/json.hpp"
#include "ui/core/node.hpp"

namespace warehouse {

// A key read exactly as written: a text, or a number as the browser writes
// it; "" otherwise.
std::string exact(const ui::Json& record, std::string_view key);
// A number under the key exactly as written; 0 otherwise.
double exact_num(const ui::Json& record, std::string_view key);

// The text in capitals (Cyrillic too).
std::string capitals(std::string_view text);

// A figure over a list ("Вартість залишків"); a long value is cut, whole in
// its tooltip.
ui::Node summary_card(const char* label, std::string value);

// The buttons at the foot of a form dialog: one that cancels and the
// form's submit button (disabled while busy).
ui::Node form_buttons(ui::Callback<> cancel, const char* cancel_text, const char* submit_text,
                      std::string_view submit_tone, bool busy = false);

}  // namespace warehouse
