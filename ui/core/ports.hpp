#pragma once
// Everything the UI needs from the outside world. Browser adapters live in
// ui/web; fakes for tests in ui/core/testing.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/core/node.hpp"

namespace ui {

using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------- Http
struct Request {
  std::string method = "GET";
  std::string url;  // absolute (origin + path) in the browser
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;               // raw bytes; empty means no body
  std::optional<int> timeout_ms;  // abort after this long (network failure)
};

// An answer (any status) or a network failure (no answer: refused,
// unreachable, timed out).
class Response {
 public:
  static Response answer(int status, std::string body) {
    Response r;
    r.m_answered = true;
    r.m_status = status;
    r.m_body = std::move(body);
    return r;
  }
  static Response network_failure(std::string message) {
    Response r;
    r.m_message = std::move(message);
    return r;
  }
  bool answered() const { return m_answered; }
  int status() const { return m_status; }  // 0 for a network failure
  const std::string& body() const { return m_body; }
  const std::string& message() const { return m_message; }  // network failure text
  // The body moved out (an answer passed on, not copied).
  std::string take_body() && { return std::move(m_body); }

 private:
  bool m_answered = false;
  int m_status = 0;
  std::string m_body;
  std::string m_message;
};

using RequestId = std::uint64_t;

class Http {
 public:
  virtual ~Http() = default;
  // The callback runs later on the UI thread, exactly once, unless the request
  // is cancelled. Reaching timeout_ms ends it as a network failure.
  virtual RequestId send(Request request, std::function<void(Response)> done) = 0;
  // Aborts a request; its callback is never called (the caller lost interest).
  virtual void cancel(RequestId id) = 0;
};

// ---------------------------------------------------------------- Timers, Clock
using TimerId = std::uint64_t;

class Timers {
 public:
  virtual ~Timers() = default;
  virtual TimerId set_timeout(int ms, std::function<void()> fn) = 0;
  virtual TimerId set_interval(int ms, std::function<void()> fn) = 0;
  virtual void cancel(TimerId id) = 0;  // 0 or an expired id is ignored
};

struct LocalDateTime {
  int year = 1970, month = 1, day = 1;  // month 1..12
  int hour = 0, minute = 0, second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t now_ms() const = 0;      // Unix epoch milliseconds
  virtual LocalDateTime local_now() const = 0;  // in the user's time zone
};

// ---------------------------------------------------------------- Prefs, Dialogs, Log
// The local preference store (localStorage in the browser).
class Prefs {
 public:
  virtual ~Prefs() = default;
  virtual std::optional<std::string> get(const std::string& key) const = 0;
  virtual void set(const std::string& key, const std::string& value) = 0;
  virtual void remove(const std::string& key) = 0;
};

// Modal browser dialogs; they block until the user answers.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void alert(const std::string& message) = 0;
  virtual bool confirm(const std::string& message) = 0;
  // nullopt when cancelled.
  virtual std::optional<std::string> prompt(const std::string& message,
                                            const std::string& default_value) = 0;
};

// The developer console.
class Log {
 public:
  virtual ~Log() = default;
  virtual void info(const std::string& text) = 0;
  virtual void error(const std::string& text) = 0;
};

// ---------------------------------------------------------------- Platform
struct PickedFile {
  std::string name;
  std::string media_type;
  Bytes bytes;
};

struct HostReply {
  bool ok = false;
  std::string error;     // the rejection text when !ok
  nlohmann::json value;  // the command's result when ok (may be null)
};

class Platform {
 public:
  virtual ~Platform() = default;
  // A URL in a new window/tab.
  virtual void open_url(const std::string& url) = 0;
  // Bytes as an in-memory file in a new tab (focused); its object URL is
  // revoked after revoke_after_ms.
  virtual void open_bytes(const Bytes& bytes, const std::string& media_type,
                          int revoke_after_ms) = 0;
  virtual void download(const Bytes& bytes, const std::string& file_name,
                        const std::string& media_type) = 0;
  virtual void print() = 0;
  // A new window titled `title` that holds only `content` (its handlers are
  // dropped), with this page's style sheets and `css` added; once it has
  // loaded, the print dialog opens and the window closes 500 ms later.
  // Nothing happens when no window can be opened.
  virtual void print_page(const std::string& title, Node content, const std::string& css) {
    (void)title, (void)content, (void)css;
  }
  // A plain-text document (an order's card) to print: in a browser a page of
  // its own with the print dialog; in the desktop host a PDF the desktop's
  // viewer opens, from which it is printed or kept.
  virtual void print_text(const std::string& title, const std::string& text) = 0;
  virtual void copy_to_clipboard(const std::string& text,
                                 std::function<void(bool ok)> done = {}) = 0;
  // Opens the file chooser; done is called only when a file was chosen.
  // accept: as the input's accept attribute (".pdf,image/*").
  virtual void pick_file(const std::string& accept, std::function<void(PickedFile)> done) = 0;

  // Any of the desktop host's marker objects is present.
  virtual bool has_host_marker() const = 0;
  // __TEVARO_HOST__.serverOrigin when the host gave one.
  virtual std::optional<std::string> host_server_origin() const = 0;
  // Calls a native command of the host through the lazily loaded core module.
  virtual void host_invoke(const std::string& command, const nlohmann::json& args,
                           std::function<void(HostReply)> done) = 0;

  // location.origin ("https://erp.example:8443") and location.port ("" when default).
  virtual std::string page_origin() const = 0;
  virtual std::string page_port() const = 0;
  // A class on the document root (<html>): "dark" for the dark theme.
  virtual void set_root_class(const std::string& name, bool on) = 0;
  virtual void set_document_title(const std::string& title) = 0;
};

// ---------------------------------------------------------------- all together
struct Ports {
  Http& http;
  Timers& timers;
  Clock& clock;
  Prefs& prefs;
  Dialogs& dialogs;
  Platform& platform;
  Log& log;
};

}  // namespace ui
