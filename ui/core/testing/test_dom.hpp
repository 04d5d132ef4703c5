#pragma once
// An in-memory DOM for native tests: implements DomBackend, bubbles events
// as the browser does, and answers the queries a test reads naturally.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/dom_backend.hpp"

namespace ui::testing {

class TestDom;

// A handle to one node of the test DOM (cheap to copy).
class Element {
 public:
  Element() = default;
  Element(TestDom* dom, DomRef id) : m_dom(dom), m_id(id) {}
  explicit operator bool() const { return m_dom && m_id; }
  DomRef id() const { return m_id; }

  bool is_text() const;
  bool is_svg() const;
  const std::string& tag() const;  // lower-case tag; "#text" for text nodes
  // Text content (all descendant text joined, as textContent).
  std::string text() const;
  std::optional<std::string> attr(std::string_view name) const;
  bool has_attr(std::string_view name) const { return attr(name).has_value(); }
  std::optional<PropValue> prop(std::string_view name) const;
  // The value property (what the user sees in an input), "" when unset.
  std::string value() const;
  bool checked() const;
  bool disabled() const;  // property or attribute
  bool has_class(std::string_view name) const;
  std::vector<Element> children() const;
  Element parent() const;
  bool listens(EventType type) const;

  friend bool operator==(const Element& a, const Element& b) {
    return a.m_dom == b.m_dom && a.m_id == b.m_id;
  }

 private:
  TestDom* m_dom = nullptr;
  DomRef m_id = 0;
};

class TestDom final : public DomBackend {
 public:
  TestDom();
  // The document body's container (mount the app here).
  DomRef root() const { return m_root; }
  Element root_element() { return Element(this, m_root); }

  // ---- DomBackend
  DomRef create_element(std::string_view tag, bool svg) override;
  DomRef create_text(std::string_view text) override;
  void set_text(DomRef node, std::string_view text) override;
  void set_attribute(DomRef element, std::string_view name, std::string_view value) override;
  void remove_attribute(DomRef element, std::string_view name) override;
  void set_property(DomRef element, std::string_view name, const PropValue& value) override;
  void insert_before(DomRef parent, DomRef child, DomRef ref) override;
  void remove_child(DomRef parent, DomRef child) override;
  void release(DomRef node) override;
  void listen(DomRef element, EventType type) override;
  void set_sink(EventSink* sink) override { m_sink = sink; }
  void focus(DomRef element) override;
  DomRef focused() const override;
  void focus_first(DomRef container) override;
  void trap_focus(DomRef container, bool on) override;

  // ---- focus as a user moves it
  Element focused_element() { return Element(this, focused()); }
  // Tab (or Shift+Tab): the next focusable element in document order,
  // wrapping inside the innermost focus trap, as the browser backend does.
  void press_tab(bool backwards = false);
  // Focusable: button, input, select, textarea, a with href, or a tabindex
  // other than -1; not disabled.
  bool focusable(DomRef id) const;

  // ---- queries (over the nodes attached under root(), in document order)
  std::vector<Element> all();
  // Innermost elements whose text content equals text (trimmed).
  std::vector<Element> by_text(std::string_view text);
  // Innermost elements whose text content contains text.
  std::vector<Element> containing_text(std::string_view text);
  std::vector<Element> by_tag(std::string_view tag);
  std::vector<Element> by_attr(std::string_view name, std::string_view value);
  std::vector<Element> by_placeholder(std::string_view placeholder) {
    return by_attr("placeholder", placeholder);
  }
  std::vector<Element> by_title(std::string_view title) { return by_attr("title", title); }
  // role attribute, or the implicit role of a tag (button, link, textbox,
  // checkbox, combobox, dialog, table, row, cell, heading).
  std::vector<Element> by_role(std::string_view role);
  // The control of a <label> whose text equals text: nested, or by `for`=id.
  std::vector<Element> by_label(std::string_view text);
  std::string screen_text();

  // ---- events (bubbling like the DOM; returns the event as handled)
  Event fire(Element target, Event event);
  // click; on a checkbox/radio toggles checked and fires input+change; on a
  // submit button inside a form submits the form when its required controls
  // are filled (as the browser does).
  void click(Element target);
  void dblclick(Element target);
  // Sets the value and fires input.
  void type(Element target, std::string_view text);
  // Sets the value (select, input) and fires input and change.
  void change(Element target, std::string_view value);
  void set_checked(Element target, bool on);
  void key(Element target, std::string_view key);
  void blur(Element target);
  void submit(Element form);
  // dragstart on source (collects its drag data), dragover and drop on target
  // carrying that data, dragend on source.
  void drag_and_drop(Element source, Element target);

  // ---- counters for renderer tests
  std::size_t created_count() const { return m_created; }
  std::size_t live_count() const { return m_nodes.size(); }

 private:
  friend class Element;
  struct NodeData {
    std::string tag;  // "#text" for text
    bool svg = false;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::map<std::string, PropValue, std::less<>> props;
    std::vector<DomRef> children;
    DomRef parent = 0;
    std::set<EventType> listeners;
  };
  NodeData& node(DomRef id);
  const NodeData& node(DomRef id) const;
  void collect(DomRef id, std::vector<Element>& out);
  std::string text_of(DomRef id) const;
  bool is_attached(DomRef id) const;
  std::vector<Element> innermost(std::vector<Element> matches);
  bool form_valid(DomRef form);
  DomRef enclosing(DomRef id, std::string_view tag) const;

  std::map<DomRef, NodeData> m_nodes;
  DomRef m_next = 1;
  DomRef m_root = 0;
  EventSink* m_sink = nullptr;
  std::size_t m_created = 0;
  DomRef m_focused = 0;
  std::vector<DomRef> m_traps;
};

}  // namespace ui::testing
