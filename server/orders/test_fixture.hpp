#pragma once
// A plant server with a logged-in client and the helpers the orders tests share.
#include <gtest/gtest.h>

#include <string>

#include "server/orders/order_rows.hpp"
#include "server/testing/test_server.hpp"

namespace tevaro::orders::test {

using nlohmann::json;
using testing::Answer;
using testing::Client;
using testing::TestServer;

inline Answer put(Client& c, const std::string& path, const std::string& body = {}) {
  return c.send("PUT", path, body, {{"Content-Type", "application/json"}});
}

inline std::string order_path(std::int64_t id, const std::string& tail = {}) {
  return "/api/CalculatedOrders/" + std::to_string(id) + (tail.empty() ? "" : "/" + tail);
}

inline json order_body(const std::string& client, const std::string& name) {
  return {
      {"clientName", client},
      {"orderName", name},
      {"quantity", 10000},
      {"finalPrice", 14398},
      {"orderStatus", "Новий"},
      {"runType", "Новий"},
      {"orderDetailsText", "🏷️ ПАРАМЕТРИ ЕТИКЕТКИ\n➤ Назва: " + name},
      {"manager", "Менеджер"},
      {"desiredShipDate", "2027-01-15"},
      {"materialsJson",
       R"([{"materialId":3,"materialName":"Напівглянець / 0.33","calculatedQuantity":412.5,"linearMeters":1250}])"},
      {"colorsJson",
       R"([{"StationNumber":1,"InkName":"UV Cyan","AniloxId":4,"ProtocolNumber":""}])"},
      {"estimatedPrintMinutes", 95},
      {"estimatedPostMinutes", 0},
      {"estimatedSlitMinutes", 40},
      {"estimatedPrintMeters", 1250}};
}

struct Plant {
  TestServer server;
  Client c;
  Plant(TestServer::Tune tune = {}) : server(std::move(tune)), c(server.logged_in_client()) {}

  void add_client(const std::string& name, int code) {
    auto a = c.post("/api/Clients", {{"name", name},
                                     {"clientCode", code},
                                     {"contactPerson", ""},
                                     {"phone", ""},
                                     {"email", ""},
                                     {"address", ""},
                                     {"managerId", nullptr}});
    ASSERT_EQ(a.status, 201) << a.body;
  }

  json create(const json& body, int expected = 201, const std::string& query = {}) {
    auto a = c.post("/api/CalculatedOrders" + query, body);
    EXPECT_EQ(a.status, expected) << a.body;
    return a.json();
  }

  json get(std::int64_t id) { return c.get(order_path(id)).json(); }

  // Puts an order straight into a status, as a fixture for the moves from it.
  void force_status(std::int64_t id, const std::string& status) {
    server.app().store().write([&](store::Tx& tx) {
      json doc = load_or_refuse(tx, id);
      doc["orderStatus"] = status;
      save_order(tx, id, doc);
    });
  }
};

}  // namespace tevaro::orders::test
