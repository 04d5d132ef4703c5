#pragma once
// The frame's line icons: small inline SVG drawings on a 24 x 24 grid,
// stroked in the current text colour.

#include <string_view>

#include "ui/core/node.hpp"

namespace frame {

// An icon by name (a tab id, or one of: refresh, bell, sun, moon, logout,
// activity, shield, collapse, expand, close, lock, key, user, spinner,
// alert, trend, edit, delete, plus, eye); an unknown name draws a circle. The
// one icon set of the UI: the screen kit (ui/widgets) draws with it too.
ui::Node icon(std::string_view name, std::string_view classes = "w-5 h-5");

}  // namespace frame
