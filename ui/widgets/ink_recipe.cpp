/*
 * Keeps the registered seam in one function-local static and hands out its address only once
 * `make` is set.
 */
#include "ui/widgets/ink_recipe.hpp"

namespace widgets {
namespace {
InkRecipeSeam& registered() {
  static InkRecipeSeam seam;
  return seam;
}
}  // namespace

void set_ink_recipe(InkRecipeSeam seam) {
  registered() = std::move(seam);
}

const InkRecipeSeam* ink_recipe() {
  return registered().make ? &registered() : nullptr;
}

}  // namespace widgets
