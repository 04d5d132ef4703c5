/*
 * Checks the dialog's focus handling, labelling, ways of closing and error area by mounting a
 * small page in the test harness. The page plays the part of a real screen: its open flag decides
 * whether the dialog is in the view, and its error text is passed through. The tests act through
 * clicks and keys or set these fields directly, then inspect the resulting DOM.
 */
#include "ui/widgets/dialog.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/widgets/form.hpp"

namespace {

using ui::testing::Harness;

// A page with a button that opens a dialog, and a field behind it.
class Page final : public ui::Component {
 public:
  // With false the dialog gets no close callback.
  explicit Page(bool closable) : m_closable(closable) {}
  ui::Node view() const override {
    ui::Node page = ui::el("div")
                        .child(ui::el("input").attr("placeholder", "Пошук за сторінкою"))
                        .child(ui::el("button").text("Додати").on_click(m_self.bind([](Page& p) {
                          p.open = true;
                          p.invalidate();
                        })));
    // Closing means the next view has no dialog in it, so the close callback only clears the flag
    // and asks for a new view.
    if (open) {
      widgets::Dialog d;
      d.id = "client";
      d.title = "Додати новий запис — Клієнт";
      d.error = error;
      d.body = ui::el("form")
                   .child(ui::el("input").attr("placeholder", "Назва"))
                   .child(ui::el("button").attr("type", "button").text("Зберегти запис"));
      if (m_closable)
        d.close = m_self.bind([](Page& p) {
          p.open = false;
          p.invalidate();
        });
      page.child(widgets::dialog(std::move(d)));
    }
    return page;
  }
  bool open = false;
  std::string error;

 private:
  bool m_closable;
  ui::Handle<Page> m_self = handle(this);
};

TEST(Dialog, FocusMovesInStaysInsideAndReturnsToTheOpener) {
  Harness h;
  h.mount<Page>(true);
  h.click_text("Додати");
  auto dialog = h.dom.by_role("dialog");
  ASSERT_EQ(dialog.size(), 1u);
  // The close button sits in the header, ahead of the body's input and button.
  EXPECT_EQ(h.dom.focused_element().attr("title"), "Закрити") << "the first control inside";
  // The dialog has three controls, so five presses from the first one pass the end and wrap:
  // input, save, close, input, save.
  for (int i = 0; i < 5; ++i) {
    h.dom.press_tab();
    EXPECT_NE(h.dom.focused_element(), h.find_placeholder("Пошук за сторінкою"))
        << "Tab never walks the page behind";
  }
  // Sent to the focused control, so it has to bubble up to the panel's handler.
  h.key(h.dom.focused_element(), "Escape");
  EXPECT_TRUE(h.dom.by_role("dialog").empty()) << "Escape closes";
  EXPECT_EQ(h.dom.focused_element().text(), "Додати") << "focus back on the opener";
}

TEST(Dialog, LabelledByItsTitle) {
  Harness h;
  h.mount<Page>(true);
  h.click_text("Додати");
  auto dialog = h.dom.by_role("dialog").front();
  auto label = dialog.attr("aria-labelledby");
  ASSERT_TRUE(label);
  // Looks the label up by its id, which proves that the reference leads to the title element.
  EXPECT_EQ(h.dom.by_attr("id", *label).front().text(), "Додати новий запис — Клієнт");
  EXPECT_EQ(dialog.attr("aria-modal"), "true");
}

TEST(Dialog, BackdropAndCloseButtonClose) {
  // Each way of closing gets its own harness, since the first one leaves the dialog closed.
  for (const char* how : {"backdrop", "close button"}) {
    Harness h;
    h.mount<Page>(true);
    h.click_text("Додати");
    // Made a std::string so that the text is compared, not the pointers.
    if (std::string(how) == "backdrop")
      h.click(h.dom.by_attr("data-part", "backdrop").front());
    else
      h.click_title("Закрити");
    EXPECT_TRUE(h.dom.by_role("dialog").empty()) << how;
  }
}

TEST(Dialog, WithoutACloseCallbackEscapeAndBackdropDoNothing) {
  Harness h;
  h.mount<Page>(false);
  h.click_text("Додати");
  // The key goes to a field inside the dialog, where a handler on the panel would catch it.
  h.key(h.find_placeholder("Назва"), "Escape");
  h.click(h.dom.by_attr("data-part", "backdrop").front());
  EXPECT_EQ(h.dom.by_role("dialog").size(), 1u);
  EXPECT_TRUE(h.dom.by_title("Закрити").empty());
}

TEST(Dialog, ErrorIsShownInsideTheDialog) {
  Harness h;
  auto& page = h.mount<Page>(true);
  page.open = true;
  page.error = "Помилка: Назва компанії обов'язкова";
  // The fields were set from outside any event handler, so the render has to be requested by hand.
  h.app().request_render();
  h.settle();
  auto alert = h.dom.by_attr("data-part", "dialog-error");
  ASSERT_EQ(alert.size(), 1u);
  EXPECT_EQ(alert.front().attr("role"), "alert");
  bool inside = false;
  // Climbs from the alert to the root; the loop ends when there is no parent left.
  for (auto p = alert.front(); p; p = p.parent())
    if (p.attr("role") == std::optional<std::string>("dialog")) inside = true;
  EXPECT_TRUE(inside);
  h.advance(60000);
  EXPECT_TRUE(h.has_text("Назва компанії обов'язкова")) << "no timer hides it";
}

}  // namespace

namespace {

TEST(Dialog, AnErrorAppearingKeepsTheFocusedControl) {
  Harness h;
  auto& page = h.mount<Page>(true);
  h.click_text("Додати");
  // The click leaves the focus on the save button, which the assertion below confirms before the
  // error appears.
  h.click(h.find_text("Зберегти запис"));
  auto focused = h.dom.focused_element();
  ASSERT_EQ(focused.text(), "Зберегти запис");
  page.error = "Помилка: сервер недоступний";
  h.app().request_render();
  h.settle();
  // Compares the element itself, not its text: a rebuilt button with the same label would fail.
  EXPECT_EQ(h.dom.focused_element(), focused) << "the body is patched, not rebuilt";
}

}  // namespace
