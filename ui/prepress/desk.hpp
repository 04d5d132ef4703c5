/*
 * Declares the desk component and its factory. The fields hold the fetched queue, the search and
 * selection over it and at most one editor; the private methods change them, and the const view()
 * only draws them.
 */
#pragma once
// The prepress workspace (tab "prepress"): the orders still waiting for
// prepress approval, with their deadlines, and the editor of one order.
//
//   frame::register_workspace("prepress", &prepress::make_prepress_workspace);

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/orders/register_rules.hpp"
#include "ui/prepress/editor.hpp"
#include "ui/widgets/table.hpp"

namespace prepress {

std::unique_ptr<ui::Component> make_prepress_workspace(frame::Context& ctx);

class PrepressDesk final : public ui::Component {
 public:
  explicit PrepressDesk(frame::Context& ctx);
  ~PrepressDesk() override;

  ui::Node view() const override;

 private:
  void load();
  void set_search(std::string text);
  void refilter();
  void select(std::int64_t id);
  void open_editor(std::int64_t id);
  void close_editor(bool saved);
  void remove(std::int64_t id);

  ui::Node header_view() const;
  ui::Node table_view() const;
  ui::Node row_view(std::size_t row) const;

  frame::Context& m_ctx;
  std::vector<Json> m_rows;
  // Indexes into m_rows, in the same order; stale as soon as m_rows changes.
  std::vector<std::size_t> m_visible;
  bool m_loading = false;
  std::string m_search;
  std::string m_error;
  std::optional<std::int64_t> m_selected;
  // Null while no editor is open.
  std::unique_ptr<PrepressEditor> m_editor;
  widgets::Viewport m_viewport;

  // Number of the latest load(); answers to earlier ones are ignored.
  unsigned m_load_seq = 0;
  ui::Handle<PrepressDesk> m_self = handle(this);
  // Declared last, so it is destroyed first, before the fields its callbacks use.
  ui::Lifetime m_life;
};

}  // namespace prepress
