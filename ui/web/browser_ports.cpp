/*
 * Carries the ui ports out through browser APIs. Asynchronous work takes one path: a method draws
 * an id, stores its callback in the map for that kind of work, and passes the id to a JavaScript
 * function; JavaScript later calls an exported function with the id, and that looks the callback
 * up and runs it. An id no longer in its map is ignored, which is how the late answer to a
 * cancelled call dies. Storage, dialogs and the clock answer at once. Downloads and printed text
 * take a second route through the desktop host when the window carries its marker.
 */
#include "ui/web/browser_ports.hpp"

#include <emscripten.h>
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <unordered_map>

#include "ui/core/document_opener.hpp"
#include "ui/core/json.hpp"
#include "ui/core/renderer.hpp"
#include "ui/web/order_sheet_pdf.hpp"
#include "ui/web/web_dom.hpp"

namespace web {

using emscripten::val;

namespace {

// Callbacks waiting for JavaScript, by id.
std::uint64_t g_next_id = 1;
std::unordered_map<std::uint64_t, std::function<void(ui::Response)>> g_requests;
// A one-shot leaves the map when it fires, a repeating one only through cancel().
std::unordered_map<std::uint64_t, std::pair<bool, std::function<void()>>> g_timers;  // repeat, fn
std::unordered_map<std::uint64_t, std::function<void()>> g_frames;
std::unordered_map<std::uint64_t, std::function<void(bool)>> g_clipboard;
std::unordered_map<std::uint64_t, std::function<void(ui::PickedFile)>> g_picks;
std::unordered_map<std::uint64_t, std::function<void(ui::HostReply)>> g_invokes;

std::string to_text(const val& v) { return v.isString() ? v.as<std::string>() : std::string(); }

// A Uint8Array's bytes, copied once straight into the string (a list
// answer can be tens of megabytes).
std::string bytes_of(const val& typed_array) {
  // The string gets its full size first, because the memory view writes straight into its buffer;
  // the view must be used at once, since growth of the WebAssembly memory would invalidate it.
  std::string bytes(typed_array["length"].as<std::size_t>(), '\0');
  if (!bytes.empty())
    val(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<std::uint8_t*>(bytes.data())))
        .call<void>("set", typed_array);
  return bytes;
}

// ---- fetch with AbortController; bodies travel as bytes both ways.
EM_JS(void, tv_fetch, (double id, const char* method, const char* url, const char* headers_json,
                       const std::uint8_t* body, int body_len, int timeout_ms), {
  var ctrl = new AbortController();
  Module.tvFetches = Module.tvFetches || {};
  Module.tvFetches[id] = ctrl;
  var init = { method: UTF8ToString(method), headers: JSON.parse(UTF8ToString(headers_json)),
               credentials: "same-origin", signal: ctrl.signal };
  if (body_len > 0) init.body = HEAPU8.slice(body, body + body_len);
  var timer = timeout_ms >= 0 ? setTimeout(function() { ctrl.abort(); }, timeout_ms) : 0;
  var finish = function() { if (timer) clearTimeout(timer); delete Module.tvFetches[id]; };
  fetch(UTF8ToString(url), init)
    .then(function(res) {
      // The timeout still runs while the body arrives: finish() clears it only once the whole body
      // is here.
      return res.arrayBuffer().then(function(buf) {
        finish();
        Module.tevaroHttpDone(id, res.status, new Uint8Array(buf), "");
      });
    })
    .catch(function(err) {
      // The timeout and a cancel both abort the signal, but cancel() has already dropped the
      // callback, so the time limit message reaches only requests that timed out. Status 0 with a
      // null body is the mark http_done reads as a network failure.
      finish();
      var message = ctrl.signal.aborted ? "Запит перевищив ліміт часу" : String((err && err.message) || err);
      Module.tevaroHttpDone(id, 0, null, message);
    });
});

EM_JS(void, tv_fetch_cancel, (double id), {
  var ctrl = Module.tvFetches && Module.tvFetches[id];
  if (ctrl) ctrl.abort();  // its callback is already gone
});

// A status the server sent, 404 or 500 included, counts as an answer and keeps its body.
void http_done(double id, int status, val body, std::string error) {
  auto it = g_requests.find(static_cast<std::uint64_t>(id));
  if (it == g_requests.end()) return;
  // Taken out of the map before it runs, so done may send or cancel requests, and so change the
  // map, while it is running. The other one-time callbacks below follow the same order.
  auto done = std::move(it->second);
  g_requests.erase(it);
  if (status == 0 && (body.isNull() || body.isUndefined()))
    done(ui::Response::network_failure(std::move(error)));
  else
    done(ui::Response::answer(status, bytes_of(body)));
}

// ---- timers and frames
EM_JS(void, tv_set_timer, (double id, int ms, int repeat), {
  Module.tvTimers = Module.tvTimers || {};
  var fire = function() { Module.tevaroTimer(id); };
  Module.tvTimers[id] = repeat ? setInterval(fire, ms) : setTimeout(fire, ms);
});

EM_JS(void, tv_clear_timer, (double id), {
  if (!Module.tvTimers || !(id in Module.tvTimers)) return;
  clearTimeout(Module.tvTimers[id]);
  clearInterval(Module.tvTimers[id]);
  delete Module.tvTimers[id];
});

void timer_fired(double id) {
  auto it = g_timers.find(static_cast<std::uint64_t>(id));
  if (it == g_timers.end()) return;
  if (it->second.first) {
    // Copied, not moved: the entry must keep its function for the next tick, and a cancel from
    // inside erases the entry while this copy is still running.
    auto fn = it->second.second;  // the callback may cancel its own interval
    fn();
  } else {
    auto fn = std::move(it->second.second);
    g_timers.erase(it);
    // The browser timer is spent already; this drops its handle from Module.tvTimers so the table
    // does not grow with each timeout.
    tv_clear_timer(id);
    fn();
  }
}

EM_JS(void, tv_request_frame, (double id), {
  requestAnimationFrame(function() { Module.tevaroFrame(id); });
});

void frame_fired(double id) {
  auto it = g_frames.find(static_cast<std::uint64_t>(id));
  if (it == g_frames.end()) return;
  auto fn = std::move(it->second);
  g_frames.erase(it);
  fn();
}

// ---- asynchronous platform results
void clipboard_done(double id, bool ok) {
  auto it = g_clipboard.find(static_cast<std::uint64_t>(id));
  if (it == g_clipboard.end()) return;
  auto fn = std::move(it->second);
  g_clipboard.erase(it);
  if (fn) fn(ok);
}

void file_picked(double id, std::string name, std::string type, val bytes) {
  auto it = g_picks.find(static_cast<std::uint64_t>(id));
  if (it == g_picks.end()) return;
  auto fn = std::move(it->second);
  g_picks.erase(it);
  std::string raw = bytes_of(bytes);
  fn(ui::PickedFile{std::move(name), std::move(type), ui::Bytes(raw.begin(), raw.end())});
}

// text holds the result as JSON when ok is true, and the error message otherwise.
void invoke_done(double id, bool ok, std::string text) {
  auto it = g_invokes.find(static_cast<std::uint64_t>(id));
  if (it == g_invokes.end()) return;
  auto fn = std::move(it->second);
  g_invokes.erase(it);
  ui::HostReply reply;
  reply.ok = ok;
  if (ok) {
    // Text that yields no JSON value still gives a successful reply, with a JSON null in it.
    reply.value = ui::parse_json(text).value_or(nlohmann::json());
  } else {
    reply.error = std::move(text);
  }
  fn(std::move(reply));
}

// JavaScript finds these by name on Module, so a name changed here must change in the EM_JS bodies
// too.
EMSCRIPTEN_BINDINGS(tevaro_ports) {
  emscripten::function("tevaroHttpDone", &http_done);
  emscripten::function("tevaroTimer", &timer_fired);
  emscripten::function("tevaroFrame", &frame_fired);
  emscripten::function("tevaroClipboardDone", &clipboard_done);
  emscripten::function("tevaroFilePicked", &file_picked);
  emscripten::function("tevaroInvokeDone", &invoke_done);
}

EM_JS(void, tv_open_bytes, (const std::uint8_t* data, int len, const char* type, int revoke_ms), {
  try {
    // slice copies the bytes out of the WebAssembly memory, so the C++ buffer may go away as soon
    // as the call returns.
    var blob = new Blob([HEAPU8.slice(data, data + len)], { type: UTF8ToString(type) });
    var url = URL.createObjectURL(blob);
    var w = window.open(url, "_blank");
    if (w) w.focus();
    setTimeout(function() { URL.revokeObjectURL(url); }, revoke_ms);
  } catch (e) {
    console.error("Failed to open drawing in new tab:", e);
  }
});

// Draws a print page with the page's DOM table but never takes the page's
// event sink, and listens to nothing: the copy in the print window is inert.
class PrintDom final : public ui::DomBackend {
 public:
  ui::DomRef create_element(std::string_view tag, bool svg) override { return m_dom.create_element(tag, svg); }
  ui::DomRef create_text(std::string_view text) override { return m_dom.create_text(text); }
  void set_text(ui::DomRef node, std::string_view text) override { m_dom.set_text(node, text); }
  void set_attribute(ui::DomRef element, std::string_view name, std::string_view value) override {
    m_dom.set_attribute(element, name, value);
  }
  void remove_attribute(ui::DomRef element, std::string_view name) override { m_dom.remove_attribute(element, name); }
  void set_property(ui::DomRef element, std::string_view name, const ui::PropValue& value) override {
    m_dom.set_property(element, name, value);
  }
  void insert_before(ui::DomRef parent, ui::DomRef child, ui::DomRef ref) override {
    m_dom.insert_before(parent, child, ref);
  }
  void remove_child(ui::DomRef parent, ui::DomRef child) override { m_dom.remove_child(parent, child); }
  void release(ui::DomRef node) override { m_dom.release(node); }
  void listen(ui::DomRef, ui::EventType) override {}
  void set_sink(ui::EventSink*) override {}
  void focus(ui::DomRef) override {}
  ui::DomRef focused() const override { return 0; }
  void focus_first(ui::DomRef) override {}
  void trap_focus(ui::DomRef, bool) override {}

 private:
  WebDom m_dom;
};

// The print window: a deep copy of the rendered content (no listeners), the
// page's own style sheets with absolute addresses, and the extra rules; the
// print dialog waits for the style sheets (3 s at most) and the fonts.
EM_JS(void, tv_print_page, (int content, const char* title, const char* css), {
  try {
    var w = window.open("", "_blank");
    if (!w) return;
    var doc = w.document;
    doc.title = UTF8ToString(title);
    var head = doc.head;
    var waits = [];
    document.querySelectorAll('link[rel="stylesheet"], style').forEach(function(sheet) {
      var copy = doc.importNode(sheet, true);
      if (sheet.tagName === "LINK") {
        // The href property is already resolved, so a relative address in the page's markup does
        // not depend on the new window's base.
        copy.href = sheet.href;
        waits.push(new Promise(function(done) {
          // A sheet that fails counts as done too; otherwise one missing file would cost the full
          // wait.
          copy.onload = copy.onerror = done;
        }));
      }
      // Appended after the handlers are set, so no load event can slip past them.
      head.appendChild(copy);
    });
    // Last in the head, so these rules win over equally specific ones from the page's sheets.
    var extra = doc.createElement("style");
    extra.textContent = UTF8ToString(css);
    head.appendChild(extra);
    var node = Module.tvNodes[content];
    if (node) doc.body.appendChild(doc.importNode(node, true));
    var limit = new Promise(function(done) { setTimeout(done, 3000); });
    // Whichever comes first lets the printing go on: sheets that load in 200 ms mean a 200 ms
    // wait, a stuck one means 3000 ms. The fonts are awaited after that.
    Promise.race([Promise.all(waits), limit])
        .then(function() { return doc.fonts ? doc.fonts.ready : null; })
        .then(function() {
          w.focus();
          w.print();
          setTimeout(function() { w.close(); }, 500);
        });
  } catch (e) {
    console.error("Failed to open the print window:", e);
  }
});

// The click only begins the save, so the URL is kept for another 60 seconds.
EM_JS(void, tv_download, (const std::uint8_t* data, int len, const char* name, const char* type), {
  var blob = new Blob([HEAPU8.slice(data, data + len)], { type: UTF8ToString(type) });
  var url = URL.createObjectURL(blob);
  var a = document.createElement("a");
  a.href = url;
  a.download = UTF8ToString(name);
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
});

// There are two ways to fail: the promise rejects, or the call throws at once because
// navigator.clipboard does not exist, as on an insecure page. Both report false; the second does
// so before this function returns.
EM_JS(void, tv_clipboard, (double id, const char* text), {
  var done = function(ok) { Module.tevaroClipboardDone(id, ok); };
  try {
    navigator.clipboard.writeText(UTF8ToString(text)).then(function() { done(true); }, function() { done(false); });
  } catch (e) {
    done(false);
  }
});

// A hidden file input opens the browser's file dialog. Only the first chosen file is read, and its
// bytes reach file_picked when the read ends.
EM_JS(void, tv_pick_file, (double id, const char* accept), {
  var input = document.createElement("input");
  input.type = "file";
  input.accept = UTF8ToString(accept);
  input.style.display = "none";
  input.addEventListener("change", function() {
    var file = input.files && input.files[0];
    input.remove();
    if (!file) return;
    file.arrayBuffer().then(function(buf) {
      Module.tevaroFilePicked(id, file.name, file.type || "", new Uint8Array(buf));
    });
  });
  document.body.appendChild(input);
  input.click();
});

// The core module's URL comes from the page shell; import() is built at run
// time so that no build step has to understand the syntax.
EM_JS(void, tv_host_invoke, (double id, const char* command, const char* args_json), {
  var cmd = UTF8ToString(command), args = JSON.parse(UTF8ToString(args_json));
  var fail = function(e) {
    Module.tevaroInvokeDone(id, false, typeof e === "string" ? e : String((e && e.message) || e));
  };
  try {
    var load = new Function("u", "return import(u)");
    // fail is the second handler of the last then, so it covers a module that does not load, an
    // invoke that throws and a command that rejects. A command without a result sends null,
    // because JSON.stringify would give undefined, which is no JSON text.
    load(window.__TEVARO_CORE_MODULE__)
      .then(function(m) { return m.invoke(cmd, args); })
      .then(function(v) { Module.tevaroInvokeDone(id, true, JSON.stringify(v === undefined ? null : v)); }, fail);
  } catch (e) {
    fail(e);
  }
});

// One counter serves every map, so an id names a single operation across all of them. Ids start at
// 1 and cross to JavaScript as double, which holds whole numbers exactly up to 2^53.
std::uint64_t next_id() { return g_next_id++; }

}  // namespace

// ------------------------------------------------------------------ Http
ui::RequestId BrowserHttp::send(ui::Request request, std::function<void(ui::Response)> done) {
  std::uint64_t id = next_id();
  g_requests[id] = std::move(done);
  nlohmann::json headers = nlohmann::json::object();
  for (const auto& [k, v] : request.headers) headers[k] = v;
  // The pointers are needed only during this call, as tv_fetch copies what they point to before it
  // returns. Without a timeout -1 is passed, which sets no timer, whereas 0 would abort almost at
  // once. An empty body is left out of the request, as fetch refuses a GET that has one.
  tv_fetch(static_cast<double>(id), request.method.c_str(), request.url.c_str(), ui::json_text(headers).c_str(),
           reinterpret_cast<const std::uint8_t*>(request.body.data()), static_cast<int>(request.body.size()),
           request.timeout_ms ? *request.timeout_ms : -1);
  return id;
}

// A request that was answered already is not in the map, so nothing happens. For a pending one the
// callback is dropped without being called.
void BrowserHttp::cancel(ui::RequestId id) {
  if (g_requests.erase(id)) tv_fetch_cancel(static_cast<double>(id));
}

// ------------------------------------------------------------------ Timers
ui::TimerId BrowserTimers::set_timeout(int ms, std::function<void()> fn) {
  std::uint64_t id = next_id();
  g_timers[id] = {false, std::move(fn)};
  tv_set_timer(static_cast<double>(id), ms, 0);
  return id;
}

ui::TimerId BrowserTimers::set_interval(int ms, std::function<void()> fn) {
  std::uint64_t id = next_id();
  g_timers[id] = {true, std::move(fn)};
  tv_set_timer(static_cast<double>(id), ms, 1);
  return id;
}

void BrowserTimers::cancel(ui::TimerId id) {
  if (g_timers.erase(id)) tv_clear_timer(static_cast<double>(id));
}

void BrowserFrames::request_frame(std::function<void()> callback) {
  std::uint64_t id = next_id();
  g_frames[id] = std::move(callback);
  tv_request_frame(static_cast<double>(id));
}

// ------------------------------------------------------------------ Clock
std::int64_t BrowserClock::now_ms() const { return static_cast<std::int64_t>(val::global("Date").call<double>("now")); }

ui::LocalDateTime BrowserClock::local_now() const {
  // All six fields come from one Date object; separate ones could straddle midnight and pair the
  // old day with the new hour.
  val d = val::global("Date").new_();
  // JavaScript counts months from 0, so July arrives as 6 and becomes 7.
  return ui::LocalDateTime{d.call<int>("getFullYear"), d.call<int>("getMonth") + 1, d.call<int>("getDate"),
                           d.call<int>("getHours"),    d.call<int>("getMinutes"),   d.call<int>("getSeconds")};
}

// ------------------------------------------------------------------ Prefs
// Storage may be unavailable (blocked, private mode): reads then find
// nothing and writes are dropped.
EM_JS(char*, tv_pref_get, (const char* key), {
  try {
    var v = window.localStorage.getItem(UTF8ToString(key));
    if (v === null) return 0;
    // The size is in UTF-8 bytes plus one for the terminating zero: a value of three Cyrillic
    // letters takes 6 + 1 = 7. The block belongs to the caller, and a null pointer means no value,
    // so a stored empty text still arrives as a one-byte block.
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
  } catch (e) {
    return 0;
  }
});
EM_JS(void, tv_pref_set, (const char* key, const char* value), {
  try { window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); } catch (e) {}
});
EM_JS(void, tv_pref_remove, (const char* key), {
  try { window.localStorage.removeItem(UTF8ToString(key)); } catch (e) {}
});

// Nothing stored and storage that cannot be read both give nullopt. The text is copied into a
// string and the block from tv_pref_get is freed here, its only owner.
std::optional<std::string> BrowserPrefs::get(const std::string& key) const {
  char* p = tv_pref_get(key.c_str());
  if (!p) return std::nullopt;
  std::string v(p);
  std::free(p);
  return v;
}
void BrowserPrefs::set(const std::string& key, const std::string& value) { tv_pref_set(key.c_str(), value.c_str()); }
void BrowserPrefs::remove(const std::string& key) { tv_pref_remove(key.c_str()); }

// ------------------------------------------------------------------ Dialogs, Log
void BrowserDialogs::alert(const std::string& message) { val::global("window").call<void>("alert", message); }

bool BrowserDialogs::confirm(const std::string& message) {
  return val::global("window").call<val>("confirm", message).isTrue();
}

std::optional<std::string> BrowserDialogs::prompt(const std::string& message, const std::string& default_value) {
  // Cancel gives null and so nullopt, while OK on an empty field gives an empty string.
  val v = val::global("window").call<val>("prompt", message, default_value);
  if (!v.isString()) return std::nullopt;
  return v.as<std::string>();
}

void BrowserLog::info(const std::string& text) { val::global("console").call<void>("info", text); }
void BrowserLog::error(const std::string& text) { val::global("console").call<void>("error", text); }

// ------------------------------------------------------------------ Platform
void BrowserPlatform::open_url(const std::string& url) {
  val::global("window").call<val>("open", url, std::string("_blank"));
}

void BrowserPlatform::open_bytes(const ui::Bytes& bytes, const std::string& media_type, int revoke_after_ms) {
  tv_open_bytes(bytes.data(), static_cast<int>(bytes.size()), media_type.c_str(), revoke_after_ms);
}

namespace {
// Stateless, and alive for any late answer.
BrowserDialogs g_dialogs;
BrowserLog g_log;
}  // namespace

void BrowserPlatform::download(const ui::Bytes& bytes, const std::string& file_name, const std::string& media_type) {
  // Captures copies, because the host's reply may come long after the parameters are gone.
  auto in_browser = [bytes, file_name, media_type] {
    tv_download(bytes.data(), static_cast<int>(bytes.size()), file_name.c_str(), media_type.c_str());
  };
  if (!has_host_marker()) return in_browser();
  // The desktop window has no downloads list to show a file in: the
  // desktop's viewer opens it, and the user keeps or prints it from there.
  // Should the viewer fail, the user is told and the file is saved as a
  // browser would.
  host_invoke(ui::kOpenPdfCommand, {{"bytes", bytes}, {"fileName", file_name}},
              [in_browser, file_name](ui::HostReply reply) {
                if (reply.ok) return;
                g_log.error("Failed to open the document in the desktop viewer: " + reply.error);
                g_dialogs.alert(ui::viewer_failure_text(file_name, reply.error));
                in_browser();
              });
}

void BrowserPlatform::print_text(const std::string& title, const std::string& text) {
  // Drawn as page content rather than a document of its own: the page's
  // security policy, which such a document inherits, refuses inline script.
  if (!has_host_marker())
    return print_page(title, ui::el("pre").attr("data-part", "order-card").text(text),
                      "body{margin:12mm;background:#fff;color:#000}"
                      "pre{font:12px/1.4 monospace;white-space:pre-wrap;margin:0}");
  // The host prints nothing itself: the card goes to the desktop's viewer as
  // a PDF, like every other document of the window.
  text_pdf(title, text, [this, title](bool ok, std::string pdf) {
    // pdf holds the document's bytes on success and the reason on failure. The callback uses this,
    // so the platform object has to outlive a late answer.
    if (!ok) {
      g_log.error("Failed to make the PDF of " + title + ": " + pdf);
      return g_dialogs.alert(ui::viewer_failure_text(title, pdf));
    }
    ui::open_document_bytes(*this, g_dialogs, g_log, ui::Bytes(pdf.begin(), pdf.end()),
                            ui::split_document("data:application/pdf;base64,"), title);
  });
}

void BrowserPlatform::print() { val::global("window").call<void>("print"); }

void BrowserPlatform::print_page(const std::string& title, ui::Node content, const std::string& css) {
  // Drawn once by the same renderer as the page, then copied into the window.
  PrintDom dom;
  ui::DomRef holder = dom.create_element("div", false);
  {
    ui::Renderer renderer(dom, holder);
    renderer.render(std::move(content));
    // The copy into the window happens inside this call; only the printing waits. That is why the
    // drawn nodes can be given up on the next line.
    tv_print_page(static_cast<int>(renderer.root()), title.c_str(), css.c_str());
    renderer.render(ui::el("div"));  // gives the drawn nodes' slots back
  }
  dom.release(holder);
}

void BrowserPlatform::copy_to_clipboard(const std::string& text, std::function<void(bool)> done) {
  std::uint64_t id = next_id();
  // Stored before the call, as a failure can report back before tv_clipboard returns.
  g_clipboard[id] = std::move(done);
  tv_clipboard(static_cast<double>(id), text.c_str());
}

void BrowserPlatform::pick_file(const std::string& accept, std::function<void(ui::PickedFile)> done) {
  std::uint64_t id = next_id();
  g_picks[id] = std::move(done);
  tv_pick_file(static_cast<double>(id), accept.c_str());
}

// One of the three globals is enough, and its value does not matter as long as it is neither
// undefined nor null: even false counts.
bool BrowserPlatform::has_host_marker() const {
  val w = val::global("window");
  for (const char* name : {"__TEVARO_HOST__", "__TEVARO_IPC__", "__TEVARO_INTERNALS__"}) {
    val v = w[name];
    if (!v.isUndefined() && !v.isNull()) return true;
  }
  return false;
}

// Reads only one of the three markers, so a window can count as hosted and still give no origin
// here. A serverOrigin that is not a string, or is empty, is treated as absent.
std::optional<std::string> BrowserPlatform::host_server_origin() const {
  val host = val::global("window")["__TEVARO_HOST__"];
  if (host.isUndefined() || host.isNull()) return std::nullopt;
  std::string origin = to_text(host["serverOrigin"]);
  if (origin.empty()) return std::nullopt;
  return origin;
}

void BrowserPlatform::host_invoke(const std::string& command, const nlohmann::json& args,
                                  std::function<void(ui::HostReply)> done) {
  std::uint64_t id = next_id();
  // Stored first: when the page's policy refuses new Function, the failure comes back before
  // tv_host_invoke returns, and done runs inside this call.
  g_invokes[id] = std::move(done);
  tv_host_invoke(static_cast<double>(id), command.c_str(), ui::json_text(args).c_str());
}

std::string BrowserPlatform::page_origin() const { return to_text(val::global("location")["origin"]); }
// Empty when the address uses its scheme's default port, such as 443 for https.
std::string BrowserPlatform::page_port() const { return to_text(val::global("location")["port"]); }

// With its second argument toggle sets rather than flips, so repeating a call changes nothing.
void BrowserPlatform::set_root_class(const std::string& name, bool on) {
  val::global("document")["documentElement"]["classList"].call<val>("toggle", name, on);
}

void BrowserPlatform::set_document_title(const std::string& title) { val::global("document").set("title", title); }

}  // namespace web
