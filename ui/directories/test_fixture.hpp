#pragma once
// The directories under test: the harness, a server at a fixed origin and
// quiet default answers for the requests every opening makes.

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/directories/workspace.hpp"
#include "ui/frame/rates.hpp"

namespace directories::testing {

struct DirectoriesTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};

  DirectoriesTest() {
    for (const char* path :
         {"/api/Clients", "/api/Employees", "/api/Materials", "/api/Aniloxes",
          "/api/MachineProfiles", "/api/WorkingDies", "/api/CalculatedDies", "/api/Raports"})
      h.http.answer("GET", path, 200, "[]");
    h.http.answer("GET", "/api/ExchangeRate", 200, "[]");
    h.http.answer("GET", "/api/MachineProfiles/1", 200, R"({"id":1,"machineName":"Omet"})");
  }

  Directories& open() { return h.mount<Directories>(h.ports, server); }
  Directories& open_on(const char* tab) {
    h.prefs.set(kActiveTabPref, tab);
    return open();
  }
  void rates(const char* usd, const char* eur) {
    h.http.answer("GET", frame::rates_path(h.clock, "usd", 10), 200, usd);
    h.http.answer("GET", frame::rates_path(h.clock, "eur", 10), 200, eur);
  }
  // The body of the only request sent with this method and path.
  ui::Json sent_body(const char* method, const char* path) {
    auto sent = h.http.sent(method, path);
    EXPECT_EQ(sent.size(), 1u) << method << " " << path;
    return sent.empty() ? ui::Json() : sent.back().json();
  }
  ui::testing::Element input(const char* label) { return h.find_label(label); }
};

}  // namespace directories::testing
