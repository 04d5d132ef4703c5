/*
 * Drives the prepress desk and the editor it opens through a test harness, with canned server
 * answers, scripted dialogs and a fixed clock. Each test acts as a user would, by clicking and
 * typing on visible texts and labels, then checks what is on screen, which dialogs appeared and
 * which requests went out. The fixture sets up a server where order 7 can be edited and saved
 * without errors, and a test overrides single answers before the action that needs them.
 * GoogleTest builds a new fixture for each test, so those overrides do not carry over.
 */
#include "ui/prepress/desk.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/widgets/ink_recipe.hpp"

namespace prepress {
namespace {

using ui::Json;

constexpr const char* kOrders = "/api/CalculatedOrders";

// Orders 7, 11 and 12 belong in the queue; 8, 9 and 10 must be left out. Order 11 spells several
// keys with a capital letter and order 12 has no status, so both forms have to be read. Order 7 is
// the one the editor tests open: its colours are empty, which makes the editor fall back on its
// materials.
const char* kOrderList = R"([
  {"id":7,"orderNumber":"1024-7/2","orderName":"Milk label","clientName":"Молокозавод",
   "manager":"Олена","orderStatus":"Новий","desiredShipDate":"2026-12-21",
   "orderDetailsText":"Номер штанця: 00241 z88\n",
   "colorsJson":"[]","materialsJson":"[{\"materialName\":\"PP\"},{\"materialName\":\"Cyan\"},{\"materialName\":\"Лак UV\"}]",
   "fileAddressLabel":"https://old.example/label.pdf"},
  {"id":8,"orderNumber":"1024-7/1","orderName":"Milk lamination","clientName":"Молокозавод","orderStatus":"Новий"},
  {"id":9,"orderNumber":"1030-1","orderName":"Done","clientName":"Сир","orderStatus":"Готово"},
  {"id":10,"orderNumber":"1031-1","orderName":"Approved","clientName":"Сир","isPrepressApproved":true},
  {"id":11,"OrderNumber":"1040-2","OrderName":"Cheese","ClientName":"Сир","OrderStatus":"Затверджено",
   "desiredShipDate":"2026-12-19"},
  {"id":12,"orderNumber":"1041-1","orderName":"Later","clientName":"Хліб","desiredShipDate":"2026-12-25"}
])";

// Declaration order matters: the server is built on the harness's HTTP, and the context on the
// harness's ports and the server.
struct PrepressTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  frame::Context ctx{h.ports, server, {}, "prepress", "Препрес", {}, {}};

  PrepressTest() {
    // The deadlines are judged against 20 December 2026: order 7 is due on the 21st, order 11 was
    // due on the 19th and order 12 is due on the 25th.
    h.clock.set_local(2026, 12, 20, 10);
    h.http.answer("GET", kOrders, 200, kOrderList);
    h.http.answer("GET", "/api/Aniloxes", 200, R"([{"id":3,"lineature":360,"volume":3.5}])");
    // Black appears twice under two spellings of the category, and PP is a film, so the ink
    // suggestions have both a duplicate and a non-ink to drop.
    h.http.answer("GET", "/api/Materials", 200,
                  R"([{"name":"Pantone 185","category":"Фарби"},{"name":"Black","category":"фарба"},
                      {"name":"PP","category":"Плівка"},{"name":"Black","category":"Фарби"}])");
    // By default order 7 has no mockup, so approving it raises a question unless a test supplies
    // one.
    h.http.answer("GET", "/api/CalculatedOrders/7/mockup", 404, "Макет відсутній");
    for (const char* tail : {"/colors", "/prepress-files", "/approve-prepress"})
      h.http.answer("PUT", std::string(kOrders) + "/7" + tail, 200, "{}");
    h.http.answer("POST", "/api/CalculatedOrders/7/mockup", 200, "{}");
    // The remembered portal secret is not part of the fixture; without this, an earlier test could
    // leave one behind and the prompt would not appear.
    forget_portal_secret();
  }

  PrepressDesk& open() { return h.mount<PrepressDesk>(ctx); }
  // Mounts a new desk and double-clicks the row of order 7. A test that calls this twice unmounts
  // the first desk in between.
  void open_editor() {
    open();
    h.dblclick_text("Milk label");
  }
  // Throws unless exactly one element carries the label, so a missing or doubled field fails the
  // test by name instead of giving a wrong element.
  ui::testing::Element by_aria(const char* label) {
    auto found = h.dom.by_attr("aria-label", label);
    if (found.size() != 1) throw std::runtime_error(std::string("aria-label ") + label);
    return found[0];
  }
  // The saving requests in the order they went out.
  std::vector<std::string> saving_requests() {
    std::vector<std::string> out;
    for (const auto& r : h.http.requests())
      if (r.method != "GET") out.push_back(r.method + " " + r.path);
    return out;
  }
};

// Covers the queue rule, the deadline marks, the search and the way from a selected row to the
// editor.
TEST_F(PrepressTest, QueueHoldsOnlyOrdersWaitingForPrepressWithTheirDeadlines) {
  open();
  for (const char* shown : {"Milk label", "Cheese", "Later"})
    EXPECT_TRUE(h.has_text(shown)) << shown;
  for (const char* hidden : {"Milk lamination", "Done", "Approved"})
    EXPECT_FALSE(h.has_text(hidden)) << hidden;
  EXPECT_TRUE(h.has_text("Всього в роботі: 3"));
  // Answers "?" unless exactly one row has the mark, so the checks below also prove that each mark
  // occurs once.
  auto deadline = [&](const char* id) {
    auto rows = h.dom.by_attr("data-deadline", id);
    return rows.size() == 1 ? rows[0].text() : std::string("?");
  };
  EXPECT_NE(deadline("soon").find("Milk label"), std::string::npos);  // due tomorrow
  EXPECT_NE(deadline("overdue").find("Cheese"), std::string::npos);   // due yesterday
  EXPECT_NE(deadline("later").find("Later"), std::string::npos);

  // Upper case must find the client written "Сир". Orders 9 and 10 have that client too, but they
  // never entered the rows, so the total is 1 and not 3.
  h.type_placeholder("Шукати клієнта, замовлення...", "СИР");
  EXPECT_TRUE(h.has_text("Cheese"));
  EXPECT_FALSE(h.has_text("Milk label"));
  EXPECT_TRUE(h.has_text("Всього в роботі: 1"));

  // Loading leaves nothing selected, so the button is disabled until a single click picks a row.
  EXPECT_TRUE(h.find_text("Редагувати Препрес").disabled());
  h.click_text("Cheese");
  EXPECT_FALSE(h.find_text("Редагувати Препрес").disabled());
  h.click_text("Редагувати Препрес");
  EXPECT_TRUE(h.has_text("Препрес: Cheese"));
}

// Walks one desk through a refused list, a lost connection, a good list, a refused deletion and a
// successful one. The order counts, as the request total at the end sums up the whole walk.
TEST_F(PrepressTest, ListFailuresAndDeletion) {
  h.http.answer("GET", kOrders, 500, "");
  open();
  EXPECT_TRUE(h.has_text("Не вдалося завантажити замовлення препресу."));
  h.http.fail("GET", kOrders, "Failed to fetch");
  h.click_text("Оновити");
  EXPECT_TRUE(h.has_text("Помилка підключення: Failed to fetch"));

  h.http.answer("GET", kOrders, 200, kOrderList);
  h.click_text("Оновити");
  h.http.answer("DELETE", "/api/CalculatedOrders/12", 409, "Замовлення вже в друці");
  h.dialogs.answer_confirm(true);
  // Index 2 is the third delete button. The rows are orders 7, 11 and 12, so it belongs to order
  // 12.
  h.click_title("Видалити замовлення", 2);
  EXPECT_EQ(h.dialogs.confirms.back(), "Ви дійсно бажаєте видалити замовлення \"Later\" (ID: 12)?");
  EXPECT_TRUE(h.has_text("Замовлення вже в друці"));
  h.http.answer("DELETE", "/api/CalculatedOrders/12", 204, "");
  // The refused deletion left the row in place, so the same index still means order 12.
  h.click_title("Видалити замовлення", 2);
  EXPECT_EQ(h.dialogs.alerts.back(), "Замовлення успішно видалено.");
  // Four fetches: the opening one, two refreshes and the reload after the successful deletion. The
  // refused deletion adds none.
  EXPECT_EQ(h.http.count("GET", kOrders), 4u);
}

// Follows the stations from their starting values through editing to the JSON that is sent.
TEST_F(PrepressTest, EditorStartsFromTheMaterialsInksAndEditsStations) {
  open_editor();
  EXPECT_TRUE(h.has_text("Замовлення №1024-7/2 | Клієнт: Молокозавод"));
  // The materials are PP, Cyan and Лак UV. PP gives no station, which leaves two.
  EXPECT_TRUE(h.has_text("Секція 1:"));
  EXPECT_TRUE(h.has_text("Секція 2:"));
  EXPECT_FALSE(h.has_text("Секція 3:"));
  EXPECT_EQ(by_aria("Фарба секції 1").value(), "Cyan");
  EXPECT_EQ(by_aria("Фарба секції 2").value(), "Лак UV");
  // Suggestions: the inks among the materials, once each, sorted.
  auto options = h.dom.by_tag("datalist")[0].children();
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0].attr("value"), "Black");
  EXPECT_EQ(options[1].attr("value"), "Pantone 185");

  h.click_text("Додати секцію");
  EXPECT_TRUE(h.has_text("Секція 3:"));
  h.type(by_aria("Фарба секції 3"), "  Pantone 185 ");
  // A mounting number made of spaces must not reach the stations, whose fields stay empty.
  h.type_label("Один монтаж для всіх:", "  ");
  h.click_text("Застосувати");
  EXPECT_EQ(by_aria("Монтаж секції 1").value(), "");
  // The number is trimmed and goes to all the stations, including the one just added.
  h.type_label("Один монтаж для всіх:", " M-12 ");
  h.click_text("Застосувати");
  for (const char* m : {"Монтаж секції 1", "Монтаж секції 2", "Монтаж секції 3"})
    EXPECT_EQ(by_aria(m).value(), "M-12");
  h.change(by_aria("Анілокс секції 2"), "3");
  // Above the 100 percent limit on purpose; the value that is sent, further down, must be 100.
  h.type(by_aria("Покриття секції 2"), "140");
  // Removes the third station, so the Pantone 185 typed into it must not appear in the request.
  h.click_text("Видалити");
  EXPECT_FALSE(h.has_text("Секція 3:"));

  h.dialogs.answer_confirm(true);  // no mockup
  h.click_text("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО");
  // ColorsJson is a string that itself contains JSON, so it is parsed a second time. Comparing
  // parsed values keeps key order and spacing out of the check.
  auto colors = Json::parse(h.http.sent("PUT", "/api/CalculatedOrders/7/colors")[0]
                                .json()["ColorsJson"]
                                .get<std::string>());
  // Station 1 was given only a mounting number, so its coverage and anilox go out as 0. Station 2
  // shows the typed 140 cut to 100 and the chosen "3" sent as a number.
  EXPECT_EQ(colors, Json::parse(R"([
    {"StationNumber":1,"InkName":"Cyan","ProtocolNumber":"M-12","CoveragePercent":0,"AniloxId":0},
    {"StationNumber":2,"InkName":"Лак UV","ProtocolNumber":"M-12","CoveragePercent":100,"AniloxId":3}])"));
}

// Checks the sequence of the four saving requests, the bodies of two of them, and the closing and
// reload that follow.
TEST_F(PrepressTest, SavingRunsItsStepsInOrderThenClosesAndReloads) {
  open_editor();
  h.platform.choose_file({"макет.PDF", "application/pdf", {'%', 'P', 'D', 'F'}});
  h.click_text("1. Прев'ю макету (JPG / PNG):");
  h.click_text("Обрати файл...");
  EXPECT_TRUE(h.has_text("PDF МАКЕТ ЗАВАНТАЖЕНО"));
  h.click_text("Адреси файлів замовлення:");
  h.type_label("3. Адреса файлу трафарету:", "  \\\\nas\\screen.ai  ");
  // Forgets the requests made while opening, so the single list fetch counted at the end can only
  // be the reload after saving.
  h.http.clear_log();
  h.click_text("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО");
  EXPECT_TRUE(h.dialogs.confirms.empty());  // a mockup is there: nothing to ask
  EXPECT_EQ(saving_requests(),
            (std::vector<std::string>{"PUT /api/CalculatedOrders/7/colors",
                                      "POST /api/CalculatedOrders/7/mockup",
                                      "PUT /api/CalculatedOrders/7/prepress-files",
                                      "PUT /api/CalculatedOrders/7/approve-prepress?comment="}));
  // The body is the four chosen bytes in base64, with a "PDF:" mark in front that sets a PDF apart
  // from a picture.
  EXPECT_EQ(h.http.sent("POST", "/api/CalculatedOrders/7/mockup")[0].json(),
            Json({{"ImageBase64", "PDF:JVBERg=="}}));
  // All five addresses are sent, the empty ones too. The old label address goes back unchanged and
  // the typed screen address loses its outer spaces.
  EXPECT_EQ(h.http.sent("PUT", "/api/CalculatedOrders/7/prepress-files")[0].json(),
            Json({{"FileAddressDie", ""},
                  {"FileAddressLabel", "https://old.example/label.pdf"},
                  {"FileAddressScreen", "\\\\nas\\screen.ai"},
                  {"FileAddressEmboss", ""},
                  {"FileAddressProtocol", ""}}));
  EXPECT_EQ(h.dialogs.alerts.back(), "Дані препресу успішно збережено!");
  EXPECT_FALSE(h.has_text("Препрес: Milk label"));
  EXPECT_EQ(h.http.count("GET", kOrders), 1u);
}

// Makes each of the four steps fail in turn. The failed request counts as sent, so the expected
// number equals the step's position: with /prepress-files failing, 3 went out and the approval did
// not.
TEST_F(PrepressTest, EachFailedStepStopsTheRestAndSaysWhich) {
  struct Case {
    const char* method;
    const char* tail;
    const char* alert;
    std::size_t sent;  // saving requests that went out
  } cases[] = {
      {"PUT", "/colors", "Помилка збереження секцій фарб.", 1},
      {"POST", "/mockup", "Помилка збереження файлу макету.", 2},
      {"PUT", "/prepress-files", "Помилка збереження адрес файлів.", 3},
      {"PUT", "/approve-prepress", "Помилка переведення статусу препресу.", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alert);
    // With a mockup on the server there is no question to answer, and the mockup step runs even
    // though no new file was chosen. Without it, the later counts would be one lower.
    h.http.answer("GET", "/api/CalculatedOrders/7/mockup", 200, R"({"imageBase64":"iVBORw=="})");
    h.http.answer(c.method, std::string(kOrders) + "/7" + c.tail, 500, "збій");
    open_editor();
    h.http.clear_log();
    h.click_text("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО");
    EXPECT_EQ(h.dialogs.alerts.back(), c.alert);
    EXPECT_EQ(saving_requests().size(), c.sent);
    // The editor stays open with its edits, ready to try again.
    EXPECT_TRUE(h.has_text("Препрес: Milk label"));
    EXPECT_FALSE(h.find_text("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО").disabled());
    // Puts the good answer back, so the next case fails at its own step and not at this one.
    h.http.answer(c.method, std::string(kOrders) + "/7" + c.tail, 200, "{}");
    h.unmount();
  }
  // A lost connection shows the transport's message instead of naming the step.
  h.http.fail("PUT", "/api/CalculatedOrders/7/colors", "Failed to fetch");
  open_editor();
  h.click_text("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО");
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка: Failed to fetch");
}

// Tries both answers to the question in the same editor.
TEST_F(PrepressTest, WithoutAMockupItAsksAndApprovesWithoutSendingOne) {
  open_editor();
  h.http.clear_log();
  h.dialogs.answer_confirm(false);
  h.click_text("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО");
  EXPECT_EQ(h.dialogs.confirms.back(),
            "Ви не завантажили макет! Продовжити затвердження без макету?");
  // The question comes before the first step, so after a "no" not even the colours are saved.
  EXPECT_TRUE(saving_requests().empty());
  h.dialogs.answer_confirm(true);
  h.click_text("ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО");
  // After a "yes" the mockup step is skipped, and the approval is still sent.
  EXPECT_EQ(h.http.count("POST", "/api/CalculatedOrders/7/mockup"), 0u);
  EXPECT_EQ(h.http.count("PUT", "/api/CalculatedOrders/7/approve-prepress?comment="), 1u);
}

// Edits an address and an ink and adds a station, then cancels and opens the same order again.
// Cancelling does not reload the list, so the second editor is built from the same row, and an
// edit that had leaked into that row would show up here.
TEST_F(PrepressTest, ClosingWithoutSavingDiscardsTheEdits) {
  open_editor();
  h.click_text("Адреси файлів замовлення:");
  h.type_label("1. Адреса файлу штанця:", "\\\\nas\\die.pdf");
  h.type(by_aria("Фарба секції 1"), "Magenta");
  h.click_text("Додати секцію");
  h.click_text("Скасувати");
  EXPECT_FALSE(h.has_text("Препрес: Milk label"));
  h.dblclick_text("Milk label");
  h.click_text("Адреси файлів замовлення:");
  EXPECT_EQ(h.find_label("1. Адреса файлу штанця:").value(), "");
  EXPECT_EQ(by_aria("Фарба секції 1").value(), "Cyan");
  EXPECT_FALSE(h.has_text("Секція 3:"));
  EXPECT_TRUE(saving_requests().empty());
}

// Follows one upload from the file dialog to the address field, then tries the ways it can fail.
TEST_F(PrepressTest, UploadSendsTheFormAndTakesTheAddress) {
  open_editor();
  h.click_text("Адреси файлів замовлення:");
  // Holds the answer back, so the state during the upload can be observed.
  h.http.hold(true);
  h.http.answer("POST", "/api/Files/upload/prepress", 200, R"({"url":"/api/Files/abc"})");
  // The quotes in the name and the zero byte in the content are there to test the escaping and the
  // binary handling of the form.
  h.platform.choose_file({"етикетка \"1\".ai", "application/postscript", {'A', 'I', 0, 'x'}});
  h.click_title("Завантажити файл: Етикетка");
  // One upload at a time.
  for (const char* other : {"Завантажити файл: Штанц", "Завантажити файл: Протокол"})
    EXPECT_TRUE(h.find_title(other).disabled()) << other;
  h.http.release();
  h.settle();
  h.http.hold(false);
  auto sent = h.http.sent("POST", "/api/Files/upload/prepress");
  ASSERT_EQ(sent.size(), 1u);
  std::string type = sent[0].header("Content-Type").value_or("");
  // The boundary is not fixed, so it is read from the header: whatever follows the first "=" is
  // used to build the expected end of the form.
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=", 0), 0u);
  std::string boundary = type.substr(type.find('=') + 1);
  const std::string& body = sent[0].body;
  // Order number "1024-7/2" and name "Milk label" become "1024-7_Milk_label", without the part
  // after the slash. Quotes in the file name turn into %22. The content is built with an explicit
  // length of 4, because a plain C string would end at the zero byte.
  for (const std::string& part :
       std::vector<std::string>{"name=\"clientName\"\r\n\r\nМолокозавод\r\n",
                                "name=\"orderNumber\"\r\n\r\n1024-7_Milk_label\r\n",
                                "name=\"fieldName\"\r\n\r\nЕтикетка\r\n",
                                "name=\"file\"; filename=\"етикетка %221%22.ai\"\r\nContent-Type: "
                                "application/postscript\r\n\r\n" +
                                    std::string("AI\0x", 4) + "\r\n--" + boundary + "--\r\n"})
    EXPECT_NE(body.find(part), std::string::npos) << part;
  EXPECT_EQ(h.find_label("2. Адреса файлу етикетки:").value(), "/api/Files/abc");
  EXPECT_EQ(h.dialogs.alerts.back(), "Файл для поля \"Етикетка\" успішно завантажено!");
  // The address is the order's only once saved.
  EXPECT_EQ(h.http.count("PUT", "/api/CalculatedOrders/7/prepress-files"), 0u);
  // The stored address is relative, so the server's base has to be put in front of it before
  // opening.
  h.click_title("Відкрити: Етикетка");
  EXPECT_EQ(h.platform.opened_urls.back(), "http://plant/api/Files/abc");

  // The server's text is shown when there is one, otherwise the status code. In both cases the
  // address field stays empty.
  struct Case {
    int status;
    const char* body;
    const char* alert;
  } failures[] = {{413, "Файл завеликий: не більше 256 МБ",
                   "Помилка завантаження: Файл завеликий: не більше 256 МБ"},
                  {500, "", "Помилка завантаження: статус 500"}};
  for (const auto& c : failures) {
    h.http.answer("POST", "/api/Files/upload/prepress", c.status, c.body);
    h.platform.choose_file({"big.tif", "", {'x'}});
    h.click_title("Завантажити файл: Штанц");
    EXPECT_EQ(h.dialogs.alerts.back(), c.alert);
    EXPECT_EQ(h.find_label("1. Адреса файлу штанця:").value(), "");
  }
  h.http.fail("POST", "/api/Files/upload/prepress", "Failed to fetch");
  h.platform.choose_file({"big.tif", "", {'x'}});
  h.click_title("Завантажити файл: Штанц");
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка: Failed to fetch");
}

// Saving the addresses alone has its own success and failure texts, does not show the server's
// "x", and must not approve the order.
TEST_F(PrepressTest, AddressesAloneAreSavedWithTheirOwnMessages) {
  open_editor();
  h.click_text("Адреси файлів замовлення:");
  h.click_text("Зберегти тільки адреси файлів");
  EXPECT_EQ(h.dialogs.alerts.back(), "Адреси файлів успішно збережено в базі даних!");
  h.http.answer("PUT", "/api/CalculatedOrders/7/prepress-files", 400, "x");
  h.click_text("Зберегти тільки адреси файлів");
  EXPECT_EQ(h.dialogs.alerts.back(), "Не вдалося зберегти адреси файлів.");
  EXPECT_EQ(h.http.count("PUT", "/api/CalculatedOrders/7/approve-prepress?comment="), 0u);
}

// The answer carries no media type, so image/png has to be worked out from the data. The opened
// copy is given 15000 ms, the fifteen seconds of the test's name, before it is revoked.
TEST_F(PrepressTest, MockupOpensFullSizeForFifteenSeconds) {
  h.http.answer("GET", "/api/CalculatedOrders/7/mockup", 200, R"({"ImageBase64":"iVBORw=="})");
  open_editor();
  h.click_text("1. Прев'ю макету (JPG / PNG):");
  h.click_text("🔍 Відкрити у повний розмір");
  ASSERT_EQ(h.platform.opened_bytes.size(), 1u);
  EXPECT_EQ(h.platform.opened_bytes[0].media_type, "image/png");
  EXPECT_EQ(h.platform.opened_bytes[0].revoke_after_ms, 15000);
}

// The number comes from the order's details text. It is displayed as "00241 z88", yet the die
// listed as "00241" is the one that matches.
TEST_F(PrepressTest, DieDrawingLookup) {
  open_editor();
  h.click_text("Штанець (Креслення в базі):");
  EXPECT_TRUE(h.has_text("🔪 00241 z88"));
  // The cases go one stage further each time: no die of that name, a die without a drawing, a
  // drawing that cannot be decoded, and one that opens as a PDF.
  struct Case {
    const char* dies;
    int status;
    const char* die;
    const char* alert;  // "" = opened
  } cases[] = {
      {R"([{"id":1,"name":"00300"}])", 200, "{}",
       "Штанц не знайдено у списку Робочих штанців за точною назвою."},
      {R"([{"id":1,"name":"00241"}])", 200, R"({"id":1,"imageBase64":""})",
       "Для цього штанца не завантажено креслення."},
      {R"([{"id":1,"name":"00241"}])", 200, R"({"id":1,"imageBase64":"data:image/png;base64,@@"})",
       "Помилка обробки файлу малюнка."},
      {R"([{"id":1,"name":"00241"}])", 200, R"({"id":1,"imageBase64":"JVBERi0="})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.alert);
    // The same editor serves all the cases, so what the previous one left behind is cleared before
    // the next click.
    h.dialogs.alerts.clear();
    h.platform.opened_bytes.clear();
    h.http.answer("GET", "/api/WorkingDies", c.status, c.dies);
    h.http.answer("GET", "/api/WorkingDies/1", 200, c.die);
    h.click_text("Переглянути креслення 👁️");
    if (*c.alert) {
      EXPECT_EQ(h.dialogs.alerts, std::vector<std::string>{c.alert});
    } else {
      EXPECT_TRUE(h.dialogs.alerts.empty());
      ASSERT_EQ(h.platform.opened_bytes.size(), 1u);
      EXPECT_EQ(h.platform.opened_bytes[0].media_type, "application/pdf");
    }
  }
  h.dialogs.alerts.clear();
  h.http.answer("GET", "/api/WorkingDies", 500, "");
  h.click_text("Переглянути креслення 👁️");
  EXPECT_TRUE(h.dialogs.alerts.empty());  // a refusal ends it silently
  // Unlike a refusal, a lost connection is reported to the user.
  h.http.fail("GET", "/api/WorkingDies", "Failed to fetch");
  h.click_text("Переглянути креслення 👁️");
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка завантаження штанця: Failed to fetch");
}

// Three clicks on the portal button: a wrong secret, a right one, and one that needs no secret
// typed.
TEST_F(PrepressTest, PortalOpensWithATokenForTheTypedSecret) {
  open_editor();
  h.http.answer("POST", "/api/Files/generate-auth-token", 409, "Невірний секрет веб-порталу");
  h.dialogs.answer_prompt("wrong");
  h.click_text("🌐 Веб-портал");
  EXPECT_EQ(h.dialogs.alerts.back(), "Не вдалося отримати токен авторизації для веб-порталу.");
  EXPECT_TRUE(h.platform.opened_urls.empty());

  h.http.answer("POST", "/api/Files/generate-auth-token", 200, R"({"token":"123.ab"})");
  h.dialogs.answer_prompt("  right  ");
  h.click_text("🌐 Веб-портал");
  // The typed secret is trimmed before it is sent.
  EXPECT_EQ(h.http.requests().back().json(), Json({{"Secret", "right"}}));
  EXPECT_EQ(h.platform.opened_urls.back(), "http://plant/prepress/?token=123.ab");
  // Asked once per page load.
  h.click_text("🌐 Веб-портал");
  // Two prompts for three clicks: the wrong secret was not kept, so the second click asked again,
  // and the right one was reused by the third.
  EXPECT_EQ(h.dialogs.prompts.size(), 2u);
  EXPECT_EQ(h.platform.opened_urls.size(), 2u);
}

// Stands in for the inks room's dialog: one button that "mixes" an ink.
class MixingDialog final : public ui::Component {
 public:
  MixingDialog(std::function<void(std::string)> mixed, std::function<void()> closed)
      : m_mixed(std::move(mixed)), m_closed(std::move(closed)) {}
  ui::Node view() const override {
    return ui::el("div").child(ui::el("button")
                                   .on_click(m_self.bind([](MixingDialog& d) {
                                     d.m_mixed("Pantone 300 C");
                                     // Closing comes last, as it makes the editor take this dialog
                                     // off the screen.
                                     d.m_closed();
                                   }))
                                   .text("Змішати"));
  }

 private:
  std::function<void(std::string)> m_mixed;
  std::function<void()> m_closed;
  ui::Handle<MixingDialog> m_self = handle(this);
};

TEST_F(PrepressTest, InkRecipeButtonSaysWhenRecipesAreMissingAndTakesAMixedInk) {
  open_editor();
  h.click_title(widgets::kInkRecipeUnavailable, 0);
  EXPECT_EQ(h.dialogs.alerts.back(), widgets::kInkRecipeUnavailable);
  h.unmount();

  // Starts as "?", so a factory that was never called cannot pass for one that was handed an empty
  // name.
  std::string initial = "?";
  // The registration is global and its lambda captures a local by reference, so it has to be
  // cleared again before the test ends.
  widgets::set_ink_recipe(
      {[&](frame::Context&, std::string name, std::function<void(std::string)> mixed,
           std::function<void()> closed) -> std::unique_ptr<ui::Component> {
        initial = name;
        return std::make_unique<MixingDialog>(std::move(mixed), std::move(closed));
      }});
  open_editor();
  // Index 1 is the button of station 2. That station holds Лак UV, yet the dialog is given an
  // empty name to start from.
  h.click_title("Відкрити Pantone міксер", 1);
  EXPECT_EQ(initial, "");
  h.click_text("Змішати");
  widgets::set_ink_recipe({});
  EXPECT_FALSE(h.has_text("Змішати"));
  // The mixed ink goes only to the station whose button was pressed.
  EXPECT_EQ(by_aria("Фарба секції 1").value(), "Cyan");
  EXPECT_EQ(by_aria("Фарба секції 2").value(), "Pantone 300 C");
  auto options = h.dom.by_tag("datalist")[0].children();
  // The mixed ink also joins the suggestions, which grow from two to three, and sorts after
  // Pantone 185.
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[2].attr("value"), "Pantone 300 C");
}

}  // namespace
}  // namespace prepress
