#pragma once
// Small pieces every screen shows: the banner of a screen, badges, tabs and
// segmented buttons, the spinner, the empty state and the failure state.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/core/handle.hpp"
#include "ui/core/node.hpp"
#include "ui/frame/server.hpp"

namespace widgets {

// The icon set of the UI (the frame's; one set for every screen).
ui::Node icon(std::string_view name, std::string_view classes = "w-5 h-5");

// The inline notice of a screen (frame::Banner): role "alert" for an error,
// "status" for a success; nothing when the banner is hidden.
ui::Node banner_view(const frame::Banner& banner);

// A small rounded label; colour classes give its tone
// ("bg-emerald-100 text-emerald-700", ...).
ui::Node badge(std::string text, std::string_view colour_classes);

// One choice among several: `options` are (id, label); choosing calls
// `chosen` with the id. Main tabs are large pills, sub-tabs and segmented
// buttons a lighter row.
enum class TabStyle { main, sub };
ui::Node tabs(const std::vector<std::pair<std::string, std::string>>& options,
              const std::string& current, ui::Callback<const std::string&> chosen,
              TabStyle style = TabStyle::main);

// A spinner with a text under it ("Отримання записів...").
ui::Node spinner(std::string text);
// A list that loaded with nothing in it (or nothing that passes a search).
ui::Node empty_state(std::string title, std::string hint = {});
// A list that could not load: shown in the list's place, so a failure never
// reads as an empty database.
inline constexpr const char* kFailedTitle = "Не вдалося завантажити дані";
ui::Node failure_state(std::string reason);

}  // namespace widgets
