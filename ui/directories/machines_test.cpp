// Machine profiles and the financial constants kept in profile 1.
#include "ui/directories/test_fixture.hpp"

namespace {

using directories::testing::DirectoriesTest;
using ui::Json;

// Drives the directories screen end to end against canned HTTP answers: a test registers answers,
// opens a tab, clicks and types, then checks the text on screen or the JSON body that was sent.
// The MachinesTest cases share this list, which has one profile for each category, while the
// constants tests answer for profile 1 alone. An answer has to be registered before the step that
// requests it. Tests that loop over cases build a new harness for each one.
constexpr const char* kProfiles = R"([
  {"id":1,"machineName":"Omet I-Flex","maxColors":8,"printSpeedMMin":100,"euroRate":44},
  {"id":2,"machineName":"Orthotec","category":"Пост-обробка","orthotecCongreveStrokes":45000},
  {"id":3,"machineName":"Старий різак","category":"Порізка","slitterLimit2":1200,"baseSetupTimeMin":10,
   "setupMetersPerColor":20,"rollChangeMeters":5,"custom":"x"}
])";

struct MachinesTest : DirectoriesTest {
  // Registered in the constructor, so the list is in place before a test body calls open_on().
  MachinesTest() { h.http.answer("GET", "/api/MachineProfiles", 200, kProfiles); }
};

TEST_F(MachinesTest, SubTabsFilterByCategory) {
  open_on("machines");
  EXPECT_TRUE(h.has_text("Omet I-Flex")) << "a profile without category is a press";
  EXPECT_TRUE(h.has_text("100 м/хв"));
  // The post-press profile is in the same answer, so its absence shows that the sub-tab filters
  // the list.
  EXPECT_FALSE(h.has_text("Orthotec"));
  h.click_text("Пост-обробка");
  EXPECT_TRUE(h.has_text("45\u00a0000 тактів"));
  EXPECT_TRUE(h.has_text("20\u00a0000 тактів")) << "a missing count shows its default";
  EXPECT_TRUE(h.has_text("Приладка: 45 хв"));
  h.click_text("Порізка");
  EXPECT_TRUE(h.has_text("60 / 90 / 120 м/хв"));
  // The first limit is missing from the record and shows its default of 650, while 1200 is the
  // stored second limit.
  EXPECT_TRUE(h.has_text("Межі: 650 / 1200 шт."));
}

// Profile 3 lacks slitterLimit1 and the three speeds. The form has to display defaults for them,
// yet the body sent may gain only the one field typed into.
TEST_F(MachinesTest, OlderSlitterShowsDefaultsButSavesOnlyWhatChanged) {
  h.http.answer("PUT", "/api/MachineProfiles/3", 204);
  open_on("machines");
  h.click_text("Порізка");
  h.click_title("Редагувати");
  EXPECT_TRUE(h.has_text("Редагувати запис — Верстат"));
  EXPECT_EQ(input("Межа 1 (до, шт)").value(), "650");
  // Derived from the stored second limit of 1200, not from the default of 1500.
  EXPECT_EQ(input("Кількість понад Межу 2").value(), "> 1200 шт.");
  h.type(input("Швидкість 2 (м/хв)"), "95.7");
  h.click_text("Зберегти запис");
  Json body = sent_body("PUT", "/api/MachineProfiles/3");
  // This default was on screen but not edited, so it must not reach the server.
  EXPECT_FALSE(body.contains("slitterLimit1")) << body.dump();
  EXPECT_FALSE(body.contains("slitterSpeed1"));
  EXPECT_EQ(body["slitterSpeed2"], 95) << "integers are truncated";
  // A key the form knows nothing about has to survive the round trip.
  EXPECT_EQ(body["custom"], "x");
}

// The category changes here without a save, so the fields must follow the open form and not the
// stored record.
TEST_F(MachinesTest, FormFollowsTheCategory) {
  open_on("machines");
  h.click_text("Додати");
  EXPECT_TRUE(h.has_text("Додати новий запис — Верстат"));
  EXPECT_TRUE(h.has_text("Потужність 1 УФ-лампи (кВт)"));
  h.select_label("Категорія", "Пост-обробка");
  EXPECT_TRUE(h.has_text("Параметри операцій Orthotec"));
  // An empty lookup by label proves the press field is gone, not merely that the new group was
  // added.
  EXPECT_TRUE(h.dom.by_label("Потужність 1 УФ-лампи (кВт)").empty());
  h.select_label("Категорія", "Порізка");
  EXPECT_TRUE(h.has_text("Параметри швидкості порізки"));
  EXPECT_TRUE(h.dom.by_label("Макс. кольорів").empty());
}

TEST_F(MachinesTest, NewProfileCarriesEveryDefault) {
  h.http.answer("POST", "/api/MachineProfiles", 201);
  open_on("machines");
  h.click_text("Пост-обробка");
  h.click_text("Додати");
  h.type(input("Назва обладнання (верстат)"), "Orthotec 2");
  h.click_text("Зберегти запис");
  Json body = sent_body("POST", "/api/MachineProfiles");
  EXPECT_EQ(body["category"], "Пост-обробка");
  // A slitter default inside a post-press profile: a new record carries the defaults of all
  // categories, not just its own.
  EXPECT_EQ(body["slitterLimit1"], 650);
  EXPECT_EQ(body["orthotecHotStampingStrokes"], 6000);
  // New profiles start at 41, which differs from the 40 the constants tab falls back to when the
  // key is missing.
  EXPECT_EQ(body["euroRate"], 41);
  // Pins the whole set of keys, so adding or removing a default in new_machine_profile() means
  // updating this count.
  EXPECT_EQ(body.size(), 28u);
}

// ---------------------------------------------------------------- constants

TEST_F(DirectoriesTest, ConstantsShowPerSquareMetre) {
  struct Case {
    const char* name;
    const char* profile;
    const char *euro, *cliche, *electricity;
  } cases[] = {
      {"stored values",
       R"({"id":1,"euroRate":44.5,"clichePriceCm2":0.15,"electricityPriceKwh":7.2,"useManualEuroRate":true})",
       "44.5", "1500", "7.2"},
      // Manual mode off: the euro field shows the NBU rate, 43 while none is known.
      {"missing keys", R"({"id":1})", "43", "1500", "5"},
  };
  for (const auto& c : cases) {
    // A new harness for each case keeps the answers and preferences of one from reaching the next.
    ui::testing::Harness hh;
    frame::Server s(hh.http, std::string("http://plant"));
    hh.http.answer("GET", "/api/MachineProfiles/1", 200, c.profile);
    // Has to be set before mount(), so that the screen opens directly on the constants.
    hh.prefs.set(directories::kActiveTabPref, "finance");
    hh.mount<directories::Directories>(hh.ports, s);
    // Both cases expect 1500: a stored 0.15 per cm² times 10000, and the same 0.15 as the default
    // for a missing key.
    EXPECT_EQ(hh.find_label("Ціна 1 м² кліше (€)").value(), c.cliche) << c.name;
    EXPECT_EQ(hh.find_label("Ціна електрики за кВт/год (грн)").value(), c.electricity) << c.name;
    EXPECT_EQ(hh.find_label("Курс євро (₴)").value(), c.euro) << c.name;
    EXPECT_FALSE(hh.has_text("Швидкий пошук...")) << "no search box on the constants";
  }
}

TEST_F(DirectoriesTest, SavingConstantsRereadsProfileOne) {
  h.http.answer(
      "GET", "/api/MachineProfiles/1", 200,
      R"({"id":1,"machineName":"Omet","euroRate":44,"clichePriceCm2":0.15,"maxColors":8})");
  // The rate has three decimals so that the two displays can be told apart: the badge rounds to
  // 45.68, the disabled input shows 45.678.
  rates("[]", R"([{"rate":45.678,"exchangedate":"20.12.2026"}])");
  open_on("finance");
  EXPECT_TRUE(h.has_text("Актуальний курс НБУ: 45.68 ₴"));
  auto euro = input("Курс євро (₴)");
  EXPECT_TRUE(euro.disabled()) << "manual mode off";
  EXPECT_EQ(euro.value(), "45.678");
  h.type(input("Ціна 1 м² кліше (€)"), "250");
  // Someone changed the press meanwhile; the save must not undo it.
  h.http.answer(
      "GET", "/api/MachineProfiles/1", 200,
      R"({"id":1,"machineName":"Omet","euroRate":44,"clichePriceCm2":0.15,"maxColors":10})");
  h.http.answer("PUT", "/api/MachineProfiles/1", 204);
  // Drops the requests made while opening the tab, leaving the log to the save.
  h.http.clear_log();
  h.click_text("Зберегти константи");
  Json body = sent_body("PUT", "/api/MachineProfiles/1");
  // 250 typed per m² divided by 10000.
  EXPECT_EQ(body["clichePriceCm2"], 0.025);
  EXPECT_EQ(body["euroRate"], 44) << "the stored manual rate is kept";
  EXPECT_EQ(body["useManualEuroRate"], false);
  // Neither answer contains this key; the save writes all four constants, filling a missing one
  // with its default.
  EXPECT_EQ(body["electricityPriceKwh"], 5);
  // 10 comes from the second read. An 8 would mean that the save reused the copy loaded when the
  // tab opened.
  EXPECT_EQ(body["maxColors"], 10);
  EXPECT_TRUE(h.has_text("Фінансові константи успішно збережено"));
}

TEST_F(DirectoriesTest, ManualEuroRateIsEditedAndUsedForPrices) {
  h.http.answer("GET", "/api/MachineProfiles/1", 200, R"({"id":1,"euroRate":44})");
  h.http.answer("PUT", "/api/MachineProfiles/1", 204);
  open_on("finance");
  h.check_label("Використовувати заданий курс вручну (інакше — актуальний курс НБУ)", true);
  // Ticking the box swaps the disabled input for an editable one holding the stored rate of 44.
  EXPECT_EQ(input("Курс євро (₴)").value(), "44");
  h.type(input("Курс євро (₴)"), "50");
  h.click_text("Зберегти константи");
  Json body = sent_body("PUT", "/api/MachineProfiles/1");
  EXPECT_EQ(body["euroRate"], 50);
  EXPECT_EQ(body["useManualEuroRate"], true);

  h.click_text("Матеріали");
  h.click_text("Додати");
  h.type(input("Ціна за од."), "2").select_label("Валюта", "EUR");
  // 2 EUR at the rate of 50 just saved. The canned profile still says 44, which would give 88.00,
  // so the new rate must have come from the save itself.
  EXPECT_EQ(input("Еквівалент грн").value(), "100.00 ₴");
}

TEST_F(DirectoriesTest, ConstantsSaveFailures) {
  struct Case {
    const char* name;
    int get_status;  // 0: network failure
    int put_status;
    const char* banner;
  } cases[] = {
      {"profile cannot be read", 404, 204,
       "Помилка мережі: Не вдалося отримати поточний профіль верстата"},
      {"no answer to the read", 0, 204, "Помилка мережі: Failed to fetch"},
      {"refused save", 200, 400, "Помилка збереження: Некоректна ціна"},
  };
  for (const auto& c : cases) {
    ui::testing::Harness hh;
    frame::Server s(hh.http, std::string("http://plant"));
    // The first load succeeds so that the form appears. The answer is replaced after mounting,
    // which makes the failure hit the second read inside save().
    hh.http.answer("GET", "/api/MachineProfiles/1", 200, R"({"id":1})");
    hh.prefs.set(directories::kActiveTabPref, "finance");
    hh.mount<directories::Directories>(hh.ports, s);
    if (c.get_status == 0)
      hh.http.fail("GET", "/api/MachineProfiles/1");
    else
      hh.http.answer("GET", "/api/MachineProfiles/1", c.get_status, R"({"id":1})");
    // In the first two cases the save stops at the read, so this answer matters just for the
    // refused one.
    hh.http.answer("PUT", "/api/MachineProfiles/1", c.put_status, "Некоректна ціна");
    hh.click_text("Зберегти константи");
    EXPECT_TRUE(hh.has_text(c.banner)) << c.name << ": " << hh.screen_text();
    // An enabled button shows that the failure ended the saving state and the user can try again.
    EXPECT_FALSE(hh.find_text("Зберегти константи").disabled()) << c.name;
  }
}

// Here the first load fails, unlike the cases above, so the message is the one for loading data
// and not a save banner.
TEST_F(DirectoriesTest, DeletedProfileOneFailsTheConstantsTab) {
  h.http.answer("GET", "/api/MachineProfiles/1", 404, "");
  open_on("finance");
  EXPECT_TRUE(h.has_text("Не вдалося завантажити дані: Помилка API: статус 404"));
}

}  // namespace
