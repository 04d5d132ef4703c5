// The workspace frame: tabs, loading, search, banners, saving and deleting,
// shown on the clients, anilox and employee tabs.
#include "ui/directories/test_fixture.hpp"

namespace {

using directories::testing::DirectoriesTest;
using ui::Json;

// Client 7 has a manager, no phone or e-mail, and a key the form does not know; client 8 has only
// a name and a code. The gaps feed the dash and "Не призначено" checks, and legacyField shows
// whether an edit drops unknown data, so filling in or removing keys here weakens several tests.
constexpr const char* kClients =
    R"([{"id":7,"name":"ТОВ Ромашка","clientCode":101,"contactPerson":"Олена","managerId":3,"managerName":"Іван","legacyField":"x"},
        {"id":8,"name":"Фабрика Смаку","clientCode":202}])";
// Employee 3 is the manager of client 7 in kClients, so the two lists must keep matching ids.
// Employee 4 is the one the tests choose to show a changed manager.
constexpr const char* kEmployees =
    R"([{"id":3,"name":"Іван Петренко","position":"Менеджер"},{"id":4,"name":"Олег","position":"Друкар"}])";

// The request log shows which tab was opened: the list of the chosen tab must be the very first
// request, ahead of the employees, the constants and the rates that opening also asks for. For
// "finance" the constants profile is itself the content of the tab, so its path comes first. An
// unknown id falls back to the clients.
TEST_F(DirectoriesTest, InitialTabIsAOneShotRequest) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    const char* first_list;
  } cases[] = {
      {"machines asked by the settings page", "machines", "/api/MachineProfiles"},
      {"constants asked by the settings page", "finance", "/api/MachineProfiles/1"},
      {"nothing stored", std::nullopt, "/api/Clients"},
      {"an unknown tab", "nonsense", "/api/Clients"},
  };
  for (const auto& c : cases) {
    // Each case has its own harness, so neither the preferences nor the request log carry over
    // from the case before.
    ui::testing::Harness hh;
    frame::Server s(hh.http, std::string("http://plant"));
    // The key must be stored before the mount, because mounting is what reads and removes it. The
    // nullopt case stores nothing and so covers an ordinary opening.
    if (c.stored) hh.prefs.set(directories::kActiveTabPref, *c.stored);
    hh.mount<directories::Directories>(hh.ports, s);
    // A fatal check, since front() on the next line needs at least one request.
    ASSERT_FALSE(hh.http.requests().empty()) << c.name;
    EXPECT_EQ(hh.http.requests().front().path, c.first_list) << c.name;
    EXPECT_FALSE(hh.prefs.get(directories::kActiveTabPref))
        << c.name << ": the key is removed at once";
  }
}

// The stored tab counts once. The first open() lands on the machines, where "Пост-обробка" is on
// the screen, and uses up the key, so the second open() finds nothing stored and starts on the
// clients.
TEST_F(DirectoriesTest, ReopeningAfterTheShortcutStartsOnClients) {
  h.prefs.set(directories::kActiveTabPref, "machines");
  open();
  EXPECT_TRUE(h.has_text("Пост-обробка"));
  // Without clearing, front() would still be the first request of the first opening.
  h.http.clear_log();
  open();  // the user left the tab and came back
  EXPECT_EQ(h.http.requests().front().path, "/api/Clients");
}

// Covers what one opening requests besides its own tab: the constants profile, the employees and
// the two exchange rates. The rate paths span ten days, 10 to 20 December 2026, which ties them to
// the date of the fixture's clock.
TEST_F(DirectoriesTest, OpeningAsksForRatesAndConstants) {
  open();
  std::vector<std::string> paths;
  for (const auto& r : h.http.requests()) paths.push_back(r.path);
  std::vector<std::string> want = {"/api/Clients", "/api/MachineProfiles/1", "/api/Employees",
                                   "/api/ExchangeRate?start=20261210&end=20261220&valcode=usd",
                                   "/api/ExchangeRate?start=20261210&end=20261220&valcode=eur"};
  for (const auto& w : want) EXPECT_NE(std::find(paths.begin(), paths.end(), w), paths.end()) << w;
  // Gives the position of a path in the log, or the size of the log when it is absent. A missing
  // euro request would therefore still pass the "less than" check below; the presence loop above
  // is what catches it.
  auto at = [&](const std::string& p) {
    return std::find(paths.begin(), paths.end(), p) - paths.begin();
  };
  EXPECT_LT(at(want[3]), at(want[4])) << "dollar first, then euro";
}

TEST_F(DirectoriesTest, LoadingShowsTheSpinnerUntilTheAnswer) {
  h.http.answer("GET", "/api/Clients", 200, kClients);
  // The hold must begin before open(), or the list would be answered before the spinner could be
  // seen. Ending the hold does not deliver what is already waiting; release() does that, and
  // settle() lets the screen catch up.
  h.http.hold(true);
  open();
  EXPECT_TRUE(h.has_text("Отримання записів..."));
  // A list that is still loading must not look like an empty one.
  EXPECT_FALSE(h.has_text("Нічого не знайдено"));
  h.http.hold(false);
  h.http.release();
  h.settle();
  EXPECT_FALSE(h.has_text("Отримання записів..."));
  EXPECT_TRUE(h.has_text("ТОВ Ромашка"));
}

TEST_F(DirectoriesTest, ClientsTableShowsDashesAndTheManager) {
  h.http.answer("GET", "/api/Clients", 200, kClients);
  open();
  EXPECT_TRUE(h.has_text("Іван"));
  EXPECT_TRUE(h.has_text("Не призначено")) << "a client without a manager";
  // Client 8 lacks all three fields and client 7 lacks phone and e-mail as well, so three is a
  // lower bound and not the exact count.
  EXPECT_GE(h.dom.by_text("—").size(), 3u) << "empty contact, phone and e-mail";
}

// No client list is set up here, so the opening ends with no rows. A failed load must look
// different from this, which FailedFirstLoadShowsTheFailureNotAnEmptyList checks.
TEST_F(DirectoriesTest, EmptyListShowsTheEmptyState) {
  open();
  EXPECT_TRUE(h.has_text("Нічого не знайдено"));
  EXPECT_TRUE(h.has_text("Спробуйте змінити пошуковий запит або створіть перший запис."));
}

// The typed text belongs to the workspace and not to one tab, so it filters the next tab at once.
// Matching ignores case and looks into the comment too: "Ром" finds "ТОВ Ромашка" and then the
// anilox commented "ромб" (360), while "Гравюра" (420) is filtered out.
TEST_F(DirectoriesTest, SearchIsKeptAcrossTabs) {
  h.http.answer("GET", "/api/Clients", 200, kClients);
  h.http.answer(
      "GET", "/api/Aniloxes", 200,
      R"([{"id":1,"lineature":360,"comment":"ромб"},{"id":2,"lineature":420,"comment":"Гравюра"}])");
  open();
  h.type_placeholder("Швидкий пошук...", "Ром");
  EXPECT_TRUE(h.has_text("ТОВ Ромашка"));
  EXPECT_FALSE(h.has_text("Фабрика Смаку"));
  h.click_text("Анілокси");
  EXPECT_EQ(h.find_placeholder("Швидкий пошук...").value(), "Ром");
  EXPECT_TRUE(h.has_text("360 l/cm"));
  EXPECT_FALSE(h.has_text("420 l/cm"));
}

// The steps narrow, widen and jump. "р" matches all four names, as "Фабрика" contains the letter
// too; "ро" drops that one; "рос" leaves "Рось" and "Роса". Going back to "ро" must bring
// "Ромашка" back, and "смак" shares no row with the step before it, so each search has to start
// from the full list and not from the rows last shown.
TEST_F(DirectoriesTest, SearchTypedLetterByLetterKeepsTheRightRows) {
  h.http.answer("GET", "/api/Clients", 200,
                R"([{"id":1,"name":"ТОВ Ромашка"},{"id":2,"name":"ТОВ Рось"},
                    {"id":3,"name":"Фабрика Смаку"},{"id":4,"name":"ПП Роса"}])");
  open();
  struct Step {
    const char* typed;
    std::vector<const char*> shown;
  } steps[] = {
      {"р", {"ТОВ Ромашка", "ТОВ Рось", "Фабрика Смаку", "ПП Роса"}},
      {"ро", {"ТОВ Ромашка", "ТОВ Рось", "ПП Роса"}},
      {"рос", {"ТОВ Рось", "ПП Роса"}},
      {"тов рос", {"ТОВ Рось"}},
      {"ро", {"ТОВ Ромашка", "ТОВ Рось", "ПП Роса"}},
      {"смак", {"Фабрика Смаку"}},
  };
  const char* all[] = {"ТОВ Ромашка", "ТОВ Рось", "Фабрика Смаку", "ПП Роса"};
  for (const auto& s : steps) {
    h.type_placeholder("Швидкий пошук...", s.typed);
    for (const char* name : all) {
      // The string_view makes find compare the text; two plain const char* would be compared as
      // addresses.
      bool want =
          std::find(s.shown.begin(), s.shown.end(), std::string_view(name)) != s.shown.end();
      EXPECT_EQ(h.has_text(name), want) << s.typed << ": " << name;
    }
  }
}

// A failed reload reports itself in the banner but leaves the loaded rows on the screen. The first
// open() must succeed so that there are rows to keep. A refusal is reported with its status, a
// network failure with the transport's own message.
TEST_F(DirectoriesTest, FailedListKeepsThePreviousRows) {
  h.http.answer("GET", "/api/Clients", 200, kClients);
  open();
  struct Case {
    const char* name;
    bool network;
    const char* banner;
  } cases[] = {
      {"refusal", false, "Не вдалося завантажити дані: Помилка API: статус 500"},
      {"network failure", true, "Не вдалося завантажити дані: Failed to fetch"},
  };
  for (const auto& c : cases) {
    if (c.network)
      h.http.fail("GET", "/api/Clients");
    else
      h.http.answer("GET", "/api/Clients", 500, "boom");
    // Clicking the tab that is already open loads it again, which is how both failures are
    // provoked without leaving the rows.
    h.click_text("Клієнти");
    EXPECT_TRUE(h.has_text(c.banner)) << c.name << ": " << h.screen_text();
    EXPECT_TRUE(h.has_text("ТОВ Ромашка")) << c.name;
    EXPECT_FALSE(h.has_text("Отримання записів...")) << c.name;
  }
  h.advance(5000);
  EXPECT_FALSE(h.has_text("Не вдалося завантажити")) << "an error hides after 5000 ms";
}

// Reverses the order of the answers: the clients are asked first but answered last, after the user
// has moved to the aniloxes. The aniloxes have no rows set up, so the empty state at the end also
// proves that the late client rows were not taken.
TEST_F(DirectoriesTest, AnswerOfATabLeftBehindIsDropped) {
  h.http.answer("GET", "/api/Clients", 200, kClients);
  h.http.hold(true);
  open();
  h.click_text("Анілокси");
  h.http.hold(false);
  h.http.release("GET", "/api/Aniloxes");
  h.settle();
  h.http.release();  // the clients answer comes last
  h.settle();
  EXPECT_FALSE(h.has_text("ТОВ Ромашка")) << "client rows must not fill the anilox table";
  EXPECT_TRUE(h.has_text("Нічого не знайдено"));
}

// A save sends the record as it was loaded with the edits laid over it, so keys without a field in
// the form reach the server again. managerId 3 was not touched and must stay a number. The 204 has
// no body and still counts as success.
TEST_F(DirectoriesTest, EditSendsTheWholeRecordAndReloads) {
  h.http.answer("GET", "/api/Clients", 200, kClients);
  h.http.answer("GET", "/api/Employees", 200, kEmployees);
  h.http.answer("PUT", "/api/Clients/7", 204);
  open();
  h.click_title("Редагувати", 0);
  EXPECT_TRUE(h.has_text("Редагувати запис — Клієнт"));
  h.type(input("Телефон"), "+380501112233");
  // Drops the requests of the opening, so that the single GET counted below can only be the reload
  // after the save.
  h.http.clear_log();
  h.click_text("Зберегти запис");
  Json body = sent_body("PUT", "/api/Clients/7");
  EXPECT_EQ(body["legacyField"], "x") << "an unknown key survives";
  EXPECT_EQ(body["phone"], "+380501112233");
  EXPECT_EQ(body["managerId"], 3);
  EXPECT_TRUE(h.has_text("Запис оновлено"));
  EXPECT_FALSE(h.has_text("Редагувати запис — Клієнт")) << "the dialog closes";
  EXPECT_EQ(h.http.count("GET", "/api/Clients"), 1u) << "the tab reloads";
  h.advance(4000);
  EXPECT_FALSE(h.has_text("Запис оновлено")) << "success hides after 4000 ms";
}

TEST_F(DirectoriesTest, NewClientWithoutManagerSendsNull) {
  h.http.answer("GET", "/api/Employees", 200, kEmployees);
  h.http.answer("POST", "/api/Clients", 201, R"({"id":9})");
  open();
  h.click_text("Додати");
  EXPECT_TRUE(h.has_text("Додати новий запис — Клієнт"));
  EXPECT_TRUE(h.has_text("Іван Петренко (Менеджер)"));
  h.type(input("Назва компанії"), "ТОВ Нова").type(input("Код клієнта (ID)"), "0042");
  // Choosing 4 and then the empty option shows that a cleared choice goes back to null, which an
  // untouched field alone would not prove.
  h.select_label("Відповідальний менеджер", "4").select_label("Відповідальний менеджер", "");
  h.click_text("Зберегти запис");
  Json body = sent_body("POST", "/api/Clients");
  EXPECT_TRUE(body["managerId"].is_null()) << body.dump();
  EXPECT_EQ(body["clientCode"], "0042") << "the code goes as typed";
  EXPECT_EQ(body["email"], "") << "empty fields go as empty text";
  // A new record carries no id of its own; the answer to the POST is what brings one, here 9.
  EXPECT_FALSE(body.contains("id"));
  EXPECT_TRUE(h.has_text("Запис створено"));
}

// The select works with text values such as "4", so the form has to turn the choice into a number
// before sending. The comparison is with the number 4, and the text "4" would not equal it.
TEST_F(DirectoriesTest, ChosenManagerIsSentAsAnInteger) {
  h.http.answer("GET", "/api/Employees", 200, kEmployees);
  h.http.answer("POST", "/api/Clients", 201);
  open();
  h.click_text("Додати");
  h.type(input("Назва компанії"), "А").type(input("Код клієнта (ID)"), "1");
  h.select_label("Відповідальний менеджер", "4").click_text("Зберегти запис");
  EXPECT_EQ(sent_body("POST", "/api/Clients")["managerId"], 4);
}

// The click goes through the form's check of required fields, so nothing is sent and the dialog
// stays. The number field test further down submits the form event directly to get round this
// check.
TEST_F(DirectoriesTest, RequiredFieldsBlockTheSave) {
  open();
  h.click_text("Додати");
  h.click_text("Зберегти запис");
  EXPECT_EQ(h.http.count("POST", "/api/Clients"), 0u);
  EXPECT_TRUE(h.has_text("Додати новий запис — Клієнт"));
}

// Both failures are tried in one open dialog, so the second attempt is possible only if the first
// left the input in place and the button enabled. The prefix tells them apart: "Помилка" carries
// the server's text, "Помилка мережі" a request that got no answer.
TEST_F(DirectoriesTest, RefusedSaveKeepsTheDialogOpen) {
  h.http.answer("GET", "/api/Aniloxes", 200,
                R"([{"id":1,"lineature":360,"volume":4.5,"quantity":2}])");
  open_on("aniloxes");
  struct Case {
    const char* name;
    bool network;
    const char* banner;
  } cases[] = {
      {"refusal", false, "Помилка: Лініатура має бути числом"},
      {"network failure", true, "Помилка мережі: Failed to fetch"},
  };
  h.click_title("Редагувати");
  h.type(input("Лініатура (l/cm)"), "400");
  for (const auto& c : cases) {
    if (c.network)
      h.http.fail("PUT", "/api/Aniloxes/1");
    else
      h.http.answer("PUT", "/api/Aniloxes/1", 400, "Лініатура має бути числом");
    h.click_text("Зберегти запис");
    EXPECT_TRUE(h.has_text(c.banner)) << c.name;
    EXPECT_TRUE(h.has_text("Редагувати запис — Анілокс")) << c.name;
    EXPECT_EQ(input("Лініатура (l/cm)").value(), "400") << c.name << ": the input stays";
    EXPECT_FALSE(h.find_text("Зберегти запис").disabled()) << c.name;
  }
  // The typed "400" leaves as a number, also on the last attempt.
  EXPECT_EQ(h.http.sent("PUT", "/api/Aniloxes/1").back().json()["lineature"], 400);
}

// Typing 999 changes only the dialog's copy. After either way out the row still reads 360, and the
// final count covers both rounds.
TEST_F(DirectoriesTest, CancelAndCloseSendNothing) {
  h.http.answer("GET", "/api/Aniloxes", 200, R"([{"id":1,"lineature":360}])");
  open_on("aniloxes");
  for (const char* how : {"cancel", "close"}) {
    h.click_title("Редагувати");
    h.type(input("Лініатура (l/cm)"), "999");
    if (std::string(how) == "cancel")
      h.click_text("Скасувати");
    else
      h.click_title("Закрити");
    EXPECT_FALSE(h.has_text("Редагувати запис")) << how;
    EXPECT_TRUE(h.has_text("360 l/cm")) << how;
  }
  EXPECT_EQ(h.http.count("PUT", "/api/Aniloxes/1"), 0u);
}

// Three attempts on one row: declined, refused by the server, accepted. The "no" answers just the
// first question, since the later clicks send their DELETE without a new answer being set.
TEST_F(DirectoriesTest, DeleteAsksFirst) {
  h.http.answer("GET", "/api/Employees", 200,
                R"([{"id":4,"name":"Олег","position":"Друкар","hourlyRate":150}])");
  open_on("employees");
  EXPECT_TRUE(h.has_text("150 грн/год"));

  h.dialogs.answer_confirm(false);
  h.click_title("Видалити");
  EXPECT_EQ(h.dialogs.confirms.back(), "Ви впевнені, що хочете видалити цей запис?");
  EXPECT_EQ(h.http.count("DELETE", "/api/Employees/4"), 0u) << "\"no\" sends nothing";

  h.http.answer("DELETE", "/api/Employees/4", 409, "Працівник є менеджером клієнта");
  h.click_title("Видалити");
  EXPECT_TRUE(h.has_text("Помилка видалення: Працівник є менеджером клієнта"));
  EXPECT_TRUE(h.has_text("Олег")) << "the list is unchanged";

  h.http.answer("DELETE", "/api/Employees/4", 204);
  // The list is swapped for an empty one before the accepted delete, so the empty state can appear
  // only if the tab really asks again.
  h.http.answer("GET", "/api/Employees", 200, "[]");
  h.click_title("Видалити");
  EXPECT_TRUE(h.has_text("Запис успішно видалено"));
  EXPECT_TRUE(h.has_text("Нічого не знайдено")) << "the tab reloads";
}

// The position is left alone and must still be sent, so the default has to be part of the new
// record and not just something the select displays. The rate is sent as the number 180.5.
TEST_F(DirectoriesTest, NewEmployeeStartsAsPrinter) {
  h.http.answer("POST", "/api/Employees", 201);
  open_on("employees");
  h.click_text("Додати");
  EXPECT_TRUE(h.has_text("Додати новий запис — Працівник"));
  h.type(input("ПІБ Працівника"), "Марія").type(input("Погодинна ставка (грн/год)"), "180.5");
  h.click_text("Зберегти запис");
  Json body = sent_body("POST", "/api/Employees");
  EXPECT_EQ(body["position"], "Друкар");
  EXPECT_EQ(body["hourlyRate"], 180.5);
}

// The data separates the right sort from near misses. Ignoring case, descending gives C, B, a,
// whereas plain byte order would put the lower-case "a" first. One z is the text "104": compared
// as text it would come before 88 and 96, compared as a number it comes last.
TEST_F(DirectoriesTest, DiesOpenSortedByNameDescendingAndToggle) {
  h.http.answer(
      "GET", "/api/WorkingDies", 200,
      R"([{"id":1,"name":"B-46x80","z":96},{"id":2,"name":"a-30x40","z":"104"},{"id":3,"name":"C-10","z":88}])");
  h.http.answer("GET", "/api/CalculatedDies", 200, R"([{"id":5,"name":"Розрахунковий 1"}])");
  open_on("dies");
  EXPECT_EQ(h.http.count("GET", "/api/Raports"), 1u);
  // Reads the order from the positions of the names in the screen text, always listed as C, B, a.
  // Rising positions therefore mean descending names, and falling positions mean ascending ones.
  auto order = [&] {
    std::string text = h.screen_text();
    return std::vector<std::size_t>{text.find("C-10"), text.find("B-46x80"), text.find("a-30x40")};
  };
  auto o = order();
  EXPECT_TRUE(o[0] < o[1] && o[1] < o[2]) << "name descending";
  h.click_text("Найменування");
  o = order();
  EXPECT_TRUE(o[2] < o[1] && o[1] < o[0]) << "then ascending";
  // A different column starts ascending; only a second click on the same header turns the order
  // round.
  h.click_text("Z");
  std::string text = h.screen_text();
  EXPECT_LT(text.find("C-10"), text.find("B-46x80")) << "88 < 96";
  EXPECT_LT(text.find("B-46x80"), text.find("a-30x40")) << "96 < \"104\" numerically";
  h.click_text("Розрахункові штанці");
  EXPECT_TRUE(h.has_text("Розрахунковий 1"));
  EXPECT_EQ(h.http.count("GET", "/api/Raports"), 2u) << "switching the sub-tab reloads";
}

}  // namespace

namespace {

TEST_F(DirectoriesTest, LeavingWhileTheRateRequestIsOutCallsNothingBack) {
  // The euro request follows the dollar's answer; leaving the tab in
  // between used to run that follow-up on a destroyed workspace.
  h.http.hold(true);
  open();
  // Makes sure there is something left to release; otherwise the test would pass without trying
  // anything.
  EXPECT_GT(h.http.in_flight(), 0u);
  h.unmount();  // the user leaves the directories
  h.http.release();
  h.settle();
  EXPECT_EQ(h.http.count("GET", frame::rates_path(h.clock, "eur", 10)), 0u)
      << "no follow-up request from a workspace that is gone";
}

// The answers are set up before the hold, so what arrives after the unmount is a usable body and
// not an error that a callback might skip. The constants profile is a single object, while the
// other paths answer with lists.
TEST_F(DirectoriesTest, DestroyedWhileEveryRequestIsHeld) {
  // Every tab, left while each of its requests is still out.
  for (const char* tab : {"clients", "/api/Clients", "dies", "materials", "aniloxes", "employees",
                          "machines", "finance"}) {
    ui::testing::Harness hh;
    frame::Server s(hh.http, std::string("http://plant"));
    for (const char* path : {"/api/Clients", "/api/Employees", "/api/Materials", "/api/Aniloxes",
                             "/api/MachineProfiles", "/api/WorkingDies", "/api/Raports"})
      hh.http.answer("GET", path, 200, "[]");
    hh.http.answer("GET", "/api/MachineProfiles/1", 200, R"({"id":1})");
    hh.http.hold(true);
    hh.prefs.set(directories::kActiveTabPref, tab);
    hh.mount<directories::Directories>(hh.ports, s);
    EXPECT_GT(hh.http.in_flight(), 0u) << tab;
    hh.unmount();
    hh.http.release();
    hh.settle();
    // After the release nothing may be left out, neither a held answer nor a follow-up sent by
    // one.
    EXPECT_EQ(hh.http.in_flight(), 0u) << tab;
  }
}

// The counterpart of FailedListKeepsThePreviousRows: here no rows were ever loaded, so there is
// nothing to keep, and the table must show a state of its own. A refusal with an empty body and a
// network failure lead to the same state.
TEST_F(DirectoriesTest, FailedFirstLoadShowsTheFailureNotAnEmptyList) {
  for (bool network : {false, true}) {
    ui::testing::Harness hh;
    frame::Server s(hh.http, std::string("http://plant"));
    if (network)
      hh.http.fail("GET", "/api/Clients");
    else
      hh.http.answer("GET", "/api/Clients", 401, "");
    hh.mount<directories::Directories>(hh.ports, s);
    EXPECT_TRUE(hh.has_text("Не вдалося завантажити дані")) << network;
    EXPECT_FALSE(hh.has_text("Нічого не знайдено")) << network << ": records may well exist";
    EXPECT_EQ(hh.dom.by_attr("data-state", "failed").size(), 1u) << network;
  }
}

// The page banner hides after 5000 ms, but this message must outlast it, so the test waits 60000
// ms, twelve times as long. Only typing in the form removes it. It is found by its data-part, so
// that the banner's text cannot stand in for it.
TEST_F(DirectoriesTest, RefusedSaveIsReadableInsideTheDialogUntilTheUserActs) {
  h.http.answer("POST", "/api/Clients", 400, "Назва компанії обов'язкова");
  open();
  h.click_text("Додати");
  h.type_label("Назва компанії", "ТОВ Нова");
  h.type_label("Код клієнта (ID)", "17");
  h.click_text("Зберегти запис");
  auto alert = h.dom.by_attr("data-part", "dialog-error");
  ASSERT_EQ(alert.size(), 1u);
  EXPECT_EQ(alert.front().text(), "Помилка: Назва компанії обов'язкова");
  h.advance(60000);
  EXPECT_EQ(h.dom.by_attr("data-part", "dialog-error").size(), 1u) << "no timer hides it";
  h.type_label("Назва компанії", "ТОВ Нова 2");
  EXPECT_TRUE(h.dom.by_attr("data-part", "dialog-error").empty()) << "gone once the user acts";
}

// One row for each kind of outcome. A comma is read as the decimal point, so "4,2" gives 4.2; a
// whole-number field cuts the fraction, so "360,7" gives 360 and not 361. Text that is no number
// and values outside the limits are refused with a message at the field. The twenty-digit speed
// does not fit a 64-bit integer, so the limit has to be checked before any conversion to an
// integer.
TEST_F(DirectoriesTest, EveryKindOfNumberFieldReadsTheCommaAndRefusesOutOfRange) {
  struct Case {
    const char* tab;
    const char* collection;
    const char* label;
    const char* typed;
    const char* key;
    ui::Json sent;      // null: the save is refused at the field
    const char* error;  // shown at the field when refused
  } cases[] = {
      {"aniloxes", "/api/Aniloxes", "Краскоперенос / Об'єм (cm³/m²)", "4,2", "volume", 4.2, ""},
      {"aniloxes", "/api/Aniloxes", "Лініатура (l/cm)", "360,7", "lineature", 360, ""},
      {"aniloxes", "/api/Aniloxes", "Лініатура (l/cm)", "-5", "lineature", nullptr,
       "Значення має бути не менше 1"},
      {"employees", "/api/Employees", "Погодинна ставка (грн/год)", "7,5", "hourlyRate", 7.5, ""},
      {"employees", "/api/Employees", "Погодинна ставка (грн/год)", "-120", "hourlyRate", nullptr,
       "Значення має бути не менше 0"},
      {"employees", "/api/Employees", "Погодинна ставка (грн/год)", "сто", "hourlyRate", nullptr,
       "Введіть число"},
      {"clients", "/api/Clients", "Код клієнта (ID)", "-3", "clientCode", nullptr,
       "Значення має бути не менше 1"},
      {"materials", "/api/Materials", "Ціна за од.", "1e300", "originalPrice", nullptr,
       "Значення має бути не більше 10000000"},
      {"machines", "/api/MachineProfiles", "Швидкість роботи (м/хв)", "99999999999999999999",
       "printSpeedMMin", nullptr, "Значення має бути не більше 1000"},
  };
  for (const auto& c : cases) {
    ui::testing::Harness hh;
    frame::Server s(hh.http, std::string("http://plant"));
    for (const char* path : {"/api/Clients", "/api/Employees", "/api/Materials", "/api/Aniloxes",
                             "/api/MachineProfiles"})
      hh.http.answer("GET", path, 200, "[]");
    hh.http.answer("POST", c.collection, 201, "{}");
    hh.prefs.set(directories::kActiveTabPref, c.tab);
    hh.mount<directories::Directories>(hh.ports, s);
    hh.click_text("Додати");
    hh.type_label(c.label, c.typed);
    // Submitted as the form's own event: the required fields need no filling.
    hh.submit(hh.dom.by_role("dialog").front().children().back());
    // Counts every POST whatever its path, so a save sent to the wrong collection would show up as
    // well.
    std::size_t posts = 0;
    ui::Json body;
    for (const auto& r : hh.http.requests())
      if (r.method == "POST") {
        ++posts;
        body = r.json();
      }
    if (c.sent.is_null()) {
      EXPECT_EQ(posts, 0u) << c.label << " " << c.typed;
      EXPECT_TRUE(hh.has_text(c.error)) << c.label << " " << c.typed;
    } else {
      // Fatal, because without exactly one POST the body compared next would be empty or belong to
      // another request.
      ASSERT_EQ(posts, 1u) << c.label << " " << c.typed;
      EXPECT_EQ(body[c.key], c.sent) << c.label << " " << c.typed;
    }
  }
}

}  // namespace
