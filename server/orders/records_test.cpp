// Mockups, drafts, repeat orders and templates, the plant's clock and the
// demo plant, through HTTP.
#include <sodium.h>

#include <set>

#include "server/orders/plant_time.hpp"
#include "server/orders/test_fixture.hpp"

namespace tevaro::orders::test {
namespace {

// sodium's length counts the terminating zero byte, so the string is made that long for the
// encoder and then cut by one.
std::string base64(const std::string& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// The length 16 is given because the text contains zero bytes, at which a plain C string would
// end. Only the start is that of a PNG; the 40 letters after it are filler, so acceptance rests on
// the leading bytes.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(40, 'x');

TEST(Mockup, OnlyImagesAndPdfByTheirBytesUpToTenMebibytes) {
  Plant p;
  std::int64_t id = p.create(order_body("Клієнт", "Макет"))["id"];
  std::string path = order_path(id, "mockup");
  // The order exists, so this 404 speaks of the mockup alone.
  EXPECT_EQ(p.c.get(path).status, 404) << "none yet";

  struct Case {
    const char* why;
    json body;
    int status;
  };
  // One byte over the limit, 10485761 in all, and starting like a JPEG, so that the size and not
  // the kind is what gets it refused.
  std::string big(10 * 1024 * 1024 + 1, '\0');
  big.replace(0, 3, "\xff\xd8\xff");
  // The order of the cases matters. All are posted to the same order, and the PDF is the last one
  // accepted, so the refusals after it must leave it stored. The "PDF:" mark has to agree with the
  // bytes: a PNG sent under it gets 415.
  const Case cases[] = {
      {"PNG as ImageBase64", {{"ImageBase64", base64(kPng)}}, 200},
      {"JPEG as imageBase64",
       {{"imageBase64", base64("\xff\xd8\xff\xe0" + std::string(20, 'j'))}},
       200},
      {"WebP as mockupBase64",
       {{"mockupBase64", base64(std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + std::string(9, 'w'))}},
       200},
      {"PDF marked", {{"ImageBase64", "PDF:" + base64("%PDF-1.7\n%...")}}, 200},
      {"GIF", {{"ImageBase64", base64("GIF89a" + std::string(20, 'g'))}}, 415},
      {"HTML", {{"ImageBase64", base64("<html><script>alert(1)</script>")}}, 415},
      {"PNG marked as PDF", {{"ImageBase64", "PDF:" + base64(kPng)}}, 415},
      {"not Base64", {{"ImageBase64", "це не base64!"}}, 400},
      {"empty", {{"ImageBase64", ""}}, 400},
      {"over 10 MiB", {{"ImageBase64", base64(big)}}, 413},
  };
  for (const Case& c : cases) {
    auto a = p.c.post(path, c.body);
    EXPECT_EQ(a.status, c.status) << c.why << ": " << a.body.substr(0, 200);
  }
  // The last accepted one is stored: the PDF, in the exchange form.
  auto stored = p.c.get(path);
  ASSERT_EQ(stored.status, 200);
  EXPECT_EQ(stored.json()["imageBase64"], "PDF:" + base64("%PDF-1.7\n%..."));
  EXPECT_FALSE(p.get(id).contains("imageBase64")) << "kept apart from the record";

  // A second upload replaces the first: the answer is now the PNG, without the "PDF:" mark.
  ASSERT_EQ(p.c.post(path, {{"ImageBase64", base64(kPng)}}).status, 200);
  EXPECT_EQ(p.c.get(path).json()["imageBase64"], base64(kPng));
  EXPECT_EQ(p.c.send("DELETE", order_path(id)).status, 204);
  EXPECT_EQ(p.c.get(path).status, 404) << "deleted with its order";
  // The image itself is acceptable, so the 404 comes from the missing order.
  EXPECT_EQ(p.c.post(order_path(9999, "mockup"), {{"ImageBase64", base64(kPng)}}).status, 404);
}

// A draft keeps its calculation as text in jsonData. The list leaves that text out, and only the
// request for a single draft returns it, exactly as it was sent.
TEST(Drafts, SavedListedWithoutSnapshotAndDeleted) {
  Plant p;
  // The keys are sent in upper-case form and read back in lower-case form. CreationDate is sent on
  // purpose, to show that the client's value is not taken.
  auto a = p.c.post("/api/ColdCalculations", {{"ClientName", "ТОВ «Зоря»"},
                                              {"OrderName", "Йогурт"},
                                              {"FormatName", "95x55 (Z-3)"},
                                              {"Quantity", 12000},
                                              {"FinalPrice", 0},
                                              {"JsonData", R"({"quantity":12000})"},
                                              {"CreationDate", "1999-01-01"}});
  ASSERT_EQ(a.status, 201) << a.body;
  std::int64_t id = a.json()["id"];
  EXPECT_NE(a.json()["creationDate"], "1999-01-01") << "set by the server";
  auto list = p.c.get("/api/ColdCalculations").json();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].contains("jsonData"));
  EXPECT_EQ(list[0]["clientName"], "ТОВ «Зоря»");
  EXPECT_EQ(p.c.get("/api/ColdCalculations/" + std::to_string(id)).json()["jsonData"],
            R"({"quantity":12000})");
  EXPECT_EQ(p.c.post("/api/ColdCalculations", {{"quantity", "багато"}}).status, 400);
  EXPECT_EQ(p.c.send("DELETE", "/api/ColdCalculations/" + std::to_string(id)).status, 204);
  // The second delete of the same draft finds nothing and says so with 404.
  EXPECT_EQ(p.c.send("DELETE", "/api/ColdCalculations/" + std::to_string(id)).status, 404);
}

// Stores a record for a launched order, for a template and for the base of a split order. Each
// must land in the history or among the templates according to the order its number belongs to,
// since the three posts differ only in the number.
TEST(RepeatOrders, HistoryAndTemplatesByTheirOrder) {
  Plant p;
  json launched = p.create(order_body("Клієнт", "Соус"));
  // Puts a mounting number on the order itself, to be compared later with the false one sent in
  // the record.
  ASSERT_EQ(put(p.c, order_path(launched["id"], "prepress?mounting=M-7")).status, 200);
  json tmpl_body = order_body("Клієнт", "Соус");
  tmpl_body["orderStatus"] = "Шаблон";
  json tmpl = p.create(tmpl_body);
  // Neither "x" nor the client of these orders is registered, so they share code 0: the launched
  // order has 0-1, the template 0-2, the base is 0-3 and the split part 0-3/2.
  auto base = p.c.get("/api/CalculatedOrders/generate-number?clientName=x").json()["orderNumber"];
  json split = order_body("Клієнт", "Крем");
  split["orderNumber"] = base.get<std::string>() + "/2";
  p.create(split);

  // No order bears the bare base number, only its "/2" part, yet the record for the base must be
  // accepted.
  for (const json& number : {launched["orderNumber"], tmpl["orderNumber"], base}) {
    auto a = p.c.post("/api/RepeatOrders", {{"OrderNumber", number},
                                            {"ClientName", "Клієнт"},
                                            {"OrderName", "Соус"},
                                            {"JsonData", "{}"},
                                            {"MountingNumbers", "підроблено"}});
    ASSERT_EQ(a.status, 201) << a.body;
  }
  auto history = p.c.get("/api/RepeatOrders").json();
  auto templates = p.c.get("/api/RepeatOrders/templates").json();
  ASSERT_EQ(history.size(), 2u);
  ASSERT_EQ(templates.size(), 1u);
  EXPECT_EQ(templates[0]["orderNumber"], tmpl["orderNumber"]);
  // Collected into a set because the test does not depend on the order in which the history is
  // listed.
  std::set<std::string> numbers;
  for (const auto& r : history) numbers.insert(r["orderNumber"].get<std::string>());
  EXPECT_TRUE(numbers.count(launched["orderNumber"].get<std::string>()));
  EXPECT_TRUE(numbers.count(base.get<std::string>())) << "a split's record carries the base";
  for (const auto& r : history)
    if (r["orderNumber"] == launched["orderNumber"]) {
      // The value comes from the order, not from the MountingNumbers text sent with the record.
      EXPECT_EQ(r["mountingNumbers"], "M-7");
    }
  std::int64_t tid = templates[0]["id"];
  EXPECT_EQ(p.c.send("DELETE", "/api/RepeatOrders/" + std::to_string(tid)).status, 204);
  EXPECT_EQ(p.c.get("/api/RepeatOrders/templates").json().size(), 0u);
}

// Needs the system's zone files; without them the ASSERT stops the test and prints the loader's
// error.
TEST(PlantTime, KyivCalendarAndOffsetsAcrossDaylightSaving) {
  auto kyiv = PlantTime::load("Europe/Kyiv");
  ASSERT_TRUE(kyiv) << kyiv.error();
  struct Case {
    std::int64_t utc;
    const char* iso;
    const char* day;
  };
  // The first two instants are an hour apart, 21:30 and 22:30 UTC, and fall on different plant
  // days because winter adds two hours. The last two lie in 2040, one in summer and one in winter,
  // so both offsets of the zone's yearly rule are tried.
  const Case cases[] = {
      {1797802200, "2026-12-20T23:30:00+02:00", "2026-12-20"},  // 21:30 UTC, winter
      {1797805800, "2026-12-21T00:30:00+02:00", "2026-12-21"},  // after plant midnight
      {1782862200, "2026-07-01T02:30:00+03:00", "2026-07-01"},  // summer, still 30 June in UTC
      {2224713600, "2040-07-01T03:00:00+03:00", "2040-07-01"},  // past the listed transitions
      {2240438400, "2040-12-30T02:00:00+02:00", "2040-12-30"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kyiv->iso_at(c.utc), c.iso) << c.utc;
    EXPECT_EQ(kyiv->day_at(c.utc).iso(), c.day) << c.utc;
  }
  // Two different failures: the first name is refused for its characters before a file is opened,
  // the second is well formed but no zone file bears it.
  EXPECT_FALSE(PlantTime::load("../../etc/passwd"));
  EXPECT_FALSE(PlantTime::load("Europe/Atlantis"));
  EXPECT_EQ(PlantTime::utc().iso_at(0), "1970-01-01T00:00:00+00:00");
}

// Starts a server with demo data and checks that each list and production view has something to
// show.
TEST(DemoPlant, OrdersAlongTheWholeRoad) {
  TestServer server([](Settings& s) {
    s.demo = true;
    s.demo_password = "demo-password";
  });
  Client c = server.logged_in_client();
  auto orders = c.get("/api/CalculatedOrders").json();
  ASSERT_TRUE(orders.is_array());
  EXPECT_GE(orders.size(), 55u);
  std::set<std::string> statuses, runs, numbers;
  int splits = 0;
  for (const auto& o : orders) {
    statuses.insert(o["orderStatus"].get<std::string>());
    runs.insert(o["runType"].get<std::string>());
    numbers.insert(o["orderNumber"].get<std::string>());
    // Counts a split order once, by its "/1" part; counting both parts would double it.
    if (o["orderNumber"].get<std::string>().ends_with("/1")) ++splits;
    EXPECT_FALSE(o["orderDetailsText"].get<std::string>().empty());
    EXPECT_TRUE(o["orderDate"].is_string()) << o["orderNumber"];
  }
  // The set drops repeats, so 18 means that many different statuses occur among the seeded orders.
  EXPECT_EQ(statuses.size(), 18u) << "every status";
  EXPECT_EQ(runs, (std::set<std::string>{"Новий", "З виправленням", "Повтор"}));
  // A number used twice would make the set smaller than the list.
  EXPECT_EQ(numbers.size(), orders.size()) << "numbers are unique";
  EXPECT_GE(splits, 2);
  EXPECT_FALSE(c.get("/api/CalculatedOrders/production/printing").json().empty());
  EXPECT_FALSE(c.get("/api/CalculatedOrders/production/slitting").json().empty());
  EXPECT_FALSE(c.get("/api/RepeatOrders/templates").json().empty());
  EXPECT_FALSE(c.get("/api/RepeatOrders").json().empty());
  EXPECT_FALSE(c.get("/api/ColdCalculations").json().empty());
  EXPECT_FALSE(c.get("/api/CalculatedOrders/reserved-materials").json().empty());
  // Reading the first job relies on the printing list not being empty, which was checked above.
  auto job = c.get("/api/CalculatedOrders/production/printing").json()[0];
  auto mockup = c.get("/api/CalculatedOrders/" + std::to_string(job["id"].get<int>()) + "/mockup");
  ASSERT_EQ(mockup.status, 200);
  // This is how the PNG signature looks in Base64, so the stored mockup is an image and not a
  // marked PDF.
  EXPECT_TRUE(mockup.json()["imageBase64"].get<std::string>().starts_with("iVBORw0KGgo"));
  // The seeded counters go on: the next order of a demo client gets a fresh number.
  auto next = c.post("/api/CalculatedOrders", order_body("ТОВ «Агро-Смак»", "Нове"));
  ASSERT_EQ(next.status, 201);
  // The new number must be none of the seeded ones, which would fail if the seeding stored orders
  // without moving the client's count on.
  EXPECT_FALSE(numbers.count(next.json()["orderNumber"].get<std::string>()));
}

}  // namespace
}  // namespace tevaro::orders::test
