#pragma once
// The application root mounted into #root by ui/web.

#include <memory>

#include "ui/core/component.hpp"
#include "ui/core/ports.hpp"

namespace frame {

std::unique_ptr<ui::Component> make_root(ui::Ports& ports);

}  // namespace frame
