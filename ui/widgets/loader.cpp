/*
 * Tracks one load at a time: load() takes a new sequence number with one answer pending, also()
 * adds companions to it, and settle() marks it loaded when the count reaches zero. fail() ends it
 * at once, whatever is still pending. list_area() turns the resulting status into what the screen
 * shows.
 */
#include "ui/widgets/loader.hpp"

#include "ui/core/component.hpp"
#include "ui/widgets/states.hpp"

namespace widgets {

Loader::Loader(frame::Server& server, frame::Banner* banner) : m_server(server), m_banner(banner) {}

void Loader::load(std::string path, ui::Callback<const ui::Json&> done) {
  unsigned seq = ++m_seq;
  m_status = Status::loading;
  m_failure.clear();
  m_pending = 1;
  if (m_banner) m_banner->clear_error();
  ui::request_render();
  m_server.get(path, m_life.bind([this, seq, done = std::move(done)](const frame::Result& r) {
    // The number drops answers to an older load; the status drops those that arrive after this
    // same load has failed.
    if (seq != m_seq || m_status != Status::loading) return;
    if (auto err = frame::list_failure(r)) return fail(*err);
    done(r.json());
    settle();
  }));
}

void Loader::also(std::string path, ui::Callback<const frame::Result&> done) {
  if (m_status != Status::loading) return;
  unsigned seq = m_seq;
  // With one companion the count is 2, so whichever answer comes first leaves 1 and the status
  // stays loading.
  ++m_pending;
  m_server.get(path, m_life.bind([this, seq, done = std::move(done)](const frame::Result& r) {
    if (seq != m_seq || m_status != Status::loading) return;
    done(r);
    settle();
  }));
}

void Loader::settle() {
  if (m_status != Status::loading) return;  // done() failed the load
  if (--m_pending > 0) return;
  m_status = Status::loaded;
  ui::request_render();
}

void Loader::fail(std::string reason) {
  if (m_status != Status::loading) return;
  m_status = Status::failed;
  m_failure = std::move(reason);
  m_pending = 0;
  if (m_banner) m_banner->error(kFailurePrefix + m_failure);
  ui::request_render();
}

ui::Node list_area(const Loader& loader, bool empty, ui::Node content, const EmptyTexts& texts,
                   const std::string& loading_text) {
  switch (loader.status()) {
    case Loader::Status::idle:
    case Loader::Status::loading:
      return spinner(loading_text);
    case Loader::Status::failed:
      return failure_state(loader.failure());
    case Loader::Status::loaded:
      break;
  }
  // Looked at only after a finished load, because a failed one has no rows either.
  if (empty) return empty_state(texts.title, texts.hint);
  return content;
}

}  // namespace widgets
