#pragma once
// Pieces the work order's files share.

#include <string>

#include "ui/core/node.hpp"

namespace production::parts {

// A titled white block of the work order ("2. Технічні параметри").
ui::Node section(std::string title, ui::Node body);

}  // namespace production::parts
