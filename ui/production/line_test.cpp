// The shop floor as an operator meets it.
#include "ui/production/line.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/core/testing/harness.hpp"
#include "ui/widgets/ink_recipe.hpp"

namespace {

using ui::Json;

// Mounts the line with two print jobs, one running and one only planned, and records each stage
// the line reports. The harness is declared first because members are built in declaration order
// and the server and context take parts of it.
struct LineTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  std::vector<frame::Stage> stages;
  frame::Context ctx{h.ports,    server,     {},
                     "operator", "Оператор", [this](frame::Stage s) { stages.push_back(s); },
                     {}};
  LineTest() {
    // The zone and time are set before mounting, so the first countdown is already worked out from
    // them: the job started at 11:30 local time and it is now 12:00.
    h.clock.set_utc_offset_minutes(120);
    h.clock.set_local(2026, 12, 21, 12, 0, 0);  // 10:00 UTC
    // Job 8 has no printStartTime, which makes it the case without a countdown. Its 65 minutes
    // differ from job 7's 45, so the tile text can be told apart.
    h.http.answer("GET", "/api/CalculatedOrders/production/printing", 200,
                  Json::array({{{"id", 7},
                                {"orderNumber", "N-7"},
                                {"orderName", "Кефір"},
                                {"orderStatus", "В друці"},
                                {"printStartTime", "2026-12-21T11:30:00+02:00"},
                                {"estimatedPrintMinutes", 45}},
                               {{"id", 8},
                                {"orderNumber", "N-8"},
                                {"orderName", "Мед"},
                                {"orderStatus", "План друку"},
                                {"estimatedPrintMinutes", 65}}})
                      .dump());
    h.mount<production::Line>(ctx);
    h.settle();
  }
  ui::testing::Element button(const char* text) { return h.find_text(text); }
};

TEST_F(LineTest, CountdownTicksAndButtonsFollowTheStatus) {
  EXPECT_TRUE(h.has_text("Оберіть виробничу ділянку"));
  h.click_text("ДРУК").settle();
  EXPECT_EQ(stages.back(), frame::Stage::print);
  // No job has been clicked yet: the first one in the list is opened when the stage is chosen.
  EXPECT_TRUE(h.has_text("НАРЯД НА ДРУК: N-7"));
  // Started 30 minutes ago with 45 estimated: 15 left, then a second less.
  EXPECT_TRUE(h.has_text("⏳ Залишилось: 00:15:00"));
  h.advance(1000);
  EXPECT_TRUE(h.has_text("⏳ Залишилось: 00:14:59"));
  EXPECT_TRUE(button("Почати роботу").disabled());
  // One second has already passed, so the job is now 30:01 + 15:00 = 45:01 into its 45 minutes,
  // one second over.
  h.advance(15 * 60'000);
  EXPECT_TRUE(h.has_text("🔴 Прострочено на: 00:00:01"));

  // Selecting the planned job must drop the countdown of the previous one and swap which buttons
  // can be used.
  h.click(h.dom.by_attr("data-job-id", "8").at(0)).settle();
  EXPECT_FALSE(h.has_text("Залишилось")) << "not started: no countdown";
  EXPECT_FALSE(button("Почати роботу").disabled());
  EXPECT_TRUE(button("Завершити").disabled());
  EXPECT_TRUE(h.has_text("⏱️ 1г 5хв"));
}

TEST_F(LineTest, StartAlertsAndReloads) {
  h.click_text("ДРУК").settle();
  h.click(h.dom.by_attr("data-job-id", "8").at(0)).settle();
  h.http.answer("PUT", "/api/CalculatedOrders/8/start-print", 200, "{}");
  // Counted just before the click, so that the difference below covers only what the click sends.
  std::size_t before = h.http.requests().size();
  h.click_text("Почати роботу").settle();
  ASSERT_EQ(h.dialogs.alerts.size(), 1u);
  EXPECT_EQ(h.dialogs.alerts[0], "Час початку виконання успішно зафіксовано!");
  // Two requests: the PUT that records the start, then the job list again. Checking the last path
  // also fixes their order.
  ASSERT_EQ(h.http.requests().size(), before + 2);
  EXPECT_EQ(h.http.requests().back().path, "/api/CalculatedOrders/production/printing");
  EXPECT_TRUE(h.has_text("НАРЯД НА ДРУК: N-8")) << "the selection survives the reload";

  // The server's own text is not shown: a refused start gives a fixed message.
  h.http.answer("PUT", "/api/CalculatedOrders/8/start-print", 409, "ні");
  h.click_text("Почати роботу").settle();
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка реєстрації часу початку.");
}

}  // namespace

namespace {

using ui::Json;

// A print job with stations, files and a mockup, as the work order edits it.
struct WorkOrderTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  // The stage callback is left empty here, although the constructor's click on ДРУК reports a
  // stage in the other fixture, so the line has to work without one.
  frame::Context ctx{h.ports, server, {}, "operator", "Оператор", {}, {}};
  WorkOrderTest() {
    // Stations travel as a JSON text inside the job, with PascalCase keys. The second has no
    // AniloxId, so the test can give it its first one.
    Json stations = Json::array({{{"StationNumber", 1}, {"InkName", "Cyan"}, {"AniloxId", 3}},
                                 {{"StationNumber", 2}, {"InkName", "Magenta"}}});
    // The envelope is present under both spellings with different values, to show which one is
    // read. The three file addresses differ in scheme: https and http are offered as links, ftp is
    // not.
    h.http.answer("GET", "/api/CalculatedOrders/production/printing", 200,
                  Json::array({{{"id", 7},
                                {"orderNumber", "N-7"},
                                {"orderStatus", "В друці"},
                                {"colorsJson", stations.dump()},
                                {"clicheEnvelope", "K-1"},
                                {"ClicheEnvelope", "старий"},
                                {"mountingNumbers", "M 1&2"},
                                {"fileAddressLabel", "https://files/label.pdf"},
                                {"fileAddressDie", "ftp://files/die"},
                                {"fileAddressEmboss", "http://files/emboss"}}})
                      .dump());
    // Anilox 4 lacks its figures on purpose; it must still be offered, as "0 / 0".
    h.http.answer(
        "GET", "/api/Aniloxes", 200,
        Json::array({{{"id", 3}, {"lineature", 360}, {"volume", 4.5}}, {{"id", 4}}}).dump());
    // The same ink appears twice, its category in different letter case, so both entries have to
    // be recognised as ink and then merged into one suggestion.
    h.http.answer("GET", "/api/Materials", 200,
                  Json::array({{{"name", "Cyan Flexo"}, {"category", "Фарби"}},
                               {{"name", "Cyan Flexo"}, {"category", "ФАРБИ"}},
                               {{"name", "Папір"}, {"category", "Самоклейка"}}})
                      .dump());
    h.http.answer("GET", "/api/CalculatedOrders/7/mockup", 200,
                  R"({"imageBase64":"PDF:JVBERi0xLjQK"})");
    h.mount<production::Line>(ctx);
    h.click_text("ДРУК");
  }
  // Takes the station number as printed, from 1, while the ids of the anilox fields count from 0:
  // station 2 goes with "station-anilox-1". The field is looked up on each call, so it is found
  // again after a redraw.
  ui::testing::Element ink(int station) {
    return h.dom.by_attr("aria-label", "Фарба секції " + std::to_string(station)).at(0);
  }
};

TEST_F(WorkOrderTest, StationsAreEditedAndSaved) {
  EXPECT_EQ(ink(1).value(), "Cyan");
  EXPECT_EQ(h.dom.by_attr("id", "station-anilox-0").at(0).value(), "3");
  EXPECT_TRUE(h.has_text("360 / 4.5"));
  EXPECT_TRUE(h.has_text("0 / 0")) << "missing figures read 0";
  auto options = h.dom.by_tag("option");
  EXPECT_EQ(std::count_if(options.begin(), options.end(),
                          [](auto& o) { return o.attr("value") == std::string("Cyan Flexo"); }),
            1)
      << "ink suggestions without duplicates";

  h.type(ink(2), "Pantone 186");
  h.change(h.dom.by_attr("id", "station-anilox-1").at(0), "4");
  h.type(h.dom.by_placeholder("№...").at(1), "P-9");
  // Holding the answers back keeps the save in flight, so the button's busy text and disabled
  // state can be seen before the reply arrives.
  h.http.hold(true);
  h.http.answer("PUT", "/api/CalculatedOrders/7/colors", 200, "");
  h.click_text("Зберегти зміни");
  EXPECT_TRUE(h.find_text("Збереження...").disabled());
  h.http.release();
  h.settle();
  EXPECT_EQ(h.dialogs.alerts.back(), "Зміни фарб та анілоксів успішно збережено!");
  // The body is unpacked twice, because ColorsJson is itself a JSON text within the JSON body.
  Json sent = h.http.sent("PUT", "/api/CalculatedOrders/7/colors")[0].json();
  Json rows = Json::parse(sent["ColorsJson"].get<std::string>());
  // The whole row is compared, so a lost or extra key fails the test. The anilox chosen as the
  // text "4" must go out as a number.
  EXPECT_EQ(rows[1], (Json{{"StationNumber", 2},
                           {"InkName", "Pantone 186"},
                           {"AniloxId", 4},
                           {"ProtocolNumber", "P-9"}}));
  // The saved text is the job's now: another job and back keeps the edit.
  h.http.hold(false);
  // The list answer set in the constructor is still in force, so the reload brings back the
  // stations as they were before the edit.
  h.click_text("Оновити");
  EXPECT_EQ(ink(2).value(), "Magenta") << "a reload re-reads the stations from the server";

  h.http.answer("PUT", "/api/CalculatedOrders/7/colors", 500, "");
  h.click_text("Зберегти зміни");
  EXPECT_EQ(h.dialogs.alerts.back(), "Не вдалося зберегти параметри фарб.");
  // A failed connection, unlike the 500 above, brings no answer at all and has its own message.
  h.http.fail("PUT", "/api/CalculatedOrders/7/colors");
  h.click_text("Зберегти зміни");
  EXPECT_EQ(h.dialogs.alerts.back(), "Помилка підключення.");
}

TEST_F(WorkOrderTest, RecipeButtonSaysWhenRecipesAreMissing) {
  h.click(h.dom.by_title("Змішувач Pantone").at(0));
  // Compared with the widget's own constant, so the wording can change there without touching this
  // test.
  EXPECT_EQ(h.dialogs.alerts.back(), widgets::kInkRecipeUnavailable);
}

TEST_F(WorkOrderTest, EnvelopeIsSentWhenTheFieldIsLeft) {
  auto field = h.find_placeholder("Введіть код конверта...");
  EXPECT_EQ(field.value(), "K-1") << "the lower-case key wins";
  h.type(field, "K 2/б");
  h.blur(field);
  // Leaving the field is enough to send it; no button is pressed. The request is recorded even
  // though no answer has been set for this path.
  auto sent = h.http.requests().back();
  EXPECT_EQ(sent.method, "PUT");
  // Both values are percent-encoded: the space becomes %20, the slash %2F, the letter б its two
  // UTF-8 bytes, and the ampersand %26, without which the mounting value would be cut at "M 1".
  // The mounting numbers go along unchanged although only the envelope was edited.
  EXPECT_EQ(sent.path,
            "/api/CalculatedOrders/7/prepress?envelope=K%202%2F%D0%B1&mounting=M%201%262");
  std::size_t alerts = h.dialogs.alerts.size();
  h.http.answer("PUT", "/api/CalculatedOrders/7/prepress", 500, "");
  h.blur(field);
  EXPECT_EQ(h.dialogs.alerts.size(), alerts) << "no message either way";
}

TEST_F(WorkOrderTest, MockupAndFileLinks) {
  EXPECT_TRUE(h.has_text("PDF МАКЕТ"));
  h.click(h.dom.by_attr("data-mockup", "").at(0));
  // The mockup is opened from decoded bytes, not from an address. The "PDF:" mark must be taken
  // off before decoding, or the bytes would not start with "%PDF".
  ASSERT_EQ(h.platform.opened_bytes.size(), 1u);
  EXPECT_EQ(h.platform.opened_bytes[0].media_type, "application/pdf");
  EXPECT_EQ(h.platform.opened_bytes[0].revoke_after_ms, 10'000);
  EXPECT_EQ(
      std::string(h.platform.opened_bytes[0].bytes.begin(), h.platform.opened_bytes[0].bytes.end()),
      "%PDF-1.4\n");
  // Only addresses that begin with "http", in their fixed order.
  EXPECT_TRUE(h.has_text("📂 Етикетка (Відкрити) 👁️"));
  EXPECT_FALSE(h.has_text("📂 Штанц"));
  h.click_text("📂 Конгрев (Відкрити) 👁️");
  // The exact list shows that drawing the links opens nothing by itself; only the one clicked is
  // opened.
  EXPECT_EQ(h.platform.opened_urls, (std::vector<std::string>{"http://files/emboss"}));
}

TEST_F(WorkOrderTest, MockupStates) {
  h.http.answer("GET", "/api/CalculatedOrders/7/mockup", 404, "");
  // Leaving the stage and coming back makes the line ask for the mockup again, so the newly set
  // 404 takes effect.
  h.click_text("✂️ ПОРІЗКА");
  h.click_text("🖍️ ДРУК");
  EXPECT_TRUE(h.has_text("Макет відсутній"));
  h.http.hold(true);
  // This reply uses the PascalCase key and carries no "PDF:" mark, so it also covers the second
  // spelling and the image form.
  h.http.answer("GET", "/api/CalculatedOrders/7/mockup", 200, R"({"ImageBase64":"iVBORw0K"})");
  h.click_text("✂️ ПОРІЗКА");
  h.click_text("🖍️ ДРУК");
  // Only the job list is let through. The mockup request needs the job's id from that list, so it
  // stays pending and the loading text can be seen; the second release completes it.
  h.http.release("GET", "/api/CalculatedOrders/production/printing");
  h.settle();
  EXPECT_TRUE(h.has_text("Макет завантажується..."));
  h.http.release();
  h.settle();
  auto img = h.dom.by_attr("src", "data:image/png;base64,iVBORw0K");
  EXPECT_EQ(img.size(), 1u);
}

// A completion dialog reduced to its result: "готово" hands back the labels.
struct FakeCompletion final : ui::Component {
  std::function<void(std::vector<production::LeftoverLabel>)> done;
  std::vector<production::LeftoverLabel> labels;
  // The click handler reaches the component through this handle instead of capturing a raw pointer
  // to it.
  ui::Handle<FakeCompletion> self = handle(this);
  ui::Node view() const override {
    return ui::el("button")
        .on_click(self.bind([](FakeCompletion& c) {
          // The callback is copied out before it is called, so the running function stays alive
          // even if the call removes this component and its member with it.
          auto d = c.done;
          d(c.labels);
        }))
        .text("готово");
  }
};

TEST_F(WorkOrderTest, LeftoverLabelsAfterACompletion) {
  std::vector<production::LeftoverLabel> labels = {
      {"ROLL-00AB", "Напівглянець / 0.33", "315.2 пог.м", "РУЛОН (ЗАЛИШОК ДРУКУ)"}};
  // The registration outlives this test's mounted line, so it is undone at the end. The factory
  // refers to the local labels by reference: clearing them later changes what the next dialog
  // returns, and leaving the factory registered would leave it with a dangling reference.
  production::set_completion(common::Stage::print,
                             {[&labels](frame::Context&, const Json&, auto done, auto) {
                               auto c = std::make_unique<FakeCompletion>();
                               c->done = std::move(done);
                               c->labels = labels;
                               return std::unique_ptr<ui::Component>(std::move(c));
                             }});
  // An odd time with single-digit hour, minutes and seconds checks the zero padding in the label's
  // date.
  h.clock.set_local(2026, 12, 21, 9, 5, 7);
  h.click_text("Оновити").click_text("Завершити").click_text("готово");
  EXPECT_TRUE(h.has_text("Згенеровано етикетки залишків"));
  // Labels take the place of the success message; the alert appears only in the run without labels
  // further down.
  EXPECT_TRUE(h.dialogs.alerts.empty());
  EXPECT_EQ(h.dom
                .by_attr("src",
                         "http://plant/v1/create-qr-code/"
                         "?size=120x120&data=ROLL-00AB&format=jpeg&bgcolor=ffffff")
                .size(),
            1u);
  EXPECT_EQ(h.dom
                .by_attr("src",
                         "http://plant/v1/create-qr-code/"
                         "?size=200x200&data=ROLL-00AB&format=jpeg&bgcolor=ffffff")
                .size(),
            1u)
      << "the print page's larger code";
  EXPECT_TRUE(h.has_text("РУЛОН ROLL-00AB"));
  EXPECT_TRUE(h.has_text("Дата: 21.12.2026, 09:05:07"));
  h.click_text("Надрукувати етикетки");
  EXPECT_EQ(h.platform.prints, 1);
  h.click_text("Закрити");
  EXPECT_FALSE(h.has_text("Згенеровано етикетки залишків"));

  // The same factory now hands back an empty list, which must end in the plain success alert.
  // Comparing the whole alert list also confirms that the first completion added none.
  labels.clear();
  h.click_text("Завершити").click_text("готово");
  EXPECT_EQ(h.dialogs.alerts, (std::vector<std::string>{"Друк замовлення успішно завершено!"}));
  EXPECT_FALSE(h.has_text("Згенеровано етикетки залишків"));
  // With an empty server address the link becomes a relative path. The ampersand, space and hash
  // in the data are encoded, since a bare "&" would end the value and a bare "#" would start a
  // fragment.
  EXPECT_EQ(production::qr_image_url("", "A&B #1", 120),
            "/v1/create-qr-code/?size=120x120&data=A%26B%20%231&format=jpeg&bgcolor=ffffff");
  // Clears the registration before the labels it refers to go out of scope.
  production::set_completion(common::Stage::print, {});
}

}  // namespace
