#pragma once
// Fake ports for native tests: scripted, recording, deterministic.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/json.hpp"
#include "ui/core/ports.hpp"

namespace ui::testing {

// ---------------------------------------------------------------- time
class FakeClock final : public Clock {
 public:
  // Starts at 2026-12-20 10:00:00 local time, UTC+0 unless set.
  FakeClock();
  std::int64_t now_ms() const override { return m_now; }
  LocalDateTime local_now() const override;
  void set_now(std::int64_t epoch_ms) { m_now = epoch_ms; }
  void set_local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
  void set_utc_offset_minutes(int minutes) { m_offset_min = minutes; }
  void advance(std::int64_t ms) { m_now += ms; }

 private:
  std::int64_t m_now = 0;
  int m_offset_min = 0;
};

class FakeTimers final : public Timers {
 public:
  explicit FakeTimers(FakeClock& clock) : m_clock(clock) {}
  TimerId set_timeout(int ms, std::function<void()> fn) override;
  TimerId set_interval(int ms, std::function<void()> fn) override;
  void cancel(TimerId id) override;

  // Moves the clock forward, firing due timers in time order (intervals repeat).
  void advance(std::int64_t ms);
  // Fires the earliest timer due at or before `until` (clock moves to its
  // time); false when none. The harness uses it to render between timers.
  bool fire_next(std::int64_t until);
  std::size_t pending() const { return m_timers.size(); }
  bool is_pending(TimerId id) const { return m_timers.count(id) != 0; }

 private:
  struct Timer {
    std::int64_t due;
    int interval;  // 0 for a timeout
    std::uint64_t order;
    std::function<void()> fn;
  };
  FakeClock& m_clock;
  std::map<TimerId, Timer> m_timers;
  TimerId m_next = 1;
  std::uint64_t m_order = 0;
};

// ---------------------------------------------------------------- http
struct SentRequest {
  RequestId id = 0;
  std::string method;
  std::string url;
  std::string path;  // url without origin, query included
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::optional<int> timeout_ms;
  std::optional<std::string> header(std::string_view name) const;  // case-insensitive
  Json json() const;  // the body parsed (null when not JSON)
};

// Answers scripted by method and path. A script's path matches a request's
// path exactly, or its path without the query when the script has no "?";
// a prefix script (answer_prefix) matches any path that starts with it.
// The latest matching script wins; scripts stay until replaced, except
// *_once ones. An unscripted request gets 404 with an empty body.
// Answers are delivered by deliver() (the harness calls it after every step)
// or, while held, only when released.
class FakeHttp final : public Http {
 public:
  RequestId send(Request request, std::function<void(Response)> done) override;
  void cancel(RequestId id) override;

  FakeHttp& answer(std::string method, std::string path, int status, std::string body = "");
  FakeHttp& answer_once(std::string method, std::string path, int status, std::string body = "");
  FakeHttp& answer_prefix(std::string method, std::string prefix, int status,
                          std::string body = "");
  FakeHttp& fail(std::string method, std::string path, std::string message = "Failed to fetch");
  // Never answers (a request with a time limit then ends as a network failure
  // once the timers pass it).
  FakeHttp& stall(std::string method, std::string path);

  // While holding, answers wait for release(); time limits still apply.
  void hold(bool on) { m_holding = on; }
  // Releases held answers (all, or of one method + path); returns how many.
  std::size_t release();
  std::size_t release(std::string_view method, std::string_view path);
  // Delivers released answers; returns how many callbacks ran.
  std::size_t deliver();
  // Time limits use these timers (the harness wires its own).
  void use_timers(Timers* timers) { m_timers = timers; }

  const std::vector<SentRequest>& requests() const { return m_sent; }
  // Requests sent with this method and path (exact path; or without query
  // when `path` has none).
  std::vector<SentRequest> sent(std::string_view method, std::string_view path) const;
  std::size_t count(std::string_view method, std::string_view path) const {
    return sent(method, path).size();
  }
  const SentRequest* last() const { return m_sent.empty() ? nullptr : &m_sent.back(); }
  std::size_t in_flight() const { return m_open.size(); }
  void clear_log() { m_sent.clear(); }

 private:
  struct Script {
    std::string method, path;
    bool prefix = false, once = false, stall = false;
    Response response = Response::answer(200, "");
  };
  struct Open {
    std::function<void(Response)> done;
    std::optional<Response> response;  // set when its answer is known
    bool released = false;
    std::string method, path;
    TimerId timer = 0;
  };
  const Script* match(const std::string& method, const std::string& path);
  void finish(RequestId id, Response response);

  std::vector<Script> m_scripts;
  std::vector<SentRequest> m_sent;
  std::map<RequestId, Open> m_open;
  RequestId m_next = 1;
  bool m_holding = false;
  Timers* m_timers = nullptr;
};

// ---------------------------------------------------------------- others
class MemoryPrefs final : public Prefs {
 public:
  std::optional<std::string> get(const std::string& key) const override;
  void set(const std::string& key, const std::string& value) override { m_values[key] = value; }
  void remove(const std::string& key) override { m_values.erase(key); }
  const std::map<std::string, std::string>& values() const { return m_values; }

 private:
  std::map<std::string, std::string> m_values;
};

class ScriptedDialogs final : public Dialogs {
 public:
  void alert(const std::string& message) override { alerts.push_back(message); }
  bool confirm(const std::string& message) override;
  std::optional<std::string> prompt(const std::string& message,
                                    const std::string& default_value) override;

  ScriptedDialogs& answer_confirm(bool yes) {
    m_confirms.push_back(yes);
    return *this;
  }
  ScriptedDialogs& answer_prompt(std::optional<std::string> text) {
    m_prompts.push_back(std::move(text));
    return *this;
  }
  // Answer when no confirm answer is queued.
  bool default_confirm = true;

  std::vector<std::string> alerts;
  std::vector<std::string> confirms;  // the questions asked
  std::vector<std::string> prompts;

 private:
  std::deque<bool> m_confirms;
  std::deque<std::optional<std::string>> m_prompts;
};

class MemoryLog final : public Log {
 public:
  void info(const std::string& text) override { infos.push_back(text); }
  void error(const std::string& text) override { errors.push_back(text); }
  bool has_error_containing(std::string_view part) const;
  std::vector<std::string> infos;
  std::vector<std::string> errors;
};

class FakePlatform final : public Platform {
 public:
  struct OpenedBytes {
    Bytes bytes;
    std::string media_type;
    int revoke_after_ms;
  };
  struct Download {
    Bytes bytes;
    std::string file_name, media_type;
  };
  struct Invoke {
    std::string command;
    Json args;
  };

  void open_url(const std::string& url) override { opened_urls.push_back(url); }
  void open_bytes(const Bytes& bytes, const std::string& media_type, int revoke_after_ms) override;
  void download(const Bytes& bytes, const std::string& file_name,
                const std::string& media_type) override;
  void print() override { ++prints; }
  void print_page(const std::string& title, Node content, const std::string& css) override {
    printed_pages.push_back({title, std::move(content), css});
  }
  void print_text(const std::string& title, const std::string& text) override {
    printed_texts.push_back({title, text});
  }
  void copy_to_clipboard(const std::string& text, std::function<void(bool)> done = {}) override;
  void pick_file(const std::string& accept, std::function<void(PickedFile)> done) override;
  bool has_host_marker() const override { return host_marker; }
  std::optional<std::string> host_server_origin() const override { return host_origin; }
  void host_invoke(const std::string& command, const Json& args,
                   std::function<void(HostReply)> done) override;
  std::string page_origin() const override { return origin; }
  std::string page_port() const override { return port; }
  void set_root_class(const std::string& name, bool on) override;
  void set_document_title(const std::string& title) override { document_title = title; }

  // Next file the picker "chooses" (nullopt: the user cancels).
  void choose_file(PickedFile file) { m_next_file = std::move(file); }
  // Replies to host_invoke in order; when none is queued the call succeeds.
  void reply_host(HostReply reply) { m_replies.push_back(std::move(reply)); }
  bool has_root_class(const std::string& name) const { return root_classes.count(name) != 0; }

  bool host_marker = false;
  std::optional<std::string> host_origin;
  std::string origin = "http://127.0.0.1:8080";
  std::string port = "8080";

  std::vector<std::string> opened_urls;
  std::vector<OpenedBytes> opened_bytes;
  std::vector<Download> downloads;
  int prints = 0;
  std::vector<std::pair<std::string, std::string>> printed_texts;  // title, text
  struct PrintedPage {
    std::string title;
    Node content;
    std::string css;
  };
  std::vector<PrintedPage> printed_pages;
  std::vector<std::string> clipboard;
  std::vector<std::string> picks;  // accept texts asked for
  std::vector<Invoke> invokes;
  std::set<std::string> root_classes;
  std::string document_title;

 private:
  std::optional<PickedFile> m_next_file;
  std::deque<HostReply> m_replies;
};

// requestAnimationFrame by hand.
class FakeFrames final : public Frames {
 public:
  void request_frame(std::function<void()> callback) override {
    m_pending.push_back(std::move(callback));
  }
  // Runs the frames requested so far; returns how many ran.
  std::size_t run();
  std::size_t pending() const { return m_pending.size(); }

 private:
  std::vector<std::function<void()>> m_pending;
};

}  // namespace ui::testing
