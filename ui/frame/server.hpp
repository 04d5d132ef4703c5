#pragma once
// Server access: the one way a workspace reaches the plant server.
//
//   m_server.get("/api/Materials", m_life.bind([this](const frame::Result& r) {
//     if (auto err = frame::list_failure(r)) { m_banner.error("Не вдалося завантажити дані: " +
//     *err); return; } m_rows = r.json(); invalidate();
//   }));
//
// Paths start with "/api/" and are appended to the origin chosen once at
// construction. JSON bodies go with Content-Type: application/json. Nothing
// is retried; no request has a time limit unless the caller gives one.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/core/handle.hpp"
#include "ui/core/json.hpp"
#include "ui/core/ports.hpp"

namespace frame {

using ui::Json;

// How a request ended: success (2xx), refusal (another status, body read as
// text) or network failure (no answer).
class Result {
 public:
  enum class Kind { success, refusal, network_failure };

  static Result from(const ui::Response& response);
  static Result from(ui::Response&& response);
  static Result success(int status, std::string body);
  static Result refusal(int status, std::string body);
  static Result network_failure(std::string message);

  Kind kind() const { return m_kind; }
  bool ok() const { return m_kind == Kind::success; }
  bool refused() const { return m_kind == Kind::refusal; }
  bool network_failed() const { return m_kind == Kind::network_failure; }
  int status() const { return m_status; }                   // 0 for a network failure
  const std::string& body() const { return m_body; }        // answer text
  const std::string& message() const { return m_message; }  // network failure text

  // The body parsed as JSON (parsed on first use). Null when the body is
  // empty or malformed; see json_valid().
  const Json& json() const;
  bool json_valid() const;

 private:
  void parse() const;
  Kind m_kind = Kind::network_failure;
  int m_status = 0;
  std::string m_body;
  std::string m_message;
  mutable bool m_parsed = false;
  mutable bool m_valid = false;
  mutable std::shared_ptr<Json> m_json;
};

// prefix + body text (refusal) or prefix + message (network failure);
// the prefix alone when that text is empty; "" for a success.
std::string failure_text(const Result& result, std::string_view prefix = "Помилка: ");

// Why a list or record load failed: nullopt when it is a 2xx answer holding
// valid JSON; "Помилка API: статус " + status for a refusal; the network
// message; for malformed JSON "Некоректна відповідь сервера".
std::optional<std::string> list_failure(const Result& result);
inline constexpr const char* kMalformedAnswer = "Некоректна відповідь сервера";

// "?start=20261210&end=20261220&valcode=usd", values URI-encoded
// (encodeURIComponent); "" when no pairs.
std::string query(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs);
std::string query(const std::vector<std::pair<std::string, std::string>>& pairs);
// One path segment or free text, URI-encoded.
std::string encode(std::string_view text);

// The origin rule: in the desktop host (marker present) or on a development
// port (5173/5174) the configured origin (the host's own serverOrigin inside
// the host, else the configured one forced to https), no trailing "/";
// otherwise the page's own origin.
std::string choose_origin(const ui::Platform& platform);

class Server {
 public:
  // What a request calls when it ends: a callback bound to its owner
  // (ui::Handle::bind, ui::Lifetime::bind) or nullptr; a bare lambda does
  // not convert, so no answer reaches a screen that is gone.
  using Callback = ui::Callback<const Result&>;
  using Headers = std::vector<std::pair<std::string, std::string>>;

  Server(ui::Http& http, const ui::Platform& platform);
  // A fixed origin (tests, tools).
  Server(ui::Http& http, std::string origin);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  const std::string& origin() const { return m_origin; }
  std::string url(std::string_view path) const { return m_origin + std::string(path); }

  ui::RequestId get(std::string_view path, Callback done, Headers headers = {});
  ui::RequestId post(std::string_view path, const Json& body, Callback done, Headers headers = {});
  ui::RequestId put(std::string_view path, const Json& body, Callback done, Headers headers = {});
  ui::RequestId del(std::string_view path, Callback done, Headers headers = {});
  // Anything else: a raw body (multipart, text) with the headers given.
  ui::RequestId send(std::string method, std::string_view path, std::string body, Headers headers,
                     Callback done, std::optional<int> timeout_ms = std::nullopt);
  void cancel(ui::RequestId id) { m_http.cancel(id); }

  // Sees the status of every answer before its caller does (the session
  // watch: 401/403 end the session). Network failures are not answers.
  void set_watcher(std::function<void(int status)> watcher) { m_watcher = std::move(watcher); }
  void clear_watcher() { m_watcher = nullptr; }

 private:
  ui::RequestId send_json(std::string method, std::string_view path, const Json* body,
                          Callback done, Headers headers);
  ui::Http& m_http;
  std::string m_origin;
  std::function<void(int)> m_watcher;
  std::shared_ptr<Server*> m_self;  // answers after the Server is gone are dropped
};

// Asks before a destructive action; "no" means send nothing.
bool confirm_destructive(ui::Dialogs& dialogs, const std::string& question =
                                                   "Ви впевнені, що хочете видалити цей запис?");

// The inline notice of a screen: one text at a time, a newer one replacing
// the older and its timer. Success hides after 4000 ms, error after 5000 ms.
// Asks for a render whenever it changes.
class Banner {
 public:
  static constexpr int kSuccessMs = 4000;
  static constexpr int kErrorMs = 5000;

  explicit Banner(ui::Timers& timers) : m_timers(timers) {}
  ~Banner();
  Banner(const Banner&) = delete;
  Banner& operator=(const Banner&) = delete;

  void success(std::string text);
  void error(std::string text);
  void clear();
  void clear_error();  // only when an error shows

  bool visible() const { return !m_text.empty(); }
  bool is_error() const { return m_error; }
  const std::string& text() const { return m_text; }
  std::string success_text() const { return m_error ? std::string() : m_text; }
  std::string error_text() const { return m_error ? m_text : std::string(); }

 private:
  void show(std::string text, bool error);
  ui::Timers& m_timers;
  ui::TimerId m_timer = 0;
  std::string m_text;
  bool m_error = false;
};

}  // namespace frame
