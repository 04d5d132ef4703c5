#pragma once
// The browser DOM behind ui::DomBackend. Nodes live in a JavaScript table
// indexed by DomRef; each element gets one listener per event type that
// calls back into C++ with the element's id.

#include <string_view>

#include "ui/core/dom_backend.hpp"

namespace web {

class WebDom final : public ui::DomBackend {
 public:
  WebDom();
  ~WebDom() override;
  // The element with this id in the page (0 when absent).
  ui::DomRef adopt_by_id(std::string_view id);

  ui::DomRef create_element(std::string_view tag, bool svg) override;
  ui::DomRef create_text(std::string_view text) override;
  void set_text(ui::DomRef node, std::string_view text) override;
  void set_attribute(ui::DomRef element, std::string_view name, std::string_view value) override;
  void remove_attribute(ui::DomRef element, std::string_view name) override;
  void set_property(ui::DomRef element, std::string_view name, const ui::PropValue& value) override;
  void insert_before(ui::DomRef parent, ui::DomRef child, ui::DomRef ref) override;
  void remove_child(ui::DomRef parent, ui::DomRef child) override;
  void release(ui::DomRef node) override;
  void listen(ui::DomRef element, ui::EventType type) override;
  void set_sink(ui::EventSink* sink) override;
  void focus(ui::DomRef element) override;
  ui::DomRef focused() const override;
  void focus_first(ui::DomRef container) override;
  void trap_focus(ui::DomRef container, bool on) override;
};

}  // namespace web
