/*
 * Implements the element values that views build: setters change a node in place and return it for
 * chaining, and readers search its short lists from the front. Setting an attribute, property or
 * handler again replaces the earlier one, while classes accumulate and empty children are dropped
 * as they are added. A part is an ordinary element that also carries what is needed to build it
 * again.
 */
#include "ui/core/node.hpp"

namespace ui {

namespace {
struct EventInfo {
  std::string_view name;
  bool bubbles;
};
// Indexed by the numeric value of EventType, so the rows must stay in the order of the enum. A
// missing row would still compile and leave an empty name at the end.
constexpr EventInfo kEvents[kEventTypeCount] = {
    {"click", true},   {"dblclick", true},  {"input", true},       {"change", true},
    {"keydown", true}, {"keyup", true},     {"focus", false},      {"blur", false},
    {"submit", true},  {"dragstart", true}, {"dragover", true},    {"dragleave", true},
    {"drop", true},    {"dragend", true},   {"mouseenter", false}, {"mouseleave", false},
    {"scroll", false},
};
}  // namespace

std::string_view event_name(EventType type) {
  return kEvents[static_cast<int>(type)].name;
}
bool event_bubbles(EventType type) {
  return kEvents[static_cast<int>(type)].bubbles;
}

Node Node::element(std::string tag, bool svg) {
  Node n;
  n.m_kind = Kind::element;
  n.m_svg = svg;
  n.m_tag = std::move(tag);
  return n;
}

Node Node::text_node(std::string text) {
  Node n;
  n.m_kind = Kind::text;
  n.m_text = std::move(text);
  return n;
}

// The pointer refers into the node's own list, so adding another attribute may invalidate it.
const std::string* Node::attr(std::string_view name) const {
  for (const auto& [k, v] : m_attrs)
    if (k == name) return &v;
  return nullptr;
}

const PropValue* Node::prop(std::string_view name) const {
  for (const auto& [k, v] : m_props)
    if (k == name) return &v;
  return nullptr;
}

const Handler* Node::handler(EventType type) const {
  for (const auto& [t, h] : m_handlers)
    if (t == type) return &h;
  return nullptr;
}

Node& Node::cls(std::string_view classes) & {
  if (classes.empty()) return *this;
  if (!m_class.empty()) m_class += ' ';
  m_class += classes;
  return *this;
}

Node& Node::attr(std::string name, std::string value) & {
  for (auto& [k, v] : m_attrs) {
    if (k == name) {
      v = std::move(value);
      return *this;
    }
  }
  m_attrs.emplace_back(std::move(name), std::move(value));
  return *this;
}

Node& Node::prop(std::string name, PropValue value) & {
  for (auto& [k, v] : m_props) {
    if (k == name) {
      v = std::move(value);
      return *this;
    }
  }
  m_props.emplace_back(std::move(name), std::move(value));
  return *this;
}

Node& Node::key(std::string k) & {
  m_key = std::move(k);
  return *this;
}

Node& Node::child(Node n) & {
  if (n.is_empty()) return *this;
  m_children.push_back(std::move(n));
  return *this;
}

Node& Node::children(std::vector<Node> nodes) & {
  // With no children yet the whole vector is taken over, and empty nodes must then be erased to
  // match what child() does one by one below.
  if (m_children.empty()) {
    m_children = std::move(nodes);
    std::erase_if(m_children, [](const Node& n) { return n.is_empty(); });
    return *this;
  }
  m_children.reserve(m_children.size() + nodes.size());
  for (auto& n : nodes) child(std::move(n));
  return *this;
}

Node& Node::text(std::string t) & {
  return child(text_node(std::move(t)));
}

// One handler per event type: a second on_click replaces the first instead of running after it.
Node& Node::set_handler(EventType type, Handler h) {
  for (auto& [t, old] : m_handlers) {
    if (t == type) {
      old = std::move(h);
      return *this;
    }
  }
  m_handlers.emplace_back(type, std::move(h));
  return *this;
}

Node part(const void* id, std::weak_ptr<const void> owner, std::function<Node()> view) {
  Node n = view();
  // A text result is returned without its source, so it cannot be redrawn on its own.
  if (n.is_text()) return n;
  // view is moved only now, after the call above has used it. If its root was already a part, this
  // source takes the place of the inner one.
  n.m_part = std::make_shared<const PartSource>(PartSource{id, std::move(owner), std::move(view)});
  return n;
}

}  // namespace ui
