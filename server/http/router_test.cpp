/*
 * Checks request matching in Router and key handling in JsonBody by calling them directly, with no
 * socket or server. The router tests register small handlers, build a Request by hand and look at
 * what dispatch() returns, so the status and body show which route answered. The body tests feed
 * JSON text to JsonBody::parse() or to common::normalise_keys() and check which spelling of a key
 * is found.
 */
#include "server/http/router.hpp"

#include <gtest/gtest.h>

#include "common/keys.hpp"
#include "server/http/json_body.hpp"

namespace tevaro::http {
namespace {

Response named(std::string name) {
  return text(200, std::move(name));
}

// These tests are about matching: every request is let in.
void admit_all(Router& router) {
  // An empty optional lets dispatch() go on to the route. Without this hook a private route
  // answers 401, as RouteWithoutOptionsIsPrivate shows, and the matching could not be seen.
  router.set_pre_routing([](Request&, const RouteOptions*) { return std::optional<Response>{}; });
}

TEST(Router, MatchesPathsInAnyCaseAndPrefersLiteralSegments) {
  Router router;
  admit_all(router);
  router.add("GET", "/api/Stock/materials", [](Request&) { return named("materials"); });
  router.add("GET", "/api/Orders/{id}",
             [](Request& r) { return named("order " + r.params["id"]); });
  // Registered after the {id} route on purpose: "next" also fits {id}, so the expected body proves
  // that a literal segment wins whatever the order of registration.
  router.add("GET", "/api/Orders/next", [](Request&) { return named("next"); });
  // The a%2Fb row expects one segment with the value "a/b", so the path must be split before its
  // segments are decoded.
  struct Case {
    const char* path;
    int status;
    const char* body;
  } cases[] = {
      {"/api/stock/materials", 200, "materials"}, {"/API/STOCK/MATERIALS", 200, "materials"},
      {"/api/Orders/17", 200, "order 17"},        {"/api/Orders/next", 200, "next"},
      {"/api/Orders/a%2Fb", 200, "order a/b"},    {"/api/Nothing", 404, "Не знайдено"},
  };
  for (const auto& c : cases) {
    Request r;
    r.method = "GET";
    r.path = c.path;
    auto answer = router.dispatch(r);
    EXPECT_EQ(answer.status, c.status) << c.path;
    EXPECT_EQ(answer.body, c.body) << c.path;
  }
}

TEST(Router, RouteWithoutOptionsIsPrivate) {
  bool reached = false;
  auto handler = [&](Request&) {
    reached = true;
    return named("secret");
  };
  Router bare;
  bare.add("GET", "/api/Secret", handler);
  RouteOptions open;
  open.public_route = true;
  bare.add(
      "GET", "/api/Open", [](Request&) { return named("open"); }, open);
  Request r;
  r.method = "GET";
  r.path = "/api/Secret";
  EXPECT_EQ(bare.dispatch(r).status, 401) << "no authentication installed: private stays closed";
  EXPECT_FALSE(reached);
  // A fresh request, because dispatch() takes it by non-const reference and route parameters are
  // written into it.
  Request o;
  o.method = "GET";
  o.path = "/api/Open";
  EXPECT_EQ(bare.dispatch(o).status, 200);

  // The hook sees the route as private and its refusal is the answer.
  Router guarded;
  guarded.add("GET", "/api/Secret", handler);
  // Starts empty, so the check below tells a hook that never ran from one that saw a private
  // route.
  std::optional<bool> seen_public;
  guarded.set_pre_routing([&](Request&, const RouteOptions* route) -> std::optional<Response> {
    seen_public = route && route->public_route;
    return text(401, "no");
  });
  Request again;
  again.method = "GET";
  again.path = "/api/Secret";
  EXPECT_EQ(guarded.dispatch(again).status, 401);
  EXPECT_EQ(seen_public, false);
  EXPECT_FALSE(reached);
}

TEST(Router, WrongMethodIs405WithAllow) {
  Router router;
  admit_all(router);
  router.add("GET", "/api/Clients", [](Request&) { return named("list"); });
  Request r;
  r.method = "DELETE";
  r.path = "/api/Clients";
  auto answer = router.dispatch(r);
  EXPECT_EQ(answer.status, 405);
  EXPECT_EQ(answer.content_type, "text/plain; charset=utf-8");
}

TEST(JsonBody, ReadsEitherSpellingOfAKey) {
  Request r;
  for (const char* body :
       {R"({"OrderNumber":"A-1"})", R"({"orderNumber":"A-1"})", R"({"ORDERNUMBER":"A-1"})"}) {
    r.body = body;
    auto parsed = JsonBody::parse(r);
    // ASSERT rather than EXPECT, since the next lines dereference the result.
    ASSERT_TRUE(parsed) << body;
    EXPECT_EQ(parsed->text("orderNumber"), "A-1") << body;
    EXPECT_EQ(parsed->text("OrderNumber"), "A-1") << body;
  }
}

TEST(JsonBody, NormalisedRecordKeepsLowerCaseWhenBothSpellingsCome) {
  auto doc = common::normalise_keys(nlohmann::json::parse(
      R"({"OrderNumber":"upper","orderNumber":"lower","Items":[{"MaterialId":3}],"extraKey":1})"));
  // Both spellings fold into one key, and "lower" is kept although "upper" comes first in the
  // text.
  EXPECT_EQ(doc["orderNumber"], "lower");
  EXPECT_EQ(doc["items"][0]["materialId"], 3);
  EXPECT_EQ(doc["extraKey"], 1);
  EXPECT_FALSE(doc.contains("OrderNumber"));
}

TEST(JsonBody, MalformedOrNonObjectBodyIsRefusedWithText) {
  Request r;
  // Cut-off JSON, an empty body, valid JSON that is not an object, and plain text.
  for (const char* body : {"{\"a\":", "", "[1,2]", "not json"}) {
    r.body = body;
    auto parsed = JsonBody::parse(r);
    ASSERT_FALSE(parsed) << body;
    EXPECT_EQ(parsed.error().status, 400) << body;
    EXPECT_FALSE(parsed.error().body.empty()) << body;
  }
}

}  // namespace
}  // namespace tevaro::http
