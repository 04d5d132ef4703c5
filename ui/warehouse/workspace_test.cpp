// The warehouse workspace as the storekeeper meets it.
#include "ui/warehouse/workspace.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

// The first material carries round figures for the balance test: 500 in stock at width 0.5 gives
// 1000 running metres, and at an average price of 12 a value of 6000. The second has no width,
// price or supplier, and its sub-category is one the category rule replaces.
Json materials() {
  return Json::array({
      {{"id", 1},
       {"name", "Папір Напівглянець"},
       {"category", "Самоклейка"},
       {"subCategory", "Напівглянець"},
       {"unit", "м.кв"},
       {"width", 0.5},
       {"quantity", 500},
       {"averagePrice", 12},
       {"pricePerUnit", 13},
       {"supplierId", 3}},
      {{"id", 2},
       {"name", "Фарба Cyan"},
       {"category", "Фарба"},
       {"subCategory", "Будь-яка"},
       {"unit", "кг"},
       {"quantity", 8}},
  });
}

// materialsJson is JSON held in a string, as the server sends it. Order 77 reserves 120 of
// material 1 and 1.5 of material 2, with a substitute for the first. Order 78 has a string that
// cannot be parsed, to show that such an order is still listed.
Json reservations() {
  return Json::array({
      {{"id", 77},
       {"orderNumber", "4-15"},
       {"orderName", "Кефір"},
       {"clientName", "Молокія"},
       {"orderStatus", "Затверджено"},
       {"orderDate", "2026-12-03T08:05:00"},
       {"isTechApproved", true},
       {"materialsJson",
        R"([{"MaterialId":1,"MaterialName":"Папір Напівглянець","CalculatedQuantity":120,"Unit":"м.кв","LinearMeters":240,"SubstitutedMaterialName":"Папір Глянець","SubstitutedCalculatedQuantity":118.5},{"MaterialId":2,"MaterialName":"Фарба Cyan","CalculatedQuantity":1.5,"Unit":"кг"}])"}},
      {{"id", 78}, {"orderNumber", "4-16"}, {"clientName", "Пасіка"}, {"materialsJson", "{broken"}},
  });
}

// Prepares an accepted answer for each list the workspace loads. A test replaces single answers
// before calling open(), since constructing the workspace already sends the requests.
struct WarehouseTest : ::testing::Test {
  ui::testing::Harness h;
  // Built from h.http, so it has to be declared after h.
  frame::Server server{h.http, std::string("http://plant")};
  WarehouseTest() {
    warehouse::set_access_code("12345");
    h.http.answer("GET", "/api/Stock/history", 200, "[]");
    h.http.answer("GET", "/api/Materials", 200, materials().dump());
    // Wrapped in a "value" object on purpose, to run the supplier reading that accepts more than a
    // bare array.
    h.http.answer("GET", "/api/Stock/suppliers", 200, R"({"value":[{"Id":3,"Name":"ТОВ Папір"}]})");
    h.http.answer("GET", "/api/Employees", 200, "[]");
    h.http.answer("GET", "/api/CalculatedOrders/reserved-materials", 200, reservations().dump());
    h.http.answer("GET", "/api/Wms/racks", 200, "[]");
    h.http.answer("GET", "/api/Wms/rolls", 200, "[]");
    // Entry 5 has no order and so counts as written off by hand. Entry 6 belongs to order 77 and
    // lacks Price and TotalSum, which covers the zero defaults.
    h.http.answer("GET", "/api/Stock/expenses", 200,
                  Json::array({{{"Id", 5},
                                {"MaterialName", "Папір Напівглянець"},
                                {"Quantity", 10},
                                {"Unit", "м.кв"},
                                {"Price", 12},
                                {"TotalSum", 120},
                                {"Comment", "Брак"}},
                               {{"Id", 6},
                                {"MaterialName", "Фарба Cyan"},
                                {"OrderId", 77},
                                {"OrderNumber", "4-15"},
                                {"OrderName", "Кефір"},
                                {"Quantity", 0.5},
                                {"Unit", "кг"}}})
                      .dump());
  }
  // The code is process-wide state, so it is cleared here to keep one test's code from reaching
  // the next.
  ~WarehouseTest() override { warehouse::set_access_code(""); }
  void open() { h.mount<warehouse::Warehouse>(h.ports, server); }
  // Text of the first table body, or an empty string when no table is drawn, so find() can be used
  // on the result without checking for a table first.
  std::string table() {
    auto found = h.dom.by_tag("tbody");
    return found.empty() ? std::string() : found.front().text();
  }
};

// Compares the whole list of paths, so a changed order, a missing list or a repeated request fails
// it.
TEST_F(WarehouseTest, LoadsEveryListInOrderWithTheCodeOnlyOnRacksAndRolls) {
  open();
  std::vector<std::string> paths;
  for (const auto& r : h.http.requests()) {
    paths.push_back(r.path);
    // rfind() with position 0 tests whether the path starts with the prefix.
    bool wms = r.path.rfind("/api/Wms/", 0) == 0;
    EXPECT_EQ(r.header("X-WMS-Auth").has_value(), wms) << r.path;
    if (wms) {
      EXPECT_EQ(*r.header("X-WMS-Auth"), "12345");
    }
  }
  EXPECT_EQ(paths, (std::vector<std::string>{
                       "/api/Stock/history", "/api/Materials", "/api/Stock/suppliers",
                       "/api/Employees", "/api/CalculatedOrders/reserved-materials",
                       "/api/Wms/racks", "/api/Wms/rolls", "/api/Stock/expenses"}));
}

// Only the racks are refused. The expenses come after them in the sequence, so one request for
// expenses proves that the refusal did not end it.
TEST_F(WarehouseTest, RefusedCodeShowsTheServersTextAndTheRestLoads) {
  h.http.answer("GET", "/api/Wms/racks", 409, "Невірний код доступу складу");
  open();
  EXPECT_TRUE(h.has_text("Невірний код доступу складу"));
  EXPECT_EQ(h.http.count("GET", "/api/Stock/expenses"), 1u) << "the sequence goes on";
}

TEST_F(WarehouseTest, WithoutACodeItOpensQuietlyAndAsksForIt) {
  warehouse::set_access_code("");
  // Not used during open(), where no racks request is sent; it waits for the code typed further
  // down.
  h.http.answer("GET", "/api/Wms/racks", 409, "Невірний код доступу складу");
  open();
  EXPECT_EQ(h.http.count("GET", "/api/Wms/racks"), 0u) << "a request that can only be refused";
  EXPECT_EQ(h.http.count("GET", "/api/Wms/rolls"), 0u);
  EXPECT_EQ(h.http.count("GET", "/api/Stock/expenses"), 1u) << "the other lists load";
  EXPECT_FALSE(h.has_text("Невірний код доступу складу"));
  EXPECT_TRUE(h.has_text("Код доступу складу"));

  // Entering the code starts a new load, and this time the racks are requested once and refused.
  h.type_placeholder("•••••", "54321").click_text("Увійти до складу");
  ASSERT_EQ(h.http.count("GET", "/api/Wms/racks"), 1u) << "the code, once entered, opens them";
  EXPECT_TRUE(h.has_text("Невірний код доступу складу")) << "and a wrong one is said so";
}

// Covers grouping, the figures of a balance row and the search shared between tabs. A "+" before a
// category or sub-category marks it closed, a "—" marks it open.
TEST_F(WarehouseTest, GroupsExpandOnClickAndAlwaysWhileSearching) {
  open();
  EXPECT_TRUE(h.has_text("+ САМОКЛЕЙКА"));
  EXPECT_TRUE(h.has_text("+ ФАРБА"));
  // Looks in the table alone and not on the whole screen, because the claim is about the rows.
  EXPECT_EQ(table().find("Папір Напівглянець"), std::string::npos) << "collapsed at start";
  h.click_text("+ САМОКЛЕЙКА");
  EXPECT_TRUE(h.has_text("+ Напівглянець"));
  h.click_text("+ Напівглянець");
  std::string t = table();
  EXPECT_NE(t.find("Папір Напівглянець"), std::string::npos);
  // Free is balance less reserved: 500 - 120 = 380. The reserved 120 is the calculated quantity of
  // order 77, not the 118.5 of its substitute.
  EXPECT_NE(t.find("500,000"), std::string::npos) << "balance";
  EXPECT_NE(t.find("120,000"), std::string::npos) << "reserved";
  EXPECT_NE(t.find("380,000"), std::string::npos) << "free";
  // Thousands are separated by a non-breaking space, so an ordinary space in the expected text
  // would not match.
  EXPECT_NE(t.find("1\u00A0000"), std::string::npos) << "running metres 500 / 0.5";
  EXPECT_NE(t.find("13.00 ₴"), std::string::npos);
  EXPECT_NE(t.find("6\u00A0000,00"), std::string::npos) << "value at the average price";
  EXPECT_NE(t.find("ТОВ Папір"), std::string::npos) << "supplier from a {value: [...]} answer";
  h.click_text("— САМОКЛЕЙКА");
  EXPECT_EQ(table().find("Папір Напівглянець"), std::string::npos);

  // Lower-case text finds "Фарба Cyan", and the row shows without a click because a search opens
  // all groups.
  h.type_placeholder("Шукати за назвою матеріалу чи постачальником...", "cyan");
  EXPECT_NE(table().find("Фарба Cyan"), std::string::npos);
  EXPECT_TRUE(h.has_text("— Основні фарби")) << "the ink rule replaced the sub-category";
  h.click_text("Зарезервовані матеріали");
  // Order 77 matches only through its reserved ink. Order 78 has no readable materials, and
  // neither its number nor its client contains the text.
  EXPECT_NE(table().find("4-15"), std::string::npos) << "the search is shared; found by material";
  EXPECT_EQ(table().find("4-16"), std::string::npos);
  EXPECT_TRUE(h.has_text("Всього: 2")) << "the count ignores the search";
}

// Goes through a refused and an accepted write-off in the same dialog.
TEST_F(WarehouseTest, WriteOffSendsTheBodyAndReloads) {
  open();
  // The material row exists only after both its category and sub-category are opened, and clicking
  // it makes the selection the write-off needs.
  h.click_text("+ САМОКЛЕЙКА").click_text("+ Напівглянець").click_text("Папір Напівглянець");
  h.click_text("- Витрата");
  EXPECT_TRUE(h.has_text("Реєстрація витрати матеріалу"));
  EXPECT_EQ(h.find_label("Виконавець").text(), "Admin") << "no employees: only Admin";
  h.type_label("Кількість для списання", "600");
  h.type_label("Коментар / Причина", "Брак друку");
  // The dialog's form is the last one in the document, hence back().
  h.submit(h.dom.by_tag("form").back());
  EXPECT_TRUE(h.has_text("не може перевищувати залишок")) << "more than the balance";
  EXPECT_EQ(h.http.count("POST", "/api/Stock/operation"), 0u);

  h.http.answer("POST", "/api/Stock/operation", 201, R"({"HistoryId":9,"TargetMaterialId":1})");
  // Emptied so that the count at the end sees only the requests made after the accepted write-off.
  h.http.clear_log();
  // Only the quantity is typed again: the comment from the refused attempt is still in the form
  // and is expected in the body. The decimal comma must arrive as the number 2.5.
  h.type_label("Кількість для списання", "2,5");
  h.submit(h.dom.by_tag("form").back());
  auto sent = h.http.sent("POST", "/api/Stock/operation");
  ASSERT_EQ(sent.size(), 1u);
  Json b = sent[0].json();
  EXPECT_EQ(b["MaterialId"], 1);
  EXPECT_EQ(b["OperationType"], "OUT");
  EXPECT_EQ(b["Quantity"], 2.5);
  EXPECT_EQ(b["Price"], 0);
  EXPECT_EQ(b["Manager"], "Admin");
  EXPECT_EQ(b["Comment"], "Брак друку");
  EXPECT_TRUE(b["SupplierId"].is_null());
  EXPECT_TRUE(h.has_text("Витрату успішно зареєстровано!"));
  EXPECT_FALSE(h.has_text("Реєстрація витрати матеріалу"));
  EXPECT_EQ(h.http.count("GET", "/api/Materials"), 1u) << "reloaded";
}

// Checks the exact question asked before deleting and that the refusal is shown as the prefix
// followed by the server's body.
TEST_F(WarehouseTest, RefusedDeleteShowsTheServersText) {
  open();
  h.click_text("+ САМОКЛЕЙКА").click_text("+ Напівглянець").click_text("Папір Напівглянець");
  // Set before the click, since confirming sends the request straight away.
  h.http.answer("DELETE", "/api/Stock/materials/1", 409,
                "Матеріал має залишок на складі і не може бути видалений");
  h.click_text("Видалити");
  ASSERT_EQ(h.dialogs.confirms.size(), 1u);
  EXPECT_EQ(h.dialogs.confirms[0],
            "Ви впевнені, що хочете видалити матеріал \"Папір Напівглянець\" та всю пов'язану "
            "історію? Цю дію неможливо скасувати.");
  EXPECT_TRUE(
      h.has_text("Помилка видалення: Матеріал має залишок на складі і не може бути "
                 "видалений"));
}

// Opens an order from the reservations tab, checks its details and releases the reserve from the
// dialog.
TEST_F(WarehouseTest, OrderDetailsFromAReservationReleaseIt) {
  open();
  h.click_text("Зарезервовані матеріали");
  EXPECT_NE(table().find("Немає матеріалів"), std::string::npos) << "broken list still listed";
  h.dblclick_text("#4-15 — Кефір");
  std::string d = h.dom.by_role("dialog").front().text();
  // Derived texts are among these: the date 2026-12-03 becomes 03.12.2026, and the substitute
  // quantity 118.5 is written with a decimal comma.
  for (const char* part :
       {"Загальна інформація", "Клієнт:\u00A0Молокія", "03.12.2026", "Не призначено", "✓ Так", "Ні",
        "Зарезервовані матеріали", "120 м.кв", "Довжина: 240 м.п.", "Заміна матеріалу",
        "Папір Глянець", "Кількість заміни: 118,5 м.кв", "Фарба Cyan",
        "Друкарські секції (Флексо-машина)", "№1", "0%",
        "Спеціальний технологічний опис відсутній"})
    EXPECT_NE(d.find(part), std::string::npos) << part;
  EXPECT_EQ(d.find("Пр:"), std::string::npos) << "a derived station has no protocol";

  h.http.answer("POST", "/api/CalculatedOrders/77/cancel-reserve", 200, "");
  h.http.clear_log();
  h.click(h.dom.by_text("Скасувати резерв").back());  // the dialog's, over the table
  EXPECT_EQ(h.dialogs.confirms.back(), "Ви впевнені, що хочете зняти резерв для цього замовлення?");
  auto sent = h.http.sent("POST", "/api/CalculatedOrders/77/cancel-reserve");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].body.empty()) << "no body";
  EXPECT_TRUE(h.has_text("Резерв успішно знято!"));
  EXPECT_TRUE(h.dom.by_role("dialog").empty());
  // The log was cleared before the release, so the one request counted here is the reload and not
  // the first load.
  EXPECT_EQ(h.http.count("GET", "/api/CalculatedOrders/reserved-materials"), 1u) << "reloaded";
}

// Covers both kinds of journal entry, the order dialog opened from one of them and the journal's
// own search.
TEST_F(WarehouseTest, ExpenseJournalLinksOrdersAndMarksHandWriteOffs) {
  open();
  h.click_text("Історія витрат");
  std::string t = table();
  EXPECT_NE(t.find("Списання вручну"), std::string::npos);
  // Quantities are shown with a minus, as each entry takes stock away.
  EXPECT_NE(t.find("-10"), std::string::npos);
  EXPECT_NE(t.find("12.00 ₴"), std::string::npos);
  EXPECT_NE(t.find("120,00 ₴"), std::string::npos);
  // Neither of the other amounts contains this text: "12.00" has a 2 before the point, and
  // "120,00" has a comma. It can therefore only come from the entry without a price or sum.
  EXPECT_NE(t.find("0.00 ₴"), std::string::npos) << "missing price and sum";
  EXPECT_TRUE(h.has_text("Всього операцій: 2"));
  h.http.answer("GET", "/api/CalculatedOrders/77", 200,
                Json{{"id", 77},
                     {"orderNumber", "4-15"},
                     {"orderName", "Кефір"},
                     {"quantity", 25000},
                     {"orderDetailsText", "➤ Назва: Кефір"}}
                    .dump());
  h.click_text("#4-15");
  std::string d = h.dom.by_role("dialog").front().text();
  EXPECT_NE(d.find("25\u00A0000"), std::string::npos);
  EXPECT_NE(d.find("➤ Назва: Кефір"), std::string::npos);
  EXPECT_EQ(d.find("Скасувати резерв"), std::string::npos) << "no cancel from the journal";
  // The blanks around the word and its lower case are deliberate: the expense search trims and
  // ignores case, so it still finds the comment "Брак".
  h.type_placeholder("Пошук за матеріалом, замовленням, коментарем...", " брак ");
  h.click_text("Закрити");
  t = table();
  // The order name belongs to the other entry, so its absence shows that the row was filtered out.
  EXPECT_EQ(t.find("Кефір"), std::string::npos);
  EXPECT_NE(t.find("Брак"), std::string::npos);
}

// Follows a roll from rack to rack: the map, creating a location, then placing by barcode with one
// accepted and one refused.
TEST_F(WarehouseTest, LocationsRefuseDuplicatesAndRollsArePlacedByBarcode) {
  // Listed out of order, with B first, so that opening on rack A shows the names were sorted.
  // A-2-1 and A-1-1 give rack A two shelves to order.
  h.http.answer("GET", "/api/Wms/racks", 200,
                R"([{"Id":1,"Name":"B-1-1"},{"Id":2,"Name":"A-2-1"},{"Id":3,"Name":"A-1-1"}])");
  h.http.answer(
      "GET", "/api/Wms/rolls", 200,
      R"([{"Id":9,"Barcode":"ROLL-00000000A1","MaterialId":1,"MaterialName":"Папір Напівглянець","MaterialUnit":"м2","MaterialWidth":0.5,"MaterialThickness":0.08,"InitialQuantity":100,"CurrentQuantity":50,"Status":"На складі","RackId":3,"RackName":"A-1-1"}])");
  open();
  h.click_text("Управління складом (WMS)");
  EXPECT_TRUE(h.has_text("Візуальна карта полиць (A)")) << "the first rack in order";
  std::string map = h.screen_text();
  EXPECT_LT(map.find("Полиця 2"), map.find("Полиця 1")) << "highest shelf first";
  EXPECT_TRUE(h.has_text("Рулонів: 1"));
  // The figures fit the roll's current quantity of 50: 50 × 0.08 = 4.0 for the weight and 50 / 0.5
  // = 100 for the length.
  EXPECT_TRUE(h.has_text("Вага: 4.0 кг / Довжина: 100 м.п."));

  h.click_text("Додати локацію");
  // Matches A-1-1 once trimmed and compared without case, so it is refused before any request is
  // sent.
  h.type_label("Назва локації (напр. D-2-1)", " a-1-1 ");
  h.submit(h.dom.by_tag("form").back());
  EXPECT_TRUE(h.has_text("Локація з такою назвою вже існує!"));
  EXPECT_EQ(h.http.count("POST", "/api/Wms/racks"), 0u);
  h.http.answer("POST", "/api/Wms/racks", 201, R"({"Id":4,"Name":"A-1-01"})");
  // Accepted although it resembles A-1-1: names are compared as text, so 01 and 1 differ.
  h.type_label("Назва локації (напр. D-2-1)", "A-1-01");
  h.submit(h.dom.by_tag("form").back());
  auto sent = h.http.sent("POST", "/api/Wms/racks");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json()["Name"], "A-1-01");
  EXPECT_EQ(sent[0].header("X-WMS-Auth").value_or(""), "12345");
  // The barcode is made by the workspace, not typed, so only its prefix can be checked.
  EXPECT_EQ(sent[0].json()["Barcode"].get<std::string>().rfind("RACK-", 0), 0u);
  EXPECT_TRUE(h.has_text("Стелаж/локацію успішно створено!"));

  // Selects the location with Id 2, which is the RackId the placing request has to carry.
  h.click(h.dom.by_attr("data-location", "A-2-1").front());
  h.click_text("Розмістити рулони");
  h.http.answer(
      "PUT", "/api/Wms/rolls/ROLL-00000000A1/rack", 200,
      R"({"Barcode":"ROLL-00000000A1","MaterialName":"Папір Напівглянець","MaterialId":1,"Status":"На складі","RackId":2,"RackName":"A-2-1","CurrentQuantity":50,"InitialQuantity":100})");
  h.http.answer("PUT", "/api/Wms/rolls/ROLL-GONE/rack", 409,
                "Рулон ROLL-GONE списано, його не можна розмістити");
  // Blanks around the barcode must be gone from the path, or the request would not reach the
  // answer set above.
  h.type_label("Штрихкод рулону", " ROLL-00000000A1 ");
  h.submit(h.dom.by_tag("form").back());
  auto put = h.http.sent("PUT", "/api/Wms/rolls/ROLL-00000000A1/rack");
  ASSERT_EQ(put.size(), 1u);
  EXPECT_EQ(put[0].json(), (Json{{"RackId", 2}}));
  EXPECT_EQ(put[0].header("X-WMS-Auth").value_or(""), "12345");
  EXPECT_TRUE(h.has_text("✓ ROLL-00000000A1 — Папір Напівглянець"));
  h.type_label("Штрихкод рулону", "ROLL-GONE");
  h.submit(h.dom.by_tag("form").back());
  EXPECT_TRUE(h.has_text("Рулон ROLL-GONE списано, його не можна розмістити"));
  h.click_text("Готово");
  // The rolls answer still puts this roll on rack 3, so its place on A-2-1 can only come from the
  // answer to the PUT.
  auto card = h.dom.by_attr("data-location", "A-2-1").front().text();
  EXPECT_NE(card.find("ROLL-00000000A1"), std::string::npos) << "on the map at once";
}

}  // namespace
