// The orders register as a user meets it: the list, filters and search,
// the details dialog and its actions.
#include "ui/orders/register.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

constexpr const char* kList = "/api/CalculatedOrders";

// Builds an order with plain defaults whose client and product names come from the id, so order 7
// reads "Клієнт 7" and "Етикетка 7". The keys of extra are written last and win over the defaults.
Json order(int id, const char* number, const char* status, Json extra = Json::object()) {
  Json o = {{"id", id},
            {"orderNumber", number},
            {"orderStatus", status},
            {"clientName", "Клієнт " + std::to_string(id)},
            {"orderName", "Етикетка " + std::to_string(id)},
            {"quantity", 1000},
            {"orderDate", "2026-12-01T09:30:00"}};
  // Replaces a default of the same spelling or adds a new key. {"orderDate", nullptr} thus leaves
  // the key in place with a null value instead of removing it.
  for (auto& [k, v] : extra.items()) o[k] = v;
  return o;
}

// gtest makes a new fixture for each TEST_F, so canned answers, alerts and recorded requests never
// carry over from one test to the next.
struct RegisterTest : ::testing::Test {
  ui::testing::Harness h;
  // Built from h.http, so it must stay declared after h: members are initialised in the order of
  // declaration.
  frame::Server server{h.http, std::string("http://plant")};

  // Sets what the next load of the list receives. Tests call it again before an action, so that
  // the reload after it sees the order's new state.
  void serve(const Json& list) { h.http.answer("GET", kList, 200, list.dump()); }
  // The list answer has to be set before this call, because mounting the register starts the first
  // load.
  orders::Register& open() { return h.mount<orders::Register>(h.ports, server); }
  // The text of the dialog (empty when none is open).
  std::string dialog_text() {
    auto found = h.dom.by_role("dialog");
    return found.empty() ? std::string() : found.front().text();
  }
  // Reads the table body alone, so toolbar buttons and column headings with the same words do not
  // count. It is empty when there is no table body.
  std::string table_text() {
    auto found = h.dom.by_tag("tbody");
    return found.empty() ? std::string() : found.front().text();
  }
  // Clicks the first button whose whole text equals the label. FAIL returns from this helper only;
  // the calling test goes on with the failure recorded.
  void click_button(std::string_view label) {
    for (auto& b : h.dom.by_tag("button"))
      if (b.text() == label) {
        h.click(b);
        return;
      }
    FAIL() << "no button " << label << " in: " << h.screen_text();
  }
  bool has_button(std::string_view label) {
    for (auto& b : h.dom.by_tag("button"))
      if (b.text() == label) return true;
    return false;
  }
};

TEST_F(RegisterTest, RowShowsEveryColumn) {
  // The first order fills the columns; the second tests the fallbacks with an empty status, a null
  // date and the run type under its upper-case key.
  serve(Json::array({order(1, "12-40", "В друці",
                           {{"runType", "З виправленням"},
                            {"mountingNumbers", "M-7"},
                            {"quantity", 10000},
                            {"estimatedPrintMeters", 1234.5},
                            {"finalPrice", 14398}}),
                     order(2, "12-41", "", {{"RunType", "Повтор"}, {"orderDate", nullptr}})}));
  open();
  std::string t = table_text();
  for (const char* want : {"12-40", "01.12.2026", "Клієнт 1", "Етикетка 1", "З виправленням", "M-7",
                           "10\u00A0000 шт.", "~1\u00A0234,5 м", "14\u00A0398 грн", "В друці"})
    EXPECT_NE(t.find(want), std::string::npos) << want << " in " << t;
  // The second row: no date, no mounting, no price, no metres; status shown as new.
  for (const char* want : {"12-41", "—", "0 грн", "1\u00A0000 шт.", "Новий", "Повтор"})
    EXPECT_NE(t.find(want), std::string::npos) << want;
  // The second order has no estimated metres, and a zero length must be left out, not printed.
  EXPECT_EQ(t.find("~0"), std::string::npos);
  for (const char* head : {"Замовлення", "Дата", "Клієнт", "Продукція", "Монтаж", "Тираж / Метраж",
                           "Вартість", "Статус", "Дії"})
    EXPECT_TRUE(h.dom.by_text(head).size() >= 1) << head;
}

TEST_F(RegisterTest, BadgeColoursAndUnknownStatus) {
  serve(Json::array({order(1, "1-1", "План пост-обробки"), order(2, "1-2", "Новий"),
                     order(3, "1-3", "В друці"), order(4, "1-4", "")}));
  open();
  // Only a span counts as a badge, since "В друці" is also the text of a filter button. The lambda
  // returns an element, so it cannot use FAIL, which needs a void function; throwing fails the
  // test instead.
  auto badge = [&](const char* text) {
    for (auto& e : h.dom.by_text(text))
      if (e.tag() == "span") return e;
    throw std::runtime_error(std::string("no badge ") + text);
  };
  EXPECT_TRUE(badge("План пост-обробки").has_class("bg-gray-100")) << "an unknown status is grey";
  EXPECT_TRUE(badge("В друці").has_class("animate-pulse"));
  EXPECT_TRUE(badge("В друці").has_class("bg-green-100"));
  // One badge belongs to order 2 and one to order 4, whose status is empty. The filter button
  // reads "Нові", so it does not add to the count.
  EXPECT_EQ(h.dom.by_text("Новий").size(), 2u) << "the empty status reads as new";
  EXPECT_TRUE(h.dom.by_text("Новий").front().has_class("bg-sky-100"));
}

TEST_F(RegisterTest, FiltersAndSearchApplyTogether) {
  // Orders 1, 2 and 4 are active and order 3 is completed, which gives the counts 4, 3 and 1
  // below.
  serve(Json::array({order(1, "5-1", "Очікування матеріалів", {{"clientName", "Молокія"}}),
                     order(2, "5-2", "Новий", {{"clientName", "Молокія"}}),
                     order(3, "5-3", "Архів", {{"clientName", "Агро"}}),
                     order(4, "5-4", "План друку", {{"manager", "Олена"}})}));
  auto& reg = open();
  EXPECT_EQ(reg.visible_count(), 4u);
  click_button("У виробництві / Активні");
  EXPECT_EQ(reg.visible_count(), 3u);
  EXPECT_NE(table_text().find("5-1"), std::string::npos) << "waiting for material is active";
  // A single-status button keeps its exact status only, so the order waiting for materials must
  // disappear under each of the three.
  for (const char* single : {"Нові", "План друку", "В друці"}) {
    click_button(single);
    EXPECT_EQ(table_text().find("5-1"), std::string::npos) << single;
  }
  click_button("Виконані / Архів");
  EXPECT_EQ(reg.visible_count(), 1u);
  EXPECT_NE(table_text().find("5-3"), std::string::npos);

  // Back to the active orders before typing: "МОЛОК" then leaves orders 1 and 2 by client, and
  // "олена" leaves order 4 by its manager.
  click_button("У виробництві / Активні");
  h.type_placeholder("Пошук номеру, клієнта, замовлення...", "МОЛОК");
  EXPECT_EQ(reg.visible_count(), 2u);
  h.type_placeholder("Пошук номеру, клієнта, замовлення...", "олена");
  EXPECT_EQ(reg.visible_count(), 1u);
  EXPECT_NE(table_text().find("5-4"), std::string::npos);
  // A filter that empties the list shows the empty state.
  click_button("Виконані / Архів");
  // The search "олена" is still in force. The only archived order has no such manager, so filter
  // and search together keep nothing.
  EXPECT_EQ(reg.visible_count(), 0u);
  EXPECT_TRUE(h.has_text("Замовлень не знайдено"));
  EXPECT_TRUE(h.has_text("Перевірте фільтри пошуку або створіть нове замовлення в системі."));
}

TEST_F(RegisterTest, SearchTypedLetterByLetterKeepsTheRightRows) {
  // Typing narrows the rows shown; deleting, or a text that does not hold
  // the last one, searches every order again.
  auto named = [](const char* name) { return Json{{"orderName", name}, {"clientName", "Ліна"}}; };
  // All four share the client "Ліна", so typing "і" also finds "Молоко", through its client. Order
  // 4 is completed and stays hidden while the filter keeps new orders only.
  serve(Json::array({order(1, "1-1", "Новий", named("Кефір 900 г")),
                     order(2, "1-2", "Новий", named("Кефірний напій")),
                     order(3, "1-3", "Новий", named("Молоко")),
                     order(4, "1-4", "Виконаний", named("Кефір 1 л"))}));
  auto& reg = open();
  click_button("Нові");
  // The steps go from one text to the next without clearing. "ке" to "кефірн" narrows from 2 rows
  // to 1, "кеф" must bring the second row back, and "моло" to "олок" shares letters but neither
  // text contains the other.
  struct Step {
    const char* typed;
    std::size_t shown;
  } steps[] = {{"к", 3}, {"ке", 2},   {"кефірн", 1}, {"кеф", 2},     {"", 3},     {"мо", 1},
               {"і", 3}, {"моло", 1}, {"олок", 1},   {"кефір 9", 1}, {"кефір", 2}};
  for (const auto& s : steps) {
    h.type_placeholder("Пошук номеру, клієнта, замовлення...", s.typed);
    EXPECT_EQ(reg.visible_count(), s.shown) << s.typed;
  }
  // "кефір" is still typed, so orders 1, 2 and 4 match. Order 4 was outside the previous filter,
  // so rows kept from the earlier search are not enough here.
  click_button("Всі замовлення");
  EXPECT_EQ(reg.visible_count(), 3u) << "the filter widens what the search keeps";
}

TEST_F(RegisterTest, LoadingAndFailures) {
  // Holding answers before the register opens keeps the first load pending, which is the only way
  // to see the loading text and the spinning icon.
  h.http.hold(true);
  serve(Json::array({order(1, "1-1", "Новий")}));
  open();
  EXPECT_TRUE(h.has_text("Отримання списку замовлень..."));
  EXPECT_TRUE(h.find_title("Оновити дані").children().front().has_class("animate-spin"));
  h.http.release();
  h.settle();
  EXPECT_FALSE(h.has_text("Отримання списку замовлень..."));
  // From here on answers arrive at once, so each click on reload below can be checked straight
  // away.
  h.http.hold(false);

  // The failures run through three kinds in turn: an error status, a request that never completes,
  // and a 200 whose body is not JSON. Each has its own text after the same opening words.
  h.http.answer("GET", kList, 500, "boom");
  h.click_title("Оновити дані");
  EXPECT_TRUE(h.has_text("Не вдалося завантажити замовлення: Помилка API: статус 500"));
  h.http.fail("GET", kList, "Failed to fetch");
  h.click_title("Оновити дані");
  EXPECT_TRUE(h.has_text("Не вдалося завантажити замовлення: Failed to fetch"));
  EXPECT_FALSE(h.has_text("статус 500")) << "a reload clears the old banner";
  h.http.answer("GET", kList, 200, "{not json");
  h.click_title("Оновити дані");
  EXPECT_TRUE(h.has_text("Не вдалося завантажити замовлення: Некоректна відповідь сервера"));
  // A good answer after the failures must both remove the banner and fill the table again.
  serve(Json::array({order(1, "1-1", "Новий")}));
  h.click_title("Оновити дані");
  EXPECT_FALSE(h.has_text("Не вдалося завантажити"));
  EXPECT_NE(table_text().find("1-1"), std::string::npos);
}

TEST_F(RegisterTest, DetailsShowChainCardAndSidePanel) {
  // Order 7 fills the optional fields of the dialog, while order 8 has only the defaults and shows
  // what is displayed in their absence.
  serve(
      Json::array({order(7, "3-9", "Новий",
                         {{"orderDetailsText",
                           "🏷️ ПАРАМЕТРИ\n     (Клієнт отримає: №1)"},
                          {"isPrepressApproved", true},
                          {"runType", "Новий"},
                          {"desiredShipDate", "2026-12-24"},
                          {"manager", "Ірина"},
                          {"printMachine", "Mark Andy"},
                          {"estimatedPrintMeters", 2500},
                          {"finalPrice", 5000.5}}),
                   order(8, "3-10", "Новий")}));
  h.http.answer("GET", "/api/CalculatedOrders/7/mockup", 404, "");
  open();
  h.click_text("3-9");  // a click on the row
  // A copy of the text at this moment; it has to be read again after the dialog changes, as is
  // done for the second order.
  std::string d = dialog_text();
  // Only the prepress flag is set, so the first step of the chain reads as approved and the other
  // two as waiting. The creation date 2026-12-01T09:30:00 appears with its time, the ship date
  // without one.
  for (const char* want : {"3-9",
                           "Тип: Новий",
                           "Клієнт 7 — Етикетка 7",
                           "Наклад (Тираж)",
                           "1\u00A0000 шт.",
                           "Оціночний метраж",
                           "2\u00A0500 пог.м",
                           "Фінальна вартість",
                           "5\u00A0000,5 грн",
                           "Статус погоджень технологічного ланцюжка",
                           "1. Дизайнер (Макет)",
                           "Затверджено макет",
                           "2. Технолог",
                           "Очікує тех.",
                           "3. Фінансовий дир.",
                           "Очікує оплату",
                           "Технологічний опис розрахунку",
                           "Керування етапами виробництва",
                           "Дата створення",
                           "01.12.2026 09:30:00",
                           "Бажана дата відвантаження",
                           "24.12.2026",
                           "Менеджер замовлення",
                           "Ірина",
                           "Верстат для друку",
                           "Mark Andy",
                           "Візуальний макет етикетки",
                           "Макет не завантажено"})
    EXPECT_NE(d.find(want), std::string::npos) << want << " in " << d;
  auto pre = h.dom.by_tag("pre");
  ASSERT_EQ(pre.size(), 1u);
  // Compares the description exactly, since its line break and leading spaces are part of the
  // layout.
  EXPECT_EQ(pre.front().text(),
            "🏷️ ПАРАМЕТРИ\n     (Клієнт отримає: №1)")
      << "line breaks and spaces kept";
  EXPECT_TRUE(pre.front().has_class("whitespace-pre"));
  // One button for each of the two steps still waiting.
  EXPECT_EQ(h.dom.by_text("Схвалити").size(), 2u);

  h.click_title("Закрити");
  EXPECT_EQ(dialog_text(), "");
  h.click_text("3-10");
  d = dialog_text();
  for (const char* want : {"Опис розрахунку відсутній.", "Не вказано", "Адміністратор", "—"})
    EXPECT_NE(d.find(want), std::string::npos) << want;
  // A missing machine or run type removes its line altogether, unlike the fields above, which show
  // a substitute text.
  EXPECT_EQ(d.find("Верстат для друку"), std::string::npos) << "no machine, no line";
  EXPECT_EQ(d.find("Тип:"), std::string::npos);
}

TEST_F(RegisterTest, ClicksInTheActionsCellDoNotOpenDetails) {
  serve(Json::array({order(1, "1-1", "Новий")}));
  open();
  // The answer must be set before the click, because the question is asked while the click is
  // handled.
  h.dialogs.answer_confirm(false);
  h.click_title("Видалити замовлення");
  EXPECT_EQ(h.dialogs.confirms,
            std::vector<std::string>{"Ви дійсно хочете видалити це замовлення?"});
  EXPECT_EQ(h.http.count("DELETE", "/api/CalculatedOrders/1"), 0u) << "no means nothing is sent";
  // The delete button lies inside a row that opens the details when clicked, so its click must not
  // reach the row.
  EXPECT_EQ(dialog_text(), "");
  h.click_title("Переглянути деталі");
  EXPECT_NE(dialog_text().find("1-1"), std::string::npos);
}

// Walks one order through two stages. After each action the list is loaded again, and the open
// dialog must take its status and buttons from the new copy of the order.
TEST_F(RegisterTest, StageButtonsFollowTheStatusAndTheDialogStaysCurrent) {
  serve(Json::array({order(4, "2-2", "Новий")}));
  h.http.answer("PUT", "/api/CalculatedOrders/4/status", 200, "");
  h.http.answer("PUT", "/api/CalculatedOrders/4/send-to-production", 200, "");
  open();
  h.click_text("2-2");
  EXPECT_TRUE(has_button("Затвердити замовлення"));
  EXPECT_FALSE(has_button("Відправити у план друку"));
  EXPECT_FALSE(has_button("Позначити як Виконаний"));
  EXPECT_TRUE(has_button("Відхилити замовлення"));

  // The server answers the reload with the order as it is now.
  serve(Json::array({order(4, "2-2", "Затверджено")}));
  click_button("Затвердити замовлення");
  ASSERT_EQ(h.http.sent("PUT", "/api/CalculatedOrders/4/status").size(), 1u);
  // The status travels as percent-encoded UTF-8, two bytes per Cyrillic letter: "З" is %D0%97.
  // Requests are looked up by the path without the query, while the recorded path keeps it.
  EXPECT_EQ(h.http.sent("PUT", "/api/CalculatedOrders/4/status").front().path,
            "/api/CalculatedOrders/4/"
            "status?status=%D0%97%D0%B0%D1%82%D0%B2%D0%B5%D1%80%D0%B4%D0%B6%D0%B5%D0%BD%D0%BE");
  EXPECT_TRUE(h.dialogs.alerts.empty()) << "no confirmation, no alert";
  EXPECT_NE(dialog_text().find("Затверджено"), std::string::npos);
  EXPECT_TRUE(has_button("Відправити у план друку"));
  EXPECT_FALSE(has_button("Затвердити замовлення"));

  // Set before the click, so the reload that follows the action already finds the order in the
  // print plan.
  serve(Json::array({order(4, "2-2", "План друку")}));
  click_button("Відправити у план друку");
  EXPECT_EQ(h.http.count("PUT", "/api/CalculatedOrders/4/send-to-production"), 1u);
  EXPECT_NE(dialog_text().find("План друку"), std::string::npos);
  EXPECT_TRUE(has_button("Позначити як Виконаний"));
  EXPECT_NE(table_text().find("План друку"), std::string::npos) << "the list was reloaded";
}

// For each action both kinds of failure are tried on the same open dialog: first a refusal by the
// server, then a network error.
TEST_F(RegisterTest, AFailedActionAlertsAndKeepsTheDialog) {
  struct Case {
    const char* status;
    const char* button;
    const char* path;
    const char* alert;
  };
  const Case cases[] = {
      {"Новий", "Затвердити замовлення", "/api/CalculatedOrders/4/status",
       "Помилка при оновленні статусу"},
      {"Затверджено", "Відправити у план друку", "/api/CalculatedOrders/4/send-to-production",
       "Помилка при відправці у виробництво"},
      {"Новий", "Схвалити", "/api/CalculatedOrders/4/approve", "Помилка затвердження"},
  };
  for (const Case& c : cases) {
    // A harness of its own for each case keeps the alerts of one case out of the next, so the
    // whole list of alerts can be compared. The fixture's helpers work on h and cannot be used
    // here.
    ui::testing::Harness hh;
    frame::Server s(hh.http, std::string("http://plant"));
    hh.http.answer("GET", kList, 200, Json::array({order(4, "2-2", c.status)}).dump());
    // The body text is not what the user sees: these actions alert a fixed message of their own.
    hh.http.answer("PUT", c.path, 409, "Недозволений перехід");
    hh.mount<orders::Register>(hh.ports, s);
    hh.click_text("2-2");
    auto buttons = hh.dom.by_text(c.button);
    ASSERT_FALSE(buttons.empty()) << c.button;
    hh.click(buttons.front());
    EXPECT_EQ(hh.dialogs.alerts, std::vector<std::string>{c.alert}) << c.button;
    EXPECT_FALSE(hh.dom.by_role("dialog").empty()) << c.button << ": the dialog stays";
    // The status shown must still be the old one, because a refused action changes nothing.
    EXPECT_NE(hh.dom.by_role("dialog").front().text().find(c.status), std::string::npos);

    hh.http.fail("PUT", c.path, "Failed to fetch");
    // The button is looked up afresh, since the first attempt may have redrawn the dialog.
    hh.click(hh.dom.by_text(c.button).front());
    EXPECT_EQ(hh.dialogs.alerts.back(), "Помилка мережі: Failed to fetch") << c.button;
    EXPECT_FALSE(hh.dom.by_role("dialog").empty());
  }
}

TEST_F(RegisterTest, ApprovalsInTheChainSetTheirFlags) {
  serve(Json::array({order(4, "2-2", "Новий")}));
  h.http.answer("PUT", "/api/CalculatedOrders/4/approve", 200, "");
  open();
  h.click_text("2-2");
  // The dialog's copy changes as soon as the approval succeeds, before the
  // reload answers.
  serve(Json::array({order(4, "2-2", "Новий", {{"isTechApproved", true}})}));
  // Holds both the approval and the reload that follows it, so they can be answered one at a time.
  h.http.hold(true);
  h.click(h.dom.by_text("Схвалити").front());
  // Releases the approval alone, query included. The list is still pending, so the approved text
  // checked below can only come from the dialog's own copy.
  h.http.release("PUT", "/api/CalculatedOrders/4/approve?role=tech");
  h.settle();
  EXPECT_EQ(h.http.sent("PUT", "/api/CalculatedOrders/4/approve").front().path,
            "/api/CalculatedOrders/4/approve?role=tech");
  EXPECT_NE(dialog_text().find("Затверджено тех."), std::string::npos);
  h.http.hold(false);
  h.http.release();
  h.settle();

  // The reload must carry both flags, because the dialog takes over the reloaded order and would
  // otherwise show the steps as waiting again.
  serve(
      Json::array({order(4, "2-2", "Новий", {{"isTechApproved", true}, {"isFinApproved", true}})}));
  // The technologist's button is gone by now, so the first one left belongs to the finance step,
  // as role=fin confirms.
  h.click(h.dom.by_text("Схвалити").front());
  EXPECT_EQ(h.http.sent("PUT", "/api/CalculatedOrders/4/approve").back().path,
            "/api/CalculatedOrders/4/approve?role=fin");
  std::string d = dialog_text();
  EXPECT_NE(d.find("Затверджено тех."), std::string::npos);
  EXPECT_NE(d.find("Схвалено оплату"), std::string::npos);
  EXPECT_TRUE(h.dom.by_text("Схвалити").empty()) << "no approve button once approved";
}

TEST_F(RegisterTest, DeletingTheOpenOrderClosesItsDialog) {
  serve(Json::array({order(1, "1-1", "Новий"), order(2, "1-2", "Новий")}));
  h.http.answer("DELETE", "/api/CalculatedOrders/2", 200, "");
  auto& reg = open();
  h.click_text("1-2");
  ASSERT_NE(dialog_text(), "");
  // The index counts from zero, so 1 is the delete button of the second row, the order whose
  // dialog is open.
  h.click_title("Видалити замовлення", 1);
  EXPECT_EQ(h.http.count("DELETE", "/api/CalculatedOrders/2"), 1u);
  EXPECT_EQ(dialog_text(), "");
  // The canned list still holds both orders, so the row has to leave the loaded list by the
  // deletion itself and not by a reload.
  EXPECT_EQ(reg.visible_count(), 1u);
  EXPECT_EQ(table_text().find("1-2"), std::string::npos);

  // Unlike the stage actions, a refused deletion shows the server's own text after the prefix, and
  // the row stays.
  h.http.answer("DELETE", "/api/CalculatedOrders/1", 409, "Замовлення вже у виробництві");
  h.click_title("Видалити замовлення");
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка видалення: Замовлення вже у виробництві");
  EXPECT_EQ(reg.visible_count(), 1u);
  h.http.fail("DELETE", "/api/CalculatedOrders/1", "Failed to fetch");
  h.click_title("Видалити замовлення");
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка мережі: Failed to fetch");
}

// Opens order 1, then order 2, then order 1 again with a failing request. The image seen the first
// time must not come back, as the mockup is asked for at each opening.
TEST_F(RegisterTest, MockupIsFetchedAnewAndShownByItsRule) {
  serve(Json::array({order(1, "1-1", "Новий"), order(2, "1-2", "Новий")}));
  h.http.answer("GET", "/api/CalculatedOrders/1/mockup", 200, R"({"imageBase64":"iVBORw0K"})");
  h.http.answer("GET", "/api/CalculatedOrders/2/mockup", 200,
                R"({"mockupBase64":"data:image/jpeg;base64,/9j/"})");
  open();
  // Keeps the mockup request pending so that the spinner can be seen before the image replaces it.
  h.http.hold(true);
  h.click_text("1-1");
  EXPECT_TRUE(h.dom.by_attr("aria-label", "Завантаження макету").size() == 1) << "a spinner first";
  h.http.release();
  h.settle();
  h.http.hold(false);
  auto img = h.dom.by_tag("img");
  ASSERT_EQ(img.size(), 1u);
  EXPECT_EQ(img.front().attr("src"), "data:image/png;base64,iVBORw0K");
  EXPECT_EQ(img.front().attr("alt"), "Макет");
  h.click_title("Закрити");
  h.click_text("1-2");
  EXPECT_EQ(h.dom.by_tag("img").front().attr("src"), "data:image/jpeg;base64,/9j/");
  h.click_title("Закрити");
  h.http.fail("GET", "/api/CalculatedOrders/1/mockup", "Failed to fetch");
  h.click_text("1-1");
  EXPECT_TRUE(h.has_text("Макет не завантажено"));
  // The user sees the same text as for a missing mockup; the cause goes to the log only.
  EXPECT_TRUE(h.log.has_error_containing("Failed to fetch"));
  EXPECT_EQ(h.http.count("GET", "/api/CalculatedOrders/1/mockup"), 2u) << "fetched at each opening";
}

// Leaves the request of a closed dialog pending while another order is opened, then answers the
// two in reverse order.
TEST_F(RegisterTest, AStaleMockupAnswerIsDropped) {
  serve(Json::array({order(1, "1-1", "Новий"), order(2, "1-2", "Новий")}));
  h.http.answer("GET", "/api/CalculatedOrders/1/mockup", 200, R"({"imageBase64":"OLD"})");
  h.http.answer("GET", "/api/CalculatedOrders/2/mockup", 200, R"({"imageBase64":"NEW"})");
  open();
  h.http.hold(true);
  h.click_text("1-1");
  h.click_title("Закрити");
  h.click_text("1-2");
  // The newer request is answered first, so "OLD" arrives last and would replace "NEW" if the
  // register accepted whatever came in.
  h.http.release("GET", "/api/CalculatedOrders/2/mockup");
  h.settle();
  h.http.release();
  h.settle();
  EXPECT_EQ(h.dom.by_tag("img").front().attr("src"), "data:image/png;base64,NEW");
}

}  // namespace

namespace {

// 10 000 orders: every fifth one of "Молокія", the rest of other clients.
Json big_list() {
  Json list = Json::array();
  // Multiples of 5 give 2000 orders of "Молокія", multiples of 3 are in print and the rest are
  // new. None is completed, so the completed filter always empties this list.
  for (int i = 1; i <= 10000; ++i)
    list.push_back(order(i, ("N-" + std::to_string(i)).c_str(), i % 3 ? "Новий" : "В друці",
                         {{"clientName", i % 5 ? "Агро" : "Молокія"}}));
  return list;
}

// Sends a scroll event that carries its own position and viewport height. Callers count 64 per
// row, so the default height of 640 spans ten rows.
void scroll(ui::testing::Harness& h, double top, double height = 640) {
  ui::Event e(ui::EventType::scroll);
  e.scroll_top = top;
  e.client_height = height;
  h.dom.fire(h.dom.by_attr("data-part", "table-scroll").front(), e);
  h.settle();
}

// Counts the rows directly under tbody, which leaves out the heading row, and skips rows marked
// aria-hidden.
std::size_t body_rows(ui::testing::Harness& h) {
  std::size_t n = 0;
  for (auto& tr : h.dom.by_tag("tr"))
    if (!tr.has_attr("aria-hidden") && tr.parent().tag() == "tbody") ++n;
  return n;
}

TEST_F(RegisterTest, TenThousandOrdersScrollAndSearchStaySensible) {
  serve(big_list());
  auto& reg = open();
  EXPECT_EQ(reg.visible_count(), 10000u);
  EXPECT_LT(body_rows(h), 80u) << "only a window of rows exists";
  EXPECT_TRUE(h.has_text("N-1"));

  // To the end of the list: the last rows are there, the first are not.
  scroll(h, 10000 * 64.0 - 640);
  EXPECT_NE(table_text().find("N-10000"), std::string::npos);
  // The text is compared whole here, so "N-10000" in view does not count as "N-1".
  EXPECT_EQ(h.dom.by_text("N-1").size(), 0u);
  EXPECT_LT(body_rows(h), 80u);

  // Searching there shows the matches from their top, never a blank list.
  h.type_placeholder("Пошук номеру, клієнта, замовлення...", "молок");
  // The scroll position was 639360, while 2000 matches take up only 128000. The window has to move
  // back for any row to be drawn.
  EXPECT_EQ(reg.visible_count(), 2000u);
  EXPECT_NE(table_text().find("N-5"), std::string::npos) << "the first match is in view";
  EXPECT_GT(body_rows(h), 0u);
  h.type_placeholder("Пошук номеру, клієнта, замовлення...", "n-9999");
  EXPECT_EQ(reg.visible_count(), 1u);
  EXPECT_EQ(body_rows(h), 1u);

  // A filter that empties the windowed list shows the empty state.
  h.type_placeholder("Пошук номеру, клієнта, замовлення...", "молок");
  // Row 1500 of the 2000 matches, far enough down that keeping this position for an empty result
  // would leave nothing to draw.
  scroll(h, 1500 * 64.0);
  click_button("Виконані / Архів");
  EXPECT_EQ(reg.visible_count(), 0u);
  EXPECT_TRUE(h.has_text("Замовлень не знайдено"));
  click_button("Всі замовлення");
  // The search text survived both filter changes, so the full filter gives the 2000 matches again,
  // shown from the first one.
  EXPECT_EQ(reg.visible_count(), 2000u);
  EXPECT_NE(table_text().find("N-5"), std::string::npos);
}

TEST_F(RegisterTest, DetailsOfAWindowedRowAreThatOrder) {
  serve(big_list());
  // Answers the mockup request of whichever order is opened. The prefix ends in a slash, so the
  // list's own path does not fall under it.
  h.http.answer_prefix("GET", "/api/CalculatedOrders/", 404, "");
  open();
  // Row 7000 counted from zero is order 7001, so N-7003 lies just below the top of the view.
  scroll(h, 7000 * 64.0);
  h.click_text("N-7003");
  // 7003 is not a multiple of 5, hence the client "Агро". A click that used the row's place in the
  // window instead of in the list would open another order.
  EXPECT_NE(dialog_text().find("Агро — Етикетка 7003"), std::string::npos);
}

}  // namespace

namespace {

// Uses no fixture because the test itself must own the register and destroy it while requests are
// pending. The harness and the server are declared first and so outlive it.
TEST(RegisterLifetime, AnswersAfterLeavingTheTabAreDropped) {
  ui::testing::Harness h;
  frame::Server server(h.http, std::string("http://plant"));
  h.http.answer("GET", kList, 200, Json::array({order(1, "1-1", "Новий")}).dump());
  h.http.answer("PUT", "/api/CalculatedOrders/1/status", 200, "");
  auto reg = std::make_unique<orders::Register>(h.ports, server);
  // This form of mount takes an existing register and leaves its ownership with the test.
  h.mount(*reg);
  h.click_text("1-1");
  h.http.hold(true);
  h.click_text("Затвердити замовлення");
  h.click_title("Оновити дані");
  // Both the status change and the reload are unanswered at this point.
  reg.reset();
  h.http.hold(false);
  // The number released proves that answers were in fact waiting when the register went away.
  EXPECT_GT(h.http.release(), 0u);
  // The answers arrive with no register left, so their handlers must not touch it or raise an
  // alert.
  h.http.deliver();
  EXPECT_TRUE(h.dialogs.alerts.empty());
}

}  // namespace
