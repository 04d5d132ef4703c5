#include "ui/core/renderer.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
  m_drawn.clear();
  m_depth = 0;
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
  settle_focus();
}

bool Renderer::render_part(const void* id) {
  auto it = m_parts.find(id);
  if (it == m_parts.end()) return false;
  Node* place = it->second.node;
  // Holds the source while its view runs (the view may not outlive it).
  std::shared_ptr<const PartSource> source = place->m_part;
  auto alive = source->owner.lock();
  if (!alive) return false;
  Node next = source->view();
  if (next.is_text() || !same_node(*place, next)) return false;
  next.m_part = source;
  m_drawn.clear();
  m_depth = it->second.depth;
  patch(*place, next);
  // The part's children move with their vectors, so the pointers kept to
  // them stay valid; only the part's own root changes its address.
  *place = std::move(next);
  m_parts[id].node = place;
  if (!place->m_handlers.empty()) m_elements[place->m_dom] = place;
  settle_focus();
  return true;
}

int Renderer::part_depth(const void* id) const {
  auto it = m_parts.find(id);
  return it == m_parts.end() ? -1 : it->second.depth;
}

void Renderer::enter_part(const Node& node) {
  if (node.m_part) ++m_depth;
}

void Renderer::leave_part(Node& node) {
  if (!node.m_part) return;
  --m_depth;
  m_parts[node.m_part->id] = {&node, m_depth};
  m_drawn.push_back(node.m_part->id);
}

void Renderer::drop_part(const Node& node) {
  if (!node.m_part) return;
  auto it = m_parts.find(node.m_part->id);
  if (it != m_parts.end() && it->second.node == &node) m_parts.erase(it);
}

void Renderer::settle_focus() {
  // After the patch, when every new node is in the document.
  auto pending = std::move(m_focus_work);
  m_focus_work.clear();
  for (const auto& [dom, kind] : pending) {
    switch (kind) {
      case FocusWork::trap:
        m_dom.trap_focus(dom, true);
        m_dom.focus_first(dom);
        break;
      case FocusWork::take:
        m_dom.focus(dom);
        break;
      case FocusWork::give_back:
        m_dom.focus(dom);
        break;
    }
  }
}

DomRef Renderer::create(Node& node) {
  ++m_stats.created;
  if (node.is_text()) {
    node.m_dom = m_dom.create_text(node.m_text);
    return node.m_dom;
  }
  DomRef dom = m_dom.create_element(node.m_tag, node.m_svg);
  node.m_dom = dom;
  enter_part(node);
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
  if (node.m_modal) {
    node.m_opener = m_dom.focused();
    m_focus_work.emplace_back(dom, FocusWork::trap);
  } else if (node.m_autofocus) {
    m_focus_work.emplace_back(dom, FocusWork::take);
  }
  // Only elements with handlers can receive an event; keeping the others out
  // of the map saves a write per element on every render.
  if (!node.m_handlers.empty()) m_elements[dom] = &node;
  leave_part(node);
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
  // The old node's part leaves with it unless the new one is the same part.
  if (old_node.part_id() != new_node.part_id()) drop_part(old_node);
  enter_part(new_node);
  patch_element(old_node, new_node);
  leave_part(new_node);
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
  new_node.m_opener = old_node.m_opener;
  patch_children(dom, old_node.m_children, new_node.m_children, new_node.m_reuse_rows);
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
                              std::vector<Node>& new_kids, bool reuse_rows) {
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

  // Keyed. Both ends first (appends, removals at the ends and unchanged
  // lists cost nothing), then the middle by key: the kept nodes that lie on
  // the longest increasing run of their old positions stay where they are,
  // only the others move. Dropping one row in the middle of a long list so
  // moves nothing.
  std::size_t os = 0, ns = 0;
  std::size_t oe = old_kids.size(), ne = new_kids.size();  // one past the end
  while (os < oe && ns < ne && same_node(old_kids[os], new_kids[ns]))
    patch(old_kids[os++], new_kids[ns++]);
  while (os < oe && ns < ne && same_node(old_kids[oe - 1], new_kids[ne - 1]))
    patch(old_kids[--oe], new_kids[--ne]);
  DomRef after = ne < new_kids.size() ? new_kids[ne].m_dom : 0;
  if (os == oe) {
    for (std::size_t j = ns; j < ne; ++j) m_dom.insert_before(parent, create(new_kids[j]), after);
    return;
  }
  if (ns == ne) {
    for (std::size_t i = os; i < oe; ++i) destroy(parent, old_kids[i]);
    return;
  }

  // Where each new child of the middle was before (-1: it is new).
  std::unordered_map<std::string_view, std::size_t> by_key;
  by_key.reserve(ne - ns);
  std::vector<std::size_t> unkeyed;  // new children without a key, in order
  for (std::size_t j = ns; j < ne; ++j) {
    if (new_kids[j].key().empty())
      unkeyed.push_back(j);
    else
      by_key.emplace(new_kids[j].key(), j);
  }
  std::vector<long> source(ne - ns, -1);
  std::size_t next_unkeyed = 0;
  std::vector<std::size_t> spare;  // old rows whose key left, kept for reuse
  for (std::size_t i = os; i < oe; ++i) {
    Node& old = old_kids[i];
    long j = -1;
    if (old.key().empty()) {
      if (next_unkeyed < unkeyed.size()) j = static_cast<long>(unkeyed[next_unkeyed]);
    } else if (auto it = by_key.find(old.key()); it != by_key.end()) {
      j = static_cast<long>(it->second);
    }
    if (j < 0 || source[j - ns] >= 0 || !same_node(old, new_kids[j])) {
      if (reuse_rows && !old.is_text() && !old.m_modal)
        spare.push_back(i);
      else
        destroy(parent, old);
      continue;
    }
    if (old.key().empty()) ++next_unkeyed;
    source[j - ns] = static_cast<long>(i);
    patch(old, new_kids[j]);
  }
  if (reuse_rows) {
    // The rows that came take the spare ones in order: when the whole window
    // changes, each row keeps its place and only its contents change.
    std::size_t next_spare = 0;
    for (std::size_t k = 0; k < source.size() && next_spare < spare.size(); ++k) {
      Node& wanted = new_kids[ns + k];
      if (source[k] >= 0 || wanted.is_text()) continue;
      Node& old = old_kids[spare[next_spare]];
      if (old.tag() != wanted.tag() || old.is_svg() != wanted.is_svg()) continue;
      source[k] = static_cast<long>(spare[next_spare++]);
      patch(old, wanted);
      ++m_stats.reused;
    }
    for (; next_spare < spare.size(); ++next_spare) destroy(parent, old_kids[spare[next_spare]]);
  }
  bool moved = false;
  long last = -1;
  for (long from : source) {
    if (from < 0) continue;
    if (from < last) moved = true;
    last = from;
  }

  std::vector<bool> stays(source.size(), true);
  if (moved) {
    // Longest increasing subsequence of the old positions (patience sort,
    // O(n log n)); the nodes on it stay.
    std::vector<std::size_t> tails;  // index into source of each run's tail
    std::vector<long> prev(source.size(), -1);
    for (std::size_t k = 0; k < source.size(); ++k) {
      if (source[k] < 0) continue;
      auto pos = std::lower_bound(tails.begin(), tails.end(), source[k],
                                  [&](std::size_t t, long v) { return source[t] < v; });
      if (pos != tails.begin()) prev[k] = static_cast<long>(*(pos - 1));
      if (pos == tails.end())
        tails.push_back(k);
      else
        *pos = k;
    }
    std::fill(stays.begin(), stays.end(), false);
    for (long k = tails.empty() ? -1 : static_cast<long>(tails.back()); k >= 0; k = prev[k])
      stays[k] = true;
  }
  // From the end, so each node goes before its already placed successor.
  for (std::size_t k = source.size(); k-- > 0;) {
    Node& wanted = new_kids[ns + k];
    DomRef before = ns + k + 1 < new_kids.size() ? new_kids[ns + k + 1].m_dom : 0;
    if (source[k] < 0) {
      m_dom.insert_before(parent, create(wanted), before);
    } else if (!stays[k]) {
      m_dom.insert_before(parent, wanted.m_dom, before);
      ++m_stats.moved;
    }
  }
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
  drop_part(node);
  if (node.m_modal) {
    m_dom.trap_focus(node.m_dom, false);
    if (node.m_opener) m_focus_work.emplace_back(node.m_opener, FocusWork::give_back);
  }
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
