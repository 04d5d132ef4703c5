// The incoming invoices tab and the label print dialog as the storekeeper
// meets them.
#include <gtest/gtest.h>

#include "ui/core/renderer.hpp"
#include "ui/core/testing/harness.hpp"
#include "ui/core/testing/test_dom.hpp"
#include "ui/warehouse/workspace.hpp"

namespace {

using ui::Json;

// The journal figures follow from this one incoming entry: 100 м.кв at 12.5 gives the 1250.00 ₴ on
// its card, and the width 0.5 is shown as "0.500 м".
Json receipt_entry() {
  return Json{{"Id", 12},
              {"OperationType", "IN"},
              {"OperationDate", "2026-12-20T09:15:00"},
              {"MaterialId", 1},
              {"MaterialName", "Папір Напівглянець"},
              {"Quantity", 100},
              {"Unit", "м.кв"},
              {"Price", 12.5},
              {"Width", 0.5},
              {"SupplierId", 3},
              {"SupplierName", "ТОВ Папір"},
              {"Manager", "Олена"},
              {"Comment", "партія"},
              {"InvoiceNumber", "ВН-7"},
              {"InvoiceDate", "2026-12-19T00:00:00.000Z"}};
}

// The harness is declared before the server because the server is built on h.http. Members are
// constructed in this order and destroyed in reverse.
struct InvoicesTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  // The answers are registered before the mount, because the history is already fetched once by
  // the time the constructor ends. Each test then starts on the journal tab and replaces an answer
  // when it needs another reply.
  InvoicesTest() {
    warehouse::set_access_code("12345");
    // The fixed clock makes the dates on labels and the "21.12.2026, 10:05:09" of the content page
    // predictable.
    h.clock.set_local(2026, 12, 21, 10, 5, 9);
    // The OUT entry must stay out of the journal: with it counted, the heading would not read "1
    // накладних".
    h.http.answer("GET", "/api/Stock/history", 200,
                  Json::array({receipt_entry(),
                               {{"Id", 13},
                                {"OperationType", "OUT"},
                                {"MaterialName", "Папір Напівглянець"},
                                {"Quantity", 3}}})
                      .dump());
    // Material 1 costs 13 while the receipt above was booked at 12.5, so a prefilled price shows
    // which of the two it came from. Material 2 has no price, supplier or thickness and serves the
    // kilogram case.
    h.http.answer("GET", "/api/Materials", 200,
                  Json::array({{{"id", 1},
                                {"name", "Папір Напівглянець"},
                                {"category", "Самоклейка"},
                                {"subCategory", "Напівглянець"},
                                {"unit", "м.кв"},
                                {"width", 0.5},
                                {"pricePerUnit", 13},
                                {"supplierId", 3}},
                               {{"id", 2},
                                {"name", "Плівка BOPP"},
                                {"category", "BOPP"},
                                {"unit", "кг"},
                                {"width", 0.33}}})
                      .dump());
    h.http.answer("GET", "/api/Stock/suppliers", 200, R"([{"Id":3,"Name":"ТОВ Папір"}])");
    h.http.answer("GET", "/api/Employees", 200,
                  R"([{"id":1,"name":"Олена","position":"Комірник"}])");
    h.http.answer("GET", "/api/CalculatedOrders/reserved-materials", 200, "[]");
    h.http.answer("GET", "/api/Wms/racks", 200,
                  R"([{"Id":5,"Name":"D-1-1","Barcode":"RACK-0A1B2C3D"}])");
    // Both rolls lie on rack 5, but ROLL-B is in production, so a list of the rolls in stock must
    // leave it out. ROLL-A measures 50 / 0.5 = 100 running metres and 50 × 0.08 = 4.00 kg.
    h.http.answer(
        "GET", "/api/Wms/rolls", 200,
        R"([{"Id":1,"Barcode":"ROLL-A","MaterialId":1,"MaterialName":"Папір Напівглянець","MaterialUnit":"м2","MaterialWidth":0.5,"MaterialThickness":0.08,"InitialQuantity":100,"CurrentQuantity":50,"Status":"На складі","RackId":5,"RackName":"D-1-1","DateAdded":"2026-12-01T08:00:00"},
            {"Id":2,"Barcode":"ROLL-B","MaterialId":1,"MaterialName":"Папір Напівглянець","InitialQuantity":10,"CurrentQuantity":10,"Status":"У виробництві","RackId":5}])");
    h.http.answer("GET", "/api/Stock/expenses", 200, "[]");
    h.mount<warehouse::Warehouse>(h.ports, server);
    h.click_text("Прихідні накладні (Журнал)");
  }
  // The access code is set through a free function and outlives the fixture, so it is put back
  // here to keep one test from affecting the next.
  ~InvoicesTest() override { warehouse::set_access_code(""); }
  // Takes the last form in the DOM, so a form has to be open when this is called. The element is
  // looked up anew each time because the screen changes between steps.
  ui::testing::Element form() { return h.dom.by_tag("form").back(); }
  std::string dialog_text() { return h.dom.by_role("dialog").back().text(); }
  // The text of a printed page, drawn into a DOM of its own.
  std::string printed_text(std::size_t i) {
    ui::testing::TestDom dom;
    auto root = dom.create_element("div", false);
    ui::Renderer r(dom, root);
    // The content is moved out of the recorded page, so a page should be read through this helper
    // once. Its title and css are left in place.
    r.render(std::move(h.platform.printed_pages.at(i).content));
    return ui::testing::Element(&dom, root).text();
  }
};

TEST_F(InvoicesTest, JournalListsReceiptsWithTheirCards) {
  std::string s = h.screen_text();
  for (const char* part : {"Видаткові накладні (Приходи)", "1 накладних", "1\u00A0250 ₴",
                           "20.12.2026 | Папір Напівглянець", "20.12.2026 09:15", "19.12.2026",
                           "ВН-7", "0.500 м", "100 м.кв", "12.50 ₴", "1250.00 ₴", "ТОВ Папір"})
    EXPECT_NE(s.find(part), std::string::npos) << part;
  // The invoice number is stored as "ВН-7"; typing it in lower case proves that the search ignores
  // case for Cyrillic too.
  h.type_placeholder("Пошук за матеріалом, накладною, постачальником...", "вн-7");
  EXPECT_TRUE(h.has_text("1 накладних"));
  h.type_placeholder("Пошук за матеріалом, накладною, постачальником...", "нема такого");
  EXPECT_TRUE(h.has_text("Накладних не знайдено"));
  EXPECT_TRUE(h.has_text("Немає даних"));
}

TEST_F(InvoicesTest, NewReceiptWithRollsHandsThemToTheLabelDialog) {
  h.click_text("Створити приходну накладну");
  EXPECT_TRUE(h.has_text("Нова прихідна накладна"));
  // Submitting the untouched form must stop at the missing material, before any request is made.
  h.submit(form());
  EXPECT_TRUE(h.has_text("Оберіть матеріал!"));
  EXPECT_EQ(h.http.count("POST", "/api/Stock/operation"), 0u);

  h.select_label("Категорія (Фільтр)", "Самоклейка");
  // The option is chosen by material id. The choice fills in price, width and supplier, which the
  // next three checks read back.
  h.select_label("Оберіть матеріал", "1");
  EXPECT_EQ(h.find_label("Ціна (за од.)").value(), "13") << "the last price";
  EXPECT_EQ(h.find_label("Ширина рулону / Формат (м)").value(), "0.5");
  EXPECT_EQ(h.find_label("Постачальник").value(), "3");
  h.type_label("Кількість", "50");
  // The quantity is typed before the box is ticked, so the roll size is derived from it: 50 / 0.5
  // = 100. After that the dependency runs the other way, and the roll count and size determine the
  // quantity.
  h.check_label("Створити WMS етикетки для рулонів", true);
  EXPECT_EQ(h.find_placeholder("Розмір").value(), "100") << "50 m² of 0.5 m is 100 running metres";
  h.type_placeholder("Кільк. рулонів", "3");
  EXPECT_EQ(h.find_label("Кількість").value(), "150") << "3 × 100 п.м. × 0.5 m";
  EXPECT_TRUE(h.has_text("Погонні метри: 300 п.м."));

  // The historyId in this reply is what ties the rolls to the receipt: 21 has to come back as
  // InvoiceId in the bulk request.
  h.http.answer("POST", "/api/Stock/operation", 201, R"({"historyId":21,"targetMaterialId":1})");
  // These rolls carry no width, so the running metres on their labels have to come from the
  // material.
  h.http.answer(
      "POST", "/api/Wms/rolls/bulk", 201,
      R"([{"barcode":"ROLL-N1","materialName":"Папір Напівглянець","initialQuantity":50,"currentQuantity":50},{"barcode":"ROLL-N2","initialQuantity":50,"currentQuantity":50},{"barcode":"ROLL-N3","initialQuantity":50,"currentQuantity":50}])");
  // Clearing the log drops the opening fetch, so the single history request counted below is the
  // reload after saving.
  h.http.clear_log();
  h.submit(form());
  auto sent = h.http.sent("POST", "/api/Stock/operation");
  // The fatal check guards the sent[0] accesses that follow.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].json()["Quantity"], 150);
  EXPECT_EQ(sent[0].json()["Price"], 13);
  EXPECT_EQ(sent[0].json()["Width"], 0.5);
  EXPECT_EQ(sent[0].json()["SupplierId"], 3);
  // The test never enters a manager; the name is that of the one employee the server answered
  // with.
  EXPECT_EQ(sent[0].json()["Manager"], "Олена");
  auto bulk = h.http.sent("POST", "/api/Wms/rolls/bulk");
  ASSERT_EQ(bulk.size(), 1u);
  EXPECT_EQ(bulk[0].header("X-WMS-Auth").value_or(""), "12345");
  ASSERT_EQ(bulk[0].json().size(), 3u);
  // The 150 m² are divided over three rolls, 50 each.
  EXPECT_EQ(bulk[0].json()[0]["InitialQuantity"], 50);
  EXPECT_EQ(bulk[0].json()[0]["InvoiceId"], 21);
  EXPECT_TRUE(h.has_text("Прихід оформлено та створено рулони!"));
  EXPECT_EQ(h.http.count("GET", "/api/Stock/history"), 1u) << "reloaded";

  std::string d = dialog_text();
  EXPECT_NE(d.find("Друк етикеток рулонів"), std::string::npos);
  for (const char* code : {"ROLL-N1", "ROLL-N2", "ROLL-N3"})
    EXPECT_NE(d.find(code), std::string::npos) << code;
  EXPECT_NE(d.find("21.12.2026"), std::string::npos) << "labelled on the day of printing";
  // 50 m² at the material's width of 0.5 m.
  EXPECT_NE(d.find("100 м.п."), std::string::npos) << "measures from the material";
  EXPECT_EQ(h.dom.by_attr("data-qr", "ROLL-N2").size(), 1u);
}

TEST_F(InvoicesTest, BadNumbersStayAtTheirFieldsAndNothingIsSent) {
  h.click_text("Створити приходну накладну");
  h.select_label("Оберіть матеріал", "2");
  // The error appears on typing, before any submit, and names its field.
  h.type_label("Кількість", "багато");
  EXPECT_TRUE(h.has_text("Кількість: Введіть число"));
  h.type_label("Ціна (за од.)", "-4");
  EXPECT_TRUE(h.has_text("Ціна: Значення має бути не менше 0"));
  h.submit(form());
  EXPECT_EQ(h.http.count("POST", "/api/Stock/operation"), 0u);
  EXPECT_TRUE(h.has_text("Нова прихідна накладна"));
  // A kilogram material without thickness shows no running length.
  h.type_label("Кількість", "40");
  EXPECT_FALSE(h.has_text("Погонні метри"));
  h.check_label("Створити WMS етикетки для рулонів", true);
  EXPECT_TRUE(h.has_text("кг"));
  EXPECT_FALSE(h.has_text("~"));
  h.check_label("Додати ПДВ (+ 20%)", true);
  h.type_label("Ціна (за од.)", "5");
  // The roll size replaces the 40 typed earlier: 10 × 5 = 50, and 20% VAT makes 60.00. With 40
  // still in force the total would be 240.00.
  h.type_placeholder("Розмір", "10");
  EXPECT_TRUE(h.has_text("Разом: 60.00 грн")) << "10 kg × 5 with VAT";
}

TEST_F(InvoicesTest, CorrectionOfAnotherWidthShowsTheVariantAndRefusalsKeepTheForm) {
  h.click_title("Редагувати");
  EXPECT_TRUE(h.has_text("Редагувати прихідну накладну"));
  EXPECT_EQ(h.find_label("Кількість").value(), "100");
  EXPECT_EQ(h.find_label("Номер видаткової накладної").value(), "ВН-7");
  // The stored value is a full timestamp, and the date field takes its date part.
  EXPECT_EQ(h.find_label("Дата видаткової накладної").value(), "2026-12-19");
  // The refusal's body is plain text, and it is shown to the user after "Помилка: ".
  h.http.answer("PUT", "/api/Stock/history/12", 409,
                "Недостатньо матеріалу «Папір Напівглянець» на складі");
  h.type_label("Кількість", "80");
  h.submit(form());
  EXPECT_TRUE(h.has_text("Помилка: Недостатньо матеріалу «Папір Напівглянець» на складі"));
  EXPECT_TRUE(h.has_text("Редагувати прихідну накладну")) << "the form stays";

  // The second answer for the same route takes over from the refusal. Material 40 is not among the
  // loaded ones, yet the message can still name it by the material's name and the typed width with
  // three decimals.
  h.http.answer("PUT", "/api/Stock/history/12", 200, R"({"HistoryId":12,"TargetMaterialId":40})");
  h.type_label("Ширина рулону / Формат (м)", "0.33");
  h.submit(form());
  // Two PUTs have been sent by now, so the last one is read. Its quantity of 80 was typed before
  // the refusal, which proves that the form kept its input.
  EXPECT_EQ(h.http.sent("PUT", "/api/Stock/history/12").back().json()["Quantity"], 80);
  EXPECT_TRUE(
      h.has_text("Накладну успішно змінено! Зараховано на матеріал «Папір Напівглянець / "
                 "0.330»."));
  EXPECT_FALSE(h.has_text("Редагувати прихідну накладну"));
}

TEST_F(InvoicesTest, FailedRollCreationKeepsTheReceipt) {
  h.click_text("Створити приходну накладну");
  h.select_label("Оберіть матеріал", "1");
  h.check_label("Створити WMS етикетки для рулонів", true);
  h.http.answer("POST", "/api/Stock/operation", 201, R"({"HistoryId":22,"TargetMaterialId":1})");
  // The receipt is booked by the first request and only the second fails, so the two outcomes must
  // be reported separately.
  h.http.answer("POST", "/api/Wms/rolls/bulk", 400, "Кількість у рулоні має бути більшою за 0");
  h.submit(form());
  EXPECT_TRUE(h.has_text("Накладну створено, але не вдалося створити рулони WMS"));
  EXPECT_TRUE(h.dom.by_role("dialog").empty()) << "the booked receipt is not offered again";
  // The log is not cleared here: one request is the opening fetch and the other the reload.
  EXPECT_EQ(h.http.count("GET", "/api/Stock/history"), 2u) << "reloaded";
}

TEST_F(InvoicesTest, DeletingAndPrintingTheLabelsOfAReceipt) {
  // The deletion is refused by the server, so its text appears behind the prefix and the receipt
  // stays available for the steps below.
  h.http.answer("DELETE", "/api/Stock/history/12", 409, "Рулони накладної вже у виробництві");
  h.click_title("Видалити");
  EXPECT_EQ(h.dialogs.confirms.back(),
            "Ви впевнені, що хочете видалити цю прихідну накладну? Залишки матеріалів будуть "
            "перераховані.");
  EXPECT_TRUE(h.has_text("Помилка видалення: Рулони накладної вже у виробництві"));

  // The empty list comes wrapped in an object with "value", the later one as a bare array; both
  // shapes have to be read.
  h.http.answer("GET", "/api/Wms/rolls?invoiceId=12", 200, R"({"value":[]})");
  h.click_title("Друк бірок WMS");
  EXPECT_TRUE(h.has_text("Не знайдено рулонів для цієї накладної або вони були видалені"));
  h.http.answer(
      "GET", "/api/Wms/rolls?invoiceId=12", 200,
      R"([{"Barcode":"ROLL-X","MaterialName":"Папір Напівглянець","CurrentQuantity":25}])");
  h.click_title("Друк бірок WMS");
  EXPECT_EQ(h.http.sent("GET", "/api/Wms/rolls?invoiceId=12").back().header("X-WMS-Auth"), "12345");
  // The roll in the answer has no width, so 25 / 0.5 = 50 relies on the receipt's material.
  EXPECT_NE(dialog_text().find("50 м.п."), std::string::npos) << "25 m² of the 0.5 m material";
  h.click_text("Друк");
  ASSERT_EQ(h.platform.printed_pages.size(), 1u);
  EXPECT_EQ(h.platform.printed_pages[0].title, "Друк WMS");
  EXPECT_NE(h.platform.printed_pages[0].css.find("size:110mm 110mm"), std::string::npos);
  std::string page = printed_text(0);
  // The badge is fixed text in roll_label, so it is printed although this roll carries no Status.
  EXPECT_NE(page.find("НА СКЛАДІ"), std::string::npos);
  EXPECT_NE(page.find("ROLL-X"), std::string::npos);
  EXPECT_EQ(page.find("Закрити"), std::string::npos) << "only the labels";
}

TEST_F(InvoicesTest, LocationPrintModes) {
  h.click_text("Управління складом (WMS)");
  h.click(h.dom.by_attr("data-location", "D-1-1").front());
  h.click_text("Друк QR локації");
  std::string d = dialog_text();
  for (const char* part : {"Друк етикетки локації", "MERIDOR WMS", "D-1-1", "RACK-0A1B2C3D",
                           "Стелаж локації складського обліку"})
    EXPECT_NE(d.find(part), std::string::npos) << part;
  // This first print is page 0 of the recorded pages, which is why the content page below is
  // number 1.
  h.click_text("Друк");
  h.click_text("Закрити");

  h.click_text("Друк вмісту локації");
  d = dialog_text();
  EXPECT_NE(d.find("Вміст локації D-1-1"), std::string::npos);
  // The time comes from the fixture's clock through printed_at.
  EXPECT_NE(d.find("21.12.2026, 10:05:09"), std::string::npos);
  EXPECT_NE(d.find("1. Папір Напівглянець"), std::string::npos);
  EXPECT_NE(d.find("4.00 кг / 100 м.п."), std::string::npos);
  EXPECT_EQ(d.find("ROLL-B"), std::string::npos) << "only the rolls in stock";
  h.click_text("Друк");
  ASSERT_EQ(h.platform.printed_pages.size(), 2u);
  EXPECT_NE(h.platform.printed_pages[1].css.find("size:A4 portrait;margin:20mm"),
            std::string::npos);
  h.click_text("Закрити");

  h.click(h.dom.by_attr("data-roll", "ROLL-A").front());
  h.click_text("Друк QR рулону");
  d = dialog_text();
  // The date here is the roll's own DateAdded, unlike labels printed right after a receipt, which
  // carry the current day. The name is expected in capitals because roll_label converts the text
  // itself.
  for (const char* part : {"Друк етикетки рулону", "MERIDOR WMS (РУЛОН)", "НА СКЛАДІ",
                           "ПАПІР НАПІВГЛЯНЕЦЬ", "100 м.п.", "4.00 кг", "50.0 м²", "01.12.2026"})
    EXPECT_NE(d.find(part), std::string::npos) << part;
}

}  // namespace
