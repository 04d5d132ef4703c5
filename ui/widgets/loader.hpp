#pragma once
// One list loaded at a time for a screen: the request sequence number (an
// answer to a load the user has left behind is dropped), the lifetime guard
// (no answer reaches a screen that is gone) and the failure banner, joined.
//
//   m_loader.load("/api/Clients", m_self.bind([](Clients& c, const ui::Json& rows) {
//     if (!rows.is_array()) return c.m_loader.fail(frame::kMalformedAnswer);
//     c.m_rows = rows.get<std::vector<ui::Json>>();
//   }));
//   ...
//   widgets::list_area(m_loader, rows.empty(), table_view, {"Нічого не знайдено", "..."})

#include <string>

#include "ui/core/json.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/core/node.hpp"
#include "ui/frame/server.hpp"

namespace widgets {

class Loader {
 public:
  enum class Status { idle, loading, loaded, failed };
  inline static const std::string kFailurePrefix = "Не вдалося завантажити дані: ";

  // The banner shows a failure as kFailurePrefix + reason; pass nullptr for
  // a screen that shows failures only in the list's place.
  Loader(frame::Server& server, frame::Banner* banner);
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // GETs path. A 2xx answer with valid JSON goes to `done` (which may still
  // call fail()); anything else ends the load as failed. A newer load()
  // makes the answers of older ones void.
  void load(std::string path, ui::Callback<const ui::Json&> done);
  // A request that belongs to the current load (a companion list): its
  // answer is dropped when a newer load has started. It comes raw, so the
  // caller decides what a refusal means; pending() counts it.
  void also(std::string path, ui::Callback<const frame::Result&> done);
  // Ends the current load as failed with this reason.
  void fail(std::string reason);

  Status status() const { return m_status; }
  bool loading() const { return m_status == Status::loading; }
  bool failed() const { return m_status == Status::failed; }
  bool loaded() const { return m_status == Status::loaded; }
  const std::string& failure() const { return m_failure; }  // the reason, without the prefix
  unsigned sequence() const { return m_seq; }

 private:
  void settle();
  frame::Server& m_server;
  frame::Banner* m_banner;
  Status m_status = Status::idle;
  std::string m_failure;
  unsigned m_seq = 0;
  int m_pending = 0;
  ui::Lifetime m_life;
};

struct EmptyTexts {
  std::string title;
  std::string hint;
};

// The place of a list: the spinner while loading, the failure while the
// last load failed, the empty state for a list that loaded empty, else the
// content.
ui::Node list_area(const Loader& loader, bool empty, ui::Node content,
                   const EmptyTexts& empty_texts,
                   const std::string& loading_text = "Отримання записів...");

}  // namespace widgets
