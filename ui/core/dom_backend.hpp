#pragma once
// The DOM as the renderer sees it: an injected interface, so the diff never
// touches a browser directly. Two implementations: ui/web (the browser) and
// ui/core/testing (an in-memory DOM for native tests).

#include <string>
#include <string_view>

#include "ui/core/node.hpp"

namespace ui {

// Receives DOM events from a backend. The renderer is the sink: it looks up
// the current handler of the element at dispatch time.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Called for each element on the event's path that listens for the type,
  // innermost first (the backend does the bubbling, as the DOM does).
  virtual void dispatch(DomRef element, const Event& event) = 0;
};

class DomBackend {
 public:
  virtual ~DomBackend() = default;

  virtual DomRef create_element(std::string_view tag, bool svg) = 0;
  virtual DomRef create_text(std::string_view text) = 0;
  virtual void set_text(DomRef text_node, std::string_view text) = 0;
  virtual void set_attribute(DomRef element, std::string_view name, std::string_view value) = 0;
  virtual void remove_attribute(DomRef element, std::string_view name) = 0;
  // A DOM property; backends skip the write when the current value is equal
  // (so the caret of an input being typed in does not jump).
  virtual void set_property(DomRef element, std::string_view name, const PropValue& value) = 0;
  // Inserts (or moves) child before ref; ref 0 appends.
  virtual void insert_before(DomRef parent, DomRef child, DomRef ref) = 0;
  virtual void remove_child(DomRef parent, DomRef child) = 0;
  // Forget a node removed from the document (frees the backend's handle).
  virtual void release(DomRef node) = 0;
  // Attach the one listener of this element for this event type; called once
  // per element and type. Events reach the sink given to set_sink.
  virtual void listen(DomRef element, EventType type) = 0;
  virtual void set_sink(EventSink* sink) = 0;

  // Focus. focused() is the element that has it (0: none or not ours).
  virtual void focus(DomRef element) = 0;
  virtual DomRef focused() const = 0;
  // Focuses the first focusable element inside container (else container).
  virtual void focus_first(DomRef container) = 0;
  // While on, Tab and Shift+Tab wrap around inside container.
  virtual void trap_focus(DomRef container, bool on) = 0;
};

}  // namespace ui
