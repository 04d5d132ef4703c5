/*
 * Sends the frame's requests and turns each raw response into a Result that is a success, a
 * refusal or a network failure. The origin is chosen once, when the Server is built, and the typed
 * calls all pass through one send, which informs the status watcher, runs the caller's callback
 * and sees to a redraw. The rest supports the screens that use it: texts for failures, encoded
 * query strings and a message banner that clears itself on a timer.
 */
#include "ui/frame/server.hpp"

#include "ui/core/component.hpp"
#include "ui/core/encoding.hpp"
#include "ui/frame/config.hpp"

namespace frame {

// ------------------------------------------------------------------ Result
Result Result::from(const ui::Response& r) {
  // Works on a copy, so the caller's response keeps its body while the other overload moves it
  // out.
  return from(ui::Response(r));
}

// Without an answer there is only a message. With one, 200 to 299 is a success and everything else
// a refusal, so 204 succeeds and 304 does not. The status is read before the body is moved out.
Result Result::from(ui::Response&& r) {
  if (!r.answered()) return network_failure(r.message());
  int status = r.status();
  if (status >= 200 && status < 300) return success(status, std::move(r).take_body());
  return refusal(status, std::move(r).take_body());
}

Result Result::success(int status, std::string body) {
  Result r;
  r.m_kind = Kind::success;
  r.m_status = status;
  r.m_body = std::move(body);
  return r;
}

Result Result::refusal(int status, std::string body) {
  Result r;
  r.m_kind = Kind::refusal;
  r.m_status = status;
  r.m_body = std::move(body);
  return r;
}

Result Result::network_failure(std::string message) {
  Result r;
  r.m_kind = Kind::network_failure;
  r.m_message = std::move(message);
  return r;
}

// Parses on first use and remembers the outcome. The flag is set first, so a malformed body is not
// parsed again either; it leaves a default Json, which means json() has something to return in
// every case and json_valid() tells the two apart.
void Result::parse() const {
  if (m_parsed) return;
  m_parsed = true;
  auto parsed = ui::parse_json(m_body);
  m_valid = parsed.has_value();
  m_json = std::make_shared<Json>(parsed ? std::move(*parsed) : Json());
}

const Json& Result::json() const {
  parse();
  return *m_json;
}

bool Result::json_valid() const {
  parse();
  return m_valid;
}

// A success gives an empty string without the prefix. A refusal with an empty body gives the
// prefix alone.
std::string failure_text(const Result& result, std::string_view prefix) {
  switch (result.kind()) {
    case Result::Kind::success:
      return "";
    case Result::Kind::refusal:
      return std::string(prefix) + result.body();
    case Result::Kind::network_failure:
      return std::string(prefix) + result.message();
  }
  return "";
}

// No value means the list can be used. A 2xx answer whose body is not JSON counts as a failure,
// and a refusal shows its status rather than its body: 500 ends in "статус 500".
std::optional<std::string> list_failure(const Result& result) {
  switch (result.kind()) {
    case Result::Kind::success:
      if (result.json_valid()) return std::nullopt;
      return std::string(kMalformedAnswer);
    case Result::Kind::refusal:
      return "Помилка API: статус " + std::to_string(result.status());
    case Result::Kind::network_failure:
      return result.message();
  }
  return std::nullopt;
}

// ------------------------------------------------------------------ queries
std::string encode(std::string_view text) {
  // Invalid UTF-8 cannot come from a browser string; encode its bytes anyway.
  if (auto e = ui::uri_encode_component(text)) return *e;
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Escapes every byte, plain letters included: 'a' becomes %61. The unsigned type matters, as a
  // negative char would index outside the digit table.
  for (unsigned char c : text) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

namespace {
// Serves pairs of strings and of views alike. The pairs a=1 and b="x y" give "?a=1&b=x%20y"; an
// empty list gives an empty string, without a question mark.
template <class Pairs>
std::string query_of(const Pairs& pairs) {
  std::string out;
  for (const auto& [k, v] : pairs) {
    out += out.empty() ? "?" : "&";
    out += encode(k);
    out += "=";
    out += encode(v);
  }
  return out;
}
}  // namespace

std::string query(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  return query_of(pairs);
}

std::string query(const std::vector<std::pair<std::string, std::string>>& pairs) {
  return query_of(pairs);
}

// ------------------------------------------------------------------ origin
namespace {
std::string strip_trailing_slash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}
// Swaps any other scheme for https and keeps host and port; text without a scheme just gets the
// prefix.
std::string force_https(std::string origin) {
  if (origin.rfind("https://", 0) == 0) return origin;
  auto scheme = origin.find("://");
  if (scheme != std::string::npos) return "https://" + origin.substr(scheme + 3);
  return "https://" + origin;
}
}  // namespace

// A host that names its own server wins, and its origin is used as given apart from trailing
// slashes. A host that names none, or a page on a development port, uses the configured server
// over https. Any other page talks to the origin it was loaded from.
std::string choose_origin(const ui::Platform& platform) {
  bool host = platform.has_host_marker();
  std::string port = platform.page_port();
  bool dev = false;
  for (const char* p : config::kDevPorts) dev = dev || port == p;
  if (host) {
    if (auto own = platform.host_server_origin(); own && !own->empty())
      return strip_trailing_slash(*own);
  }
  if (host || dev) return strip_trailing_slash(force_https(config::kServerOrigin));
  return strip_trailing_slash(platform.page_origin());
}

// ------------------------------------------------------------------ Server
Server::Server(ui::Http& http, const ui::Platform& platform)
    : Server(http, choose_origin(platform)) {}

Server::Server(ui::Http& http, std::string origin)
    : m_http(http),
      m_origin(strip_trailing_slash(std::move(origin))),
      m_self(std::make_shared<Server*>(this)) {}

// Callbacks hold only a weak reference to this shared pointer. Emptying it also covers a callback
// that has already locked it.
Server::~Server() {
  *m_self = nullptr;
}

ui::RequestId Server::send(std::string method, std::string_view path, std::string body,
                           Headers headers, Callback done, std::optional<int> timeout_ms) {
  ui::Request request;
  request.method = std::move(method);
  request.url = url(path);
  request.headers = std::move(headers);
  request.body = std::move(body);
  request.timeout_ms = timeout_ms;
  std::weak_ptr<Server*> self = m_self;
  return m_http.send(std::move(request), [self, done = std::move(done)](ui::Response response) {
    auto s = self.lock();
    // An answer that arrives after the Server is gone is dropped, and done is not called.
    if (!s || !*s) return;
    // The watcher sees the status before the caller does, and network failures do not reach it
    // since they have none.
    if (response.answered() && (*s)->m_watcher) {
      auto watcher = (*s)->m_watcher;  // the watcher may clear itself
      watcher(response.status());
    }
    // An answer that asked for the redraw of its own part (or said it needs
    // none) redraws just that; one that asked for nothing may have changed
    // anything, so everything is drawn again (one render folds them all).
    std::size_t asked = ui::render_requests();
    if (done) done(Result::from(std::move(response)));
    if (ui::render_requests() == asked) ui::request_render();
  });
}

// A null body sends no content and no Content-Type. The JSON is turned into text here, so the
// pointer need only be valid during the call.
ui::RequestId Server::send_json(std::string method, std::string_view path, const Json* body,
                                Callback done, Headers headers) {
  std::string text;
  if (body) {
    text = ui::json_text(*body);
    headers.emplace_back("Content-Type", "application/json");
  }
  return send(std::move(method), path, std::move(text), std::move(headers), std::move(done));
}

ui::RequestId Server::get(std::string_view path, Callback done, Headers headers) {
  return send_json("GET", path, nullptr, std::move(done), std::move(headers));
}
ui::RequestId Server::post(std::string_view path, const Json& body, Callback done,
                           Headers headers) {
  return send_json("POST", path, &body, std::move(done), std::move(headers));
}
ui::RequestId Server::put(std::string_view path, const Json& body, Callback done, Headers headers) {
  return send_json("PUT", path, &body, std::move(done), std::move(headers));
}
ui::RequestId Server::del(std::string_view path, Callback done, Headers headers) {
  return send_json("DELETE", path, nullptr, std::move(done), std::move(headers));
}

// ------------------------------------------------------------------ helpers
bool confirm_destructive(ui::Dialogs& dialogs, const std::string& question) {
  return dialogs.confirm(question);
}

// The pending timer's callback captures this banner, so it must not outlive it.
Banner::~Banner() {
  if (m_timer) m_timers.cancel(m_timer);
}

void Banner::show(std::string text, bool error) {
  // Without this the previous message's timer would wipe the new text too early.
  if (m_timer) m_timers.cancel(m_timer);
  m_text = std::move(text);
  m_error = error;
  m_timer = m_timers.set_timeout(error ? kErrorMs : kSuccessMs, [this] {
    // Zero stands for no timer; a timer that has fired must not be cancelled later.
    m_timer = 0;
    m_text.clear();
    m_error = false;
    ui::request_render();
  });
  ui::request_render();
}

void Banner::success(std::string text) {
  show(std::move(text), false);
}
void Banner::error(std::string text) {
  show(std::move(text), true);
}

void Banner::clear() {
  if (m_timer) m_timers.cancel(m_timer);
  m_timer = 0;
  m_text.clear();
  m_error = false;
  ui::request_render();
}

// A success message stays, with its timer still running. The flag is reset on expiry and in
// clear(), so it is set only while an error is showing.
void Banner::clear_error() {
  if (m_error) clear();
}

}  // namespace frame
