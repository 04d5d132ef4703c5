/*
 * Makes JSON request bodies and posts them through a test client, turning the answers into ids or
 * parsed documents. The id from new_material goes into operation, and the body built there goes to
 * book, which answers the history id. A wrong status in either of these posting helpers is
 * recorded with EXPECT_EQ, so the calling test runs on, possibly with an id of 0.
 */
#pragma once
// Helpers of the warehouse tests: a plant server with a logged-in client and
// short ways to make materials and book operations through HTTP.
#include <gtest/gtest.h>

#include <string>

#include "server/testing/test_server.hpp"

namespace tevaro::stock::testing {

using nlohmann::json;
using tevaro::testing::Answer;
using tevaro::testing::Client;

inline Answer send_json(Client& c, const std::string& method, const std::string& path,
                        const json& body,
                        std::vector<std::pair<std::string, std::string>> headers = {}) {
  // Added after the caller's own headers, so callers pass only the extra ones.
  headers.emplace_back("Content-Type", "application/json");
  return c.send(method, path, body.dump(), std::move(headers));
}

inline std::int64_t new_material(Client& c, const std::string& name, double width = 0,
                                 const std::string& unit = "м.кв", double thickness = 0) {
  json m = {{"name", name},          {"category", "Самоклейка"}, {"subCategory", "Напівглянець"},
            {"unit", unit},          {"currency", "UAH"},        {"width", width},
            {"thickness", thickness}};
  auto a = c.post("/api/Materials", m);
  EXPECT_EQ(a.status, 201) << a.body;
  return a.json().value("id", std::int64_t{0});
}

// Only builds the body, so a test can change fields before posting it.
inline json operation(const std::string& type, std::int64_t material, double quantity,
                      double price = 0, double width = 0) {
  return {{"MaterialId", material}, {"SupplierId", nullptr}, {"OperationType", type},
          {"Quantity", quantity},   {"Price", price},        {"Width", width},
          {"Comment", "тест"},      {"Manager", "Admin"},    {"InvoiceNumber", nullptr},
          {"InvoiceDate", nullptr}};
}

// Books an operation and answers its history id (0 when refused).
inline std::int64_t book(Client& c, const json& op, int expect = 201) {
  auto a = c.post("/api/Stock/operation", op);
  EXPECT_EQ(a.status, expect) << a.body;
  // With expect = 400 a refusal passes the check above and ends here, before an id is looked for
  // in the answer.
  if (a.status != 201) return 0;
  return a.json().value("HistoryId", std::int64_t{0});
}

inline json material(Client& c, std::int64_t id) {
  return c.get("/api/Materials/" + std::to_string(id)).json();
}

}  // namespace tevaro::stock::testing
