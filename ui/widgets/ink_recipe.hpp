#pragma once
// The ink recipe dialog is one component that prepress and the shop floor
// both open; the inks room registers it at start-up. Until it has, callers
// keep their button and say that recipes are not available yet.
//
//   if (const auto* seam = widgets::ink_recipe())
//     m_recipe = seam->make(ctx, station.ink, on_mixed, on_closed);

#include <functional>
#include <memory>
#include <string>

#include "ui/core/component.hpp"
#include "ui/frame/workspace.hpp"

namespace widgets {

struct InkRecipeSeam {
  // `initial_name` is empty when the caller has none (prepress); `mixed`
  // receives the mixed ink's name, `closed` runs when the user leaves.
  std::function<std::unique_ptr<ui::Component>(frame::Context& ctx, std::string initial_name,
                                               std::function<void(std::string mixed)> mixed,
                                               std::function<void()> closed)>
      make;
};

void set_ink_recipe(InkRecipeSeam seam);
// Null until the dialog is registered.
const InkRecipeSeam* ink_recipe();

inline constexpr const char* kInkRecipeUnavailable = "Рецептури фарб ще недоступні";

}  // namespace widgets
