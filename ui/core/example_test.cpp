// How a workspace test reads: mount, act like a user, assert on the screen
// and on the requests sent.
#include <gtest/gtest.h>

#include "ui/core/json.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/core/testing/harness.hpp"

namespace {

// A tiny workspace: a list of names loaded from the server, a name field and
// a save button.
class Names final : public ui::Component {
 public:
  explicit Names(ui::Ports& ports) : m_ports(ports) { load(); }

  ui::Node view() const override {
    std::vector<ui::Node> rows;
    // The name doubles as the row's key, so two equal names would produce two rows with the same
    // key.
    for (const auto& name : m_names) rows.push_back(ui::el("li").key(name).text(name));
    return ui::el("div")
        .child(ui::el("ul").children(std::move(rows)))
        .child(
            ui::el("input")
                .attr("placeholder", "Ім'я...")
                .value(m_draft)
                .on_input(m_self.bind([](Names& n, const ui::Event& e) { n.m_draft = e.value; })))
        .child(
            ui::el("button").text("Зберегти").disabled(m_saving).on_click(m_self.bind([](Names& n) {
              n.save();
            })))
        .child(m_error.empty() ? ui::none() : ui::el("p").cls("text-red-500").text(m_error));
  }

 private:
  void load() {
    m_ports.http.send({"GET", "/api/Names", {}, "", {}}, m_life.bind([this](ui::Response r) {
      auto list = ui::parse_json(r.body());
      // The old list is dropped before the answer is examined, so a body that is not a JSON array
      // leaves the list empty instead of stale.
      m_names.clear();
      if (list && list->is_array())
        for (const auto& rec : *list) m_names.push_back(ui::jtext(rec, "name"));
      invalidate();
    }));
  }
  void save() {
    // Set before the request goes out, so that the next view shows the button disabled until the
    // callback resets the flag, whatever the outcome.
    m_saving = true;
    invalidate();
    ui::Json body = {{"name", m_draft}};
    m_ports.http.send(
        {"POST", "/api/Names", {{"Content-Type", "application/json"}}, body.dump(), {}},
        m_life.bind([this](ui::Response r) {
          m_saving = false;
          // Integer division accepts the whole 2xx range: 201 / 100 is 2, while 400 / 100 is 4.
          // The status is read only if an answer came at all.
          if (r.answered() && r.status() / 100 == 2) {
            m_error.clear();
            m_draft.clear();
            // The new name is not appended locally; the list is fetched again, so the screen shows
            // what the server holds. In the other branch m_draft stays as typed, ready for another
            // try.
            load();
          } else {
            // A refusal shows the server's own body; with no answer there is no body to show, so
            // the message is used.
            m_error = "Помилка: " + (r.answered() ? r.body() : r.message());
          }
          invalidate();
        }));
  }

  ui::Ports& m_ports;
  std::vector<std::string> m_names;
  std::string m_draft;
  std::string m_error;
  bool m_saving = false;
  ui::Handle<Names> m_self = handle(this);
  // Members are destroyed in reverse order, so this one, declared last, goes before the fields
  // that the callbacks bound through it use.
  ui::Lifetime m_life;
};

TEST(Example, SavedNameAppearsInTheReloadedList) {
  ui::testing::Harness h;
  h.http.answer("GET", "/api/Names", 200, R"([{"name":"Іван"}])");
  h.mount<Names>(h.ports);
  EXPECT_TRUE(h.has_text("Іван"));

  h.http.answer("POST", "/api/Names", 201);
  // A second list answer is needed because a successful save calls load again.
  h.http.answer("GET", "/api/Names", 200, R"([{"Name":"Іван"},{"name":"Олена"}])");
  h.type_placeholder("Ім'я...", "Олена").click_text("Зберегти");

  EXPECT_EQ(h.http.sent("POST", "/api/Names").at(0).json()["name"], "Олена");
  EXPECT_TRUE(h.has_text("Олена"));
  EXPECT_EQ(h.find_placeholder("Ім'я...").value(), "") << "the field is cleared after a save";
}

TEST(Example, RefusedSaveKeepsTheInputAndShowsTheReason) {
  ui::testing::Harness h;
  h.http.answer("GET", "/api/Names", 200, "[]");
  h.http.answer("POST", "/api/Names", 400, "Ім'я вже існує");
  h.mount<Names>(h.ports);
  h.type_placeholder("Ім'я...", "Олена").click_text("Зберегти");
  EXPECT_TRUE(h.has_text("Помилка: Ім'я вже існує"));
  EXPECT_EQ(h.find_placeholder("Ім'я...").value(), "Олена");
}

TEST(Example, ButtonIsDisabledWhileTheAnswerIsOut) {
  ui::testing::Harness h;
  h.http.answer("GET", "/api/Names", 200, "[]");
  h.http.answer("POST", "/api/Names", 201);
  h.mount<Names>(h.ports);
  // Holding starts only after the mount, so that just the save is kept waiting.
  h.http.hold(true);
  h.click_text("Зберегти");
  EXPECT_TRUE(h.find_text("Зберегти").disabled());
  h.click_text("Зберегти");
  EXPECT_EQ(h.http.count("POST", "/api/Names"), 1u) << "a disabled button sends nothing";
  h.http.release();
  h.settle();
  EXPECT_FALSE(h.find_text("Зберегти").disabled());
}

}  // namespace
