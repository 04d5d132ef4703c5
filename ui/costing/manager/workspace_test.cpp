/*
 * Drives the manager's calculator and start page through a test harness: canned HTTP answers go
 * in, fields are filled and buttons clicked by their visible Ukrainian text, and the screen text,
 * field values, alerts and stored preferences are compared with what is expected. The tests share
 * one fixture that holds the harness, server, context and screen. Lists a test needs are
 * registered before the workspace is made, and the workspace is mounted and settled before
 * anything is typed. Costs are compared as formatted strings, so a change in rounding or number
 * format fails here as well as a change in the model.
 */
#include "ui/costing/manager/workspace.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/costing/manager/calculator.hpp"

namespace costing {
namespace {

// The UTF-8 bytes of the no-break space that groups thousands in displayed amounts. It is joined
// in with + because a hex escape swallows any hex digits after it, so \xA0 written directly before
// 762 would be read as one long escape.
const std::string kNbsp = "\xC2\xA0";

// Member order matters: ctx is built from h and server, so both must be declared before it, and
// screen comes last so that it is destroyed before the objects it was made with.
struct ManagerScreen : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  frame::Context ctx{h.ports, server, nullptr, "manager", "Менеджер", nullptr, nullptr};
  std::unique_ptr<ui::Component> screen;

  // Gives the listed endpoints an empty list, then fills in the exchange rate and two repeats. The
  // later answer for /api/Raports has to replace the empty one, and tests replace the materials
  // and machine profiles in the same way.
  ManagerScreen() {
    for (const char* path :
         {"/api/MachineProfiles", "/api/Clients", "/api/Raports", "/api/WorkingDies",
          "/api/CalculatedDies", "/api/Materials", "/api/Aniloxes"})
      h.http.answer("GET", path, 200, "[]");
    h.http.answer_prefix("GET", "/api/ExchangeRate", 200, R"([{"rate":43}])");
    h.http.answer("GET", "/api/Raports", 200,
                  R"([{"id":3,"z":88,"repeatLength":279.4},{"id":5,"z":96,"repeatLength":304.8}])");
    h.clock.set_local(2026, 12, 21, 9, 0);
  }

  // The preference is stored before make_workspace so that the screen starts in the calculator
  // instead of on the start page. Settling afterwards lets the loaded lists arrive, so a test must
  // register its own answers before calling this.
  void open(SavingActions actions = {}) {
    h.prefs.set(kStartSubtabKey, "calculator");
    screen = make_workspace(ctx, std::move(actions));
    h.mount(*screen);
    h.settle();
  }
  // Opens a module by its title from any state: if another module is open, the way back to the
  // module list is clicked first, since the titles are picked from there.
  void module(const char* title) {
    if (h.has_text("Назад до всіх модулів")) h.click_text("Назад до всіх модулів");
    h.click_text(title);
  }
  std::string card() { return h.find_label("Картка замовлення").value(); }
  // The order card is the value of a field, so it is appended to the screen text before searching.
  // This proves presence but not place or order, and a missing string does not stop the search for
  // the rest.
  void expect_on_screen(const std::vector<std::string>& parts) {
    std::string text = h.screen_text() + "\n" + card();
    for (const auto& p : parts) EXPECT_NE(text.find(p), std::string::npos) << "missing: " << p;
  }
};

// The first worked example typed field by field: every figure it names is on
// the screen, in the order card or in the result panel.
TEST_F(ManagerScreen, WorkedExampleOneTypedIntoTheScreen) {
  h.http.answer(
      "GET", "/api/Materials", 200,
      R"([{"id":12,"name":"Папір Напівглянець","category":"Самоклейка","width":1,"pricePerUnit":25}])");
  open();
  module("Загальна інформація");
  h.type_label("Назва замовлення", "Етикетка соку 0.5л");
  module("Матеріал та Друк");
  h.type_label("Тираж (шт)", "10000").type_label("Фарб", "4");
  // Typing the number of colours also fills in the number of plates; the plate cost below rests on
  // these 4 plates without the field being typed into.
  EXPECT_EQ(h.find_label("Кліше").value(), "4");
  h.select_label("Основна самоклейка", "12");
  module("Параметри висічки (штамп)");
  h.select_label("Друкарський рапорт", "5");
  h.type_label("Довж. по рапорту", "100").type_label("Висота формату", "60");
  // Decimals are typed with a comma. 100 + 1,6 gives a pitch of 101.6 mm, which fits the 304.8 mm
  // repeat exactly 3 times; with 3 streams that makes 9 labels per repeat.
  h.type_label("Зазор рапорту", "1,6").type_label("Зазор між струмками", "4");
  h.type_label("Струмків", "3");
  EXPECT_EQ(h.find_label("Ширина матеріалу (мм)").value(), "205");
  EXPECT_TRUE(h.has_text("Ціна нового штампа: 134 € (5" + kNbsp + "762,00 грн)"));
  module("Фінансові параметри");
  h.type_label("Націнка / Маржа (%)", "30");
  h.click_text("РОЗРАХУВАТИ");
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(h.dialogs.alerts.empty()) << h.dialogs.alerts.front();
  // The cost groups add up to the net cost: 2762.25 + 332.60 + 1849.53 + 5762.00 + 94.25 + 274.72
  // = 11075.35. A 30 % markup brings that to 14397.955, shown as 14 398, while the price per label
  // comes from the unrounded sum.
  expect_on_screen({
      "➤ Кількість етикеток на рапорті: 9 шт. (3 струмків)",
      "➤ Чистий метраж: 339 м",
      "➤ Приладка флексодруку: 200 м",
      "➤ Склейки рулонів: 0 м",
      "🔥 ВСЬОГО МЕТРІВ: 539 пог. м",
      "(205 мм) | Площа: 110.49 м² | 25.00 грн/м² = 2762.25 грн",
      "➤ Секція 4 (Фарба для розрахунку): 0.097 кг = 83.15 грн",
      "▶ Підсумок за фарби: 332.60 грн",
      "(Площа: 2499.4 см²",
      "▶ Вартість кліше (0.74 грн/см²): 1849.53 грн",
      "➤ Ціна: 134 € x 43.00 грн",
      "▶ Вартість ножа: 5762.00 грн",
      "➤ Кількість рулонів: 12 шт",
      "➤ Швидкість порізки: 90 м/хв",
      "➤ Час 1 циклу: 4.13 хв",
      "➤ Кількість циклів: 3.33",
      "➤ Вартість втулок: 42.00 грн",
      "➤ Час порізки: 14 хв (Приладка: 60 хв) | Енергія: 52.25 грн",
      "▶ Загалом за Порізку: 94.25 грн",
      "➤ Приладка: 60 хв | Друк: 15 хв",
      "▶ Електроенергія друку: 274.72 грн",
      "💵 ЧИСТА СОБІВАРТІСТЬ: 11" + kNbsp + "075,35 грн",
      "📈 Націнка 30.0%: 3" + kNbsp + "322,605 грн",
      "🏆 ЦІНА ДЛЯ КЛІЄНТА: 14" + kNbsp + "398 грн (1.4398 грн/шт)",
      "🔄 НАМОТКА ДЛЯ ДРУКАРЯ: №1",
      // The result panel.
      "Собівартість:",
      "11" + kNbsp + "075 грн.",
      "Ціна з маржею:",
      "14" + kNbsp + "398 грн.",
      "2" + kNbsp + "762,25 грн",
      "332,60 грн",
      "1" + kNbsp + "849,53 грн",
      "5" + kNbsp + "762,00 грн",
      "94,25 грн",
      "274,72 грн",
      "339 м",
      "200 / 0 / 0 м",
      "539 м",
      "75 / 0 / 74 хв",
      "1,4398 грн",
  });
  EXPECT_EQ(h.find_label("Ціна 1 шт (Автоматичний перерахунок)").value(), "1,4398");
}

// Covers the branches the first example leaves out: no colours, an existing die, no slitting, a
// film, three finishing operations, and a plate price in euros.
TEST_F(ManagerScreen, WorkedExampleTwoTypedIntoTheScreen) {
  // The manual rate of 45 must win over the fetched 43. The plate price of 0.025 is low enough to
  // be taken as euros, so 1097.28 cm² x 0.025 x 45 = 1234.44 грн.
  h.http.answer("GET", "/api/MachineProfiles", 200, R"([
      {"id":1,"machineName":"Друкарська","category":"Друкарське обладнання","euroRate":45,
       "useManualEuroRate":true,"electricityPriceKwh":9,"clichePriceCm2":0.025},
      {"id":2,"machineName":"Orthotec","category":"Пост-обробка","orthotecPowerKw":12}])");
  h.http.answer("GET", "/api/Materials", 200, R"([
      {"id":12,"name":"Папір Напівглянець","category":"Самоклейка","width":1,"pricePerUnit":25},
      {"id":20,"name":"BOPP Прозорий 20","category":"BOPP","pricePerUnit":150,"thickness":0.02},
      {"id":30,"name":"Фарба трафаретна біла","category":"Фарба","pricePerUnit":900},
      {"id":40,"name":"Фольга золото","category":"Фольга для тиснення","pricePerUnit":12}])");
  open();
  module("Загальна інформація");
  h.type_label("Назва замовлення", "Етикетка з тисненням");
  module("Матеріал та Друк");
  h.type_label("Тираж (шт)", "20000").type_label("Кліше", "2");
  h.select_label("Основна самоклейка", "12").select_label("Ламінація BOPP", "20");
  module("Порізка та пакування");
  h.check_label("Робити порізку / перемотку", false);
  module("Параметри висічки (штамп)");
  h.select_label("Друкарський рапорт", "5");
  h.type_label("Довж. по рапорту", "50").type_label("Висота формату", "80");
  // 50 + 3 goes 5.75 times into 304.8, yet six labels are placed around: 20000 / (6 x 2) x 0.3048
  // = 508 m, the clean run expected below.
  h.type_label("Зазор рапорту", "3").type_label("Зазор між струмками", "3");
  h.type_label("Струмків", "2");
  h.check_label("Виготовлення нового штампа", false);
  module("Пост-обробка (Orthotec)");
  // Orthotec is preselected as the finishing machine; its 12 kW feeds the energy line, 1005 min /
  // 60 x 12 x 9 = 1809.00.
  EXPECT_EQ(h.find_label("Обладнання пост-обробки").value(), "2");
  h.check_label("Конгрев", true).check_label("Трафарет", true).check_label("Гаряча Фольга", true);
  h.select_label("Фарба", "30").type_label("% Запеч", "20");
  h.select_label("Матеріал фольги", "40");
  module("Фінансові параметри");
  h.type_label("Націнка / Маржа (%)", "25");
  h.click_text("РОЗРАХУВАТИ");
  EXPECT_TRUE(h.dialogs.alerts.empty()) << h.dialogs.alerts.front();
  expect_on_screen({
      "➤ Висічний ніж: Існуючий",
      "➤ Чистий метраж: 508 м",
      "➤ Відхід Orthotec: 200 м",
      "🔥 ВСЬОГО МЕТРІВ: 758 пог. м",
      "Площа: 136.44 м²",
      "= 3411.00 грн",
      "| Вага: 2.73 кг | 150.00 грн/кг = 409.32 грн",
      "▶ Вартість кліше (250 €/м² x 45.00 грн/€): 1234.44 грн",
      "На плиту (230мм) влазить: 4 шт",
      "➤ Тактів всього: 2" + kNbsp + "500",
      "Швидкість: 8.3 такт/хв",
      "➤ Час приладки: 105 хв | Час роботи: 900 хв (всього: 1005 хв)",
      "➤ Електроенергія (Orthotec): 1809.00 грн",
      "0.409 кг = 368.39 грн",
      "Площа 95.40 м² = 1144.80 грн",
      "▶ Загалом за Post-press: 3322.19 грн",
      "➤ Приладка: 60 хв | Друк: 22 хв",
      "▶ Електроенергія друку: 244.97 грн",
      "💵 ЧИСТА СОБІВАРТІСТЬ: 8" + kNbsp + "621,92 грн",
      "🏆 ЦІНА ДЛЯ КЛІЄНТА: 10" + kNbsp + "777 грн",
      "Собівартість:",
      "8" + kNbsp + "622 грн.",
      "10" + kNbsp + "777 грн.",
      "180 мм",
      "508 м",
      "50 / 0 / 200 м",
      "82 / 1005 / 0 хв",
  });
}

TEST_F(ManagerScreen, RefusedValuesStayAtTheFieldAndMissingInputsAlert) {
  open();
  h.click_text("РОЗРАХУВАТИ");
  // An ASSERT, because the next line indexes the list and must not run when it is empty.
  ASSERT_EQ(h.dialogs.alerts.size(), 1u);
  EXPECT_EQ(h.dialogs.alerts[0], "Будь ласка, введіть розміри та рапорт!");
  EXPECT_EQ(card(), "Введіть дані та натисніть розрахувати собівартість.");
  EXPECT_FALSE(h.has_text("Собівартість:"));
  module("Матеріал та Друк");
  // The value still fits an int, so it is the field's own limit of 100 million that refuses it,
  // not a failed number conversion.
  h.type_label("Тираж (шт)", "2000000000");
  EXPECT_TRUE(
      h.has_text("«Тираж (шт)»: допустимо від 0 до 100" + kNbsp + "000" + kNbsp + "000 шт"));
  EXPECT_EQ(h.find_label("Тираж (шт)").value(), "2000000000") << "what was typed stays to be fixed";
  // Unlike the quantity, which stays as typed with a message at the field, too many colours raise
  // an alert and are cut to the machine's limit.
  h.type_label("Фарб", "12");
  EXPECT_EQ(h.dialogs.alerts.back(),
            "Кількість фарб не може бути більшою, ніж вказано в профілі машини (8)!");
  EXPECT_EQ(h.find_label("Фарб").value(), "8") << "the count is set to the limit";
}

TEST_F(ManagerScreen, SavingButtonsCalculateThenHandOn) {
  h.http.answer(
      "GET", "/api/Materials", 200,
      R"([{"id":12,"name":"Папір","category":"Самоклейка","width":1,"pricePerUnit":25}])");
  int launched = 0;
  SavingActions actions;
  // Only launch is filled in, so the callback runs when the launch button has produced a
  // successful result.
  actions.launch = [&](const Calculator&, const CalcResult& r) {
    ++launched;
    EXPECT_GT(r.subtotal_cost, 0);
  };
  open(std::move(actions));
  module("Параметри висічки (штамп)");
  h.select_label("Друкарський рапорт", "5");
  h.type_label("Довж. по рапорту", "100").type_label("Висота формату", "60");
  // There is no separate click on the calculate button: the launch button has to run the
  // calculation itself and then hand on the result.
  h.click_text("ЗАПУСТИТИ В РОБОТУ");
  EXPECT_EQ(launched, 1);
}

TEST_F(ManagerScreen, MatrixOpensWithEightRunsAndAppliesARow) {
  h.http.answer(
      "GET", "/api/Materials", 200,
      R"([{"id":12,"name":"Папір","category":"Самоклейка","width":1,"pricePerUnit":25}])");
  open();
  h.click_text("МАТРИЦЯ ЦІН");
  EXPECT_EQ(h.dialogs.alerts.back(), "Спочатку введіть розміри та оберіть рапорт!");
  module("Параметри висічки (штамп)");
  h.select_label("Друкарський рапорт", "5");
  h.type_label("Довж. по рапорту", "100").type_label("Висота формату", "60");
  module("Загальна інформація");
  h.type_label("Назва замовлення", "Сік");
  h.click_text("МАТРИЦЯ ЦІН");
  EXPECT_TRUE(h.has_text("Матриця тиражів: Сік"));
  EXPECT_TRUE(h.has_text("1. Стандартний розрахунок (від Націнки)"));
  EXPECT_TRUE(h.has_text("2. Підбір маржинальності (від Ціни продажу)"));
  // Eight runs in each of the two tables give 16 buttons.
  EXPECT_EQ(h.dom.by_text("Застосувати").size(), 16u);
  // Index 1 is the second row of the first table. Applying it closes the matrix, opens the
  // financial module and carries the run into the quantity field.
  h.click(h.dom.by_text("Застосувати")[1]);  // 25 000 at 30 %
  EXPECT_FALSE(h.has_text("Матриця тиражів: Сік"));
  EXPECT_TRUE(h.has_text("7. Фінансові параметри"));
  EXPECT_EQ(h.find_label("Тираж (шт)").value(), "25000");
  h.click_text("Назад до всіх модулів");
  EXPECT_TRUE(h.has_text("Тираж: 25" + kNbsp + "000 шт."));
}

TEST_F(ManagerScreen, BuiltInProfileWhenNoneAndSwitchingPresses) {
  open();
  module("Матеріал та Друк");
  auto machine = h.find_label("Друкарська машина");
  EXPECT_EQ(machine.value(), "1");
  EXPECT_TRUE(h.has_text("Orthotec"));
  h.type_label("Фарб", "8");
  EXPECT_EQ(h.find_label("Кліше").value(), "8");

  // The second profile has no category and must still be offered as a printing press, since it is
  // selected below. Its limit of 4 colours is what cuts the 6 typed.
  h.http.answer("GET", "/api/MachineProfiles", 200, R"([
      {"id":1,"machineName":"Широка","category":"Друкарське обладнання","maxColors":8},
      {"id":4,"machineName":"Вузька","maxColors":4}])");
  // Builds a second workspace to load the new profiles; the preference stored by open() still
  // leads it straight to the calculator.
  screen = make_workspace(ctx);
  h.mount(*screen);
  h.settle();
  module("Матеріал та Друк");
  h.type_label("Фарб", "6");
  h.select_label("Друкарська машина", "4");
  EXPECT_EQ(h.find_label("Фарб").value(), "4");
  h.click_text("Назад до всіх модулів");
  EXPECT_TRUE(h.has_text("Активно секцій: 4"));
}

TEST_F(ManagerScreen, MarginAndPriceFieldsDriveEachOther) {
  h.http.answer(
      "GET", "/api/Materials", 200,
      R"([{"id":12,"name":"Папір Напівглянець","category":"Самоклейка","width":1,"pricePerUnit":25}])");
  open();
  module("Матеріал та Друк");
  h.type_label("Фарб", "4").select_label("Основна самоклейка", "12");
  module("Параметри висічки (штамп)");
  h.select_label("Друкарський рапорт", "5");
  h.type_label("Довж. по рапорту", "100").type_label("Висота формату", "60");
  h.type_label("Зазор рапорту", "1,6").type_label("Струмків", "3");
  h.click_text("РОЗРАХУВАТИ");
  module("Фінансові параметри");
  h.type_label("Ціна 1 шт (Автоматичний перерахунок)", "2");
  // 2 грн x 10000 labels = 20000 грн against a net cost of 11075.35 is a markup of 80.58 %.
  EXPECT_EQ(h.find_label("Націнка / Маржа (%)").value(), "80,58");
  EXPECT_TRUE(h.has_text("20" + kNbsp + "000 грн."));
  EXPECT_TRUE(h.has_text("Режим: від ціни за 1 шт"));
  // A price of zero is accepted and means losing the whole cost, hence -100 % and no division
  // error.
  h.type_label("Ціна 1 шт (Автоматичний перерахунок)", "0");
  EXPECT_EQ(h.find_label("Націнка / Маржа (%)").value(), "-100");
  h.type_label("Націнка / Маржа (%)", "30");
  EXPECT_TRUE(h.has_text("14" + kNbsp + "398 грн."));
  EXPECT_TRUE(h.has_text("Режим: від націнки"));
  // The price field is left before it is read, so the value expected is the recalculated 1,4398
  // and not the 0 typed earlier.
  h.blur(h.find_label("Ціна 1 шт (Автоматичний перерахунок)"));
  EXPECT_EQ(h.find_label("Ціна 1 шт (Автоматичний перерахунок)").value(), "1,4398");
}

TEST_F(ManagerScreen, StartPageStoresTheStartViewAndFailedListsShowTheirBanner) {
  // The failing answer is set before the workspace is made. open() is not used here, so no start
  // view is stored and the start page appears.
  h.http.answer("GET", "/api/Clients", 500, "");
  screen = make_workspace(ctx);
  h.mount(*screen);
  h.settle();
  EXPECT_TRUE(h.has_text("Розрахунок собівартості"));
  h.select_label("Запуск за замовчуванням:", "drafts");
  EXPECT_EQ(h.prefs.get(kStartSubtabKey), "drafts");
  h.click_text("Створити калькуляцію з нуля");
  EXPECT_TRUE(h.has_text("Не вдалося завантажити клієнтів: Помилка API: статус 500"));
  EXPECT_TRUE(h.has_text("Модуль 7"));
  EXPECT_EQ(h.prefs.get(kStartSubtabKey), "drafts") << "switching views keeps the preference";
}

}  // namespace
}  // namespace costing
