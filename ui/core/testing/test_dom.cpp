/*
 * Keeps the tree as a map from numeric ids to node records and plays browser behaviour on top of
 * it. The renderer creates, links and releases nodes, while an Element holds just an id and looks
 * its record up on each call, so it shows current state and throws once the node is released.
 * Queries walk down from the root in document order. User actions change properties or focus as
 * needed, then hand an event to fire(), which climbs the parent links and passes it to the sink
 * where a listener is registered. Id 0 means no node.
 */
#include "ui/core/testing/test_dom.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace ui::testing {

namespace {
// Works on bytes, where U+00A0 is the UTF-8 pair C2 A0. For C2 A0, space, "360", space (7 bytes),
// b goes 0, 2, 3 and e goes 7, 6, which leaves "360".
std::string trim(std::string_view s) {
  // ASCII white space and U+00A0 at both ends.
  auto is_space_at = [&](std::size_t i, std::size_t& len) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // len is written only when the result is true, so callers may use it only then.
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r') return len = 1, true;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0)
      return len = 2, true;
    return false;
  };
  std::size_t b = 0, len = 0;
  while (b < s.size() && is_space_at(b, len)) b += len;
  std::size_t e = s.size();
  // Seen from the end, a no-break space shows its A0 byte first, which is_space_at does not
  // accept, so the pair is tested separately. The e >= b + 2 check keeps that test from reading
  // before b.
  while (e > b) {
    if (is_space_at(e - 1, len)) {
      --e;
    } else if (e >= b + 2 && static_cast<unsigned char>(s[e - 2]) == 0xC2 &&
               static_cast<unsigned char>(s[e - 1]) == 0xA0) {
      e -= 2;
    } else {
      break;
    }
  }
  return std::string(s.substr(b, e - b));
}
}  // namespace

// ------------------------------------------------------------------ Element
bool Element::is_text() const {
  return m_dom->node(m_id).tag == "#text";
}
bool Element::is_svg() const {
  return m_dom->node(m_id).svg;
}
const std::string& Element::tag() const {
  return m_dom->node(m_id).tag;
}
std::string Element::text() const {
  return m_dom->text_of(m_id);
}

// Names are compared exactly, including case. A missing attribute gives nullopt, while one set to
// "" gives an engaged empty string.
std::optional<std::string> Element::attr(std::string_view name) const {
  for (const auto& [k, v] : m_dom->node(m_id).attrs)
    if (k == name) return v;
  return std::nullopt;
}

std::optional<PropValue> Element::prop(std::string_view name) const {
  const auto& props = m_dom->node(m_id).props;
  auto it = props.find(name);
  if (it == props.end()) return std::nullopt;
  return it->second;
}

// Reads the property and not the attribute of the same name; a property of another type than
// string also gives "".
std::string Element::value() const {
  auto p = prop("value");
  if (p && std::holds_alternative<std::string>(*p)) return std::get<std::string>(*p);
  return "";
}

bool Element::checked() const {
  auto p = prop("checked");
  return p && std::holds_alternative<bool>(*p) && std::get<bool>(*p);
}

// A false property does not cancel the attribute, and the attribute counts whatever its value,
// even "false".
bool Element::disabled() const {
  auto p = prop("disabled");
  if (p && std::holds_alternative<bool>(*p) && std::get<bool>(*p)) return true;
  return has_attr("disabled");
}

// Compares whole words, so "btn" does not match a class of "btn-primary".
bool Element::has_class(std::string_view name) const {
  auto c = attr("class");
  if (!c) return false;
  std::istringstream in(*c);
  std::string word;
  while (in >> word)
    if (word == name) return true;
  return false;
}

std::vector<Element> Element::children() const {
  std::vector<Element> out;
  for (DomRef c : m_dom->node(m_id).children) out.emplace_back(m_dom, c);
  return out;
}

// The empty Element returned at the top is what ends the loops that climb with p = p.parent().
Element Element::parent() const {
  DomRef p = m_dom->node(m_id).parent;
  return p ? Element(m_dom, p) : Element();
}

bool Element::listens(EventType type) const {
  return m_dom->node(m_id).listeners.count(type) != 0;
}

// ------------------------------------------------------------------ TestDom
TestDom::TestDom() {
  m_root = create_element("div", false);
  node(m_root).attrs.emplace_back("id", "root");
  // The root is not counted as created, so created_count() starts at 0, although live_count()
  // includes it.
  m_created = 0;
}

// Uses find and not operator[], so a stale id throws where it would otherwise add an empty node.
TestDom::NodeData& TestDom::node(DomRef id) {
  auto it = m_nodes.find(id);
  if (it == m_nodes.end()) throw std::logic_error("test DOM: unknown node " + std::to_string(id));
  return it->second;
}

const TestDom::NodeData& TestDom::node(DomRef id) const {
  auto it = m_nodes.find(id);
  if (it == m_nodes.end()) throw std::logic_error("test DOM: unknown node " + std::to_string(id));
  return it->second;
}

// Ids start at 1 and are not reused, so 0 stays free for "none" and an old handle cannot come to
// mean a newer node. The new node is detached until insert_before() links it.
DomRef TestDom::create_element(std::string_view tag, bool svg) {
  DomRef id = m_next++;
  NodeData& n = m_nodes[id];
  n.tag = std::string(tag);
  n.svg = svg;
  ++m_created;
  return id;
}

DomRef TestDom::create_text(std::string_view text) {
  DomRef id = m_next++;
  NodeData& n = m_nodes[id];
  n.tag = "#text";
  n.text = std::string(text);
  ++m_created;
  return id;
}

void TestDom::set_text(DomRef id, std::string_view text) {
  node(id).text = std::string(text);
}

void TestDom::set_attribute(DomRef id, std::string_view name, std::string_view value) {
  auto& attrs = node(id).attrs;
  for (auto& [k, v] : attrs) {
    if (k == name) {
      v = std::string(value);
      return;
    }
  }
  attrs.emplace_back(std::string(name), std::string(value));
}

void TestDom::remove_attribute(DomRef id, std::string_view name) {
  auto& attrs = node(id).attrs;
  std::erase_if(attrs, [&](const auto& a) { return a.first == name; });
}

void TestDom::set_property(DomRef id, std::string_view name, const PropValue& value) {
  node(id).props[std::string(name)] = value;
}

// A child that already has a parent is moved, not copied. The child's parent field and the
// parent's children list must change together, as upward and downward walks each use one of them.
void TestDom::insert_before(DomRef parent, DomRef child, DomRef ref) {
  NodeData& c = node(child);
  if (c.parent) {
    auto& siblings = node(c.parent).children;
    siblings.erase(std::find(siblings.begin(), siblings.end(), child));
  }
  // The position is looked up after the child has been unlinked, because within one parent the
  // erase shifts the list. Moving 4 before 2 in [2, 3, 4] first leaves [2, 3], then gives [4, 2,
  // 3]. A ref of 0 appends.
  auto& kids = node(parent).children;
  auto at = ref ? std::find(kids.begin(), kids.end(), ref) : kids.end();
  if (ref && at == kids.end())
    throw std::logic_error("test DOM: insert_before with a ref that is no child");
  kids.insert(at, child);
  c.parent = parent;
}

// Only unlinks: the record stays in m_nodes, and the node can be inserted again until release() is
// called. The parent check ensures that the find below succeeds.
void TestDom::remove_child(DomRef parent, DomRef child) {
  NodeData& c = node(child);
  if (c.parent != parent)
    throw std::logic_error("test DOM: remove_child of a node that is not its child");
  auto& kids = node(parent).children;
  kids.erase(std::find(kids.begin(), kids.end(), child));
  c.parent = 0;
}

// Unlink a node before releasing it, or the next walk over a parent that still lists it throws in
// node(). The id may linger in m_focused and m_traps, so their readers check m_nodes first.
void TestDom::release(DomRef id) {
  auto it = m_nodes.find(id);
  if (it == m_nodes.end()) return;
  // Children still listed belong to a detached subtree released on their own.
  m_nodes.erase(it);
}

void TestDom::focus(DomRef id) {
  // A node that is gone or not in the document cannot take the focus.
  if (!m_nodes.count(id) || !is_attached(id)) return;
  DomRef before = m_focused;
  if (before == id) return;
  // The new focus is recorded before either event goes out, so a blur listener that asks focused()
  // already gets the new node. The old node may have been released while it had the focus; then no
  // blur is sent.
  m_focused = id;
  if (before && m_nodes.count(before)) fire(Element(this, before), Event{EventType::blur});
  fire(Element(this, id), Event{EventType::focus});
}

// Removing a node does not reset m_focused, so whether it still counts is worked out on each read.
DomRef TestDom::focused() const {
  if (!m_focused || !m_nodes.count(m_focused) || !is_attached(m_focused)) return 0;
  return m_focused;
}

bool TestDom::focusable(DomRef id) const {
  auto it = m_nodes.find(id);
  if (it == m_nodes.end() || it->second.tag == "#text") return false;
  const NodeData& n = it->second;
  auto attr = [&](std::string_view name) -> const std::string* {
    for (const auto& [k, v] : n.attrs)
      if (k == name) return &v;
    return nullptr;
  };
  auto disabled = n.props.find("disabled");
  if (attr("disabled") ||
      (disabled != n.props.end() && std::holds_alternative<bool>(disabled->second) &&
       std::get<bool>(disabled->second)))
    return false;
  // An explicit tabindex overrides the tag rules below: a button with "-1" is left out and a div
  // with "0" is let in. Disabled elements have already been refused above.
  if (const std::string* tabindex = attr("tabindex")) return *tabindex != "-1";
  if (n.tag == "button" || n.tag == "select" || n.tag == "textarea") return true;
  if (n.tag == "input") {
    const std::string* type = attr("type");
    return !type || *type != "hidden";
  }
  return n.tag == "a" && attr("href");
}

// Falls back to the container itself, even one that focusable() refuses, since focus() requires
// only that the node is attached.
void TestDom::focus_first(DomRef container) {
  std::vector<Element> inside;
  collect(container, inside);
  for (const Element& e : inside)
    if (e.id() != container && focusable(e.id())) return focus(e.id());
  focus(container);
}

void TestDom::trap_focus(DomRef container, bool on) {
  // Removing the old entry first keeps each container in the list at most once, and trapping it
  // again makes it the innermost. Turning a trap off works at any depth.
  m_traps.erase(std::remove(m_traps.begin(), m_traps.end(), container), m_traps.end());
  if (on) m_traps.push_back(container);
}

void TestDom::press_tab(bool backwards) {
  // The trap added last wins. Traps whose container is released or detached are passed over but
  // stay in the list.
  DomRef scope = m_root;
  for (auto it = m_traps.rbegin(); it != m_traps.rend(); ++it)
    if (m_nodes.count(*it) && is_attached(*it)) {
      scope = *it;
      break;
    }
  std::vector<Element> inside;
  collect(scope, inside);
  std::vector<DomRef> order;
  for (const Element& e : inside)
    if (focusable(e.id())) order.push_back(e.id());
  if (order.empty()) return;
  DomRef now = focused();
  auto at = std::find(order.begin(), order.end(), now);
  // With focus outside the order, Tab starts at the first entry and Shift+Tab at the last. With
  // three entries, Tab on index 2 gives (2 + 1) % 3 = 0, and Shift+Tab on index 0 gives 2.
  std::size_t next;
  if (at == order.end())
    next = backwards ? order.size() - 1 : 0;
  else if (backwards)
    next =
        at == order.begin() ? order.size() - 1 : static_cast<std::size_t>(at - order.begin()) - 1;
  else
    next = (static_cast<std::size_t>(at - order.begin()) + 1) % order.size();
  focus(order[next]);
}

void TestDom::listen(DomRef id, EventType type) {
  if (!node(id).listeners.insert(type).second)
    throw std::logic_error("test DOM: a second listener for the same element and event");
}

// Climbs until it meets the root. A detached subtree ends at parent 0 or at a released parent, and
// both give false.
bool TestDom::is_attached(DomRef id) const {
  while (id && id != m_root) {
    auto it = m_nodes.find(id);
    if (it == m_nodes.end()) return false;
    id = it->second.parent;
  }
  return id == m_root;
}

// Adds each node before its descendants, which gives document order. The starting node itself is
// not included.
void TestDom::collect(DomRef id, std::vector<Element>& out) {
  for (DomRef c : node(id).children) {
    out.emplace_back(this, c);
    collect(c, out);
  }
}

std::vector<Element> TestDom::all() {
  std::vector<Element> out;
  collect(m_root, out);
  return out;
}

// Joins the pieces without a separator: "360" in one child and "l/cm" in the next read as
// "360l/cm".
std::string TestDom::text_of(DomRef id) const {
  const NodeData& n = node(id);
  if (n.tag == "#text") return n.text;
  std::string out;
  for (DomRef c : n.children) out += text_of(c);
  return out;
}

std::vector<Element> TestDom::innermost(std::vector<Element> matches) {
  // Drop a match that has another match inside it.
  std::vector<Element> out;
  // A wrapper has the same text as its only child, so both match. For a div around a button
  // reading "Save", the climb from the button reaches the div and drops it, leaving the button.
  // The order of the matches is kept.
  for (const auto& m : matches) {
    bool has_inner = false;
    for (const auto& other : matches) {
      if (other == m) continue;
      for (Element p = other.parent(); p; p = p.parent()) {
        if (p == m) {
          has_inner = true;
          break;
        }
      }
      if (has_inner) break;
    }
    if (!has_inner) out.push_back(m);
  }
  return out;
}

std::vector<Element> TestDom::by_text(std::string_view text) {
  std::vector<Element> matches;
  // Both sides are trimmed, but white space inside the text must match exactly.
  std::string wanted = trim(text);
  for (const auto& e : all())
    if (!e.is_text() && trim(e.text()) == wanted) matches.push_back(e);
  return innermost(std::move(matches));
}

std::vector<Element> TestDom::containing_text(std::string_view text) {
  std::vector<Element> matches;
  for (const auto& e : all())
    if (!e.is_text() && e.text().find(text) != std::string::npos) matches.push_back(e);
  return innermost(std::move(matches));
}

std::vector<Element> TestDom::by_tag(std::string_view tag) {
  std::vector<Element> out;
  for (const auto& e : all())
    if (e.tag() == tag) out.push_back(e);
  return out;
}

std::vector<Element> TestDom::by_attr(std::string_view name, std::string_view value) {
  std::vector<Element> out;
  // An absent attribute is nullopt and never equals the wanted value, so searching for "" finds
  // only elements that have the attribute.
  for (const auto& e : all())
    if (!e.is_text() && e.attr(name) == std::optional<std::string>(std::string(value)))
      out.push_back(e);
  return out;
}

std::vector<Element> TestDom::by_role(std::string_view role) {
  auto implicit = [](const Element& e) -> std::string {
    const std::string& t = e.tag();
    if (t == "button") return "button";
    if (t == "a") return "link";
    if (t == "select") return "combobox";
    if (t == "textarea") return "textbox";
    if (t == "table") return "table";
    if (t == "tr") return "row";
    if (t == "td") return "cell";
    if (t == "dialog") return "dialog";
    if (t.size() == 2 && t[0] == 'h' && t[1] >= '1' && t[1] <= '6') return "heading";
    if (t == "input") {
      // An input without a type counts as text, and types not named here, such as "number", also
      // end up as textbox.
      auto type = e.attr("type").value_or("text");
      if (type == "checkbox") return "checkbox";
      if (type == "radio") return "radio";
      if (type == "button" || type == "submit") return "button";
      return "textbox";
    }
    return "";
  };
  std::vector<Element> out;
  for (const auto& e : all()) {
    if (e.is_text()) continue;
    // An explicit role replaces the implicit one: a button with role "tab" is found as "tab" and
    // not as "button".
    std::string r = e.attr("role").value_or(implicit(e));
    if (r == role) out.push_back(e);
  }
  return out;
}

std::vector<Element> TestDom::by_label(std::string_view text) {
  std::vector<Element> out;
  std::string wanted = trim(text);
  auto is_control = [](const Element& e) {
    return e.tag() == "input" || e.tag() == "select" || e.tag() == "textarea";
  };
  for (const auto& label : by_tag("label")) {
    // The label's own text, without the text of a nested control.
    std::string own;
    // Only controls that are direct children are left out. A label "Role" around a select with the
    // option "Admin" has the own text "Role" but the full text "RoleAdmin"; either one may match.
    for (const auto& c : label.children())
      if (!is_control(c)) own += c.text();
    if (trim(own) != wanted && trim(label.text()) != wanted) continue;
    // The "for" attribute takes precedence. If no attached element has that id, the search falls
    // through to the first control nested in the label.
    if (auto target = label.attr("for")) {
      auto found = by_attr("id", *target);
      if (!found.empty()) {
        out.push_back(found.front());
        continue;
      }
    }
    std::vector<Element> inside;
    collect(label.id(), inside);
    for (const auto& e : inside) {
      if (is_control(e)) {
        out.push_back(e);
        break;
      }
    }
  }
  return out;
}

std::string TestDom::screen_text() {
  return text_of(m_root);
}

// ------------------------------------------------------------------ events
Event TestDom::fire(Element target, Event event) {
  // Text nodes have no listeners of their own here, so the event starts at their parent element.
  if (!target || target.is_text()) target = target ? target.parent() : target;
  if (!target) return event;
  DomRef id = target.id();
  const NodeData& t = node(id);
  // Value and checked are read once from the starting element, so a listener on an ancestor sees
  // the input's state and not its own.
  event.value = target.value();
  event.checked = target.checked();
  (void)t;
  const bool bubbles = event_bubbles(event.type);
  while (id) {
    // The node is looked up afresh at each step and its parent saved before dispatch, because a
    // handler may change the tree. The climb follows the saved parent and ends quietly if that
    // node is gone.
    auto it = m_nodes.find(id);
    if (it == m_nodes.end()) break;
    DomRef parent = it->second.parent;
    if (it->second.listeners.count(event.type) && m_sink) {
      // For these three events, having a listener is enough to prevent the default; the handler
      // need not ask for it.
      if (event.type == EventType::submit || event.type == EventType::dragover ||
          event.type == EventType::drop)
        event.prevent_default();
      m_sink->dispatch(id, event);
      if (event.propagation_stopped()) break;
    }
    if (!bubbles || id == m_root) break;
    id = parent;
  }
  return event;
}

// The search includes the starting node itself and gives 0 when no such tag encloses it.
DomRef TestDom::enclosing(DomRef id, std::string_view tag) const {
  for (DomRef p = id; p; p = node(p).parent)
    if (node(p).tag == tag) return p;
  return 0;
}

bool TestDom::form_valid(DomRef form) {
  std::vector<Element> inside;
  collect(form, inside);
  for (const auto& e : inside) {
    if (e.tag() != "input" && e.tag() != "select" && e.tag() != "textarea") continue;
    // Disabled controls are exempt, as in the browser, and constraints other than "required" are
    // not tested. A field holding only spaces counts as filled.
    if (!e.has_attr("required") || e.disabled()) continue;
    auto type = e.attr("type").value_or("text");
    if (type == "checkbox" ? !e.checked() : trim(e.value()).empty() && e.value().empty())
      return false;
  }
  return true;
}

void TestDom::click(Element target) {
  if (target && target.is_text()) target = target.parent();
  if (!target) throw std::logic_error("test DOM: click on nothing");
  if (target.disabled()) return;  // a disabled control gets no click
  // Focus moves before the click event, to the nearest focusable element from the target upwards,
  // so a blur handler on the previous field runs before the click handler. If none is found, focus
  // stays where it was.
  for (Element p = target; p; p = p.parent())
    if (focusable(p.id())) {
      focus(p.id());
      break;
    }
  // The event still starts at the target and bubbles; control only decides whose default action
  // follows. Clicking a span inside a button can therefore submit the form.
  Element control = target;
  // A click inside a button acts on the button.
  for (Element p = target; p; p = p.parent()) {
    if (p.tag() == "button") {
      control = p;
      if (p.disabled()) return;
      break;
    }
  }
  const bool toggles =
      control.tag() == "input" && (control.attr("type") == std::optional<std::string>("checkbox") ||
                                   control.attr("type") == std::optional<std::string>("radio"));
  // The new state is set before the click event, so its handlers already see it. A checkbox flips,
  // while clicking a radio that is on leaves it on.
  if (toggles)
    node(control.id()).props["checked"] =
        control.attr("type") == std::optional<std::string>("radio") ? true : !control.checked();
  Event e;
  e.type = EventType::click;
  Event done = fire(target, e);
  if (toggles) {
    fire(control, Event{EventType::input});
    fire(control, Event{EventType::change});
    return;
  }
  if (done.default_prevented()) return;
  if (control.tag() == "button") {
    // A button without a type is a submit button, as in HTML.
    auto type = control.attr("type").value_or("submit");
    if (type == "submit") {
      DomRef form = enclosing(control.id(), "form");
      // Attachment is checked after the click event because its handlers may have taken the form
      // off the screen.
      if (form && is_attached(form) && form_valid(form)) submit(Element(this, form));
    }
  }
}

void TestDom::dblclick(Element target) {
  fire(target, Event{EventType::dblclick});
}

void TestDom::type(Element target, std::string_view text) {
  if (target.disabled()) return;
  // Replaces the whole value and fires one input event for it, not one per character.
  node(target.id()).props["value"] = std::string(text);
  fire(target, Event{EventType::input});
}

void TestDom::change(Element target, std::string_view value) {
  if (target.disabled()) return;
  node(target.id()).props["value"] = std::string(value);
  // Input comes before change, as in the browser, and both carry the new value.
  fire(target, Event{EventType::input});
  fire(target, Event{EventType::change});
}

void TestDom::set_checked(Element target, bool on) {
  // Goes through click(), so a real toggle also moves focus and fires click, input and change, and
  // a disabled control stays as it is.
  if (target.checked() != on) click(target);
}

// Sends only the two key events: the value is not edited, "Enter" does not submit a form, and
// "Tab" does not move focus, which is the work of press_tab().
void TestDom::key(Element target, std::string_view key) {
  Event e{EventType::keydown};
  e.key = std::string(key);
  fire(target, e);
  Event up{EventType::keyup};
  up.key = std::string(key);
  fire(target, up);
}

void TestDom::blur(Element target) {
  fire(target, Event{EventType::blur});
}

// Fires the event directly, without the form_valid() check that a click on a submit button goes
// through.
void TestDom::submit(Element form) {
  fire(form, Event{EventType::submit});
}

void TestDom::drag_and_drop(Element source, Element target) {
  // Dragstart must come first: its returned event holds the data the source's listener set, which
  // is then copied into dragover and drop.
  Event start = fire(source, Event{EventType::dragstart});
  Event over{EventType::dragover};
  over.drag_data = start.drag_data_set();
  fire(target, over);
  Event drop{EventType::drop};
  drop.drag_data = start.drag_data_set();
  fire(target, drop);
  fire(source, Event{EventType::dragend});
}

}  // namespace ui::testing
