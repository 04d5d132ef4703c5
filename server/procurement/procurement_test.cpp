// Purchase requests through HTTP: raised by reservations, covered from stock,
// found by the deficit scan, covered by substitutes from wider rolls.
#include <gtest/gtest.h>

#include "server/orders/test_fixture.hpp"
#include "server/stock/reservations.hpp"
#include "server/stock/test_plant.hpp"

namespace tevaro::procurement {
namespace {

using namespace stock::testing;
using orders::test::order_path;
using orders::test::put;

// "Отримано", "Нова", ... as a query value.
std::string encoded(const std::string& text) {
  // Percent-encodes each byte that is not an ASCII letter or digit. A Cyrillic letter is two bytes
  // in UTF-8 and so becomes two %XX groups.
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: a negative value is not allowed in std::isalnum and would index
  // outside hex below.
  for (unsigned char ch : text) {
    if (std::isalnum(ch)) {
      out += static_cast<char>(ch);
    } else {
      out += '%';
      // The high half of the byte comes first: a space, 0x20, gives "%20".
      out += hex[ch >> 4];
      out += hex[ch & 15];
    }
  }
  return out;
}

// A plant with one paper 0.33 m wide and no stock of it. The helpers work over HTTP, so the tests
// see what a client sees.
struct Buyer : orders::test::Plant {
  std::int64_t paper = 0;

  Buyer() { paper = new_material(c, "Напівглянець / 0.330", 0.33); }

  // Sends an order with a single material. With the forceUpdate query and the same name it updates
  // the order already there, which is why the expected status can be 200 instead of 201.
  std::int64_t order(const std::string& name, std::int64_t material, double quantity,
                     double metres = 0, const std::string& query = {}, int expected = 201) {
    json o = orders::test::order_body("ТОВ «Агро»", name);
    json entry = {{"materialId", material},
                  {"materialName", "Напівглянець / 0.330"},
                  {"calculatedQuantity", quantity}};
    // Without metres the field is left out altogether, so the entry does not count as web material
    // for substitution.
    if (metres > 0) entry["linearMeters"] = metres;
    // The materials travel as JSON text inside a JSON field, hence the dump; entry() in Rolls
    // undoes it.
    o["materialsJson"] = json::array({entry}).dump();
    // A reply without an id gives 0.
    return create(o, expected, query).value("id", std::int64_t{0});
  }
  json requests() { return c.get("/api/Procurement").json(); }
  // Keeps the order of the list endpoint, newest first, and includes closed requests, so a size of
  // 1 also proves that no older one was left behind.
  std::vector<json> requests_of(std::int64_t order_id) {
    std::vector<json> out;
    for (const json& r : requests())
      if (r["OrderId"] == order_id) out.push_back(r);
    return out;
  }
  // A missing key gives -1, which no expected count can equal.
  int post_count(const std::string& path, const char* key) {
    auto a = c.post(path, json::object());
    EXPECT_EQ(a.status, 200) << a.body;
    return a.json().value(key, -1);
  }
  int resolve() { return post_count("/api/Procurement/auto-resolve", "resolvedCount"); }
  int scan() { return post_count("/api/Procurement/predictive-scan", "CreatedRequests"); }
  double reserved(std::int64_t m) { return material(c, m)["reservedQuantity"].get<double>(); }
};

TEST(ProcurementRequests, ShortOrderRaisesOneRequestThatFollowsTheOrder) {
  Buyer b;
  auto& c = b.c;
  book(c, operation("IN", b.paper, 100, 12));
  auto id = b.order("Етикетка мед", b.paper, 412.5);
  auto raised = b.requests_of(id);
  ASSERT_EQ(raised.size(), 1u);
  const json& r = raised[0];
  EXPECT_EQ(r["Status"], "Нова");
  EXPECT_DOUBLE_EQ(r["RequiredQuantity"].get<double>(), 312.5) << "the part the stock lacks";
  EXPECT_EQ(r["Unit"], "м.кв");
  EXPECT_EQ(r["MaterialName"], "Напівглянець / 0.330");
  EXPECT_EQ(r["ClientName"], "ТОВ «Агро»");
  EXPECT_EQ(r["OrderName"], "Етикетка мед");
  EXPECT_EQ(r["OrderNumber"], b.get(id)["orderNumber"]);
  EXPECT_FALSE(r["CreatedAt"].get<std::string>().empty());

  // Sent again and forced: the open request is brought up to date, not doubled.
  b.order("Етикетка мед", b.paper, 500, 0, "?forceUpdate=true", 200);
  auto updated = b.requests_of(id);
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(updated[0]["Id"], r["Id"]);
  // 500 needed less 100 in stock. The order's own earlier reservation is not held against it.
  EXPECT_DOUBLE_EQ(updated[0]["RequiredQuantity"].get<double>(), 400);

  // A second order finds nothing free: it lacks its whole need.
  auto second = b.order("Етикетка сир", b.paper, 50);
  ASSERT_EQ(b.requests_of(second).size(), 1u);
  // Free stock is already 100 − 500 = −400, yet the request is for the order's own 50, not for the
  // 450 by which the material is now short.
  EXPECT_DOUBLE_EQ(b.requests_of(second)[0]["RequiredQuantity"].get<double>(), 50);
  // An order the stock covers raises nothing.
  book(c, operation("IN", b.paper, 1000, 12));
  // The balance is 1100 and 550 is reserved, so 550 is free for the 100 needed.
  EXPECT_TRUE(b.requests_of(b.order("Етикетка чай", b.paper, 100)).empty());

  // Releasing the reservation closes the order's open request.
  ASSERT_EQ(c.post(order_path(id, "cancel-reserve"), json::object()).status, 200);
  auto closed = b.requests_of(id);
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["Status"], "Скасовано");
  EXPECT_NE(closed[0]["Notes"].get<std::string>().find("Резерв"), std::string::npos);
  // The cancelled request no longer counts, though stock would cover it as well.
  EXPECT_EQ(b.resolve(), 1) << "only the second order's request is still open";
}

// An order whose need is met when it is sent again has its request closed as received, not
// cancelled, and the note names the stock as the source.
TEST(ProcurementRequests, ForcedOrderThatStockNowCoversClosesItsRequest) {
  Buyer b;
  auto id = b.order("Етикетка мед", b.paper, 300);
  ASSERT_EQ(b.requests_of(id).size(), 1u);
  book(b.c, operation("IN", b.paper, 400, 12));
  b.order("Етикетка мед", b.paper, 300, 0, "?forceUpdate=true", 200);
  auto r = b.requests_of(id);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0]["Status"], "Отримано");
  EXPECT_NE(r[0]["Notes"].get<std::string>().find("Покрито зі складу"), std::string::npos);
}

// With 100 in stock and 300 claimed, free stock is −200. Adding the 200 requested leaves 0 for
// requests, so the first run covers nothing.
TEST(ProcurementCoverage, ReceiptThenAutoResolveCoversExactlyOnce) {
  Buyer b;
  book(b.c, operation("IN", b.paper, 100, 12));
  auto id = b.order("Етикетка мед", b.paper, 300);
  ASSERT_DOUBLE_EQ(b.requests_of(id).at(0)["RequiredQuantity"].get<double>(), 200);
  EXPECT_EQ(b.resolve(), 0);

  book(b.c, operation("IN", b.paper, 150, 12));
  // Free stock is now −50, and −50 + 200 gives 150 for a request of 200. A request is covered
  // whole or left as it is.
  EXPECT_EQ(b.resolve(), 0) << "150 of the 200 that are missing is not enough";
  EXPECT_EQ(b.requests_of(id).at(0)["Status"], "Нова");

  book(b.c, operation("IN", b.paper, 50, 12));
  // Free stock has reached 0, so 0 + 200 meets the request exactly; equality is enough.
  EXPECT_EQ(b.resolve(), 1);
  auto r = b.requests_of(id).at(0);
  EXPECT_EQ(r["Status"], "Отримано");
  EXPECT_NE(r["Notes"].get<std::string>().find("Покрито зі складу"), std::string::npos);
  EXPECT_DOUBLE_EQ(b.reserved(b.paper), 300) << "the order's reservation stays whole";
  EXPECT_EQ(b.resolve(), 0) << "a covered request is not covered twice";
}

// Both orders find an empty store and ask for 120 and 100. After the receipt free stock is 150 −
// 220 = −70, and adding the 220 requested leaves 150 to hand out.
TEST(ProcurementCoverage, StockCoversTheOldestRequestsWhileItLasts) {
  Buyer b;
  auto first = b.order("Перше", b.paper, 120);
  auto second = b.order("Друге", b.paper, 100);
  book(b.c, operation("IN", b.paper, 150, 12));
  EXPECT_EQ(b.resolve(), 1);
  EXPECT_EQ(b.requests_of(first).at(0)["Status"], "Отримано");
  EXPECT_EQ(b.requests_of(second).at(0)["Status"], "Нова") << "30 left for a need of 100";
}

// The scan looks at orders in planning or printing. 700 is reserved from 1000, so at first nothing
// is missing.
TEST(ProcurementCoverage, DeficitScanRaisesWhatIsMissingAndNeverTwice) {
  Buyer b;
  book(b.c, operation("IN", b.paper, 1000, 12));
  auto planned = b.order("У плані", b.paper, 400);
  auto fresh = b.order("Новий", b.paper, 300);
  b.force_status(planned, "План друку");
  EXPECT_EQ(b.scan(), 0) << "everything reserved is in stock";

  // The balance falls under the reservations: 500 are left for 700 reserved.
  book(b.c, operation("OUT", b.paper, 500));
  EXPECT_EQ(b.scan(), 1);
  auto r = b.requests_of(planned);
  ASSERT_EQ(r.size(), 1u);
  // 700 reserved less 500 in stock leaves 200 unbacked, and the planned order gets the request for
  // it.
  EXPECT_DOUBLE_EQ(r[0]["RequiredQuantity"].get<double>(), 200);
  EXPECT_TRUE(b.requests_of(fresh).empty()) << "a new order is not in the plan yet";
  EXPECT_EQ(b.scan(), 0) << "no duplicate";

  // A request already raised for an order counts: only the rest is new.
  b.force_status(fresh, "В друці");
  book(b.c, operation("OUT", b.paper, 100));
  EXPECT_EQ(b.scan(), 1);
  ASSERT_EQ(b.requests_of(fresh).size(), 1u);
  // 400 is left for 700 reserved, so 300 is unbacked. The first request already stands for 200,
  // which leaves 100 for the order now in print.
  EXPECT_DOUBLE_EQ(b.requests_of(fresh)[0]["RequiredQuantity"].get<double>(), 100);
  EXPECT_EQ(b.scan(), 0);
}

TEST(ProcurementRequests, StatusChangesAcceptOnlyTheBuyersStatuses) {
  Buyer b;
  auto id = b.order("Етикетка мед", b.paper, 10);
  std::string path = "/api/Procurement/" + b.requests_of(id).at(0)["Id"].dump() + "/status";
  struct Case {
    const char* status;
    int expected;
  };
  // The cases run in turn on one request, so their order counts: receiving closes it, and the
  // status after that shows that a received request can be reopened. The refused ones follow.
  const Case cases[] = {
      {"Замовлено", 200},         {"В роботі", 200},  {"Отримано", 200}, {"Нова", 200},
      {"Виконано (Заміна)", 400}, {"Скасовано", 400}, {"Готово", 400},   {"", 400}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.status);
    auto a = put(b.c, path + "?status=" + encoded(k.status));
    EXPECT_EQ(a.status, k.expected) << a.body;
    if (k.expected == 200) {
      EXPECT_EQ(a.json()["Status"], k.status);
    }
  }
  EXPECT_EQ(put(b.c, "/api/Procurement/999/status?status=" + encoded("Нова")).status, 404);
}

// Widths in metres; every material of the base "Напівглянець" in m².
struct Rolls : Buyer {
  // Only wide can serve as a substitute. Each of the others fails for one reason: too narrow, no
  // free stock, or a different base.
  std::int64_t wide = 0, narrow = 0, wide_taken = 0, other_base = 0;
  std::int64_t order_id = 0;
  // A copy taken when the fixture is built. Its id stays good, but the status does not follow
  // later bookings, so tests fetch the request again.
  json request;

  Rolls() {
    wide = new_material(c, "Напівглянець / 0.450", 0.45);
    narrow = new_material(c, "Напівглянець / 0.250", 0.25);
    wide_taken = new_material(c, "Напівглянець / 0.500", 0.5);
    other_base = new_material(c, "Глянець / 0.600", 0.6);
    book(c, operation("IN", wide, 180, 20));  // 400 running metres
    book(c, operation("IN", narrow, 500, 10));
    book(c, operation("IN", other_base, 600, 10));
    // 33 m² at 0.33 m wide is 100 running metres.
    book(c, operation("IN", paper, 33, 10));  // the original: 100 m of 1000 m needed
    // Everything there is of the 0.5 m rolls is held by another order.
    book(c, operation("IN", wide_taken, 50, 20));
    json o = orders::test::order_body("ТОВ «Пиво»", "Тримач");
    o["materialsJson"] =
        json::array({{{"materialId", wide_taken}, {"calculatedQuantity", 50}}}).dump();
    create(o);
    // 1000 m at 0.33 m is 330 m². Only 33 m² is in stock, so the request is for 297 m².
    order_id = order("Етикетка мед", paper, 330, 1000);
    request = requests_of(order_id).at(0);
  }
  std::string id() const { return request["Id"].dump(); }
  json offer() {
    auto a = c.get("/api/Procurement/substitutes/" + id());
    EXPECT_EQ(a.status, 200) << a.body;
    return a.json();
  }
  // Returns the answer unchecked, so the same helper serves accepted and refused bookings.
  Answer book_meters(std::int64_t material, double metres) {
    return c.post("/api/Procurement/substitute",
                  {{"requestId", request["Id"]},
                   {"substitutions",
                    json::array({{{"materialId", material}, {"allocatedMeters", metres}}})}});
  }
  json entry() { return json::parse(get(order_id)["materialsJson"].get<std::string>()).at(0); }
};

// Checks the offer's figures. The original's cost is 297 m² at its price of 10, and widths are
// answered in millimetres.
TEST(ProcurementSubstitutes, OfferWiderRollsOfTheSameBaseWithFreeMetres) {
  Rolls w;
  ASSERT_DOUBLE_EQ(w.request["RequiredQuantity"].get<double>(), 297);
  json offer = w.offer();
  EXPECT_DOUBLE_EQ(offer["OriginalWidth"].get<double>(), 330);
  EXPECT_DOUBLE_EQ(offer["OriginalMeters"].get<double>(), 900) << "297 of the 330 m² of 1000 m";
  EXPECT_DOUBLE_EQ(offer["OriginalCost"].get<double>(), 2970);
  ASSERT_EQ(offer["Candidates"].size(), 1u) << offer.dump();
  const json& c = offer["Candidates"][0];
  EXPECT_EQ(c["MaterialId"], w.wide);
  EXPECT_EQ(c["MaterialName"], "Напівглянець / 0.450");
  EXPECT_DOUBLE_EQ(c["Width"].get<double>(), 450);
  EXPECT_DOUBLE_EQ(c["AvailableMeters"].get<double>(), 400);
  // The cost is for all 900 missing metres on the wider roll, 8100, even though only 400 m is
  // available.
  EXPECT_DOUBLE_EQ(c["EstimatedCost"].get<double>(), 900 * 0.45 * 20);

  // A material without running metres in the order is no web material.
  auto ink = new_material(w.c, "Фарба Cyan", 0, "кг");
  json o = orders::test::order_body("ТОВ «Агро»", "Фарба");
  o["materialsJson"] = json::array({{{"materialId", ink}, {"calculatedQuantity", 2}}}).dump();
  auto ink_order = w.create(o)["id"].get<std::int64_t>();
  auto ink_request = w.requests_of(ink_order).at(0)["Id"].dump();
  EXPECT_EQ(w.c.get("/api/Procurement/substitutes/" + ink_request).status, 409);
  EXPECT_EQ(w.c.get("/api/Procurement/substitutes/99999").status, 404);
}

TEST(ProcurementSubstitutes, BookingThatNoLongerFitsChangesNothing) {
  Rolls w;
  auto offered = w.offer()["Candidates"][0]["AvailableMeters"].get<double>();
  // Meanwhile another order takes half of the wider rolls.
  json o = orders::test::order_body("ТОВ «Агро»", "Сусід");
  // 90 m² at 0.45 m is 200 m, so the offer of 400 m made before is now twice what is free.
  o["materialsJson"] = json::array({{{"materialId", w.wide}, {"calculatedQuantity", 90}}}).dump();
  w.create(o);
  // Entry and reservations are recorded after the neighbour's order but before the booking, so any
  // difference later would come from the refused booking itself.
  auto entry_before = w.entry();
  double wide_before = w.reserved(w.wide), paper_before = w.reserved(w.paper);

  auto refused = w.book_meters(w.wide, offered);
  EXPECT_EQ(refused.status, 409) << refused.body;
  EXPECT_NE(refused.body.find("вже недостатньо"), std::string::npos) << refused.body;
  EXPECT_EQ(w.requests_of(w.order_id).at(0)["Status"], "Нова");
  EXPECT_EQ(w.entry(), entry_before);
  EXPECT_DOUBLE_EQ(w.reserved(w.wide), wide_before);
  EXPECT_DOUBLE_EQ(w.reserved(w.paper), paper_before);

  struct Case {
    const char* name;
    std::int64_t material;
    double metres;
    int status;
  };
  // The first three are refused against stored data with 409. Zero metres fails while the body is
  // read, before any request is looked up, with 400.
  const Case cases[] = {{"narrower", w.narrow, 10, 409},
                        {"another base", w.other_base, 10, 409},
                        {"the original itself", w.paper, 10, 409},
                        {"no metres", w.wide, 0, 400}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(w.book_meters(k.material, k.metres).status, k.status);
  }
  EXPECT_EQ(w.requests_of(w.order_id).at(0)["Status"], "Нова");
}

// Traces one booking that covers part of the shortage and still closes the whole request.
TEST(ProcurementSubstitutes, BookingReservesTheSubstituteAndNamesItInTheOrder) {
  Rolls w;
  double paper_before = w.reserved(w.paper);
  auto a = w.book_meters(w.wide, 200);
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.json()["Status"], "Виконано (Заміна)");
  json e = w.entry();
  EXPECT_EQ(e["SubstitutedMaterialName"], "Напівглянець / 0.450");
  EXPECT_DOUBLE_EQ(e["SubstitutedCalculatedQuantity"].get<double>(), 90) << "200 m × 0.45 m";
  EXPECT_DOUBLE_EQ(w.reserved(w.wide), 90);
  // 200 of the 900 m the request stands for: 2/9 of its 297 m² are covered.
  EXPECT_DOUBLE_EQ(w.reserved(w.paper), paper_before - 66);
  // 200 m of the wider roll is still free, so ten more would fit; only the closed request stands
  // in the way.
  EXPECT_EQ(w.book_meters(w.wide, 10).status, 409) << "the request is closed";
  EXPECT_EQ(w.c.get("/api/Procurement/substitutes/" + w.id()).status, 409);
  EXPECT_EQ(put(w.c, "/api/Procurement/" + w.id() + "/status?status=" + encoded("Нова")).status,
            409)
      << "a booked substitution is not reopened";
}

// Calls the stock functions directly in a write transaction, since the case needs two reservation
// rows for one order and material.
TEST(ProcurementSubstitutes, ReducedReservationReleasesWhatItNoLongerHolds) {
  Buyer b;
  book(b.c, operation("IN", b.paper, 1000, 12));
  auto id = b.order("Етикетка мед", b.paper, 100);
  auto& store = b.server.app().store();
  store.write([&](store::Tx& tx) {
    stock::add_reservation(tx, id, b.paper, 50, "2026-12-20T10:00:00Z");
    stock::reduce_reservation(tx, id, b.paper, 120, "2026-12-20T10:00:00Z");
  });
  // 100 + 50 − 120 = 30: the newer row of 50 goes entirely, and 70 comes off the older one.
  EXPECT_DOUBLE_EQ(b.reserved(b.paper), 30) << "taken from the newest first, across rows";
  store.write([&](store::Tx& tx) {
    stock::reduce_reservation(tx, id, b.paper, 1000, "2026-12-20T10:00:00Z");
  });
  // Asking for more than is held stops at zero; the reservation does not go negative.
  EXPECT_DOUBLE_EQ(b.reserved(b.paper), 0);
  // Rows reduced to nothing disappear from the order's reservations, so no empty ones stay behind.
  EXPECT_TRUE(
      store.read([&](store::Connection& db) { return stock::order_reservations(db, id); }).empty());
}

}  // namespace
}  // namespace tevaro::procurement
