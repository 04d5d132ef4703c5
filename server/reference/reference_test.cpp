/*
 * Drives the reference collections through their HTTP routes: each test starts its own TestServer,
 * sends requests and judges by the status, the body and what a later read returns. The helpers at
 * the top build requests and records, and samples() feeds the tests that treat the collections
 * alike. The other tests pin particular rules, such as refused deletes, drawings and the demo
 * data. Ids returned by one request are used in the next, so the order of steps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "server/reference/family.hpp"
#include "server/reference/seed.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::Client;
using testing::TestServer;

Answer put(Client& c, const std::string& path, const json& body) {
  return c.send("PUT", path, body.dump(), {{"Content-Type", "application/json"}});
}
Answer del(Client& c, const std::string& path) {
  return c.send("DELETE", path);
}

// Takes the record by value, so the caller's base stays unchanged and can serve for several
// variants.
json with(json record, const char* key, json value) {
  record[key] = std::move(value);
  return record;
}

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a failed create the test therefore carries on; an answer without an id gives 0.
std::int64_t create(Client& c, const std::string& path, const json& body) {
  auto answer = c.post(path, body);
  EXPECT_EQ(answer.status, 201) << path << ": " << answer.body;
  auto j = answer.json();
  return j.is_object() && j.contains("id") ? j["id"].get<std::int64_t>() : 0;
}

std::string at(const std::string& path, std::int64_t id) {
  return path + "/" + std::to_string(id);
}

// The rate is filled in because an empty hourlyRate is refused, while an empty phone or email is
// accepted.
json employee(const std::string& name) {
  return {
      {"name", name}, {"position", "Менеджер"}, {"phone", ""}, {"email", ""}, {"hourlyRate", 200}};
}

// A valid new record of each collection and one key to change in an edit.
struct Sample {
  const char* path;
  json record;
  const char* key;
  json changed;
};

// The drawing tests take samples()[6] as their working die, so a new entry belongs after it. No
// record carries an id and the client has no manager, so each can be posted to a fresh server. The
// changed value has to differ from the one in the record, or an edit that saved nothing would
// still pass.
std::vector<Sample> samples() {
  return {
      {"/api/Clients",
       {{"name", "ТОВ «Тест»"},
        {"clientCode", 7},
        {"contactPerson", ""},
        {"phone", ""},
        {"email", ""},
        {"address", ""},
        {"managerId", nullptr}},
       "phone",
       "+380 44 000 00 00"},
      {"/api/Materials",
       {{"name", "Напівглянець"},
        {"category", "Самоклейка"},
        {"subCategory", ""},
        {"unit", "м.кв"},
        {"currency", "EUR"},
        {"originalPrice", 0.4},
        {"pricePerUnit", 17.4},
        {"minQuantity", 100},
        {"thickness", 80}},
       "minQuantity",
       250},
      {"/api/Aniloxes",
       {{"lineature", 360}, {"volume", 4.5}, {"quantity", 1}, {"comment", ""}},
       "comment",
       "комірка 4"},
      {"/api/Raports", {{"z", 88}, {"repeatLength", 279.4}}, "z", 96},
      {"/api/Employees", employee("Іваненко Іван"), "hourlyRate", 210.5},
      {"/api/MachineProfiles", reference::new_machine_profile("ПОРІЗКА-2", "Порізка"),
       "slitterSpeed3", 130},
      {"/api/WorkingDies",
       {{"name", "00241 z88 279x77"},
        {"z", 88},
        {"lengthRepeat", 90},
        {"heightFormat", 60},
        {"labelsAround", 3},
        {"labelsAcross", 1},
        {"gapRepeat", 3.13},
        {"gapFormat", 3},
        {"webWidth", 75},
        {"orderName", ""},
        {"imageBase64", ""}},
       "orderName",
       "замовлення 26-0042"},
      {"/api/CalculatedDies",
       {{"name", "z80 48x80"},
        {"z", 80},
        {"lengthRepeat", 48},
        {"heightFormat", 80},
        {"labelsAround", 5},
        {"labelsAcross", 1},
        {"gapRepeat", 2.8},
        {"gapFormat", 3},
        {"webWidth", 95},
        {"orderName", ""}},
       "webWidth",
       100},
  };
}

// One pass over the whole life of a record, the same for all the collections in samples(). The
// record is deleted at the end, and the collection must then be back at its starting size.
TEST(ReferenceCollections, ListCreateReadReplaceDelete) {
  TestServer server;
  auto client = server.logged_in_client();
  for (const auto& s : samples()) {
    SCOPED_TRACE(s.path);
    // The starting size is read, not assumed to be zero: a fresh server already holds machine
    // profile 1.
    auto before = client.get(s.path).json();
    ASSERT_TRUE(before.is_array());

    auto created = client.post(s.path, s.record);
    ASSERT_EQ(created.status, 201) << created.body;
    auto id = created.json()["id"];
    ASSERT_TRUE(id.is_number_integer());
    // Aniloxes and repeats have no name. value() then falls back to null, and a key absent from
    // the answer also reads as null, so the two sides agree.
    EXPECT_EQ(created.json()["name"], s.record.value("name", json()));

    auto list = client.get(s.path).json();
    ASSERT_EQ(list.size(), before.size() + 1);
    // Pins the list order too: a new record comes last, after the rows that were there before.
    EXPECT_EQ(list.back()["id"], id);

    auto path = at(s.path, id.get<std::int64_t>());
    auto read = client.get(path);
    ASSERT_EQ(read.status, 200);
    // Only the keys that were sent are compared, since the answer also holds keys the server
    // added, such as the id.
    for (auto& [key, value] : s.record.items()) EXPECT_EQ(read.json()[key], value) << key;

    // The edit starts from the server's answer, not from the sample, so the added keys travel back
    // in the PUT and must be accepted there.
    auto edited = read.json();
    edited[s.key] = s.changed;
    auto replaced = put(client, path, edited);
    ASSERT_EQ(replaced.status, 200) << replaced.body;
    EXPECT_EQ(replaced.json()[s.key], s.changed);
    EXPECT_EQ(client.get(path).json()[s.key], s.changed);
    EXPECT_EQ(client.get(path).json()["id"], id);

    auto removed = del(client, path);
    EXPECT_EQ(removed.status, 204);
    EXPECT_TRUE(removed.body.empty());
    EXPECT_EQ(client.get(path).status, 404);
    EXPECT_EQ(client.get(s.path).json().size(), before.size());
  }
}

// Known keys sent with a capital first letter are stored with a small one, while a key the server
// does not know is kept along with its nested value.
TEST(ReferenceCollections, UnknownKeysSurviveAndKeysAreNormalised) {
  TestServer server;
  auto client = server.logged_in_client();
  auto id = create(client, "/api/Materials",
                   {{"Name", "BOPP Прозорий"},
                    {"Category", "BOPP"},
                    {"MinQuantity", 10},
                    {"futureKey", {{"nested", true}}}});
  auto path = at("/api/Materials", id);
  auto stored = client.get(path).json();
  EXPECT_EQ(stored["name"], "BOPP Прозорий");
  EXPECT_EQ(stored["category"], "BOPP");
  // The old spelling must be gone, not kept beside the new one; otherwise an edit could change one
  // copy and leave the other stale.
  EXPECT_FALSE(stored.contains("Name"));

  // An edit by a client that does not know futureKey sends it back as loaded.
  stored["minQuantity"] = 20;
  ASSERT_EQ(put(client, path, stored).status, 200);
  auto after = client.get(path).json();
  EXPECT_EQ(after["futureKey"], json({{"nested", true}}));
  EXPECT_EQ(after["minQuantity"], 20);
}

// The field check reads "3,8" as 3.8 but does not convert it, so the comma is still there on
// reading. Code that computes with a stored document must expect numbers and numeric text alike.
TEST(ReferenceCollections, NumericTextIsAcceptedAndStoredAsSent) {
  TestServer server;
  auto client = server.logged_in_client();
  auto id = create(client, "/api/Clients",
                   {{"name", "ПП «Код»"}, {"clientCode", "123"}, {"managerId", nullptr}});
  EXPECT_EQ(client.get(at("/api/Clients", id)).json()["clientCode"], "123");
  id = create(client, "/api/Aniloxes", {{"lineature", "400"}, {"volume", "3,8"}, {"quantity", 2}});
  EXPECT_EQ(client.get(at("/api/Aniloxes", id)).json()["volume"], "3,8");
}

// Only the first failing field is reported, so a row fills in whatever would be refused ahead of
// the field it is about. The working die carries name, z, lengthRepeat and heightFormat, which
// leaves the material width to be refused. Manager 999 is a well-formed id and is refused because
// no such employee exists.
TEST(ReferenceCollections, InvalidRecordsAreRefusedWithTheirReason) {
  TestServer server;
  auto client = server.logged_in_client();
  struct Case {
    const char* path;
    json body;
    const char* text;
  } cases[] = {
      {"/api/Clients", {{"clientCode", 5}}, "Вкажіть назву компанії"},
      {"/api/Clients", {{"name", "  "}}, "Вкажіть назву компанії"},
      {"/api/Clients", {{"name", "А"}, {"clientCode", "12a"}}, "Код клієнта має бути цілим числом"},
      {"/api/Clients",
       {{"name", "А"}, {"managerId", 999}},
       "Відповідального менеджера не знайдено серед співробітників"},
      {"/api/Materials", {{"category", "Фарба"}}, "Вкажіть назву матеріалу"},
      {"/api/Materials", {{"name", "UV Cyan"}, {"category", ""}}, "Вкажіть категорію матеріалу"},
      {"/api/Materials",
       {{"name", "UV Cyan"}, {"category", "Фарба"}, {"originalPrice", "дорого"}},
       "Ціна має бути числом"},
      {"/api/Materials",
       {{"name", "UV Cyan"}, {"category", "Фарба"}, {"currency", "GBP"}},
       "Валюта має бути UAH, USD або EUR"},
      {"/api/Aniloxes",
       {{"lineature", "багато"}, {"volume", 4.5}, {"quantity", 1}},
       "Лініатура має бути цілим числом"},
      {"/api/Aniloxes",
       {{"lineature", 360}, {"volume", "x"}, {"quantity", 1}},
       "Об'єм має бути числом"},
      {"/api/Employees", {{"hourlyRate", 100}}, "Вкажіть ПІБ співробітника"},
      {"/api/Employees",
       {{"name", "Іван"}, {"hourlyRate", "сто"}},
       "Погодинна ставка має бути числом"},
      {"/api/Employees",
       {{"name", "Іван"}, {"hourlyRate", ""}},
       "Погодинна ставка має бути числом"},
      {"/api/MachineProfiles", {{"maxColors", 8}}, "Вкажіть назву обладнання"},
      {"/api/MachineProfiles",
       {{"machineName", "M"}, {"useManualEuroRate", "так"}},
       "Ознака ручного курсу має бути true або false"},
      {"/api/WorkingDies",
       {{"name", "d"}, {"z", 88}, {"lengthRepeat", 90}, {"heightFormat", 60}},
       "Ширина матеріалу має бути числом"},
      {"/api/Raports",
       {{"z", "вісімдесят"}},
       "Кількість зубів (z) має бути цілим числом більше нуля"},
      {"/api/Raports", {{"z", -88}}, "Кількість зубів (z) має бути цілим числом більше нуля"},
      {"/api/Raports", {{"z", 0}}, "Кількість зубів (z) має бути цілим числом більше нуля"},
  };
  for (const auto& c : cases) {
    auto answer = client.post(c.path, c.body);
    EXPECT_EQ(answer.status, 400) << c.path << " " << c.body.dump();
    EXPECT_EQ(answer.body, c.text) << c.path << " " << c.body.dump();
  }
  // Machine profiles cannot join this list: profile 1 is there from the start, so theirs is never
  // empty.
  for (const char* path : {"/api/Clients", "/api/Materials", "/api/Aniloxes", "/api/Employees"}) {
    EXPECT_EQ(client.get(path).json(), json::array()) << path << ": nothing stored";
  }

  // A refused edit leaves the stored record as it was.
  auto id = create(client, "/api/Employees", employee("Петренко Петро"));
  auto bad = employee("Петренко Петро");
  bad["hourlyRate"] = "багато";
  EXPECT_EQ(put(client, at("/api/Employees", id), bad).status, 400);
  EXPECT_EQ(client.get(at("/api/Employees", id)).json()["hourlyRate"], 200);
}

// An id that is not a number is answered like an unknown one, with 404, while a body that names a
// different record than the path is a 400.
TEST(ReferenceCollections, UnknownIdsAndMismatchedBodies) {
  TestServer server;
  auto client = server.logged_in_client();
  auto id = create(client, "/api/Aniloxes", {{"lineature", 360}, {"volume", 4.5}, {"quantity", 1}});
  const json anilox = {{"lineature", 360}, {"volume", 4.5}, {"quantity", 1}};
  // The requests are sent while this table is being initialised, in row order, because a braced
  // list is evaluated left to right; the loop below only checks the answers. All of them are
  // refusals, so no row changes what a later row meets.
  struct Case {
    const char* name;
    Answer answer;
    int status;
    const char* text;
  } cases[] = {
      {"read unknown", client.get("/api/Aniloxes/999"), 404, "Запис не знайдено"},
      {"replace unknown", put(client, "/api/Aniloxes/999", anilox), 404, "Запис не знайдено"},
      {"delete unknown", del(client, "/api/Aniloxes/999"), 404, "Запис не знайдено"},
      {"id not a number", client.get("/api/Aniloxes/abc"), 404, "Запис не знайдено"},
      {"body of another record", put(client, at("/api/Aniloxes", id), with(anilox, "id", id + 1)),
       400, "Ідентифікатор у тілі запиту не збігається з адресою запису"},
      {"body not json", client.send("POST", "/api/Aniloxes", "{lineature", {}), 400,
       "Некоректний JSON у тілі запиту"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.status, c.status) << c.name;
    EXPECT_EQ(c.answer.body, c.text) << c.name;
  }
  // The same id in either spelling is the record's own.
  json same = anilox;
  same["Id"] = id;
  same["comment"] = "власний id";
  EXPECT_EQ(put(client, at("/api/Aniloxes", id), same).status, 200);
  EXPECT_EQ(client.get(at("/api/Aniloxes", id)).json()["comment"], "власний id");
}

TEST(ReferenceCollections, ClientListsNameTheirManager) {
  TestServer server;
  auto client = server.logged_in_client();
  auto manager = create(client, "/api/Employees", employee("Мельник Олена"));
  // This id hides the helper with() for the rest of the test.
  auto with = create(client, "/api/Clients", {{"name", "А"}, {"managerId", manager}});
  create(client, "/api/Clients", {{"name", "Б"}, {"managerId", nullptr}});
  auto list = client.get("/api/Clients").json();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["managerName"], "Мельник Олена");
  // Without a manager the name is empty text, not null or a missing key, so a caller can read it
  // as a string.
  EXPECT_EQ(list[1]["managerName"], "");

  // managerName is never stored: a stale one sent back is replaced by the
  // employee's current name.
  auto row = list[0];
  row["managerName"] = "Хтось інший";
  ASSERT_EQ(put(client, at("/api/Clients", with), row).status, 200);
  auto renamed = employee("Мельник-Коваль Олена");
  ASSERT_EQ(put(client, at("/api/Employees", manager), renamed).status, 200);
  // The client is not saved again after the employee is renamed, so this holds only if the list
  // takes the name from the employee's current record.
  EXPECT_EQ(client.get("/api/Clients").json()[0]["managerName"], "Мельник-Коваль Олена");
}

// Follows the count in the refusal down to zero: 2 clients, then 1 after the first is given to
// another manager, then none, when the delete goes through. Both texts are compared in full
// because the Ukrainian noun changes with the number, "2 клієнтів" but "1 клієнта".
TEST(ReferenceRules, EmployeeWhoManagesClientsIsKept) {
  TestServer server;
  auto client = server.logged_in_client();
  auto manager = create(client, "/api/Employees", employee("Ткаченко Ірина"));
  auto other = create(client, "/api/Employees", employee("Кравчук Дмитро"));
  std::vector<std::int64_t> managed;
  for (const char* name : {"А", "Б"}) {
    managed.push_back(create(client, "/api/Clients", {{"name", name}, {"managerId", manager}}));
  }
  auto refused = del(client, at("/api/Employees", manager));
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body,
            "Співробітник є менеджером 2 клієнтів. Спочатку призначте їм іншого менеджера.");
  EXPECT_EQ(client.get(at("/api/Employees", manager)).status, 200);

  // PUT replaces the whole record, so the required name is sent along with the new manager.
  ASSERT_EQ(
      put(client, at("/api/Clients", managed[0]), {{"name", "А"}, {"managerId", other}}).status,
      200);
  EXPECT_EQ(del(client, at("/api/Employees", manager)).body,
            "Співробітник є менеджером 1 клієнта. Спочатку призначте їм іншого менеджера.");
  // A client saved without a manager releases the employee.
  ASSERT_EQ(
      put(client, at("/api/Clients", managed[1]), {{"name", "Б"}, {"managerId", nullptr}}).status,
      200);
  EXPECT_EQ(del(client, at("/api/Employees", manager)).status, 204);
  // The client moved earlier still points at its new manager after the old one is deleted.
  EXPECT_EQ(client.get(at("/api/Clients", managed[0])).json()["managerId"], other);
}

// Stands in for the warehouse: a table whose rows point at materials.
Family stock_rows_family() {
  // Only a table is needed, so install and seed are left unset and the test inserts its row
  // directly. The foreign key has no cascade: a row here has to block the delete of its material,
  // not vanish with it.
  Family f;
  f.name = "test_stock_rows";
  f.migrations = {{1,
                   "CREATE TABLE test_stock_rows (id INTEGER PRIMARY KEY,"
                   " material_id INTEGER NOT NULL REFERENCES materials (id))"}};
  return f;
}

// Three materials separate the two reasons for a refusal: one has a balance, one has no balance
// but a row pointing at it, and one has neither. The last must be deletable, which shows that the
// rules do not simply hold on to every material.
TEST(ReferenceRules, MaterialThatStockRefersToIsKept) {
  TestServer server({}, {stock_rows_family()});
  auto client = server.logged_in_client();
  json base = {{"name", "PE Білий"}, {"category", "Самоклейка"}};
  // Stock comes from the warehouse's history, not from a figure in the card.
  auto in_stock = create(client, "/api/Materials", with(base, "quantity", 0));
  // The card says 0 while this receipt brings in 120.5, so a delete rule that read the card would
  // let the material go.
  auto receipt = client.post(
      "/api/Stock/operation",
      {{"MaterialId", in_stock}, {"OperationType", "IN"}, {"Quantity", 120.5}, {"Price", 10}});
  ASSERT_EQ(receipt.status, 201) << receipt.body;
  auto with_history = create(client, "/api/Materials", base);
  auto unused = create(client, "/api/Materials", with(base, "quantity", 0));
  // Written past the routes so that the material gains a reference but no stock. With a balance as
  // well, the first refusal could hide the second.
  server.app().store().write([&](store::Tx& tx) {
    tx.run("INSERT INTO test_stock_rows (material_id) VALUES (?)", with_history);
  });

  auto balance = del(client, at("/api/Materials", in_stock));
  EXPECT_EQ(balance.status, 409);
  EXPECT_EQ(balance.body, "Матеріал має залишок на складі і не може бути видалений");
  auto history = del(client, at("/api/Materials", with_history));
  EXPECT_EQ(history.status, 409);
  EXPECT_EQ(history.body, "На матеріал посилаються складські записи; його не можна видалити");
  EXPECT_EQ(client.get(at("/api/Materials", with_history)).status, 200);
  EXPECT_EQ(del(client, at("/api/Materials", unused)).status, 204);
}

// A migration inserts profile 1, so the test can read it without creating anything. The loaded
// document is changed in two keys and sent back whole, as PUT expects.
TEST(ReferenceRules, ProfileOneHoldsTheFinancialConstants) {
  TestServer server;
  auto client = server.logged_in_client();
  // A fresh plant can read and save its constants before it adds a machine.
  auto profile = client.get("/api/MachineProfiles/1");
  ASSERT_EQ(profile.status, 200);
  auto constants = profile.json();
  EXPECT_EQ(constants["category"], "Друкарське обладнання");
  EXPECT_EQ(constants["useManualEuroRate"], false);
  constants["euroRate"] = 43.5;
  constants["useManualEuroRate"] = true;
  ASSERT_EQ(put(client, "/api/MachineProfiles/1", constants).status, 200);
  EXPECT_EQ(client.get("/api/MachineProfiles/1").json()["euroRate"], 43.5);

  auto refused = del(client, "/api/MachineProfiles/1");
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.body, "Профіль 1 містить фінансові константи і не може бути видалений");
  // A second profile can be deleted, so the refusal above belongs to id 1 and not to the
  // collection.
  auto other = create(client, "/api/MachineProfiles",
                      reference::new_machine_profile("Orthotec", "Пост-обробка"));
  EXPECT_EQ(del(client, at("/api/MachineProfiles", other)).status, 204);
}

// The list shows HAS_IMAGE in place of a drawing, and reading the single record returns the
// drawing itself. On a PUT the same key therefore has several meanings: HAS_IMAGE keeps what is
// stored, empty text removes it, and other text is checked as a new drawing.
TEST(ReferenceDies, DrawingsTravelOnlyWithTheSingleRecord) {
  TestServer server;
  auto client = server.logged_in_client();
  // Larger than the server's default body limit, as a scanned drawing is:
  // "%PDF-1.4" and then zero bytes.
  std::string drawing = "JVBERi0xLjQK" + std::string(1500000, 'A');
  json die = samples()[6].record;
  // The text has 12 + 1500000 characters, a multiple of four, so it is well-formed Base64 without
  // padding. A different length for the filler has to keep that.
  die["imageBase64"] = drawing;
  auto id = create(client, "/api/WorkingDies", die);
  // create() can return 0 after a refusal, for instance of a body over the size limit. Stopping
  // here keeps the checks below from failing one after another for the same cause.
  ASSERT_NE(id, 0);
  auto path = at("/api/WorkingDies", id);
  // A second die without a drawing, so the list has to tell the two apart.
  create(client, "/api/WorkingDies", samples()[6].record);

  auto list = client.get("/api/WorkingDies").json();
  EXPECT_EQ(list[0]["imageBase64"], "HAS_IMAGE");
  EXPECT_EQ(list[1]["imageBase64"], "");
  EXPECT_EQ(client.get(path).json()["imageBase64"], drawing);

  // An edit that started from a list row sends the stand-in back: the
  // drawing stays.
  auto row = list[0];
  row["orderName"] = "26-0042";
  ASSERT_EQ(put(client, path, row).status, 200);
  EXPECT_EQ(client.get(path).json()["imageBase64"], drawing);
  EXPECT_EQ(client.get(path).json()["orderName"], "26-0042");

  // Removing the drawing in the form empties it.
  row["imageBase64"] = "";
  ASSERT_EQ(put(client, path, row).status, 200);
  EXPECT_EQ(client.get(path).json()["imageBase64"], "");
  EXPECT_EQ(client.get("/api/WorkingDies").json()[0]["imageBase64"], "");
}

// Tells two refusals apart, data of a type that is not accepted and data that is not Base64, and
// shows that neither a POST nor a PUT leaves anything of them behind.
TEST(ReferenceDies, DrawingsThatAreNotDocumentsAreRefusedAndNothingIsStored) {
  TestServer server;
  auto client = server.logged_in_client();
  json die = samples()[6].record;
  die["imageBase64"] = "data:text/html;base64,PHNjcmlwdD5hbGVydCgxKTwvc2NyaXB0Pg==";
  auto refused = client.post("/api/WorkingDies", die);
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.body, "Креслення має бути файлом PDF або зображенням (PNG, JPEG, GIF, WebP)");
  EXPECT_TRUE(client.get("/api/WorkingDies").json().empty());

  // die still holds the refused HTML value, so the drawing is replaced in a copy to get a record
  // that can be stored.
  auto id = create(client, "/api/WorkingDies", with(die, "imageBase64", "JVBERi0xLjQK"));
  // Begins like the accepted drawing, but "!" is not a Base64 character, so this must bring the
  // second refusal and not the one about file types.
  die["imageBase64"] = "JVBERi0x!!";
  auto edit = put(client, at("/api/WorkingDies", id), die);
  EXPECT_EQ(edit.status, 400);
  EXPECT_EQ(edit.body, "Креслення пошкоджене: дані не є коректним Base64");
  EXPECT_EQ(client.get(at("/api/WorkingDies", id)).json()["imageBase64"], "JVBERi0xLjQK");
}

// Looks at the seeded dies as a client would: the list first, then one read for each row marked
// HAS_IMAGE.
TEST(ReferenceDies, DemoPlantHasDiesOnHandWithDrawingsAndProposals) {
  TestServer server([](Settings& s) {
    s.demo = true;
    s.demo_password = "demo-password";
  });
  auto client = server.logged_in_client();
  auto working = client.get("/api/WorkingDies").json();
  auto calculated = client.get("/api/CalculatedDies").json();
  EXPECT_GE(working.size(), 40u);
  EXPECT_EQ(calculated.size(), 10u);
  std::size_t drawn = 0, list_bytes = client.get("/api/WorkingDies").body.size();
  for (const auto& d : working) {
    if (d["imageBase64"] != "HAS_IMAGE") continue;
    ++drawn;
    auto one = client.get(at("/api/WorkingDies", d["id"].get<std::int64_t>())).json();
    // rfind from position 0 can match only at the start, so a result of 0 means the text begins
    // with JVBERi, as a PDF in Base64 does.
    EXPECT_EQ(one["imageBase64"].get<std::string>().rfind("JVBERi", 0), 0u) << d.dump();
  }
  EXPECT_GE(drawn, 10u);
  // The limit covers the plain fields too: at the minimum of 40 dies it leaves 500 bytes a row, so
  // many more demo dies could exceed it with no drawing in the list.
  EXPECT_LT(list_bytes, 20000u) << "the list carries no drawings";
  for (const auto& d : calculated) {
    double gap = d["gapRepeat"].get<double>();
    // The gap is the pitch around the cylinder less the label's length, with 3.175 of
    // circumference for each tooth. For 80 teeth, 5 labels and a length of 48, the pitch is 254 /
    // 5 = 50.8 and the gap 2.8. The tolerance of 0.006 leaves room for a gap rounded to two
    // decimals, which is off by up to 0.005.
    EXPECT_NEAR(
        d["z"].get<int>() * 3.175 / d["labelsAround"].get<int>() - d["lengthRepeat"].get<double>(),
        gap, 0.006)
        << d.dump();
  }
}

// A repeat sent without a length gets it from the teeth: 88 × 3.175 = 279.4. A length that is sent
// is kept even when it differs: 96 teeth would give 304.8, but 305 stays.
TEST(ReferenceCollections, RepeatLengthFollowsTheTeeth) {
  TestServer server;
  auto client = server.logged_in_client();
  auto id = create(client, "/api/Raports", {{"z", 88}});
  EXPECT_DOUBLE_EQ(client.get(at("/api/Raports", id)).json()["repeatLength"].get<double>(), 279.4);
  id = create(client, "/api/Raports", {{"z", 96}, {"repeatLength", 305}});
  EXPECT_EQ(client.get(at("/api/Raports", id)).json()["repeatLength"], 305);
}

// The session is asked for before anything else is decided: record 1 is absent from most
// collections of a fresh server, and the answer is still 401, not 404.
TEST(ReferenceCollections, EveryRouteNeedsASession) {
  TestServer server;
  auto anonymous = server.client();
  for (const auto& s : samples()) {
    std::string one = std::string(s.path) + "/1";
    // All five requests, the delete included, are sent before the first answer is checked.
    for (const auto& answer :
         {anonymous.get(s.path), anonymous.get(one), anonymous.post(s.path, s.record),
          put(anonymous, one, s.record), del(anonymous, one)}) {
      EXPECT_EQ(answer.status, 401) << s.path;
    }
  }
  // The anonymous PUT and DELETE were aimed at this profile as well. Reading it with a session
  // also shows that the path works, so its 401 came from the missing login.
  EXPECT_EQ(server.logged_in_client().get("/api/MachineProfiles/1").status, 200)
      << "profile 1 is still there";
}

// Numbers of rows are mostly lower bounds, so demo rows can be added freely. The machine and
// material categories are exact sets and the positions must number seven, so a new one of these
// has to be entered here as well.
TEST(ReferenceSeed, DemoPlantHasItsReferenceData) {
  TestServer server([](Settings& s) {
    s.demo = true;
    s.demo_password = "demo-password";
  });
  auto client = server.logged_in_client();

  auto profile = client.get("/api/MachineProfiles/1").json();
  EXPECT_EQ(profile["category"], "Друкарське обладнання");
  EXPECT_EQ(profile["euroRate"], 43.5);
  EXPECT_EQ(profile["useManualEuroRate"], false);
  EXPECT_EQ(profile["clichePriceCm2"], 0.15);
  EXPECT_EQ(profile["electricityPriceKwh"], 7.2);
  // A set drops repeats and ignores order, so several machines of one category count once and the
  // list order does not matter.
  std::set<std::string> machine_kinds;
  for (const auto& m : client.get("/api/MachineProfiles").json())
    machine_kinds.insert(m["category"]);
  EXPECT_EQ(machine_kinds,
            (std::set<std::string>{"Друкарське обладнання", "Пост-обробка", "Порізка"}));

  auto materials = client.get("/api/Materials").json();
  std::set<std::string> names, categories;
  for (const auto& m : materials) {
    names.insert(m["name"]);
    categories.insert(m["category"]);
  }
  EXPECT_TRUE(names.count("Напівглянець Premium / 0.205"));
  EXPECT_TRUE(names.count("Напівглянець Premium / 0.330"));
  // Films are catalogued in micrometres and priced per kilogram.
  int films = 0;
  for (const auto& m : materials) {
    std::string category = m["category"];
    if (category != "BOPP" && category != "BOPET") continue;
    ++films;
    EXPECT_EQ(m["unit"], "кг") << m["name"];
    // The same film in millimetres would be a small fraction, 20 micrometres being 0.02, so a
    // figure of at least 1 shows which unit was used.
    EXPECT_GE(m["thickness"].get<double>(), 1) << m["name"];
  }
  EXPECT_GE(films, 4);
  EXPECT_EQ(categories, (std::set<std::string>{"Фарба", "Самоклейка", "Клей", "BOPET", "BOPP",
                                               "Фольга для тиснення"}));
  int pantone = 0;
  // The comparison adds 1 for a name that starts with "Pantone " and 0 otherwise; names is a set,
  // so equal names count once.
  for (const auto& n : names) pantone += n.rfind("Pantone ", 0) == 0;
  EXPECT_GE(pantone, 3);

  for (const auto& r : client.get("/api/Raports").json()) {
    // The tolerance covers binary rounding only, so a length rounded to two decimals fails: 89
    // teeth give 282.575, and 282.58 would be off by 0.005.
    EXPECT_NEAR(r["repeatLength"].get<double>(), r["z"].get<int>() * 3.175, 1e-9) << r.dump();
  }
  EXPECT_GE(client.get("/api/Aniloxes").json().size(), 5u);

  std::set<std::string> positions;
  for (const auto& e : client.get("/api/Employees").json()) positions.insert(e["position"]);
  EXPECT_EQ(positions.size(), 7u);
  int managed = 0;
  for (const auto& c : client.get("/api/Clients").json()) {
    // The route also accepts a code sent as text, such as "123", and keeps it so; the demo clients
    // must hold real integers.
    EXPECT_TRUE(c["clientCode"].is_number_integer()) << c.dump();
    // get<std::string>() throws on anything but text, so this also requires managerName to be a
    // string in rows without a manager.
    managed += !c["managerName"].get<std::string>().empty();
  }
  EXPECT_GE(managed, 5);
  EXPECT_FALSE(client.get("/api/WorkingDies").json().empty());
  EXPECT_FALSE(client.get("/api/CalculatedDies").json().empty());
}

}  // namespace
}  // namespace tevaro
