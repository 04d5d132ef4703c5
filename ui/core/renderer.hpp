#pragma once
// Diff/patch renderer: keeps the tree it last rendered and patches the
// DomBackend with the differences to the next one.
//
// - Text goes in only as text nodes (never as markup).
// - Children with keys are matched by key, so a reordered list moves its DOM
//   nodes instead of rebuilding them; children without keys match by position.
// - A different tag (or SVG-ness, or key) replaces the node.
// - One listener per element and event type; the handler is looked up when
//   the event fires, so a new handler on re-render never touches the DOM.
// - Rows of an element marked reuse_rows() that left the list are patched
//   into the rows that came, so a window over a list keeps its elements.
// - A part (ui::part) can be redrawn alone: its new subtree is patched
//   against the one on screen and the rest of the tree is not built at all.

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/core/dom_backend.hpp"
#include "ui/core/node.hpp"

namespace ui {

class Renderer final : public EventSink {
 public:
  // Renders as the single child of `container` (an element of the backend).
  Renderer(DomBackend& dom, DomRef container);
  ~Renderer() override;
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void render(Node tree);
  // Builds the part `id` again and patches it in place. False, changing
  // nothing, when no such part is on screen, its owner is gone or its new
  // outer element differs (tag or key): then the whole tree must be rendered.
  bool render_part(const void* id);
  // How many parts enclose the part `id` on screen; -1 when it is not there.
  int part_depth(const void* id) const;
  // The parts built by the last render or render_part.
  const std::vector<const void*>& drawn_parts() const { return m_drawn; }
  // The DOM node of the rendered root (0 before the first render).
  DomRef root() const;

  void dispatch(DomRef element, const Event& event) override;

  struct Stats {
    std::size_t created = 0, removed = 0, moved = 0, reused = 0, attribute_writes = 0,
                text_writes = 0;
  };
  // Counters of DOM operations since construction (benchmarks, tests).
  const Stats& stats() const { return m_stats; }

 private:
  DomRef create(Node& node);
  void patch(Node& old_node, Node& new_node);
  void patch_element(Node& old_node, Node& new_node);
  void patch_children(DomRef parent, std::vector<Node>& old_kids, std::vector<Node>& new_kids,
                      bool reuse_rows);
  void apply_props(Node* old_node, Node& new_node);
  void apply_listeners(Node* old_node, Node& new_node);
  void destroy(DomRef parent, Node& node);
  void forget(Node& node);
  void settle_focus();
  void enter_part(const Node& node);
  void leave_part(Node& node);
  void drop_part(const Node& node);

  enum class FocusWork { trap, take, give_back };
  std::vector<std::pair<DomRef, FocusWork>> m_focus_work;

  DomBackend& m_dom;
  DomRef m_container;
  std::unique_ptr<Node> m_tree;
  std::unordered_map<DomRef, const Node*> m_elements;  // element -> node of m_tree
  struct PartPlace {
    Node* node;  // the part's root in m_tree
    int depth;
  };
  std::unordered_map<const void*, PartPlace> m_parts;
  std::vector<const void*> m_drawn;
  int m_depth = 0;  // parts around the node being built
  Stats m_stats;
};

}  // namespace ui
