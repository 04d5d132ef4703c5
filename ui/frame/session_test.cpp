/*
 * Checks the integrity value against fixed expected texts, then the store-and-restore round trip
 * on in-memory preferences, including what a failed restore removes and what it leaves.
 */
#include "ui/frame/session.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/fake_ports.hpp"

namespace {

TEST(IntegrityValue, MatchesTheBrowsersEncoding) {
  // Expected texts computed once with btoa(encodeURIComponent(name + "|" + role + "|sol")).
  struct Case {
    const char* name;
    const char* user;
    const char* role;
    const char* want;
  } cases[] = {
      {"latin", "admin", "Admin", "YWRtaW4lN0NBZG1pbiU3Q3NvbA=="},
      {"cyrillic", "Олена", "Менеджер",
       "JUQwJTlFJUQwJUJCJUQwJUI1JUQwJUJEJUQwJUIwJTdDJUQwJTlDJUQwJUI1JUQwJUJEJUQwJUI1JUQwJUI0JUQwJUI"
       "2JUQwJUI1JUQxJTgwJT"
       "dDc29s"},
      {"ukrainian letters and a space", "Ґедзь Їжак", "Технолог",
       "JUQyJTkwJUQwJUI1JUQwJUI0JUQwJUI3JUQxJThDJTIwJUQwJTg3JUQwJUI2JUQwJUIwJUQwJUJBJTdDJUQwJUEyJUQ"
       "wJUI1JUQxJTg1JUQwJU"
       "JEJUQwJUJFJUQwJUJCJUQwJUJFJUQwJUIzJTdDc29s"},
  };
  // The salt is passed in, so these expected texts do not depend on the configured one.
  for (const auto& c : cases)
    EXPECT_EQ(frame::integrity_value(c.user, c.role, "sol"), c.want) << c.name;
}

TEST(IntegrityValue, InvalidTextGivesTheEmptyValue) {
  // The byte 0xFF cannot occur in UTF-8, so the encoding fails.
  EXPECT_EQ(frame::integrity_value("\xff\xfe", "Admin", "sol"), "");
}

TEST(StoredLogin, RestoredOnlyWhenTheValueMatches) {
  struct Case {
    const char* name;
    bool tamper_role;
    bool drop_hash;
    bool restored;
  } cases[] = {
      {"untouched", false, false, true},
      {"role edited by hand", true, false, false},
      {"hash missing", false, true, false},
  };
  for (const auto& c : cases) {
    // A fresh store per case keeps one case's edits out of the next.
    ui::testing::MemoryPrefs prefs;
    prefs.set(frame::kPrefTheme, "light");
    // Writes all four session keys; the cases then change the store directly. With the role
    // edited, the stored value still belongs to the old role and no longer matches; with the value
    // removed, there is nothing to compare.
    frame::store_login(prefs, "Олена", "Менеджер");
    if (c.tamper_role) prefs.set(frame::kPrefUserRole, "Адміністратор");
    if (c.drop_hash) prefs.remove(frame::kPrefAuthHash);
    auto got = frame::restore_login(prefs);
    EXPECT_EQ(got.has_value(), c.restored) << c.name;
    if (got) {
      EXPECT_EQ(got->user_name, "Олена");
      EXPECT_EQ(got->role, "Менеджер");
    } else {
      EXPECT_FALSE(prefs.get(frame::kPrefAuthenticated))
          << c.name << ": the session keys are removed";
      EXPECT_FALSE(prefs.get(frame::kPrefUserName)) << c.name;
    }
    EXPECT_EQ(prefs.get(frame::kPrefTheme), "light") << c.name << ": other preferences stay";
  }
}

}  // namespace
