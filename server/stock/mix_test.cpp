// Mixing a Pantone ink books every step or nothing.
#include "server/stock/mix.hpp"

#include <gtest/gtest.h>

#include "server/stock/test_plant.hpp"

namespace tevaro::stock {
namespace {

using namespace testing;
using tevaro::testing::TestServer;

// Ids of the materials stock_inks creates, for building components and reading balances.
struct Inks {
  std::int64_t cyan = 0, white = 0, film = 0;
};

// Cyan 2 kg at 400 UAH/kg, White 1 kg at 100 UAH/kg, and a film that is no ink.
Inks stock_inks(Client& c) {
  // Goes through the API like a real client; a failed creation is reported with the response body.
  auto ink = [&](const char* name) {
    auto a = c.post("/api/Materials", {{"name", name}, {"category", "Фарба"}, {"unit", "кг"}});
    EXPECT_EQ(a.status, 201) << a.body;
    return a.json()["id"].get<std::int64_t>();
  };
  // Braced initialisers are evaluated left to right, so the cards are created in this order.
  Inks i{ink("Cyan"), ink("White"), new_material(c, "Плівка BOPP", 0.33, "м.кв")};
  book(c, operation("IN", i.cyan, 2, 400));
  book(c, operation("IN", i.white, 1, 100));
  book(c, operation("IN", i.film, 10, 5));
  return i;
}

// The keys start with a capital while the handler asks for "pantoneName" and "components", so
// every request built here also relies on find_key ignoring case.
json mix_body(const std::string& name, json components) {
  return {{"PantoneName", name}, {"Components", std::move(components)}, {"Manager", kMixManager}};
}

// Id 0 stands for a row without a base ink.
json component(std::int64_t id, double grams) {
  return {{"MaterialId", id}, {"QuantityGrams", grams}};
}

// Reads the quantity from the material's record, so the checks see what the API reports and not
// the tables.
double balance(Client& c, std::int64_t id) {
  return material(c, id)["quantity"].get<double>();
}

// Follows one mix through all its traces: answer, balances, new card, history and recipe. A second
// mix then has to land on the same card.
TEST(StockMix, BooksWriteOffsTheNewInkItsReceiptAndTheRecipe) {
  TestServer server;
  auto c = server.logged_in_client();
  Inks i = stock_inks(c);
  // 600 g cyan + 300 g white + 100 g of something without a base ink:
  // W = 1000 g; cost = 0.6 × 400 + 0.3 × 100 = 270 UAH for 1 kg.
  auto a = c.post("/api/stock/mix",
                  mix_body("  Pantone 4975* ",
                           {component(i.cyan, 600), component(i.white, 300), component(0, 100)}));
  ASSERT_EQ(a.status, 201) << a.body;
  auto answer = a.json();
  // The outer spaces of the posted name are gone; the asterisk stays.
  EXPECT_EQ(answer["pantoneName"], "Pantone 4975*");
  EXPECT_DOUBLE_EQ(answer["pricePerKg"].get<double>(), 270);
  EXPECT_DOUBLE_EQ(answer["quantityKg"].get<double>(), 1);
  // 2 − 0.6 kg. Compared with a tolerance because the balance comes from floating-point
  // subtraction.
  EXPECT_NEAR(balance(c, i.cyan), 1.4, 1e-9);
  EXPECT_NEAR(balance(c, i.white), 0.7, 1e-9);

  auto ink = material(c, answer["materialId"].get<std::int64_t>());
  EXPECT_EQ(ink["name"], "Pantone 4975*");
  EXPECT_EQ(ink["category"], "Фарба");
  EXPECT_EQ(ink["subCategory"], "Pantone");
  EXPECT_EQ(ink["unit"], "кг");
  EXPECT_DOUBLE_EQ(ink["quantity"].get<double>(), 1);
  EXPECT_DOUBLE_EQ(ink["averagePrice"].get<double>(), 270);

  auto history = c.get("/api/Stock/history").json();
  // The history is newest first: the receipt, then white, then cyan. They share one moment, so the
  // descending id decides.
  ASSERT_GE(history.size(), 3u);
  EXPECT_EQ(history[0]["OperationType"], "IN");
  // Two, not three: the 100 g row without a base ink weighs in but is no recipe line.
  EXPECT_EQ(history[0]["Comment"], "Заміс з 2 компонентів");
  EXPECT_EQ(history[0]["Manager"], kMixManager);
  EXPECT_EQ(history[1]["Comment"], "Списання на заміс: Pantone 4975*");
  EXPECT_DOUBLE_EQ(history[1]["Price"].get<double>(), 100);  // white at its average

  // Asked for in lower case, so the recipe lookup has to ignore case as well.
  auto recipe = c.get("/api/stock/recipe/pantone%204975*").json();
  ASSERT_EQ(recipe.size(), 2u);
  EXPECT_EQ(recipe[0]["materialId"], i.cyan);
  // The recipe is kept in grams, unlike the movements, which are in kilograms.
  EXPECT_EQ(recipe[1]["totalQuantity"], 300);

  // The same name again goes onto the same card, at the new moving average.
  auto again = c.post("/api/Stock/mix", mix_body("PANTONE 4975*", {component(i.cyan, 1000)}));
  ASSERT_EQ(again.status, 201) << again.body;
  EXPECT_EQ(again.json()["materialId"], answer["materialId"]);
  // 1 kg at 270 plus 1 kg of pure cyan at 400: (270 + 400) / 2 = 335.
  EXPECT_DOUBLE_EQ(material(c, answer["materialId"])["averagePrice"].get<double>(), 335);
  // The second mix replaces the recipe; its single line is not added to the first two.
  EXPECT_EQ(c.get("/api/stock/recipe/Pantone%204975*").json().size(), 1u);
}

// Breaks the mix at two points, in the middle of the write-offs and at the very last step, and
// expects the same untouched stock after both.
TEST(StockMix, AFailedStepBooksNothing) {
  TestServer server;
  auto c = server.logged_in_client();
  Inks i = stock_inks(c);
  auto materials_before = c.get("/api/Materials").json().size();
  auto history_before = c.get("/api/Stock/history").json().size();
  // Compares balances, card count, history length and recipe with the state before the mix; `why`
  // names the failing case in the output.
  auto unchanged = [&](const std::string& why) {
    EXPECT_NEAR(balance(c, i.cyan), 2, 1e-9) << why;
    EXPECT_NEAR(balance(c, i.white), 1, 1e-9) << why;
    EXPECT_EQ(c.get("/api/Materials").json().size(), materials_before) << why;
    EXPECT_EQ(c.get("/api/Stock/history").json().size(), history_before) << why;
    // 404 shows that no recipe was left under the name.
    EXPECT_EQ(c.get("/api/stock/recipe/Pantone%20777").status, 404) << why;
  };

  // The second write-off finds too little white: the first is not kept.
  auto short_white =
      c.post("/api/stock/mix",
             mix_body("Pantone 777", {component(i.cyan, 500), component(i.white, 1500)}));
  // 1.5 kg of white is asked for and 1 kg is there. Cyan comes first and has enough, so its
  // write-off was already booked when white failed.
  EXPECT_EQ(short_white.status, 409);
  // rfind with position 0 finding index 0 means "starts with"; the text after the prefix may go
  // on.
  EXPECT_EQ(short_white.body.rfind("Помилка списання компонента White: Недостатньо матеріалу", 0),
            0u)
      << short_white.body;
  unchanged("short stock");

  // The last step, storing the recipe, fails in the database itself.
  server.app().store().write([](store::Tx& tx) {
    // Both inks have enough stock in the next mix, so this trigger is the only thing that can stop
    // it, after the write-offs, the card and the receipt.
    tx.run(
        "CREATE TRIGGER refuse_recipes BEFORE INSERT ON stock_recipes "
        "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  });
  auto last_step = c.post(
      "/api/stock/mix", mix_body("Pantone 777", {component(i.cyan, 500), component(i.white, 500)}));
  EXPECT_EQ(last_step.status, 500);
  EXPECT_EQ(last_step.body.rfind("Помилка збереження рецептури: ", 0), 0u) << last_step.body;
  EXPECT_EQ(last_step.body.find("disk full"), std::string::npos) << "no database text shown";
  unchanged("recipe step");
}

// Each case breaks one rule and expects its exact text, so the order of the checks in post_mix
// matters too.
TEST(StockMix, RefusesWhatIsNoMix) {
  TestServer server;
  auto c = server.logged_in_client();
  Inks i = stock_inks(c);
  struct Case {
    const char* why;
    json body;
    const char* text;
  };
  // The duplicate case gives its second cyan row 0 g, which shows that rows without weight are
  // compared as well. The negative weight sits on a row without a base ink, which shows that such
  // rows are also checked.
  const Case cases[] = {
      {"bare name", mix_body(" pANTONE ", {component(i.cyan, 10)}),
       "Введіть коректну назву для нової фарби Pantone!"},
      {"no name", mix_body("", {component(i.cyan, 10)}),
       "Введіть коректну назву для нової фарби Pantone!"},
      {"only rows without ink or weight", mix_body("P 1", {component(0, 10), component(i.cyan, 0)}),
       "Додайте хоча б один компонент із вагою більше 0!"},
      {"duplicate ink", mix_body("P 1", {component(i.cyan, 10), component(i.cyan, 0)}),
       "Виправте дубльовані базові фарби в компонентах перед змішуванням!"},
      {"unknown material", mix_body("P 1", {component(4242, 10)}),
       "Компонент рецептури: матеріал не знайдено"},
      {"negative grams", mix_body("P 1", {component(i.cyan, 10), component(0, -5)}),
       "Вага компонента має бути числом, не меншим за 0"},
  };
  for (const auto& k : cases) {
    auto a = c.post("/api/stock/mix", k.body);
    EXPECT_EQ(a.status, 400) << k.why;
    EXPECT_EQ(a.body, k.text) << k.why;
  }
  // One look after all cases is enough: a write-off in any of them would have lowered the balance.
  EXPECT_NEAR(balance(c, i.cyan), 2, 1e-9);
}

// Guards the is_base_ink test in post_mix with a component that is in stock but is no ink.
TEST(StockMix, OnlyInksAreWrittenOff) {
  TestServer server;
  auto c = server.logged_in_client();
  Inks i = stock_inks(c);
  // A film in a recipe weighs in but is not stock of the mix.
  auto a = c.post("/api/stock/mix",
                  mix_body("Pantone 1", {component(i.cyan, 500), component(i.film, 500)}));
  ASSERT_EQ(a.status, 201) << a.body;
  // Still the 10 received: no write-off was booked for the film.
  EXPECT_NEAR(balance(c, i.film), 10, 1e-9);
  EXPECT_DOUBLE_EQ(a.json()["pricePerKg"].get<double>(), 200);  // 0.5 × 400 / 1 kg
}

}  // namespace
}  // namespace tevaro::stock
