/*
 * Runs the whole calculator screen against a scripted server and checks the requests it sends, the
 * dialogs it shows and what stays in the form. A test scripts the answers, opens the screen, fills
 * the form by its labels and clicks a button; the bodies sent are then parsed and compared.
 * Answers to requests and questions must be in place before the click that needs them. The second
 * group of tests adds a BOPET film to the same label, which brings up the offer to split the job
 * into two orders.
 */
#include "ui/costing/manager/desk.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/costing/manager/calculator.hpp"
#include "ui/costing/manager/orders.hpp"
#include "ui/costing/manager/workspace.hpp"

namespace costing {
namespace {

// Material 12 meets the lamination pattern both by category and by its semi-gloss name, so
// choosing material 30 beside it is enough to trigger the question.
constexpr const char* kMaterials = R"([
  {"id":12,"name":"Папір Напівглянець / 0.2","category":"Самоклейка","width":1,"pricePerUnit":25},
  {"id":30,"name":"Поліпропіленова плівка ПРОЗОРА / 0.2","category":"BOPET","width":1,"pricePerUnit":180,"thickness":0.012}
])";

// The order of the members matters: the server uses the harness, the context uses both, and the
// screen is built on the context. Members are destroyed in reverse order, so the screen goes
// first.
struct LaunchScreen : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  frame::Context ctx{h.ports, server, nullptr, "olena", "Менеджер", nullptr, nullptr};
  std::unique_ptr<ui::Component> screen;

  // Scripts the lists the screen loads, so a test only adds the answers to its own requests. The
  // clock is fixed because dates go into the order: 21 December gives a desired ship date of 28
  // December.
  LaunchScreen() {
    for (const char* path :
         {"/api/MachineProfiles", "/api/WorkingDies", "/api/CalculatedDies", "/api/Aniloxes"})
      h.http.answer("GET", path, 200, "[]");
    h.http.answer("GET", "/api/Clients", 200, R"([{"id":1,"name":"Сокодар","clientCode":3}])");
    h.http.answer("GET", "/api/Materials", 200, kMaterials);
    h.http.answer_prefix("GET", "/api/ExchangeRate", 200, R"([{"rate":43}])");
    h.http.answer("GET", "/api/Raports", 200, R"([{"id":5,"z":96,"repeatLength":304.8}])");
    h.clock.set_local(2026, 12, 21, 9, 0);
  }

  void open() {
    // The start tab is read from the preferences, so it has to be set before the workspace is
    // made.
    h.prefs.set(kStartSubtabKey, "calculator");
    screen = make_workspace(ctx);
    h.mount(*screen);
    h.settle();
  }
  void module(const char* title) {
    // The module titles are on the overview page, so an open module is left first. This lets a
    // test call module() from either place.
    if (h.has_text("Назад до всіх модулів")) h.click_text("Назад до всіх модулів");
    h.click_text(title);
  }
  // The label of the first worked example, on material 12.
  void fill(bool with_bopet = false) {
    // Fields can be reached only in their own module, hence the switches between groups. Quantity
    // and the gap across are not typed and keep their defaults, on which the expected metres and
    // widths depend. With the film the web is 3 x 64 - 4 + 15 = 203, rounded up to 205 mm.
    module("Загальна інформація");
    h.select_label("Клієнт", "Сокодар");
    h.type_label("Назва замовлення", "Сік 0.5");
    module("Матеріал та Друк");
    h.type_label("Фарб", "4");
    h.select_label("Основна самоклейка", "12");
    if (with_bopet) h.select_label("Ламінація BOPET", "30");
    module("Параметри висічки (штамп)");
    h.select_label("Друкарський рапорт", "5");
    h.type_label("Довж. по рапорту", "100").type_label("Висота формату", "60");
    h.type_label("Зазор рапорту", "1,6").type_label("Струмків", "3");
  }
  // A missing request is reported as a failure and gives a null Json, so the test does not index
  // past the end of the list.
  Json sent_json(const char* method, const char* path, size_t index = 0) {
    auto sent = h.http.sent(method, path);
    EXPECT_GT(sent.size(), index) << method << " " << path;
    if (sent.size() <= index) return Json();
    return Json::parse(sent[index].body);
  }
};

// Follows one order from the click to the reset form. The reply's number must turn up in the
// repeat record, which shows that the record is made after the order was accepted.
TEST_F(LaunchScreen, LaunchSendsTheOrderThenKeepsItsRepeatRecordAndResetsTheForm) {
  open();
  fill();
  h.http.answer("POST", "/api/CalculatedOrders", 201, R"({"id":7,"orderNumber":"0003-21.12"})");
  h.http.answer("POST", "/api/RepeatOrders", 201, R"({"id":1})");
  h.click_text("ЗАПУСТИТИ В РОБОТУ");
  Json order = sent_json("POST", "/api/CalculatedOrders");
  EXPECT_FALSE(order.contains("orderNumber")) << "the server assigns the number";
  struct Key {
    const char* key;
    Json value;
  };
  for (const Key& k : std::vector<Key>{{"clientName", "Сокодар"},
                                       {"orderName", "Сік 0.5"},
                                       {"quantity", 10000},
                                       {"orderStatus", "Новий"},
                                       {"manager", "olena"},
                                       {"desiredShipDate", "2026-12-28"},
                                       {"runType", "Новий"}})
    EXPECT_EQ(order[k.key], k.value) << k.key;
  EXPECT_GT(order["finalPrice"].get<double>(), 0);
  EXPECT_NE(order["orderDetailsText"].get<std::string>().find("Друкарський рапорт: Z 96"),
            std::string::npos);
  // The material and colour lists travel as JSON text inside the JSON body, so they have to be
  // parsed a second time.
  Json materials = Json::parse(order["materialsJson"].get<std::string>());
  ASSERT_TRUE(materials.is_array());
  EXPECT_EQ(materials[0]["materialId"], 12);
  // One label takes 100 + 1.6 mm along the web, so 10000 labels in 3 streams need 338.7 m. The
  // expected 539 m thus include about 200 m on top of the labels themselves.
  EXPECT_EQ(materials[0]["linearMeters"], 539);
  EXPECT_TRUE(Json::parse(order["colorsJson"].get<std::string>()).is_array());
  EXPECT_EQ(order["estimatedPrintMeters"], 539);
  // The costing as launched goes with the order, for plan against fact.
  EXPECT_EQ(order["planCosts"]["planFinalPrice"], order["finalPrice"]);
  EXPECT_GT(order["planCosts"]["planNetCost"].get<double>(), 0);

  Json repeat = sent_json("POST", "/api/RepeatOrders");
  EXPECT_EQ(repeat["orderNumber"], "0003-21.12");
  EXPECT_EQ(repeat["formatName"], "100x60");
  EXPECT_EQ(repeat["finalPrice"], order["finalPrice"]);
  EXPECT_EQ(repeat["usedMaterials"], "Папір Напівглянець / 0.2");
  // Four colours and slitting only: no film was chosen, so no lamination is named.
  EXPECT_EQ(repeat["processes"], "Друк (4ф.), Порізка");
  // The saved form keeps the material id as text, while the order's material list above has it as
  // a number.
  EXPECT_EQ(Json::parse(repeat["jsonData"].get<std::string>())["material1Id"], "12");
  EXPECT_EQ(h.dialogs.alerts.back(), "Замовлення запущено у виробництво!");
  module("Загальна інформація");
  EXPECT_EQ(h.find_label("Назва замовлення").value(), "") << "the form is reset";
}

// Uses the same address as a launch and differs by the status and the final message. The reply
// spells the key OrderNumber, so the second spelling is covered here as well.
TEST_F(LaunchScreen, TemplateIsAnOrderWithTheTemplateStatus) {
  open();
  fill();
  h.http.answer("POST", "/api/CalculatedOrders", 201, R"({"id":8,"OrderNumber":"0004-21.12"})");
  h.http.answer("POST", "/api/RepeatOrders", 201, R"({"id":2})");
  h.click_text("ЗБЕРЕГТИ ЯК ШАБЛОН");
  EXPECT_EQ(sent_json("POST", "/api/CalculatedOrders")["orderStatus"], "Шаблон");
  EXPECT_EQ(sent_json("POST", "/api/RepeatOrders")["orderNumber"], "0004-21.12");
  EXPECT_EQ(h.dialogs.alerts.back(), "Шаблон успішно збережено!");
}

// The first half declines the overwrite: nothing is forced, no repeat record is kept and the form
// stays. The second half launches again from that same form and accepts.
TEST_F(LaunchScreen, SameDayDuplicateAsksThenOverwritesOrStops) {
  open();
  fill();
  h.http.answer("POST", "/api/CalculatedOrders", 409, "Замовлення вже існує");
  h.dialogs.answer_confirm(false);
  h.click_text("ЗАПУСТИТИ В РОБОТУ");
  ASSERT_FALSE(h.dialogs.confirms.empty());
  EXPECT_EQ(h.dialogs.confirms.back(),
            "Замовлення Сік 0.5 вже було відправлено сьогодні!\nОновити його?");
  EXPECT_EQ(h.http.count("POST", "/api/CalculatedOrders?forceUpdate=true"), 0u);
  EXPECT_EQ(h.http.count("POST", "/api/RepeatOrders"), 0u);
  module("Загальна інформація");
  EXPECT_EQ(h.find_label("Назва замовлення").value(), "Сік 0.5") << "declined: the form stays";

  h.http.answer("POST", "/api/CalculatedOrders?forceUpdate=true", 200,
                R"({"id":7,"orderNumber":"0003-21.12"})");
  h.http.answer("POST", "/api/RepeatOrders", 201, "{}");
  // The plain address still answers 409, so the second launch meets the question again before it
  // goes to the forced address.
  h.dialogs.answer_confirm(true);
  h.click_text("ЗАПУСТИТИ В РОБОТУ");
  auto forced = h.http.sent("POST", "/api/CalculatedOrders?forceUpdate=true");
  ASSERT_EQ(forced.size(), 1u);
  // Index 1 is the plain request of the second launch; index 0 belongs to the declined one.
  EXPECT_EQ(Json::parse(forced[0].body), sent_json("POST", "/api/CalculatedOrders", 1))
      << "the same body is forced";
  EXPECT_EQ(sent_json("POST", "/api/RepeatOrders")["orderNumber"], "0003-21.12");
  EXPECT_EQ(h.dialogs.alerts.back(), "Замовлення запущено у виробництво!");
}

// A refusal by the server and a broken connection must look alike to the manager: an alert with
// the reason, no repeat record and an untouched form.
TEST_F(LaunchScreen, FailuresAreToldAndKeepTheForm) {
  struct Case {
    const char* name;
    std::function<void(ui::testing::FakeHttp&)> script;
    std::string alert;
  };
  std::vector<Case> cases = {
      {"refused",
       [](auto& http) { http.answer("POST", "/api/CalculatedOrders", 400, "Немає тиражу"); },
       "Помилка: Немає тиражу"},
      {"network", [](auto& http) { http.fail("POST", "/api/CalculatedOrders", "Failed to fetch"); },
       "Помилка: Failed to fetch"},
  };
  open();
  fill();
  // Both cases use the same open form. The second click can only send something if the first
  // failure released the busy flag.
  for (const auto& c : cases) {
    c.script(h.http);
    h.click_text("ЗАПУСТИТИ В РОБОТУ");
    EXPECT_EQ(h.dialogs.alerts.back(), c.alert) << c.name;
    EXPECT_EQ(h.http.count("POST", "/api/RepeatOrders"), 0u) << c.name;
  }
  module("Загальна інформація");
  EXPECT_EQ(h.find_label("Назва замовлення").value(), "Сік 0.5");
}

// The order exists by then, so the manager still gets the success message and the lost record
// shows up in the log alone.
TEST_F(LaunchScreen, RepeatRecordFailureIsOnlyLogged) {
  open();
  fill();
  h.http.answer("POST", "/api/CalculatedOrders", 201, R"({"orderNumber":"0005-21.12"})");
  h.http.answer("POST", "/api/RepeatOrders", 500, "disk full");
  h.click_text("ЗАПУСТИТИ В РОБОТУ");
  EXPECT_EQ(h.dialogs.alerts.back(), "Замовлення запущено у виробництво!");
  EXPECT_FALSE(h.log.errors.empty());
}

// The form is left empty, sizes included, and the alert still asks for the names, so that check
// comes before any complaint about the layout.
TEST_F(LaunchScreen, NamesAreCheckedBeforeAnythingIsSent) {
  open();
  for (const char* button : {"ЗАПУСТИТИ В РОБОТУ", "ЗБЕРЕГТИ ЯК ШАБЛОН", "ЗБЕРЕГТИ ЧЕРНЕТКУ"}) {
    h.click_text(button);
    EXPECT_EQ(h.dialogs.alerts.back(), kNeedClientAndName) << button;
  }
  EXPECT_EQ(h.http.count("POST", "/api/CalculatedOrders"), 0u);
  EXPECT_EQ(h.http.count("POST", "/api/ColdCalculations"), 0u);
}

TEST_F(LaunchScreen, DraftIsSavedWithoutCalculatingAndOpensTheDrafts) {
  open();
  module("Загальна інформація");
  h.select_label("Клієнт", "Сокодар");
  h.type_label("Назва замовлення", "Чернетка");
  module("Параметри висічки (штамп)");
  h.type_label("Довж. по рапорту", "100").type_label("Струмків", "3");  // no repeat: no price
  h.http.answer("POST", "/api/ColdCalculations", 201, R"({"id":4})");
  // Saving switches to the drafts, which then load their list from the same address with GET.
  h.http.answer("GET", "/api/ColdCalculations", 200, "[]");
  h.click_text("ЗБЕРЕГТИ ЧЕРНЕТКУ");
  Json draft = sent_json("POST", "/api/ColdCalculations");
  // The height was not typed and shows as 0. No repeat is chosen, so the 3 after Z- is the number
  // of streams.
  EXPECT_EQ(draft["formatName"], "100x0 (Z-3)");
  // Saving a draft does not calculate, so the price stays 0 and the missing repeat raises no
  // complaint.
  EXPECT_EQ(draft["finalPrice"], 0.0);
  EXPECT_EQ(draft["quantity"], 10000);
  EXPECT_EQ(Json::parse(draft["jsonData"].get<std::string>())["labelsAcross"], 3);
  EXPECT_EQ(h.dialogs.alerts.back(), "Розрахунок збережено в чернетки!");
}

}  // namespace
}  // namespace costing

namespace costing {
namespace {

// Inherits the loaded screen and adds the steps shared by the split tests. The answers for the
// orders themselves are left to each test, since that is where they differ.
struct SplitScreen : LaunchScreen {
  void launch_laminated() {
    open();
    fill(true);
    // Queued before the click, because the question comes up while the click is being handled.
    h.dialogs.answer_confirm(true);  // split it
    h.click_text("ЗАПУСТИТИ В РОБОТУ");
  }
  void answer_number_and_material() {
    // Matched by prefix, since the client and order name follow as a query. The number and the id
    // 77 reappear in the orders checked below.
    h.http.answer_prefix("GET", "/api/CalculatedOrders/generate-number", 200,
                         R"({"orderNumber":"0010-21.12"})");
    h.http.answer("POST", "/api/Stock/materials", 201, R"({"id":77})");
  }
};

// Checks the whole chain: the number, the composite, the print order /2, the lamination order /1
// and one repeat record for both. The film web is 205 mm and the paper 5 mm wider at 210 mm, which
// explains the 0.205 and 0.21 in the names and areas.
TEST_F(SplitScreen, LaminatedWebBecomesACompositeAndTwoOrders) {
  answer_number_and_material();
  h.http.answer("POST", "/api/CalculatedOrders", 201, R"({"id":1})");
  h.http.answer("POST", "/api/RepeatOrders", 201, "{}");
  launch_laminated();
  ASSERT_EQ(h.dialogs.confirms.size(), 1u);
  EXPECT_NE(h.dialogs.confirms[0].find("Виявлено патерн склеювання"), std::string::npos);
  auto number = h.http.sent("GET", "/api/CalculatedOrders/generate-number");
  ASSERT_EQ(number.size(), 1u);
  // D0 A1 is the UTF-8 form of the client's first letter, so the name is percent-encoded in the
  // query.
  EXPECT_NE(number[0].path.find("clientName=%D0%A1"), std::string::npos) << number[0].path;

  Json composite = sent_json("POST", "/api/Stock/materials");
  EXPECT_EQ(composite["name"], "Папір Напівглянець | 0.21 + BOPET Прозора | 0.205");
  EXPECT_EQ(composite["category"], "Самоклейка");
  EXPECT_EQ(composite["unit"], "кв.м.");
  EXPECT_DOUBLE_EQ(composite["width"].get<double>(), 0.21);

  Json print = sent_json("POST", "/api/CalculatedOrders", 0);
  Json lamination = sent_json("POST", "/api/CalculatedOrders", 1);
  EXPECT_EQ(print["orderNumber"], "0010-21.12/2") << "the print order goes first";
  EXPECT_EQ(lamination["orderNumber"], "0010-21.12/1");
  EXPECT_EQ(lamination["orderName"], "Металізація для Сік 0.5");
  EXPECT_EQ(lamination["quantity"], 1);
  EXPECT_EQ(lamination["finalPrice"], 0);
  EXPECT_EQ(lamination["estimatedPrintMeters"], 2000);
  // Integer division: 2000 / 35 is 57, so 87 minutes are expected.
  EXPECT_EQ(lamination["estimatedPrintMinutes"], 30 + 2000 / 35);

  Json print_materials = Json::parse(print["materialsJson"].get<std::string>());
  ASSERT_FALSE(print_materials.empty());
  // The order uses the composite by the id the server returned, not the paper chosen in the form.
  EXPECT_EQ(print_materials[0]["materialId"], 77);
  for (const auto& m : print_materials)
    EXPECT_EQ(m["materialName"].get<std::string>().find("Поліпропіленова"), std::string::npos)
        << "the film is inside the composite now";
  const std::string card = print["orderDetailsText"];
  EXPECT_NE(card.find("➤ Композит: Папір Напівглянець | 0.21 + BOPET Прозора | 0.205"),
            std::string::npos);
  EXPECT_NE(card.find("     (0.210 м) | Площа: "), std::string::npos);
  // The card must end with the marker line, so text added to the print card has to go before it.
  EXPECT_TRUE(
      std::string_view(card).ends_with(" грн/шт)\n\n[АВТОМАТИЧНИЙ РОЗПОДІЛ СУБ-МАТЕРІАЛІВ]"))
      << card;
  EXPECT_NE(card.find("🏆 ЦІНА ДЛЯ КЛІЄНТА: "), std::string::npos);

  Json lam_materials = Json::parse(lamination["materialsJson"].get<std::string>());
  ASSERT_EQ(lam_materials.size(), 3u);
  EXPECT_EQ(lam_materials[0]["materialName"], "Папір Напівглянець / 0.2 / 0.21");
  // 2000 m x 0.21 m = 420 m², and at 25 per m² that gives the 10500.00 in the card below.
  EXPECT_DOUBLE_EQ(lam_materials[0]["calculatedQuantity"].get<double>(), 420);
  EXPECT_EQ(lam_materials[2]["materialName"], "Клей Liofol");
  EXPECT_DOUBLE_EQ(lam_materials[2]["calculatedQuantity"].get<double>(), 2.05);
  // Searching backwards from position 0 can only match at the very start, so the check below is a
  // starts-with test.
  const std::string lam_card = lamination["orderDetailsText"];
  EXPECT_EQ(
      lam_card.rfind(
          "Склеювання матеріалів для замовлення: Сік 0.5\n➤ Загальний метраж: 2000 пог. м\n", 0),
      0u);
  EXPECT_NE(
      lam_card.find("➤ Матеріал 1: Папір Напівглянець / 0.2 / 0.21: 420.00 м² = 10500.00 грн"),
      std::string::npos);
  // The composite's id is written into the card, which ties the lamination order to the material
  // it produces.
  EXPECT_NE(lam_card.find("[ДРУК/СКЛЕЮВАННЯ]\n[PRODUCED_MATERIAL_ID:77]"), std::string::npos);
  // The glue takes the place of an ink in the first colour station.
  Json station = Json::parse(lamination["colorsJson"].get<std::string>())[0];
  EXPECT_EQ(station["InkName"], "Клей Liofol");

  Json repeat = sent_json("POST", "/api/RepeatOrders");
  // One record stands for both orders, under the bare number and with the price of the print
  // order.
  EXPECT_EQ(repeat["orderNumber"], "0010-21.12");
  EXPECT_EQ(repeat["finalPrice"], print["finalPrice"]);
  EXPECT_EQ(h.dialogs.alerts.back(),
            "Успішно створено 2 наряди!\nНаряд 1: 0010-21.12/1\nНаряд 2: 0010-21.12/2");
}

TEST_F(SplitScreen, StopsBeforeCreatingAnythingWithoutNumberOrComposite) {
  // The status is 200 but the body has no number, so a successful status alone is not enough to go
  // on.
  h.http.answer_prefix("GET", "/api/CalculatedOrders/generate-number", 200, "{}");
  launch_laminated();
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка при генерації базового номера наряду.");
  EXPECT_EQ(h.http.count("POST", "/api/Stock/materials"), 0u);

  // The second launch starts from the beginning, asking the question and fetching a number again,
  // because the first one created nothing. This time the composite is refused.
  h.http.answer_prefix("GET", "/api/CalculatedOrders/generate-number", 200,
                       R"({"OrderNumber":"0011-21.12"})");
  h.http.answer("POST", "/api/Stock/materials", 400, "Назва зайнята");
  h.dialogs.answer_confirm(true);
  h.click_text("ЗАПУСТИТИ В РОБОТУ");
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка при створенні композитного матеріалу.");
  EXPECT_EQ(h.http.count("POST", "/api/CalculatedOrders"), 0u);
}

// A lamination order refused after the print order exists: the manager is told
// which order exists, and the retry creates only the missing one.
TEST_F(SplitScreen, HalfDoneSplitIsToldAndFinishedWithoutDuplicates) {
  answer_number_and_material();
  h.http.answer("POST", "/api/CalculatedOrders", 500, "database is locked");
  // Serves the first request only, so the print order is accepted and the lamination order after
  // it gets the lasting 500.
  h.http.answer_once("POST", "/api/CalculatedOrders", 201, R"({"id":1})");
  launch_laminated();
  ASSERT_FALSE(h.dialogs.alerts.empty());
  const std::string told = h.dialogs.alerts.back();
  EXPECT_EQ(told.rfind("Помилка при створенні Наряду №1.", 0), 0u) << told;
  EXPECT_NE(told.find("наряд 0010-21.12/2 (друк) створено"), std::string::npos) << told;
  EXPECT_TRUE(h.has_text("Повторити створення нарядів"));
  // The repeat record waits until both orders exist.
  EXPECT_EQ(h.http.count("POST", "/api/RepeatOrders"), 0u);

  h.http.answer("POST", "/api/CalculatedOrders", 201, R"({"id":2})");
  h.http.answer("POST", "/api/RepeatOrders", 201, "{}");
  h.click_text("Повторити створення нарядів");
  auto orders = h.http.sent("POST", "/api/CalculatedOrders");
  // The print order, the refused lamination order and its retry: a second print order would make
  // four.
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(Json::parse(orders[2].body)["orderNumber"], "0010-21.12/1");
  EXPECT_EQ(h.http.count("POST", "/api/Stock/materials"), 1u) << "no second composite";
  EXPECT_EQ(h.http.count("GET", "/api/CalculatedOrders/generate-number"), 1u);
  EXPECT_EQ(h.dialogs.alerts.back(),
            "Успішно створено 2 наряди!\nНаряд 1: 0010-21.12/1\nНаряд 2: 0010-21.12/2");
  EXPECT_FALSE(h.has_text("Повторити створення нарядів"));
}

// The plain address answers 409 to both orders, so both end up at the forced one, but only the
// print order asks first.
TEST_F(SplitScreen, DuplicatePrintOrderAsksAndLaminationIsForcedSilently) {
  answer_number_and_material();
  h.http.answer("POST", "/api/CalculatedOrders", 409, "вже є");
  h.http.answer("POST", "/api/CalculatedOrders?forceUpdate=true", 200, R"({"id":1})");
  h.http.answer("POST", "/api/RepeatOrders", 201, "{}");
  open();
  fill(true);
  // The first answer accepts the split and the second the overwriting of the print order.
  h.dialogs.answer_confirm(true).answer_confirm(true);
  h.click_text("ЗАПУСТИТИ В РОБОТУ");
  ASSERT_EQ(h.dialogs.confirms.size(), 2u) << "no question for the lamination order";
  EXPECT_EQ(h.dialogs.confirms[1],
            "Замовлення Сік 0.5 вже було відправлено сьогодні!\nОновити його?");
  auto forced = h.http.sent("POST", "/api/CalculatedOrders?forceUpdate=true");
  // Index 0 is the print order and index 1 the lamination order, as in the unforced chain.
  ASSERT_EQ(forced.size(), 2u);
  EXPECT_EQ(Json::parse(forced[1].body)["orderNumber"], "0010-21.12/1");
}

// Even with the film chosen, a refusal leads to the ordinary launch: no number is fetched, a
// single order is sent and the usual success message appears.
TEST_F(SplitScreen, DecliningTheSplitLaunchesOneOrder) {
  h.http.answer("POST", "/api/CalculatedOrders", 201, R"({"orderNumber":"0012-21.12"})");
  h.http.answer("POST", "/api/RepeatOrders", 201, "{}");
  open();
  fill(true);
  h.dialogs.answer_confirm(false);
  h.click_text("ЗАПУСТИТИ В РОБОТУ");
  EXPECT_EQ(h.http.count("GET", "/api/CalculatedOrders/generate-number"), 0u);
  EXPECT_EQ(h.http.count("POST", "/api/CalculatedOrders"), 1u);
  EXPECT_EQ(h.dialogs.alerts.back(), "Замовлення запущено у виробництво!");
}

}  // namespace
}  // namespace costing
