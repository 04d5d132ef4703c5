#pragma once
// The ink recipe dialog: loads a Pantone ink's stored recipe by name, lets
// the user weigh, fit and scale its base inks, and books the mix into stock
// with one request, so a mix is never half booked.
//
//   auto dialog = std::make_unique<inks::RecipeDialog>(ctx, "Pantone 485 C", on_mixed, on_closed);
//
// `mixed` gets the ink's name after a successful mix, then `closed` runs;
// `closed` alone runs when the user cancels. Either may destroy the dialog.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/inks/recipe.hpp"

namespace inks {

class RecipeDialog : public ui::Component {
 public:
  RecipeDialog(frame::Context& ctx, std::string initial_name,
               std::function<void(std::string)> mixed, std::function<void()> closed);
  ui::Node view() const override;

 private:
  struct Row {
    Portion value;
    std::string typed;  // the grams field as typed
  };

  void load_inks();
  void load_recipe(const std::string& name);
  void leave_name();
  void ask_recipe(std::string name, bool variant, int generation);
  void take_recipe(const std::string& name, std::vector<Portion> rows);
  void add_row();
  void remove_row(std::size_t i);
  void choose_ink(std::size_t i, const std::string& value);
  void type_grams(std::size_t i, const std::string& text);
  void fit(std::size_t i);
  void scale();
  void mix();
  void finish(const std::string& name);
  void cancel();

  std::vector<Portion> components() const;
  void set_components(const std::vector<Portion>& rows);
  ui::Node row_view(std::size_t i) const;

  frame::Context& m_ctx;
  std::function<void(std::string)> m_mixed;
  std::function<void()> m_closed;
  std::string m_name;
  std::vector<BaseInk> m_inks;
  std::vector<Row> m_rows;
  Reference m_reference;
  std::string m_target;
  std::string m_error;
  bool m_loading_inks = false;
  bool m_mixing = false;
  int m_recipe_generation = 0;  // a newer load makes older answers stale
  std::string m_loaded_name;    // what the last load asked for, or the name it matched
  ui::Handle<RecipeDialog> m_self = handle(this);
};

// Makes the dialog the one that prepress and the shop floor open.
void register_recipe_dialog();

}  // namespace inks
