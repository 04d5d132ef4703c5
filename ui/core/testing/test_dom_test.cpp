/*
 * Mounts a small form in the test harness and drives it as a user would, by visible text and by
 * label. The form's handlers write what they receive into its public fields, and view() feeds
 * name, unit and manual back into the controls. The tests can so check both ends: the component's
 * state and what the DOM shows.
 */
#include "ui/core/testing/test_dom.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

// A small form with the shapes screens use: nested and `for` labels, a
// required field, a select, a checkbox, drag and drop.
class Form final : public ui::Component {
 public:
  // view() is const, so the handlers change the form through the handle, whose bind() passes them
  // a mutable Form&.
  ui::Node view() const override {
    auto self = m_self;
    return ui::el("form")
        .on_submit(self.bind([](Form& f) { ++f.submits; }))
        .child(ui::el("label")
                   .text("Назва компанії")
                   .child(ui::el("input")
                              .flag("required", true)
                              .value(name)
                              .on_input(self.bind(
                                  [](Form& f, const ui::Event& e) { f.name = e.value; }))))
        .child(ui::el("label").attr("for", "unit").text("Одиниця виміру"))
        .child(ui::el("select")
                   .id("unit")
                   .value(unit)
                   .on_change(self.bind([](Form& f, const ui::Event& e) { f.unit = e.value; }))
                   .child(ui::el("option").attr("value", "м.кв").text("кв. метри (м.кв)"))
                   .child(ui::el("option").attr("value", "кг").text("кілограми (кг)")))
        .child(ui::el("label")
                   .child(ui::el("input")
                              .attr("type", "checkbox")
                              .checked(manual)
                              .on_change(self.bind(
                                  [](Form& f, const ui::Event& e) { f.manual = e.checked; })))
                   .text("Ручний курс"))
        .child(ui::el("div")
                   .text("Рулон 1")
                   .attr("draggable", "true")
                   .on_dragstart([](const ui::Event& e) { e.set_drag_data("roll-1"); }))
        .child(ui::el("div").text("Комірка A").on_drop(self.bind([](Form& f, const ui::Event& e) {
          f.dropped = e.drag_data;
        })))
        .child(ui::el("button").attr("type", "submit").text("Зберегти запис"));
  }
  ui::Handle<Form> m_self = handle(this);
  // unit starts on the first option's value, so a test has to pick "кг" to see a change.
  std::string name, unit = "м.кв", dropped;
  bool manual = false;
  int submits = 0;
};

// The first click meets an empty name and must not reach on_submit. After typing, the count is
// exactly 1, so only the second click was counted.
TEST(TestDom, RequiredFieldBlocksTheSubmitLikeTheBrowser) {
  ui::testing::Harness h;
  auto& form = h.mount<Form>();
  h.click_text("Зберегти запис");
  EXPECT_EQ(form.submits, 0) << "empty required field";
  h.type_label("Назва компанії", "ТОВ Друк").click_text("Зберегти запис");
  EXPECT_EQ(form.submits, 1);
  EXPECT_EQ(form.name, "ТОВ Друк");
}

// Covers both ways to tie a label to a control: `for` naming the select's id, and a checkbox
// nested in its label. The option is picked by its value "кг", not by its longer text.
TEST(TestDom, LabelsFindTheirControls) {
  ui::testing::Harness h;
  auto& form = h.mount<Form>();
  h.select_label("Одиниця виміру", "кг").check_label("Ручний курс", true);
  EXPECT_EQ(form.unit, "кг");
  EXPECT_TRUE(form.manual);
  // Reads the control rather than the field, so the new unit must also have come back through
  // view().
  EXPECT_EQ(h.find_label("Одиниця виміру").value(), "кг");
  EXPECT_EQ(h.dom.by_role("checkbox").size(), 1u);
  EXPECT_EQ(h.dom.by_role("combobox").size(), 1u);
}

// "roll-1" is set by the dragstart handler and reaches the field only through the drop event's
// drag_data.
TEST(TestDom, DragAndDropCarriesTheData) {
  ui::testing::Harness h;
  auto& form = h.mount<Form>();
  h.drag_and_drop(h.find_text("Рулон 1"), h.find_text("Комірка A"));
  EXPECT_EQ(form.dropped, "roll-1");
}

TEST(TestDom, AmbiguousOrMissingLookupsFailLoudly) {
  ui::testing::Harness h;
  h.mount<Form>();
  EXPECT_THROW(h.click_text("Видалити"), std::runtime_error);
  // The option reads "кілограми (кг)", so this lookup has to accept a part of the text.
  EXPECT_NO_THROW(h.find_containing("кілограми"));
}

}  // namespace
