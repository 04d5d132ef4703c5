#pragma once
// The element tree: plain values built by a view, diffed by the renderer.
//
//   ui::el("button").cls("px-3 py-2").attr("title", "Оновити")
//       .on_click([this] { reload(); })
//       .child(ui::text("Зберегти"))
//
// Setters come in two forms (on an lvalue and on a temporary) so that a chain
// built inline moves instead of copying the subtree.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ui {

using DomRef = std::uint32_t;  // a node of a DomBackend; 0 is "no node"

enum class EventType : std::uint8_t {
  click,
  dblclick,
  input,
  change,
  keydown,
  keyup,
  focus,
  blur,
  submit,
  dragstart,
  dragover,
  dragleave,
  drop,
  dragend,
  mouseenter,
  mouseleave,
  scroll,
};
inline constexpr int kEventTypeCount = 17;

// The DOM event name ("click", "dragover", ...).
std::string_view event_name(EventType type);
bool event_bubbles(EventType type);

// What a handler learns about an event. The backend fills it from the DOM
// event. Backends always prevent the default action of submit, dragover and
// drop (a form never reloads the page; a drop target accepts drops); other
// events are prevented only when a handler calls prevent_default().
struct Event {
  Event() = default;
  explicit Event(EventType t) : type(t) {}

  EventType type = EventType::click;
  std::string value;     // target's value (input, select, textarea)
  bool checked = false;  // target's checked (checkbox, radio)
  std::string key;       // keydown/keyup: KeyboardEvent.key ("Enter", "a")
  bool shift = false, ctrl = false, alt = false, meta = false;
  std::string drag_data;     // drop/dragover: dataTransfer "text/plain"
  double scroll_top = 0;     // scroll: the element's scrollTop (px)
  double client_height = 0;  // scroll: the element's clientHeight (px)

  void prevent_default() const { m_prevent_default = true; }
  void stop_propagation() const { m_stop_propagation = true; }
  // dragstart: what the dragged item carries ("text/plain").
  void set_drag_data(std::string data) const { m_set_drag_data = std::move(data); }

  bool default_prevented() const { return m_prevent_default; }
  bool propagation_stopped() const { return m_stop_propagation; }
  const std::string& drag_data_set() const { return m_set_drag_data; }

  mutable bool m_prevent_default = false;
  mutable bool m_stop_propagation = false;
  mutable std::string m_set_drag_data;
};

using Handler = std::function<void(const Event&)>;

// A DOM property value: strings for value, booleans for checked/disabled/
// selected, numbers for things like selectedIndex.
using PropValue = std::variant<std::string, bool, double>;

class Renderer;
class Node;

// Where a part (see ui::part) comes from: what asks for its redraw, whose
// lifetime it depends on, and how to build it again.
struct PartSource {
  const void* id = nullptr;
  std::weak_ptr<const void> owner;
  std::function<Node()> view;
};

class Node {
 public:
  enum class Kind : std::uint8_t { element, text };

  Node() = default;  // an empty text node
  static Node element(std::string tag, bool svg = false);
  static Node text_node(std::string text);

  // --- reading (renderer, tests) ---
  Kind kind() const { return m_kind; }
  bool is_text() const { return m_kind == Kind::text; }
  bool is_svg() const { return m_svg; }
  const std::string& tag() const { return m_tag; }
  const std::string& text() const { return m_text; }  // text node's text
  const std::string& key() const { return m_key; }
  const std::string& class_name() const { return m_class; }
  const std::vector<std::pair<std::string, std::string>>& attributes() const { return m_attrs; }
  const std::vector<std::pair<std::string, PropValue>>& properties() const { return m_props; }
  const std::vector<Node>& children() const { return m_children; }
  std::vector<Node>& children() { return m_children; }
  const std::string* attr(std::string_view name) const;
  const PropValue* prop(std::string_view name) const;
  const Handler* handler(EventType type) const;
  const std::vector<std::pair<EventType, Handler>>& handlers() const { return m_handlers; }

  // --- building ---
  // Appends space-separated classes.
  Node& cls(std::string_view classes) &;
  Node&& cls(std::string_view classes) && { return std::move(cls(classes)); }
  // Classes added only when `on` holds.
  Node& cls_if(bool on, std::string_view classes) & { return on ? cls(classes) : *this; }
  Node&& cls_if(bool on, std::string_view classes) && { return std::move(cls_if(on, classes)); }
  // Sets (or replaces) an attribute.
  Node& attr(std::string name, std::string value) &;
  Node&& attr(std::string name, std::string value) && {
    return std::move(attr(std::move(name), std::move(value)));
  }
  // Boolean attribute: present (empty value) when on, absent otherwise.
  Node& flag(std::string name, bool on) & { return on ? attr(std::move(name), "") : *this; }
  Node&& flag(std::string name, bool on) && { return std::move(flag(std::move(name), on)); }
  Node& id(std::string value) & { return attr("id", std::move(value)); }
  Node&& id(std::string value) && { return std::move(id(std::move(value))); }
  Node& style(std::string value) & { return attr("style", std::move(value)); }
  Node&& style(std::string value) && { return std::move(style(std::move(value))); }
  Node& title(std::string value) & { return attr("title", std::move(value)); }
  Node&& title(std::string value) && { return std::move(title(std::move(value))); }
  // Sets a DOM property (not an attribute): value, checked, disabled, selected.
  Node& prop(std::string name, PropValue value) &;
  Node&& prop(std::string name, PropValue value) && {
    return std::move(prop(std::move(name), std::move(value)));
  }
  Node& value(std::string v) & { return prop("value", std::move(v)); }
  Node&& value(std::string v) && { return std::move(value(std::move(v))); }
  Node& checked(bool on) & { return prop("checked", on); }
  Node&& checked(bool on) && { return std::move(checked(on)); }
  Node& disabled(bool on) & { return prop("disabled", on); }
  Node&& disabled(bool on) && { return std::move(disabled(on)); }
  Node& selected(bool on) & { return prop("selected", on); }
  Node&& selected(bool on) && { return std::move(selected(on)); }
  // Identity of a list item among its siblings (kept across reorders).
  Node& key(std::string k) &;
  Node&& key(std::string k) && { return std::move(key(std::move(k))); }
  // Children; a default-constructed (empty) Node given to child() is skipped,
  // so `cond ? el(...) : ui::Node{}` reads naturally.
  Node& child(Node n) &;
  Node&& child(Node n) && { return std::move(child(std::move(n))); }
  Node& children(std::vector<Node> nodes) &;
  Node&& children(std::vector<Node> nodes) && { return std::move(children(std::move(nodes))); }
  // Appends a text child.
  Node& text(std::string t) &;
  Node&& text(std::string t) && { return std::move(text(std::move(t))); }
  // Runs fn(*this) when cond holds: .when(busy, [](ui::Node& n){ n.cls("opacity-50"); })
  template <class F>
  Node& when(bool cond, F&& fn) & {
    if (cond) fn(*this);
    return *this;
  }
  template <class F>
  Node&& when(bool cond, F&& fn) && {
    return std::move(when(cond, std::forward<F>(fn)));
  }

  // Event handlers; each accepts a callable taking `const ui::Event&` or nothing.
  template <class F>
  Node& on(EventType type, F&& fn) & {
    return set_handler(type, adapt(std::forward<F>(fn)));
  }
  template <class F>
  Node&& on(EventType type, F&& fn) && {
    return std::move(on(type, std::forward<F>(fn)));
  }
#define TEVARO_UI_NODE_EVENT(NAME, TYPE)                        \
  template <class F>                                            \
  Node& NAME(F&& fn)& {                                         \
    return on(EventType::TYPE, std::forward<F>(fn));            \
  }                                                             \
  template <class F>                                            \
  Node&& NAME(F&& fn)&& {                                       \
    return std::move(on(EventType::TYPE, std::forward<F>(fn))); \
  }
  TEVARO_UI_NODE_EVENT(on_click, click)
  TEVARO_UI_NODE_EVENT(on_dblclick, dblclick)
  TEVARO_UI_NODE_EVENT(on_input, input)
  TEVARO_UI_NODE_EVENT(on_change, change)
  TEVARO_UI_NODE_EVENT(on_keydown, keydown)
  TEVARO_UI_NODE_EVENT(on_keyup, keyup)
  TEVARO_UI_NODE_EVENT(on_focus, focus)
  TEVARO_UI_NODE_EVENT(on_blur, blur)
  TEVARO_UI_NODE_EVENT(on_submit, submit)
  TEVARO_UI_NODE_EVENT(on_dragstart, dragstart)
  TEVARO_UI_NODE_EVENT(on_dragover, dragover)
  TEVARO_UI_NODE_EVENT(on_dragleave, dragleave)
  TEVARO_UI_NODE_EVENT(on_drop, drop)
  TEVARO_UI_NODE_EVENT(on_dragend, dragend)
  TEVARO_UI_NODE_EVENT(on_mouseenter, mouseenter)
  TEVARO_UI_NODE_EVENT(on_mouseleave, mouseleave)
  TEVARO_UI_NODE_EVENT(on_scroll, scroll)
#undef TEVARO_UI_NODE_EVENT

  // A modal region (a dialog): when it appears, focus moves to its first
  // focusable element and Tab stays inside it; when it goes, focus returns
  // to the element that had it before.
  Node& modal() & {
    m_modal = true;
    return *this;
  }
  Node&& modal() && {
    return std::move(modal());
  }
  bool is_modal() const {
    return m_modal;
  }
  // Takes the focus when it first appears (a form's first field).
  Node& autofocus() & {
    m_autofocus = true;
    return *this;
  }
  Node&& autofocus() && {
    return std::move(autofocus());
  }
  bool is_autofocus() const {
    return m_autofocus;
  }

  // Its keyed children are rows of one kind (a window over a list): a row
  // whose key left is patched into a row whose key came, instead of being
  // removed while another one is built. A search that changes every row of
  // the window then writes texts instead of replacing subtrees. Only for
  // children without state of their own in the DOM (focus, a typed value).
  Node& reuse_rows() & {
    m_reuse_rows = true;
    return *this;
  }
  Node&& reuse_rows() && {
    return std::move(reuse_rows());
  }
  bool reuses_rows() const {
    return m_reuse_rows;
  }
  // The part this element is the root of (nullptr: none).
  const void* part_id() const {
    return m_part ? m_part->id : nullptr;
  }

  // An empty text node ("nothing here"): skipped by child().
  bool is_empty() const {
    return m_kind == Kind::text && m_text.empty() && m_tag.empty();
  }

 private:
  friend class Renderer;
  friend Node part(const void* id, std::weak_ptr<const void> owner, std::function<Node()> view);

  template <class F>
  static Handler adapt(F&& fn) {
    if constexpr (std::is_invocable_v<F&, const Event&>) {
      return Handler(std::forward<F>(fn));
    } else {
      return [f = std::forward<F>(fn)](const Event&) mutable { f(); };
    }
  }
  Node& set_handler(EventType type, Handler h);

  Kind m_kind = Kind::text;
  bool m_svg = false;
  bool m_modal = false;
  bool m_autofocus = false;
  bool m_reuse_rows = false;
  std::string m_tag;
  std::string m_text;
  std::string m_key;
  std::string m_class;
  std::vector<std::pair<std::string, std::string>> m_attrs;
  std::vector<std::pair<std::string, PropValue>> m_props;
  std::vector<std::pair<EventType, Handler>> m_handlers;
  std::vector<Node> m_children;
  DomRef m_dom = 0;                          // set by the renderer on the tree it keeps
  std::uint32_t m_listened = 0;              // renderer: event types listened on m_dom
  DomRef m_opener = 0;                       // renderer: what had the focus before a modal
  std::shared_ptr<const PartSource> m_part;  // set on the root of a part
};

// An HTML element.
inline Node el(std::string tag) {
  return Node::element(std::move(tag), false);
}
// An SVG element (created in the SVG namespace): svg, path, circle, text...
inline Node svg(std::string tag) {
  return Node::element(std::move(tag), true);
}
// A text node; shown as text, never parsed as markup.
inline Node text(std::string t) {
  return Node::text_node(std::move(t));
}
// Nothing (skipped by Node::child).
inline Node none() {
  return Node{};
}

// A subtree that redraws on its own. `view` builds it now; afterwards
// ui::request_render(id) redraws just this subtree (in the next frame, while
// `owner` lives) instead of the whole tree. A parent that redraws builds it
// anew with everything else. Everything the subtree shows must come from
// state that asks for its redraw through `id` (or through a parent); a
// change elsewhere redraws a parent. Only an element can be a part (a view
// that gives nothing, or a text, is drawn as it is).
Node part(const void* id, std::weak_ptr<const void> owner, std::function<Node()> view);

}  // namespace ui
