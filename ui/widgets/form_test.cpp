/*
 * Mounts a small form with one text field and two number fields and drives it through the harness
 * as a user would, finding each control by its label. One test runs a table of typed texts and
 * checks the record, the text left on screen and the error; the other checks what the fields show
 * before typing and what an edit leaves alone.
 */
#include "ui/widgets/form.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::testing::Harness;

class Editor final : public ui::Component {
 public:
  ui::Node view() const override {
    return ui::el("form")
        .child(widgets::text_field(form, "Назва", "name", widgets::FieldOptions().require()))
        .child(widgets::number_field(form, "Ціна", "price", {0, 1e7, false}))
        .child(widgets::number_field(form, "Швидкість", "speed", {0, 1000, true},
                                     widgets::FieldOptions().shown_default(60)));
  }
  // "speed" is left out so that its field has to show the fallback, and "extra" has no field, so
  // an edit can be seen to keep it.
  widgets::FormModel form{{{"id", 3}, {"name", "Omet"}, {"extra", "kept"}, {"price", 2.5}}, true};
};

TEST(FormFields, NumberFieldsReadTheCommaAndRefuseWhatIsNoNumber) {
  struct Case {
    const char* label;
    const char* typed;
    // For a refused text this is the value from before typing: 2.5 for the price, 60 for the
    // speed.
    ui::Json stored;    // the record's value after typing
    const char* error;  // "" when accepted
  } cases[] = {
      {"Ціна", "7,5", 7.5, ""},
      {"Ціна", "4,2", 4.2, ""},
      {"Ціна", "12.25", 12.25, ""},
      {"Ціна", "7,5 грн", 2.5, "Введіть число"},
      {"Ціна", "1e300", 2.5, "Значення має бути не більше 10000000"},
      {"Ціна", "-1", 2.5, "Значення має бути не менше 0"},
      {"Ціна", "", "", ""},
      {"Швидкість", "120,9", 120, ""},
      {"Швидкість", "99999999999999999999", 60, "Значення має бути не більше 1000"},
  };
  for (const auto& c : cases) {
    Harness h;
    auto& e = h.mount<Editor>();
    // Gives the speed an accepted value that a refusal must leave in place.
    e.form.record["speed"] = 60;
    h.type_label(c.label, c.typed);
    std::string key = std::string(c.label) == "Ціна" ? "price" : "speed";
    // "120,9" under the integer rule gives 120: the fraction is cut off, not rounded up to 121.
    EXPECT_EQ(e.form.record[key], c.stored) << c.label << " " << c.typed;
    EXPECT_EQ(h.find_label(c.label).value(), c.typed) << "the field keeps what was typed";
    if (*c.error) {
      EXPECT_TRUE(h.has_text(c.error)) << c.typed;
      EXPECT_EQ(h.find_label(c.label).attr("aria-invalid"), "true") << c.typed;
      EXPECT_TRUE(e.form.has_field_errors());
      EXPECT_EQ(e.form.first_field_error(), std::string(c.label) + ": " + c.error);
    } else {
      EXPECT_FALSE(e.form.has_field_errors()) << c.typed;
    }
  }
}

TEST(FormFields, EditsKeepUnknownKeysAndShowTheStoredNumbers) {
  Harness h;
  auto& e = h.mount<Editor>();
  EXPECT_EQ(h.find_label("Ціна").value(), "2.5");
  EXPECT_EQ(h.find_label("Швидкість").value(), "60") << "the fallback while the key is missing";
  EXPECT_FALSE(ui::jhas(e.form.record, "speed")) << "a fallback is not written until typed";
  // The keyboard follows the rule's last member: false for the price gives "decimal", true for the
  // speed gives "numeric".
  EXPECT_EQ(h.find_label("Ціна").attr("inputmode"), "decimal");
  EXPECT_EQ(h.find_label("Швидкість").attr("inputmode"), "numeric");
  // Set before typing, so that the empty save error checked at the end proves the edit cleared it.
  e.form.set_save_error("Помилка: сервер недоступний");
  h.type_label("Назва", "Omet 2");
  EXPECT_EQ(e.form.record["name"], "Omet 2");
  EXPECT_EQ(e.form.record["extra"], "kept");
  EXPECT_EQ(e.form.save_error(), "") << "the user acted on the error";
}

}  // namespace
