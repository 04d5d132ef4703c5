// The ink recipe dialog as prepress and the press operator meet it.
#include "ui/inks/recipe_dialog.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

// Cyan 400 UAH/kg, White 100 UAH/kg, a Pantone already mixed (an ink too),
// and a film that is no base ink.
Json stock() {
  // The keys come in both letter cases and the category in two spellings, so the tests also cover
  // reading either form. The third ink has no price, and the film checks that the category filter
  // leaves it out.
  return Json::array({
      {{"id", 1}, {"name", "Cyan"}, {"category", "Фарба"}, {"averagePrice", 400}},
      {{"Id", 2}, {"Name", "White"}, {"Category", "ФАРБА"}, {"AveragePrice", 100}},
      {{"id", 3}, {"name", "Pantone 485 C"}, {"category", "Фарба"}},
      {{"id", 9}, {"name", "Плівка BOPP"}, {"category", "Плівка"}, {"averagePrice", 5}},
  });
}

// Holds everything a dialog needs, apart from the gtest fixture, so a test can build a fresh
// screen per case or change an answer before opening. The member order matters: server uses h, and
// ctx uses both, so they must be declared after what they refer to.
struct RecipeScreen {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  frame::Context ctx{h.ports, server, {}, "prepress", "Препрес", {}, {}};
  std::vector<std::string> mixed;
  int closed = 0;

  // Registered up front because the dialog requests the materials in its constructor.
  RecipeScreen() { h.http.answer("GET", "/api/stock/materials", 200, stock().dump()); }

  inks::RecipeDialog& open(std::string name = {}) {
    auto& d = h.mount<inks::RecipeDialog>(
        ctx, std::move(name), [this](std::string n) { mixed.push_back(std::move(n)); },
        [this] { ++closed; });
    // Lets the opening requests finish, so the tests start from a loaded dialog.
    h.settle();
    return d;
  }
  void store_recipe(const std::string& path, Json components) {
    h.http.answer("GET", path, 200, components.dump());
  }
  ui::testing::Element name_field() { return h.find_label("Назва нової фарби Pantone"); }
  std::string grams(int row) {
    return h.find_label("Вага компонента " + std::to_string(row)).value();
  }
  // Tests count rows from 1 as the labels do, while the list of found buttons starts at 0.
  void fit(int row) { h.click(h.dom.by_attr("data-part", "fit").at(row - 1)); }
  std::string total() { return h.dom.by_attr("data-part", "total-weight").at(0).text(); }
  std::string cost() { return h.dom.by_attr("data-part", "cost-per-kg").at(0).text(); }
  ui::testing::Element mix_button() { return h.find_text("Змішати та внести на склад"); }
};

struct RecipeTest : ::testing::Test, RecipeScreen {};

// 600 g and 400 g make a total of 1000 g, which keeps the fitted amounts below easy to check by
// hand.
Json recipe_600_400() {
  return Json::array(
      {{{"materialId", 1}, {"totalQuantity", 600}}, {{"MaterialId", 2}, {"TotalQuantity", 400}}});
}

TEST_F(RecipeTest, OpensEmptyForPrepressWithBaseInksOnly) {
  open();
  EXPECT_TRUE(h.has_text("Заміс фарби Pantone"));
  EXPECT_EQ(name_field().value(), "Pantone ");
  EXPECT_EQ(h.http.count("GET", "/api/stock/recipe/Pantone"), 0u) << "a bare name loads nothing";
  auto options = h.find_label("Базова фарба 1").children();
  // The film is the fourth stock item but gets no option.
  ASSERT_EQ(options.size(), 4u) << "the empty choice and three inks";
  EXPECT_EQ(options[0].text(), "--- Оберіть базову фарбу ---");
  EXPECT_EQ(options[2].text(), "White");
  EXPECT_TRUE(mix_button().disabled()) << "nothing weighed yet";
  EXPECT_FALSE(h.has_text("Цільова вага суміші"));
}

// The asterisk marks a custom-matched ink; either spelling finds the other.
TEST(RecipeDialog, TheAsteriskVariantIsTriedBothWays) {
  struct Case {
    const char* handed;
    const char* stored;
  };
  // The second case also has trailing spaces: the name is trimmed to "Pantone 4975*" first, and
  // removing the asterisk then gives the stored spelling.
  for (const Case& k :
       {Case{"Pantone 4975", "Pantone 4975*"}, Case{"Pantone 4975*  ", "Pantone 4975"}}) {
    SCOPED_TRACE(k.handed);
    // A new screen for each case, so the answers stored for one spelling can't help the other.
    RecipeScreen t;
    t.store_recipe("/api/stock/recipe/" + frame::encode(k.stored), recipe_600_400());
    t.open(k.handed);
    EXPECT_EQ(t.name_field().value(), k.stored);
    EXPECT_EQ(t.grams(1), "600");
    EXPECT_EQ(t.grams(2), "400");
    // Both rows carry the recipe badge, which shows that the reference was filled along with the
    // rows.
    EXPECT_EQ(t.h.dom.by_text("Рецепт").size(), 2u);
  }
}

TEST_F(RecipeTest, ANameWithoutRecipeKeepsTheRowsAndSaysNothing) {
  open("Pantone 111");
  // One request for each spelling and no third, so the search ends after the variant.
  EXPECT_EQ(h.http.count("GET", "/api/stock/recipe/Pantone%20111"), 1u);
  EXPECT_EQ(h.http.count("GET", "/api/stock/recipe/Pantone%20111*"), 1u);
  EXPECT_EQ(name_field().value(), "Pantone 111");
  EXPECT_TRUE(h.dialogs.alerts.empty());
  // An empty stored list is no match either; Enter in the field loads again.
  h.http.answer("GET", "/api/stock/recipe/Pantone%20222", 200, "[]");
  // Only the variant has components, so the field must change to the spelling with the asterisk.
  store_recipe("/api/stock/recipe/Pantone%20222*", recipe_600_400());
  h.type(name_field(), "Pantone 222").key(name_field(), "Enter");
  EXPECT_EQ(name_field().value(), "Pantone 222*");
  EXPECT_EQ(grams(1), "600");
}

// Enter loads, then the click into a weight leaves the field: that must not
// load again, or the late answer puts back the recipe over the typed weight.
TEST_F(RecipeTest, LeavingTheNameFieldLoadsOnlyAChangedName) {
  const std::string path = "/api/stock/recipe/" + frame::encode("Pantone 3425*");
  store_recipe(path, recipe_600_400());
  open();
  h.type(name_field(), "Pantone 3425*").key(name_field(), "Enter");
  ASSERT_EQ(grams(1), "600");
  // Enter has already recorded this name as loaded, so the blur must send nothing.
  h.blur(name_field());
  h.type_label("Вага компонента 1", "300");
  h.settle();
  // The count covers the whole sequence: Enter loads once, and the blur adds no request.
  EXPECT_EQ(h.http.count("GET", path), 1u);
  EXPECT_EQ(grams(1), "300");

  // A new name is loaded on leaving, without Enter.
  store_recipe("/api/stock/recipe/Pantone%20300", recipe_600_400());
  h.type(name_field(), "Pantone 300").blur(name_field());
  EXPECT_EQ(h.http.count("GET", "/api/stock/recipe/Pantone%20300"), 1u);
  EXPECT_EQ(grams(1), "600");
}

TEST_F(RecipeTest, FittingReBasesOnTheLoadedRecipe) {
  store_recipe("/api/stock/recipe/Pantone%20300", recipe_600_400());
  open("Pantone 300");
  // If the fit used this 250 instead of the recipe's 400, row 2 would end at 125 and not at 200.
  h.type_label("Вага компонента 2", "250");  // a hand edit, undone by fitting
  h.type_label("Вага компонента 1", "300");
  fit(1);
  EXPECT_EQ(grams(1), "300");
  // 300 of 600 is a factor of 0.5, and half of the recipe's 400 is 200.
  EXPECT_EQ(grams(2), "200");
  EXPECT_EQ(total(), "500 г");

  // A row added by hand has no recipe amount: fitting it says so.
  h.click_text("Додати компонент");
  // Material 3 is a base ink in stock but not part of the loaded recipe, so the row has an ink and
  // a weight but no reference.
  h.select_label("Базова фарба 3", "3");
  h.type_label("Вага компонента 3", "50");
  EXPECT_TRUE(h.has_text("Новий"));
  fit(3);
  ASSERT_EQ(h.dialogs.alerts.size(), 1u);
  EXPECT_EQ(h.dialogs.alerts[0],
            "Цього компонента не було в оригінальній рецептурі, тому пропорційне припасування "
            "неможливе.");
  EXPECT_EQ(grams(1), "300");
  // Fitting row 2 leaves the hand-added row as it is.
  h.type_label("Вага компонента 2", "100");
  fit(2);
  // 100 of 400 is a factor of 0.25, and a quarter of the recipe's 600 is 150, whatever row 1 held
  // before.
  EXPECT_EQ(grams(1), "150");
  EXPECT_EQ(grams(3), "50");
}

TEST_F(RecipeTest, ScalingRoundsEachRow) {
  open();
  h.select_label("Базова фарба 1", "1").type_label("Вага компонента 1", "1");
  h.click_text("Додати компонент");
  h.select_label("Базова фарба 2", "2").type_label("Вага компонента 2", "1");
  // The factor is 3 / 2 = 1.5, which puts both rows exactly on a half.
  h.type_label("Цільова вага суміші", "3").click_text("Змінити");
  EXPECT_EQ(grams(1), "2") << "1.5 rounds up";
  EXPECT_EQ(grams(2), "2");
  EXPECT_EQ(total(), "4 г") << "not the 3 g asked for";
  EXPECT_EQ(h.find_label("Цільова вага суміші").value(), "") << "the target is cleared";

  // The empty text and "abc" give no usable number, while "0" and "-5" fail the check for a
  // positive target. The rows still weigh 4 g from the scaling above, so the target field is there
  // to type in.
  for (const char* bad : {"", "0", "-5", "abc"}) {
    h.dialogs.alerts.clear();
    h.type_label("Цільова вага суміші", bad).click_text("Змінити");
    ASSERT_EQ(h.dialogs.alerts.size(), 1u) << bad;
    EXPECT_EQ(h.dialogs.alerts[0], "Введіть коректну цільову вагу в грамах!") << bad;
  }
}

TEST_F(RecipeTest, TotalsCountRowsWithoutInkButCostOnlyInks) {
  open();
  h.select_label("Базова фарба 1", "1").type_label("Вага компонента 1", "600");
  h.click_text("Додати компонент");
  h.type_label("Вага компонента 2", "400");  // no base ink chosen
  // The thousands separator is a no-break space, so a plain space here would fail the comparison.
  EXPECT_EQ(total(), "1\u00a0000 г");
  EXPECT_EQ(cost(), "240,00 грн/кг");  // 0.6 kg × 400 over 1 kg
  h.click_text("Додати компонент");
  // The third row has no weight yet; choosing the same ink twice is enough for the warning.
  h.select_label("Базова фарба 3", "1");
  EXPECT_TRUE(h.has_text("Увага: Деякі базові фарби в компонентах дублюються."));
  EXPECT_TRUE(mix_button().disabled());
  // The index starts at 0, so this deletes the third row, the one that repeats the ink.
  h.click_title("Видалити рядок", 2);
  EXPECT_FALSE(h.has_text("дублюються"));
  EXPECT_FALSE(mix_button().disabled());
}

TEST_F(RecipeTest, MixingIsOneBookingAndHandsTheNameBack) {
  open("Pantone 485 C");
  h.select_label("Базова фарба 1", "1").type_label("Вага компонента 1", "600");
  h.click_text("Додати компонент");
  h.type_label("Вага компонента 2", "400");
  h.http.answer("POST", "/api/stock/mix", 201, R"({"materialId":3})");
  h.click(mix_button());
  ASSERT_EQ(h.http.count("POST", "/api/stock/mix"), 1u);
  // Checks that the mix doesn't also go out as a separate stock operation.
  EXPECT_EQ(h.http.count("POST", "/api/stock/operation"), 0u);
  Json body = h.http.sent("POST", "/api/stock/mix")[0].json();
  EXPECT_EQ(body["PantoneName"], "Pantone 485 C");
  EXPECT_EQ(body["Manager"], "Система (Заміс Pantone)");
  EXPECT_EQ(
      body["Components"],
      Json::parse(R"([{"MaterialId":1,"QuantityGrams":600},{"MaterialId":0,"QuantityGrams":400}])"))
      << "the row without ink weighs in";
  ASSERT_EQ(h.dialogs.alerts.size(), 1u);
  EXPECT_EQ(h.dialogs.alerts[0], "Фарба \"Pantone 485 C\" успішно замішана та оприбуткована!");
  EXPECT_EQ(mixed, std::vector<std::string>{"Pantone 485 C"});
  // A successful mix closes the dialog too, so both callbacks have run once.
  EXPECT_EQ(closed, 1);
}

TEST_F(RecipeTest, MixingRefusalsBeforeAndFromTheServer) {
  open();
  h.select_label("Базова фарба 1", "1").type_label("Вага компонента 1", "10");
  // Covers the bare word, another letter case with spaces around it, and an empty field. The row
  // weighs 10 g, so the button stays enabled and the refusal comes from mix itself.
  for (const char* bare : {"Pantone", "  pANTONE ", ""}) {
    h.dialogs.alerts.clear();
    h.type(name_field(), bare).click(mix_button());
    ASSERT_EQ(h.dialogs.alerts.size(), 1u) << bare;
    EXPECT_EQ(h.dialogs.alerts[0], "Введіть коректну назву для нової фарби Pantone!");
  }
  h.type(name_field(), "Pantone 7");
  // Back to no ink while the 10 g remain: the total still enables the button, but no row has both
  // ink and weight.
  h.select_label("Базова фарба 1", "0");
  h.dialogs.alerts.clear();
  h.click(mix_button());
  ASSERT_EQ(h.dialogs.alerts.size(), 1u);
  EXPECT_EQ(h.dialogs.alerts[0], "Додайте хоча б один компонент із вагою більше 0!");
  // Counted after all the local refusals, so none of them reached the server.
  EXPECT_EQ(h.http.count("POST", "/api/stock/mix"), 0u);

  // The server's text of the failed step shows in the dialog, which stays.
  h.select_label("Базова фарба 1", "1");
  h.http.answer("POST", "/api/stock/mix", 409,
                "Помилка списання компонента Cyan: Недостатньо матеріалу «Cyan» на складі");
  h.click(mix_button());
  EXPECT_TRUE(
      h.has_text("Помилка списання компонента Cyan: Недостатньо матеріалу «Cyan» на складі"));
  // A refused mix must run neither callback, because the caller would take them as the end of the
  // dialog.
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(mixed.empty());
  // This time the request itself fails, so the text comes from the result's message and not from a
  // response body. The second click also shows that the first failure released the button.
  h.http.fail("POST", "/api/stock/mix", "Failed to fetch");
  h.click(mix_button());
  EXPECT_TRUE(h.has_text("Failed to fetch"));
  EXPECT_FALSE(h.has_text("Недостатньо")) << "the newer failure replaces the older";
}

TEST_F(RecipeTest, MixingShowsItsProgressAndCannotRunTwice) {
  open("Pantone 9");
  h.select_label("Базова фарба 1", "1").type_label("Вага компонента 1", "10");
  // Holds the answer back, so the dialog can be looked at while its request is still out.
  h.http.hold(true);
  h.click(mix_button());
  // The button is found by its progress text, so both the changed label and the disabled state are
  // checked.
  EXPECT_TRUE(h.find_text("Змішування...").disabled());
  h.http.hold(false);
  h.http.release();
  h.settle();
  EXPECT_EQ(h.http.count("POST", "/api/stock/mix"), 1u);
}

TEST(RecipeDialog, BaseInkLoadFailures) {
  RecipeScreen s;
  // Replaces the stock answer set by the screen's constructor, which must happen before open sends
  // the request.
  s.h.http.answer("GET", "/api/stock/materials", 500, "boom");
  s.open();
  EXPECT_TRUE(s.h.has_text("Не вдалося завантажити матеріали фарб зі складу."));
}

TEST(RecipeDialog, BaseInkNetworkFailure) {
  RecipeScreen t;
  // No response at all, unlike the 500 above, so the dialog adds the failure's own message to its
  // text.
  t.h.http.fail("GET", "/api/stock/materials", "Network down");
  t.open();
  EXPECT_TRUE(t.h.has_text("Помилка завантаження матеріалів: Network down"));
}

TEST_F(RecipeTest, DeletingTheOnlyRowResetsIt) {
  open();
  h.select_label("Базова фарба 1", "2").type_label("Вага компонента 1", "70");
  h.click_title("Видалити рядок");
  // Both the weight and the chosen ink must go back to blank, and the row itself must still be
  // there to be found.
  EXPECT_EQ(grams(1), "");
  EXPECT_EQ(h.find_label("Базова фарба 1").value(), "0");
  h.click_text("Скасувати");
  EXPECT_EQ(closed, 1);
  // Cancelling reports the close but no mixed ink.
  EXPECT_TRUE(mixed.empty());
}

}  // namespace
