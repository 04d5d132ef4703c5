#include "ui/core/testing/fake_ports.hpp"

#include <algorithm>
#include <cctype>

#include "ui/core/format.hpp"

namespace ui::testing {

// ------------------------------------------------------------------ clock
FakeClock::FakeClock() {
  set_local(2026, 12, 20, 10, 0, 0);
}

// Turns local time into UTC by subtracting the offset: with an offset of 120 minutes, 10:00 local
// is stored as 08:00 UTC. The offset is read at this moment, so changing it later shifts
// local_now() but not the stored instant.
void FakeClock::set_local(int year, int month, int day, int hour, int minute, int second) {
  std::int64_t days = days_from_civil(Date{year, month, day});
  std::int64_t secs =
      days * 86400 + hour * 3600 + minute * 60 + second - std::int64_t(m_offset_min) * 60;
  m_now = secs * 1000;
}

LocalDateTime FakeClock::local_now() const {
  std::int64_t secs = m_now / 1000 + std::int64_t(m_offset_min) * 60;
  // Integer division rounds towards zero, so a time before the epoch with a part of a second needs
  // one second less. With offset 0, -1 ms becomes second -1, then day -1 and rest 86399, which is
  // 23:59:59 of the day before.
  if (m_now < 0 && m_now % 1000) --secs;
  std::int64_t days = secs / 86400, rest = secs % 86400;
  if (rest < 0) rest += 86400, --days;
  Date d = civil_from_days(days);
  return LocalDateTime{d.year,        d.month, d.day, int(rest / 3600), int(rest / 60 % 60),
                       int(rest % 60)};
}

// ------------------------------------------------------------------ timers
TimerId FakeTimers::set_timeout(int ms, std::function<void()> fn) {
  TimerId id = m_next++;
  // A delay of zero or less is due at once, yet the callback still waits for fire_next() and never
  // runs inside this call.
  m_timers[id] = Timer{m_clock.now_ms() + std::max(ms, 0), 0, m_order++, std::move(fn)};
  return id;
}

TimerId FakeTimers::set_interval(int ms, std::function<void()> fn) {
  TimerId id = m_next++;
  // An interval of 0 marks a timeout in Timer, so a repeating timer needs at least 1 ms to be kept
  // as one.
  int every = std::max(ms, 1);
  m_timers[id] = Timer{m_clock.now_ms() + every, every, m_order++, std::move(fn)};
  return id;
}

void FakeTimers::cancel(TimerId id) {
  // Erasing an unknown id does nothing, so cancelling a timeout that has already fired is
  // harmless.
  m_timers.erase(id);
}

bool FakeTimers::fire_next(std::int64_t until) {
  auto next = m_timers.end();
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
    if (it->second.due > until) continue;
    // The map is sorted by id, not by time, so the whole map is searched. Timers due at the same
    // moment fire in the order they were set.
    if (next == m_timers.end() || it->second.due < next->second.due ||
        (it->second.due == next->second.due && it->second.order < next->second.order))
      next = it;
  }
  if (next == m_timers.end()) return false;
  TimerId id = next->first;
  // The clock is only moved forward. A timer that is already overdue fires at the current time.
  if (next->second.due > m_clock.now_ms()) m_clock.set_now(next->second.due);
  // The function is copied out because the entry may be erased below, or by the callback itself if
  // it cancels its own timer.
  std::function<void()> fn = next->second.fn;
  if (next->second.interval) {
    // Counts from the due time and not from now, so intervals do not drift: one of 100 ms under
    // advance(350) fires at 100, 200 and 300. The new order number puts it behind timers already
    // waiting for the same moment.
    next->second.due += next->second.interval;
    next->second.order = m_order++;
  } else {
    m_timers.erase(next);
  }
  (void)id;
  // Runs last, when the map is up to date, so the callback can set or cancel timers freely.
  fn();
  return true;
}

void FakeTimers::advance(std::int64_t ms) {
  // The end is fixed before the loop, and timers set by callbacks still fire if they fall within
  // it. With advance(100), a 30 ms timeout that sets another 30 ms one gives calls at 30 and 60,
  // and the clock ends at 100.
  std::int64_t until = m_clock.now_ms() + ms;
  while (fire_next(until)) {
  }
  m_clock.set_now(until);
}

// ------------------------------------------------------------------ http
namespace {
std::string path_of(const std::string& url) {
  auto scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  // The search starts after "://" so that its slashes are not taken for the path. A query stays in
  // the result, a URL without a path gives "/", and a relative one is returned whole above.
  auto slash = url.find('/', scheme + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}
std::string without_query(std::string_view path) {
  return std::string(path.substr(0, path.find('?')));
}
bool path_matches(std::string_view pattern, std::string_view path) {
  // A pattern with a query must match it exactly: "/a?x=1" does not match "/a?x=2", while "/a"
  // matches both.
  if (pattern.find('?') != std::string_view::npos) return pattern == path;
  return pattern == without_query(path);
}
std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

std::optional<std::string> SentRequest::header(std::string_view name) const {
  std::string wanted = lower(std::string(name));
  for (const auto& [k, v] : headers)
    if (lower(k) == wanted) return v;
  return std::nullopt;
}

Json SentRequest::json() const {
  // The last argument turns parse exceptions off. Bad input then comes back as a discarded value,
  // which becomes null below.
  Json j = Json::parse(body, nullptr, false);
  return j.is_discarded() ? Json() : j;
}

FakeHttp& FakeHttp::answer(std::string method, std::string path, int status, std::string body) {
  // The three flags are prefix, once and stall, in the order of the Script fields.
  m_scripts.push_back(Script{std::move(method), std::move(path), false, false, false,
                             Response::answer(status, std::move(body))});
  return *this;
}

FakeHttp& FakeHttp::answer_once(std::string method, std::string path, int status,
                                std::string body) {
  m_scripts.push_back(Script{std::move(method), std::move(path), false, true, false,
                             Response::answer(status, std::move(body))});
  return *this;
}

FakeHttp& FakeHttp::answer_prefix(std::string method, std::string prefix, int status,
                                  std::string body) {
  m_scripts.push_back(Script{std::move(method), std::move(prefix), true, false, false,
                             Response::answer(status, std::move(body))});
  return *this;
}

FakeHttp& FakeHttp::fail(std::string method, std::string path, std::string message) {
  m_scripts.push_back(Script{std::move(method), std::move(path), false, false, false,
                             Response::network_failure(std::move(message))});
  return *this;
}

FakeHttp& FakeHttp::stall(std::string method, std::string path) {
  // The response only fills the field. send() does not copy it when stall is set.
  m_scripts.push_back(
      Script{std::move(method), std::move(path), false, false, true, Response::answer(0, "")});
  return *this;
}

const FakeHttp::Script* FakeHttp::match(const std::string& method, const std::string& path) {
  // Searching from the end lets a later script override an earlier one. The pointer returned
  // points into m_scripts and is valid only until that vector changes.
  for (auto it = m_scripts.rbegin(); it != m_scripts.rend(); ++it) {
    if (it->method != method) continue;
    bool ok =
        it->prefix ? path.compare(0, it->path.size(), it->path) == 0 : path_matches(it->path, path);
    if (ok) return &*it;
  }
  return nullptr;
}

RequestId FakeHttp::send(Request request, std::function<void(Response)> done) {
  RequestId id = m_next++;
  SentRequest sent{
      id,           request.method,    request.url, path_of(request.url), request.headers,
      request.body, request.timeout_ms};
  m_sent.push_back(sent);
  Open open;
  open.done = std::move(done);
  open.method = sent.method;
  open.path = sent.path;
  // The answer is chosen now, so a script added after this point does not affect this request.
  if (const Script* s = match(sent.method, sent.path)) {
    if (!s->stall) open.response = s->response;
    // The erase must come after the response is copied, because s points into the vector being
    // changed.
    if (s->once) {
      auto index = s - m_scripts.data();
      m_scripts.erase(m_scripts.begin() + index);
    }
  } else {
    open.response = Response::answer(404, "");
  }
  // Holding is decided at the moment of sending. Turning hold off later does not free requests
  // already held; they still need release().
  open.released = !m_holding;
  if (request.timeout_ms && m_timers) {
    open.timer = m_timers->set_timeout(*request.timeout_ms, [this, id] {
      auto it = m_open.find(id);
      if (it == m_open.end()) return;
      // This timer has just fired, so it is cleared to keep finish() from cancelling it.
      it->second.timer = 0;
      finish(id, Response::network_failure("The operation was aborted due to timeout"));
    });
  }
  m_open.emplace(id, std::move(open));
  return id;
}

// The callback is dropped without being called, and a later answer or timeout finds no entry.
void FakeHttp::cancel(RequestId id) {
  auto it = m_open.find(id);
  if (it == m_open.end()) return;
  if (it->second.timer && m_timers) m_timers->cancel(it->second.timer);
  m_open.erase(it);
}

void FakeHttp::finish(RequestId id, Response response) {
  auto it = m_open.find(id);
  if (it == m_open.end()) return;
  if (it->second.timer && m_timers) m_timers->cancel(it->second.timer);
  // The callback is taken out and the entry erased before the call, so the callback sees the
  // request as finished and may send or cancel others.
  auto done = std::move(it->second.done);
  m_open.erase(it);
  if (done) done(std::move(response));
}

std::size_t FakeHttp::release() {
  std::size_t n = 0;
  // Stalled requests have no response and are neither released nor counted.
  for (auto& [id, open] : m_open)
    if (!open.released && open.response) open.released = true, ++n;
  return n;
}

std::size_t FakeHttp::release(std::string_view method, std::string_view path) {
  std::size_t n = 0;
  for (auto& [id, open] : m_open)
    if (!open.released && open.response && open.method == method && path_matches(path, open.path))
      open.released = true, ++n;
  return n;
}

std::size_t FakeHttp::deliver() {
  std::size_t n = 0;
  // In the order sent; a callback may send new requests (delivered next round).
  std::vector<RequestId> ready;
  // Ids are collected first because callbacks change m_open. Ids grow with each send, so map order
  // is sending order.
  for (auto& [id, open] : m_open)
    if (open.released && open.response) ready.push_back(id);
  for (RequestId id : ready) {
    auto it = m_open.find(id);
    // An earlier callback in this round may have cancelled this request.
    if (it == m_open.end()) continue;
    Response r = *it->second.response;
    finish(id, std::move(r));
    ++n;
  }
  return n;
}

std::vector<SentRequest> FakeHttp::sent(std::string_view method, std::string_view path) const {
  std::vector<SentRequest> out;
  for (const auto& s : m_sent)
    if (s.method == method && path_matches(path, s.path)) out.push_back(s);
  return out;
}

// ------------------------------------------------------------------ others
std::optional<std::string> MemoryPrefs::get(const std::string& key) const {
  auto it = m_values.find(key);
  if (it == m_values.end()) return std::nullopt;
  return it->second;
}

bool ScriptedDialogs::confirm(const std::string& message) {
  confirms.push_back(message);
  // The question is recorded above even when the default answers it.
  if (m_confirms.empty()) return default_confirm;
  bool yes = m_confirms.front();
  m_confirms.pop_front();
  return yes;
}

std::optional<std::string> ScriptedDialogs::prompt(const std::string& message, const std::string&) {
  prompts.push_back(message);
  // With nothing queued the result is the same as a user cancelling, and the default value is
  // ignored.
  if (m_prompts.empty()) return std::nullopt;
  auto answer = m_prompts.front();
  m_prompts.pop_front();
  return answer;
}

bool MemoryLog::has_error_containing(std::string_view part) const {
  return std::any_of(errors.begin(), errors.end(),
                     [&](const std::string& e) { return e.find(part) != std::string::npos; });
}

void FakePlatform::open_bytes(const Bytes& bytes, const std::string& media_type,
                              int revoke_after_ms) {
  opened_bytes.push_back(OpenedBytes{bytes, media_type, revoke_after_ms});
}

void FakePlatform::download(const Bytes& bytes, const std::string& file_name,
                            const std::string& media_type) {
  downloads.push_back(Download{bytes, file_name, media_type});
}

void FakePlatform::copy_to_clipboard(const std::string& text, std::function<void(bool)> done) {
  clipboard.push_back(text);
  if (done) done(true);
}

void FakePlatform::pick_file(const std::string& accept, std::function<void(PickedFile)> done) {
  picks.push_back(accept);
  // Without a chosen file the callback is not called at all, which is how a cancelled picker looks
  // to the caller.
  if (!m_next_file) return;
  PickedFile f = std::move(*m_next_file);
  // Cleared before the callback, so a file is handed out once and the callback can choose the
  // next.
  m_next_file.reset();
  done(std::move(f));
}

void FakePlatform::host_invoke(const std::string& command, const Json& args,
                               std::function<void(HostReply)> done) {
  invokes.push_back(Invoke{command, args});
  HostReply reply;
  reply.ok = true;
  if (!m_replies.empty()) {
    reply = std::move(m_replies.front());
    // The reply is removed before done runs, so a call made from inside done gets the next one.
    m_replies.pop_front();
  }
  done(std::move(reply));
}

void FakePlatform::set_root_class(const std::string& name, bool on) {
  if (on)
    root_classes.insert(name);
  else
    root_classes.erase(name);
}

std::size_t FakeFrames::run() {
  // Taking the list out first means a frame requested by a callback waits for the next run(), so a
  // callback that keeps asking for frames does not loop forever.
  auto pending = std::move(m_pending);
  m_pending.clear();
  for (auto& f : pending) f();
  return pending.size();
}

}  // namespace ui::testing
