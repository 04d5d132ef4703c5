// Every workspace meets answers of every wrong shape: bodies that are not
// JSON, JSON of another type, and records whose every key holds a value of
// another type. The web UI is built without exceptions, so a reader that
// would throw on such an answer there ends the call it runs in; here, with
// exceptions on, any throw fails the case that caused it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ui/analytics/workspace.hpp"
#include "ui/completion/dialogs.hpp"
#include "ui/core/testing/harness.hpp"
#include "ui/costing/manager/workspace.hpp"
#include "ui/directories/workspace.hpp"
#include "ui/frame/pages/pages.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/inks/recipe_dialog.hpp"
#include "ui/orders/register.hpp"
#include "ui/prepress/approvals.hpp"
#include "ui/prepress/desk.hpp"
#include "ui/procurement/workspace.hpp"
#include "ui/production/line.hpp"
#include "ui/production/planning.hpp"
#include "ui/warehouse/workspace.hpp"

namespace {

using ui::Json;

struct Workspace {
  const char* tab;
  std::function<std::unique_ptr<ui::Component>(frame::Context&)> make;
};

const std::vector<Workspace>& workspaces() {
  static const std::vector<Workspace> all = {
      {"dashboard", &pages::make_dashboard},
      {"directories", &directories::make_workspace},
      {"manager", [](frame::Context& c) { return costing::make_workspace(c); }},
      {"orders", &orders::make_register_workspace},
      {"technologist", &prepress::make_technologist_workspace},
      {"finance", &prepress::make_finance_workspace},
      {"prepress", &prepress::make_prepress_workspace},
      {"wms", &warehouse::make_workspace},
      {"head_prod", &production::make_planning_workspace},
      {"production", &production::make_line_workspace},
      {"procurement", &procurement::make_workspace},
      {"analytics", &analytics::make_workspace},
      {"profile", &pages::make_profile},
      {"settings", &pages::make_settings},
  };
  return all;
}

// Every name-like string literal of the UI's sources: the keys the screens
// read are among them (so are many other words, which do no harm).
const std::vector<std::string>& source_keys() {
  static const std::vector<std::string> keys = [] {
    std::set<std::string> found;
    static const std::regex literal("\"([A-Za-z][A-Za-z0-9_]{0,40})\"");
    namespace fs = std::filesystem;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(TEVARO_SOURCE_DIR) / "ui")) {
      const auto& p = entry.path();
      if (!entry.is_regular_file() || (p.extension() != ".cpp" && p.extension() != ".hpp"))
        continue;
      if (p.filename().string().find("_test") != std::string::npos) continue;
      std::ifstream in(p);
      std::stringstream text;
      text << in.rdbuf();
      const std::string s = text.str();
      for (std::sregex_iterator m(s.begin(), s.end(), literal), end; m != end; ++m)
        found.insert((*m)[1]);
    }
    return std::vector<std::string>(found.begin(), found.end());
  }();
  return keys;
}

// A record whose every key holds `value`.
Json poisoned(const Json& value) {
  Json record = Json::object();
  for (const auto& key : source_keys()) record[key] = value;
  return record;
}

struct Body {
  std::string name;
  std::string text;
};

std::vector<Body> bodies() {
  std::vector<Body> out = {
      {"empty", ""},
      {"not JSON", "{\"id\": 1, \"name\":"},
      {"HTML", "<html><body>502 Bad Gateway</body></html>"},
      {"null", "null"},
      {"a number", "42"},
      {"a string", "\"текст\""},
      {"true", "true"},
      {"an empty object", "{}"},
      {"an empty list", "[]"},
      {"a list of scalars", R"([null, 1, -2.5, "x", true, [], {}])"},
  };
  const std::vector<std::pair<const char*, Json>> values = {
      {"null", nullptr},
      {"a list", Json::array({1, "x"})},
      {"an object", Json{{"id", "x"}}},
      {"a string", "текст"},
      {"an empty string", ""},
      {"a negative number", -1.5},
      {"a huge number", 1e300},
      {"true", true},
  };
  for (const auto& [name, value] : values) {
    Json record = poisoned(value);
    out.push_back({std::string("a record of ") + name, record.dump()});
    out.push_back(
        {std::string("a list of records of ") + name, Json::array({record, record}).dump()});
  }
  return out;
}

// Mounts the workspace with every request answered by `body` (status
// `status`), then presses its buttons and opens its rows one by one.
void walk(const Workspace& w, const Body& body, int status) {
  SCOPED_TRACE(std::string(w.tab) + " answered " + std::to_string(status) + " with " + body.name);
  ui::testing::Harness h;
  h.clock.set_local(2026, 12, 21, 10, 0, 0);
  for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"})
    h.http.answer_prefix(method, "/", status, body.text);
  h.dialogs.default_confirm = true;
  frame::Server server{h.http, std::string("http://plant")};
  frame::Context ctx{h.ports,
                     server,
                     [](const std::string&) {},
                     "admin",
                     "Адміністратор",
                     [](frame::Stage) {},
                     [](const std::string&) {}};
  std::string step = "mounting";
  std::unique_ptr<ui::Component> screen;
  try {
    screen = w.make(ctx);
    h.mount(*screen);
    // A bounded walk: the screen changes under every press.
    for (std::size_t i = 0; i < 40; ++i) {
      auto buttons = h.dom.by_tag("button");
      if (i >= buttons.size()) break;
      if (buttons[i].disabled()) continue;
      step = "pressing \"" + buttons[i].text() + "\"";
      h.click(buttons[i]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      auto rows = h.dom.by_tag("tr");
      if (i >= rows.size()) break;
      step = "opening row " + std::to_string(i);
      h.dom.dblclick(rows[i]);
      h.settle();
    }
  } catch (const std::exception& e) {
    ADD_FAILURE() << step << ": " << e.what();
  }
  if (screen) {
    h.unmount();
    screen.reset();
  }
}

TEST(HostileAnswers, EveryWorkspaceSurvivesAnswersOfTheWrongShape) {
  completion::register_dialogs();
  inks::register_recipe_dialog();
  ASSERT_FALSE(source_keys().empty());
  const auto all = bodies();
  for (const auto& w : workspaces())
    for (const auto& body : all) walk(w, body, 200);
}

TEST(HostileAnswers, EveryWorkspaceSurvivesFailuresWithOddBodies) {
  completion::register_dialogs();
  inks::register_recipe_dialog();
  const auto all = bodies();
  for (const auto& w : workspaces())
    for (int status : {400, 500})
      for (std::size_t i = 0; i < all.size(); i += 3) walk(w, all[i], status);
}

}  // namespace
