// The light pages: the profile, the settings shortcuts and the dashboard.
#include "ui/frame/pages/pages.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

// A page under test with everything it needs. The members are built in the order written, which
// matters: the server takes h.http, and the context takes h.ports and the server.
struct Page {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  std::vector<std::string> switched;
  // The callback records each requested workspace instead of switching, so a test can compare the
  // whole sequence.
  frame::Context ctx{
      h.ports, server, [this](const std::string& t) { switched.push_back(t); }, "", "", {}, {}};
  // Takes the factory rather than a finished page, so a test can first set preferences, context
  // fields and canned answers. The dashboard sends its request while being constructed, so its
  // answer has to be registered before this call.
  template <class Make>
  void open(Make make) {
    m_page = make(ctx);
    h.mount(*m_page);
    h.settle();
  }
  // Unmounts while the page still exists. m_page is declared last and so is destroyed first,
  // before the context and server it was made with.
  ~Page() { h.unmount(); }
  std::unique_ptr<ui::Component> m_page;
};

// Checks the order of sources: the context's name and role win, then the stored ones, then a fixed
// text. The company comes from the preferences or a default.
TEST(ProfilePage, NamesTheUserFromTheSessionOrTheStoredLogin) {
  struct Case {
    const char* given_name;
    const char* stored_name;
    const char* company;
    const char* shown_name;
    const char* shown_role;
    const char* shown_company;
  };
  const Case cases[] = {
      {"olena", "stale", "ТОВ Етикетка", "olena", "Роль у системі: Менеджер", "ТОВ Етикетка"},
      {"", "petro", nullptr, "petro", "Роль у системі: Оператор", "Meridor"},
      {"", nullptr, nullptr, "Користувач", "Роль у системі: Роль не вказана", "Meridor"},
  };
  for (const Case& k : cases) {
    Page p;
    p.ctx.user_name = k.given_name;
    // A null stored name leaves both keys unset, which is a different case from storing an empty
    // text.
    if (k.stored_name) {
      p.h.prefs.set("tevaro_user_name", k.stored_name);
      // When the context has a name, the stored role is one the page must not show, so the
      // expected role can only have come from the context.
      p.h.prefs.set("tevaro_user_role", k.given_name[0] ? "Старе" : "Оператор");
      if (k.given_name[0]) p.ctx.role = "Менеджер";
    }
    if (k.company) p.h.prefs.set("tevaro_client_name", k.company);
    p.open(&pages::make_profile);
    EXPECT_TRUE(p.h.has_text("Особистий кабінет"));
    EXPECT_EQ(p.h.dom.by_attr("data-part", "user-name").at(0).text(), k.shown_name);
    EXPECT_EQ(p.h.dom.by_attr("data-part", "user-role").at(0).text(), k.shown_role);
    EXPECT_EQ(p.h.find_label("Компанія").value(), k.shown_company);
  }
}

// Each shortcut must do two things: store the tab to open and ask for the directories workspace.
// The tab is checked after each click because the second overwrites the first.
TEST(SettingsPage, ShortcutsOpenTheDirectoriesOnTheirTab) {
  Page p;
  p.open(&pages::make_settings);
  EXPECT_TRUE(p.h.has_text("Налаштування системи"));
  p.h.click_text("Перейти до констант");
  EXPECT_EQ(p.h.prefs.get("directories_active_tab"), "finance");
  p.h.click_text("Перейти до верстатів");
  EXPECT_EQ(p.h.prefs.get("directories_active_tab"), "machines");
  EXPECT_EQ(p.switched, (std::vector<std::string>{"directories", "directories"}));
}

// A full answer with the gaps a page must bear: the second machine has null speed and operator,
// the third lacks those keys altogether. The one job starts 1.5 hours into the axis and lasts
// 2.25.
Json plant() {
  return {{"shiftStartHour", 16},
          {"nowHour", 17.5},
          {"printedMeters", 3170},
          {"previousShiftMeters", 2780},
          {"activeOrders", 2},
          {"queuedOrders", 14},
          {"approvedLayoutsPercent", 100},
          {"layoutsAwaiting", 0},
          {"machines",
           {{{"name", "Press A"},
             {"state", "running"},
             {"speed", 75},
             {"operator", "Коваленко"},
             {"orderNumber", "02-05"},
             {"clientName", "Сирна"}},
            {{"name", "Orthotec"}, {"state", "ready"}, {"speed", nullptr}, {"operator", nullptr}},
            {{"name", "ПОРІЗКА"}, {"state", "idle"}}}},
          {"chart",
           {{{"machine", "Press A"},
             {"orderNumber", "02-05"},
             {"clientName", "Сирна"},
             {"orderName", "0,25 Лице"},
             {"quantity", 65000},
             {"meters", 1585},
             {"start", 17.5},
             {"end", 19.75},
             {"startTime", "2026-12-21T17:30:00+02:00"},
             {"endTime", "2026-12-21T19:45:00+02:00"},
             {"state", "running"},
             {"operator", "Коваленко"},
             {"speed", 75},
             {"materials", "Папір, клей"},
             {"layoutApproved", true}}}}};
}

TEST(DashboardPage, ShowsThePlantsFiguresFromTheServer) {
  Page p;
  p.h.http.answer("GET", "/api/analytics/dashboard", 200, plant().dump());
  p.open(&pages::make_dashboard);
  auto kpi = [&](const char* title) { return p.h.dom.by_attr("data-kpi", title).at(0).text(); };
  EXPECT_NE(kpi("Загальний метраж друку").find("3\u00a0170 пог. м+14% за зміну"), std::string::npos)
      << kpi("Загальний метраж друку");
  EXPECT_NE(kpi("Активні замовлення").find("2 в роботі14 у черзі"), std::string::npos);
  EXPECT_NE(kpi("Ефективність обладнання (OEE)").find("—немає даних"), std::string::npos);
  EXPECT_NE(kpi("Погоджено макетів").find("100.0 %всі файли готові"), std::string::npos);

  auto machine = [&](const char* name) {
    return p.h.dom.by_attr("data-machine", name).at(0).text();
  };
  EXPECT_NE(machine("Press A").find("Друк тиражу"), std::string::npos);
  EXPECT_NE(machine("Press A").find("75 м/хв"), std::string::npos);
  EXPECT_NE(machine("Press A").find("02-05 — Сирна"), std::string::npos);
  EXPECT_NE(machine("Orthotec").find("Готовий до роботи"), std::string::npos);
  EXPECT_NE(machine("Orthotec").find("Не призначено"), std::string::npos);
  EXPECT_NE(machine("ПОРІЗКА").find("Очікування замовлення"), std::string::npos);
  // This machine has no speed at all, yet reads 0 and not a dash, because it is not running.
  EXPECT_NE(machine("ПОРІЗКА").find("0 м/хв"), std::string::npos);

  EXPECT_EQ(p.h.dom.by_attr("data-hour", "16:00").size(), 1u);
  // The last of the 14 cells: 16 + 13 = 29, which wraps to 5.
  EXPECT_EQ(p.h.dom.by_attr("data-hour", "05:00").size(), 1u);
  auto bar = p.h.dom.by_attr("data-bar", "02-05").at(0);
  EXPECT_EQ(bar.attr("style"), "left:10.7143%;width:16.0714%");  // 1.5/14 and 2.25/14
  EXPECT_NE(bar.text().find("17:30 - 19:45"), std::string::npos);
  EXPECT_NE(bar.text().find("Тираж: 65\u00a0000 шт. | 1\u00a0585 м."), std::string::npos);
  p.h.click(bar);
  EXPECT_TRUE(p.h.has_text("Макет погоджено"));
  // The long dash occurs only in the dialog; the bar writes the same times with a hyphen, so this
  // cannot match the bar by mistake.
  EXPECT_TRUE(p.h.has_text("17:30 — 19:45"));
  p.h.click_text("Переглянути макет");
  EXPECT_EQ(p.h.dialogs.alerts.back(), "Перехід до препресу для макета 02-05");
  p.h.click_text("Закрити");
  EXPECT_FALSE(p.h.has_text("Макет погоджено"));
}

// Null figures must become dashes while a real 0 stays 0. The second half checks that a failed
// request shows its message.
TEST(DashboardPage, AFigureThePlantHasNotIsADash) {
  Page p;
  p.h.http.answer("GET", "/api/analytics/dashboard", 200,
                  R"({"printedMeters":null,"activeOrders":0,"queuedOrders":0,
                      "approvedLayoutsPercent":null,"machines":[],"chart":[]})");
  p.open(&pages::make_dashboard);
  auto value = [&](const char* title) { return p.h.dom.by_attr("data-kpi", title).at(0).text(); };
  // Two dashes in a row are the value and the badge: without printed meters there is no change to
  // work out either.
  EXPECT_NE(value("Загальний метраж друку").find("——"), std::string::npos) << "value and badge";
  EXPECT_NE(value("Погоджено макетів").find("——"), std::string::npos);
  EXPECT_NE(value("Активні замовлення").find("0 в роботі"), std::string::npos);

  // A separate page with its own harness, so the answer registered above cannot reach it.
  Page down;
  down.h.http.answer("GET", "/api/analytics/dashboard", 500, "boom");
  down.open(&pages::make_dashboard);
  EXPECT_TRUE(down.h.has_text("Не вдалося завантажити дані"));
  EXPECT_FALSE(down.h.has_text("84.6"));
}

}  // namespace
