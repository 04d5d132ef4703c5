#include "ui/core/renderer.hpp"

#include <string>
#include <unordered_map>

namespace ui {

namespace {

bool same_node(const Node& a, const Node& b) {
  if (a.kind() != b.kind()) return false;
  if (a.is_text()) return true;
  return a.tag() == b.tag() && a.is_svg() == b.is_svg() && a.key() == b.key();
}

bool any_key(const std::vector<Node>& nodes) {
  for (const auto& n : nodes)
    if (!n.key().empty()) return true;
  return false;
}

PropValue cleared(const PropValue& v) {
  if (std::holds_alternative<bool>(v)) return false;
  if (std::holds_alternative<double>(v)) return 0.0;
  return std::string();
}

// Properties the user changes in the DOM itself: always written, the
// backend skips an equal value, so the screen follows the state.
bool live_property(const std::string& name) {
  return name == "value" || name == "checked";
}

std::uint32_t bit(EventType t) {
  return 1u << static_cast<unsigned>(t);
}

}  // namespace

Renderer::Renderer(DomBackend& dom, DomRef container) : m_dom(dom), m_container(container) {
  m_dom.set_sink(this);
}

Renderer::~Renderer() {
  m_dom.set_sink(nullptr);
}

DomRef Renderer::root() const {
  return m_tree ? m_tree->m_dom : 0;
}

void Renderer::render(Node tree) {
  // The kept tree lives on the heap and is never resized after the patch,
  // so the node pointers kept for dispatch stay valid until the next render.
  auto next = std::make_unique<Node>(std::move(tree));
  if (!m_tree) {
    DomRef dom = create(*next);
    m_dom.insert_before(m_container, dom, 0);
  } else if (same_node(*m_tree, *next)) {
    patch(*m_tree, *next);
  } else {
    DomRef dom = create(*next);
    m_dom.insert_before(m_container, dom, m_tree->m_dom);
    m_dom.remove_child(m_container, m_tree->m_dom);
    forget(*m_tree);
  }
  m_tree = std::move(next);
}

DomRef Renderer::create(Node& node) {
  ++m_stats.created;
  if (node.is_text()) {
    node.m_dom = m_dom.create_text(node.m_text);
    return node.m_dom;
  }
  DomRef dom = m_dom.create_element(node.m_tag, node.m_svg);
  node.m_dom = dom;
  for (const auto& [name, value] : node.m_attrs) {
    m_dom.set_attribute(dom, name, value);
    ++m_stats.attribute_writes;
  }
  if (!node.m_class.empty()) {
    m_dom.set_attribute(dom, "class", node.m_class);
    ++m_stats.attribute_writes;
  }
  for (auto& kid : node.m_children) m_dom.insert_before(dom, create(kid), 0);
  // After the children: a select's value needs its options in place.
  apply_props(nullptr, node);
  apply_listeners(nullptr, node);
  // Only elements with handlers can receive an event; keeping the others out
  // of the map saves a write per element on every render.
  if (!node.m_handlers.empty()) m_elements[dom] = &node;
  return dom;
}

void Renderer::patch(Node& old_node, Node& new_node) {
  new_node.m_dom = old_node.m_dom;
  if (new_node.is_text()) {
    if (old_node.m_text != new_node.m_text) {
      m_dom.set_text(new_node.m_dom, new_node.m_text);
      ++m_stats.text_writes;
    }
    return;
  }
  patch_element(old_node, new_node);
}

void Renderer::patch_element(Node& old_node, Node& new_node) {
  DomRef dom = new_node.m_dom;
  for (const auto& [name, value] : old_node.m_attrs) {
    if (!new_node.attr(name)) {
      m_dom.remove_attribute(dom, name);
      ++m_stats.attribute_writes;
    }
  }
  for (const auto& [name, value] : new_node.m_attrs) {
    const std::string* before = old_node.attr(name);
    if (!before || *before != value) {
      m_dom.set_attribute(dom, name, value);
      ++m_stats.attribute_writes;
    }
  }
  if (old_node.m_class != new_node.m_class) {
    if (new_node.m_class.empty())
      m_dom.remove_attribute(dom, "class");
    else
      m_dom.set_attribute(dom, "class", new_node.m_class);
    ++m_stats.attribute_writes;
  }
  patch_children(dom, old_node.m_children, new_node.m_children);
  apply_props(&old_node, new_node);
  new_node.m_listened = old_node.m_listened;
  apply_listeners(&old_node, new_node);
  if (!new_node.m_handlers.empty())
    m_elements[dom] = &new_node;
  else if (!old_node.m_handlers.empty())
    m_elements.erase(dom);
}

void Renderer::apply_props(Node* old_node, Node& new_node) {
  if (old_node) {
    for (const auto& [name, value] : old_node->m_props)
      if (!new_node.prop(name)) m_dom.set_property(new_node.m_dom, name, cleared(value));
  }
  for (const auto& [name, value] : new_node.m_props) {
    const PropValue* before = old_node ? old_node->prop(name) : nullptr;
    if (!before || *before != value || live_property(name))
      m_dom.set_property(new_node.m_dom, name, value);
  }
}

void Renderer::apply_listeners(Node*, Node& new_node) {
  for (const auto& [type, handler] : new_node.m_handlers) {
    if (!(new_node.m_listened & bit(type))) {
      m_dom.listen(new_node.m_dom, type);
      new_node.m_listened |= bit(type);
    }
  }
}

void Renderer::patch_children(DomRef parent, std::vector<Node>& old_kids,
                              std::vector<Node>& new_kids) {
  if (old_kids.empty() && new_kids.empty()) return;

  if (!any_key(old_kids) && !any_key(new_kids)) {
    // By position.
    std::size_t common = std::min(old_kids.size(), new_kids.size());
    for (std::size_t i = 0; i < common; ++i) {
      if (same_node(old_kids[i], new_kids[i])) {
        patch(old_kids[i], new_kids[i]);
      } else {
        DomRef dom = create(new_kids[i]);
        m_dom.insert_before(parent, dom, old_kids[i].m_dom);
        destroy(parent, old_kids[i]);
      }
    }
    for (std::size_t i = common; i < old_kids.size(); ++i) destroy(parent, old_kids[i]);
    for (std::size_t i = common; i < new_kids.size(); ++i)
      m_dom.insert_before(parent, create(new_kids[i]), 0);
    return;
  }

  // Keyed: match both ends, then by key; the nodes kept are moved, not rebuilt.
  std::vector<Node*> old_ptr(old_kids.size());
  for (std::size_t i = 0; i < old_kids.size(); ++i) old_ptr[i] = &old_kids[i];
  long os = 0, oe = static_cast<long>(old_kids.size()) - 1;
  long ns = 0, ne = static_cast<long>(new_kids.size()) - 1;
  std::unordered_map<std::string, long> key_index;
  bool indexed = false;
  auto after_end = [&](long new_end) -> DomRef {
    return new_end + 1 < static_cast<long>(new_kids.size()) ? new_kids[new_end + 1].m_dom : 0;
  };

  while (os <= oe && ns <= ne) {
    if (!old_ptr[os]) {
      ++os;
    } else if (!old_ptr[oe]) {
      --oe;
    } else if (same_node(*old_ptr[os], new_kids[ns])) {
      patch(*old_ptr[os++], new_kids[ns++]);
    } else if (same_node(*old_ptr[oe], new_kids[ne])) {
      patch(*old_ptr[oe--], new_kids[ne--]);
    } else if (same_node(*old_ptr[os], new_kids[ne])) {
      patch(*old_ptr[os], new_kids[ne]);
      m_dom.insert_before(parent, old_ptr[os]->m_dom, after_end(ne));
      ++m_stats.moved;
      ++os;
      --ne;
    } else if (same_node(*old_ptr[oe], new_kids[ns])) {
      patch(*old_ptr[oe], new_kids[ns]);
      m_dom.insert_before(parent, old_ptr[oe]->m_dom, old_ptr[os]->m_dom);
      ++m_stats.moved;
      --oe;
      ++ns;
    } else {
      if (!indexed) {
        for (long i = os; i <= oe; ++i)
          if (old_ptr[i] && !old_ptr[i]->key().empty()) key_index.emplace(old_ptr[i]->key(), i);
        indexed = true;
      }
      Node& wanted = new_kids[ns];
      auto it = wanted.key().empty() ? key_index.end() : key_index.find(wanted.key());
      if (it == key_index.end() || !old_ptr[it->second] ||
          !same_node(*old_ptr[it->second], wanted)) {
        m_dom.insert_before(parent, create(wanted), old_ptr[os]->m_dom);
      } else {
        Node* moving = old_ptr[it->second];
        patch(*moving, wanted);
        old_ptr[it->second] = nullptr;
        m_dom.insert_before(parent, moving->m_dom, old_ptr[os]->m_dom);
        ++m_stats.moved;
      }
      ++ns;
    }
  }
  if (ns <= ne) {
    DomRef before = after_end(ne);
    for (long i = ns; i <= ne; ++i) m_dom.insert_before(parent, create(new_kids[i]), before);
  }
  for (long i = os; i <= oe; ++i)
    if (old_ptr[i]) destroy(parent, *old_ptr[i]);
}

void Renderer::destroy(DomRef parent, Node& node) {
  if (!node.m_dom) return;
  m_dom.remove_child(parent, node.m_dom);
  forget(node);
}

void Renderer::forget(Node& node) {
  ++m_stats.removed;
  for (auto& kid : node.m_children) forget(kid);
  if (!node.is_text() && !node.m_handlers.empty()) m_elements.erase(node.m_dom);
  m_dom.release(node.m_dom);
  node.m_dom = 0;
}

void Renderer::dispatch(DomRef element, const Event& event) {
  auto it = m_elements.find(element);
  if (it == m_elements.end()) return;
  const Handler* handler = it->second->handler(event.type);
  if (!handler || !*handler) return;
  Handler copy = *handler;  // the handler may change state that rebuilds the tree later
  copy(event);
}

}  // namespace ui
