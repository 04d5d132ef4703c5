/*
 * Mounts a list component over a loader and a banner, with the harness standing in for the server.
 * The first test runs one load per kind of answer and checks that a failure never reads as an
 * empty list. The second holds two answers back and releases the newer one first, to check that
 * the older one is ignored.
 */
#include "ui/widgets/loader.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/widgets/states.hpp"

namespace {

using ui::testing::Harness;

// The banner is declared before the loader, which keeps a pointer to it, so it is built first and
// destroyed last.
class List final : public ui::Component {
 public:
  List(frame::Server& server, ui::Timers& timers) : m_banner(timers), m_loader(server, &m_banner) {}
  void load(const std::string& path) {
    m_loader.load(path, m_self.bind([](List& l, const ui::Json& rows) {
      // "{}" is valid JSON and gets past the loader's own check, so the callback has to refuse it;
      // the settle() that follows finds the status failed and leaves it so.
      if (!rows.is_array()) return l.m_loader.fail(frame::kMalformedAnswer);
      l.rows = rows.size();
    }));
  }
  ui::Node view() const override {
    return ui::el("div")
        .child(widgets::banner_view(m_banner))
        .child(widgets::list_area(m_loader, rows == 0, ui::el("p").text("Таблиця"),
                                  {"Нічого не знайдено", "Створіть перший запис"}));
  }
  std::size_t rows = 0;
  frame::Banner m_banner;
  widgets::Loader m_loader;
  ui::Handle<List> m_self = handle(this);
};

TEST(Loader, FailureIsShownInTheListsPlaceNeverAsAnEmptyList) {
  struct Case {
    const char* name;
    int status;  // 0: the network fails
    const char* body;
    const char* shown;
  } cases[] = {
      {"loaded empty", 200, "[]", "Нічого не знайдено"},
      {"loaded rows", 200, "[{}]", "Таблиця"},
      {"session ended", 401, "", "Помилка API: статус 401"},
      {"server down", 0, "", "Не вдалося завантажити дані"},
      {"malformed", 200, "{", "Некоректна відповідь сервера"},
      {"not a list", 200, "{}", "Некоректна відповідь сервера"},
  };
  for (const auto& c : cases) {
    Harness h;
    frame::Server server(h.http, std::string("http://plant"));
    if (c.status)
      h.http.answer("GET", "/api/Clients", c.status, c.body);
    else
      h.http.fail("GET", "/api/Clients");
    auto& list = h.mount<List>(server, h.timers);
    list.load("/api/Clients");
    h.settle();
    EXPECT_TRUE(h.has_text(c.shown)) << c.name << ": " << h.screen_text();
    // Only the first two cases, told by name, are loads that succeed.
    bool failed = std::string(c.name) != "loaded empty" && std::string(c.name) != "loaded rows";
    EXPECT_EQ(list.m_loader.failed(), failed) << c.name;
    if (failed) {
      // The row count is still 0 here, so the list area is told the list is empty and must let the
      // failure win.
      EXPECT_FALSE(h.has_text("Нічого не знайдено")) << c.name;
    }
  }
}

TEST(Loader, AnAnswerToAnOlderLoadIsDropped) {
  Harness h;
  frame::Server server(h.http, std::string("http://plant"));
  h.http.answer("GET", "/api/Old", 200, "[{}]");
  h.http.answer("GET", "/api/New", 200, "[{},{}]");
  auto& list = h.mount<List>(server, h.timers);
  // Keeps both requests open at once, so that the test can choose the order of the answers.
  h.http.hold(true);
  list.load("/api/Old");
  list.load("/api/New");
  h.http.release("GET", "/api/New");
  h.settle();
  EXPECT_EQ(list.rows, 2u);
  // Lets the older answer through; had it been taken, its single row would turn the count from 2
  // to 1.
  h.http.release();
  h.settle();
  EXPECT_EQ(list.rows, 2u) << "the stale answer changes nothing";
}

}  // namespace
