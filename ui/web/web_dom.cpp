/*
 * Carries out DOM operations for C++ code that knows nodes only as integers, and sends browser
 * events back the other way. Creating or adopting a node puts it in a JavaScript table and returns
 * its row number, which the later calls take until release gives the row up. An event goes from
 * the JavaScript listener through tevaroDispatch to the sink, and the sink's decisions return as
 * flag bits while the browser still waits for them. The table, the focus traps, the name numbers
 * and the sink are shared by all WebDom objects, and the constructor has to run before any other
 * call.
 */
#include "ui/web/web_dom.hpp"

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace web {

namespace {

// While this is null, dispatch answers 0 and leaves the event to the browser, apart from the
// defaults tv_listen blocks itself.
ui::EventSink* g_sink = nullptr;

// The node table: index 0 is "no node"; freed slots are reused. A node
// carries its id (__tvId), and its listeners read the id from the node when
// the event fires: a released node forgets its id, so an event still reaching
// it (queued, or on a node kept by a script) is dropped instead of going to
// whichever node got the id next.
EM_JS(void, tv_dom_init, (), {
  if (Module.tvNodes) return;
  Module.tvNodes = [null];
  Module.tvNames = [];
  Module.tvFree = [];
  Module.tvAdd = function(node) {
    // The row freed last is reused first. With rows 0 to 2 in use a new node gets 3; after row 1
    // is released the next node gets 1.
    var id = Module.tvFree.length ? Module.tvFree.pop() : Module.tvNodes.length;
    Module.tvNodes[id] = node;
    node.__tvId = id;
    return id;
  };
  Module.tvTraps = [];
  Module.tvFocusable = "button:not([disabled]), input:not([disabled]):not([type=hidden]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]";
  Module.tvFocusables = function(root) {
    return Array.prototype.filter.call(root.querySelectorAll(Module.tvFocusable), function(e) {
      // The tabIndex test drops elements with tabindex -1, which the selector's last part lets in.
      // offsetParent is null under display: none; the focused element counts even then.
      return e.tabIndex >= 0 && (e.offsetParent !== null || e === document.activeElement);
    });
  };
  // Tab and Shift+Tab wrap inside the innermost trap that is in the page.
  document.addEventListener("keydown", function(ev) {
    // Registered for the capture phase, so it runs before listeners on the elements themselves and
    // they cannot stop it from seeing Tab.
    if (ev.key !== "Tab") return;
    var trap = null;
    // Searched from the newest trap backwards. One whose container has left the page is passed
    // over but stays in the list.
    for (var i = Module.tvTraps.length - 1; i >= 0; --i)
      if (Module.tvTraps[i].isConnected) { trap = Module.tvTraps[i]; break; }
    if (!trap) return;
    var all = Module.tvFocusables(trap);
    // With nothing to focus, Tab is swallowed so that the focus does not wander behind the trap.
    if (!all.length) { ev.preventDefault(); return; }
    var first = all[0], last = all[all.length - 1], now = document.activeElement;
    var inside = trap.contains(now);
    // Only the edges are handled; between them the browser moves the focus. With controls A, B, C,
    // Tab on C goes to A and Shift+Tab on A goes to C. From outside the trap, Tab enters at A and
    // Shift+Tab at C.
    if (ev.shiftKey && (!inside || now === first)) { last.focus(); ev.preventDefault(); }
    else if (!ev.shiftKey && (!inside || now === last)) { first.focus(); ev.preventDefault(); }
  }, true);
});

// Tags and attribute and property names cross into JavaScript once: the
// first use decodes the name, later ones pass its number (a row of a table
// sets the same few names thousands of times).
EM_JS(void, tv_define_name, (int id, const char* name), {
  Module.tvNames[id] = UTF8ToString(name);
});

// Together with std::equal_to<> this lets find take a string_view, so a lookup of a known name
// builds no std::string.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Numbers follow the map's size (0, 1, 2 and so on) and are the rows of tvNames. Tags, attributes
// and properties share them, so a name used as both attribute and property has one number.
int name_id(std::string_view name) {
  static std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
  if (auto it = ids.find(name); it != ids.end()) return it->second;
  int id = static_cast<int>(ids.size());
  // The copy supplies the terminating zero that tv_define_name relies on and a string_view does
  // not promise.
  std::string owned(name);
  tv_define_name(id, owned.c_str());
  ids.emplace(std::move(owned), id);
  return id;
}

EM_JS(void, tv_focus, (int id), {
  var n = Module.tvNodes[id];
  if (n && n.isConnected && n.focus) n.focus();
});

// Gives 0 when the focused element is not in the table, including one already released.
EM_JS(int, tv_focused, (), {
  var a = document.activeElement;
  return a && a.__tvId ? a.__tvId : 0;
});

// A container without focusable content takes the focus itself. tabindex -1 allows that from
// script without making it a Tab stop.
EM_JS(void, tv_focus_first, (int id), {
  var n = Module.tvNodes[id];
  if (!n || !n.isConnected) return;
  var all = Module.tvFocusables(n);
  if (all.length) { all[0].focus(); return; }
  if (!n.hasAttribute("tabindex")) n.setAttribute("tabindex", "-1");
  n.focus();
});

// Removing before adding keeps one entry per node and makes the latest call the innermost: with
// traps A, B, turning A on again gives B, A. Turn a trap off before releasing its node, since a
// released id is no longer found here.
EM_JS(void, tv_trap_focus, (int id, int on), {
  var n = Module.tvNodes[id];
  if (!n) return;
  Module.tvTraps = Module.tvTraps.filter(function(t) { return t !== n; });
  if (on) Module.tvTraps.push(n);
});

EM_JS(int, tv_adopt_by_id, (const char* id), {
  var el = document.getElementById(UTF8ToString(id));
  return el ? Module.tvAdd(el) : 0;
});

// SVG tags need their namespace; createElement would make HTML elements that do not draw.
EM_JS(int, tv_create_element, (int tag, int svg), {
  var t = Module.tvNames[tag];
  return Module.tvAdd(svg ? document.createElementNS("http://www.w3.org/2000/svg", t) : document.createElement(t));
});

// The length travels along because a string_view need not end in a zero.
EM_JS(int, tv_create_text, (const char* text, int len), {
  return Module.tvAdd(document.createTextNode(UTF8ToString(text, len)));
});

// Meant for text nodes: setting nodeValue on an element has no effect.
EM_JS(void, tv_set_text, (int id, const char* text, int len), {
  Module.tvNodes[id].nodeValue = UTF8ToString(text, len);
});

EM_JS(void, tv_set_attribute, (int id, int name, const char* value, int len), {
  Module.tvNodes[id].setAttribute(Module.tvNames[name], UTF8ToString(value, len));
});

EM_JS(void, tv_remove_attribute, (int id, int name), {
  Module.tvNodes[id].removeAttribute(Module.tvNames[name]);
});

// Writes only a changed value, so typing keeps its caret.
EM_JS(void, tv_set_prop_text, (int id, int name, const char* value, int len), {
  var n = Module.tvNodes[id], k = Module.tvNames[name], v = UTF8ToString(value, len);
  if (n[k] !== v) n[k] = v;
});

// The int becomes a real boolean first, because true !== 1 would make each call write.
EM_JS(void, tv_set_prop_bool, (int id, int name, int value), {
  var n = Module.tvNodes[id], k = Module.tvNames[name], v = !!value;
  if (n[k] !== v) n[k] = v;
});

EM_JS(void, tv_set_prop_number, (int id, int name, double value), {
  var n = Module.tvNodes[id], k = Module.tvNames[name];
  if (n[k] !== value) n[k] = value;
});

// A ref of 0 appends at the end. A child that already has a parent is moved.
EM_JS(void, tv_insert_before, (int parent, int child, int ref), {
  Module.tvNodes[parent].insertBefore(Module.tvNodes[child], ref ? Module.tvNodes[ref] : null);
});

// Takes the child from whatever parent it has now; a detached child is left alone.
EM_JS(void, tv_remove_child, (int parent, int child), {
  var c = Module.tvNodes[child];
  if (c.parentNode) c.parentNode.removeChild(c);
});

// Gives up the id but does not take the node off the page or release its children. A second
// release finds null and returns, so a row is not put on the free list twice.
EM_JS(void, tv_release, (int id), {
  var n = Module.tvNodes[id];
  if (!n) return;
  n.__tvId = 0;
  Module.tvNodes[id] = null;
  Module.tvFree.push(id);
});

// Submit, dragover and drop always lose their default action: a form never
// reloads the page and a drop target accepts drops.
EM_JS(void, tv_listen, (int id, int type, const char* name), {
  var always = type === 8 || type === 10 || type === 12;
  Module.tvNodes[id].addEventListener(UTF8ToString(name), function(ev) {
    // currentTarget is the node that owns the listener; target may be one of its descendants.
    var current = ev.currentTarget.__tvId;
    if (!current) return;  // released: the id may already name another node
    // This call is synchronous, which preventDefault and stopPropagation need in order to take
    // effect.
    var flags = Module.tevaroDispatch(current, type, ev);
    if (always || (flags & 1)) ev.preventDefault();
    if (flags & 2) ev.stopPropagation();
  });
});

// Gives an empty string for an absent object or a field that is not a string, such as the value of
// a div.
std::string text_field(const emscripten::val& obj, const char* name) {
  if (obj.isUndefined() || obj.isNull()) return {};
  emscripten::val v = obj[name];
  return v.isString() ? v.as<std::string>() : std::string();
}

bool bool_field(const emscripten::val& obj, const char* name) {
  if (obj.isUndefined() || obj.isNull()) return false;
  emscripten::val v = obj[name];
  return v.isTrue();
}

// Fills a ui::Event from the browser's event, passes it to the sink and returns the outcome as
// bits: 1 prevents the default, 2 stops propagation, 3 does both.
int dispatch(int id, int type, emscripten::val ev) {
  if (!g_sink) return 0;
  ui::Event e(static_cast<ui::EventType>(type));
  emscripten::val target = ev["target"];
  e.value = text_field(target, "value");
  e.checked = bool_field(target, "checked");
  e.key = text_field(ev, "key");
  e.shift = bool_field(ev, "shiftKey");
  e.ctrl = bool_field(ev, "ctrlKey");
  e.alt = bool_field(ev, "altKey");
  e.meta = bool_field(ev, "metaKey");
  if (e.type == ui::EventType::scroll) {
    // The scroll position is read from the listening element, not from the event's target.
    emscripten::val current = ev["currentTarget"];
    e.scroll_top = current["scrollTop"].as<double>();
    e.client_height = current["clientHeight"].as<double>();
  }
  emscripten::val transfer = ev["dataTransfer"];
  const bool has_transfer = !transfer.isUndefined() && !transfer.isNull();
  // Browsers hide the dragged text during dragover, so it is read on drop.
  if (has_transfer && e.type == ui::EventType::drop)
    e.drag_data = transfer.call<std::string>("getData", std::string("text/plain"));
  g_sink->dispatch(static_cast<ui::DomRef>(id), e);
  // Runs after the sink, because the handler supplies the drag data, and before returning, because
  // the browser accepts setData only while dragstart is being handled.
  if (has_transfer && e.type == ui::EventType::dragstart && !e.drag_data_set().empty()) {
    transfer.call<void>("setData", std::string("text/plain"), e.drag_data_set());
    transfer.set("effectAllowed", std::string("move"));
  }
  return (e.default_prevented() ? 1 : 0) | (e.propagation_stopped() ? 2 : 0);
}

// The exported name has to match the call in tv_listen.
EMSCRIPTEN_BINDINGS(tevaro_dom) { emscripten::function("tevaroDispatch", &dispatch); }

}  // namespace

// A second WebDom finds the table in place and adds no second Tab handler.
WebDom::WebDom() { tv_dom_init(); }
WebDom::~WebDom() = default;

ui::DomRef WebDom::adopt_by_id(std::string_view id) { return tv_adopt_by_id(std::string(id).c_str()); }

ui::DomRef WebDom::create_element(std::string_view tag, bool svg) {
  return tv_create_element(name_id(tag), svg ? 1 : 0);
}

ui::DomRef WebDom::create_text(std::string_view text) {
  return tv_create_text(text.data(), static_cast<int>(text.size()));
}

void WebDom::set_text(ui::DomRef node, std::string_view text) {
  tv_set_text(node, text.data(), static_cast<int>(text.size()));
}

void WebDom::set_attribute(ui::DomRef element, std::string_view name, std::string_view value) {
  tv_set_attribute(element, name_id(name), value.data(), static_cast<int>(value.size()));
}

void WebDom::remove_attribute(ui::DomRef element, std::string_view name) {
  tv_remove_attribute(element, name_id(name));
}

// A value that is neither string nor bool has to hold a double, or std::get fails.
void WebDom::set_property(ui::DomRef element, std::string_view name, const ui::PropValue& value) {
  int key = name_id(name);
  if (const auto* s = std::get_if<std::string>(&value))
    tv_set_prop_text(element, key, s->data(), static_cast<int>(s->size()));
  else if (const auto* b = std::get_if<bool>(&value))
    tv_set_prop_bool(element, key, *b ? 1 : 0);
  else
    tv_set_prop_number(element, key, std::get<double>(value));
}

void WebDom::insert_before(ui::DomRef parent, ui::DomRef child, ui::DomRef ref) { tv_insert_before(parent, child, ref); }
void WebDom::remove_child(ui::DomRef parent, ui::DomRef child) { tv_remove_child(parent, child); }
void WebDom::release(ui::DomRef node) { tv_release(node); }

// Call once per element and type: each call adds a new listener function, so a repeat would
// deliver the event twice.
void WebDom::listen(ui::DomRef element, ui::EventType type) {
  tv_listen(element, static_cast<int>(type), std::string(ui::event_name(type)).c_str());
}

// Keeps a bare pointer that the destructor does not clear, so replace it or set null before the
// sink is destroyed.
void WebDom::set_sink(ui::EventSink* sink) { g_sink = sink; }

void WebDom::focus(ui::DomRef element) { tv_focus(element); }
ui::DomRef WebDom::focused() const { return static_cast<ui::DomRef>(tv_focused()); }
void WebDom::focus_first(ui::DomRef container) { tv_focus_first(container); }
void WebDom::trap_focus(ui::DomRef container, bool on) { tv_trap_focus(container, on ? 1 : 0); }

}  // namespace web
