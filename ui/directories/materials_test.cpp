// The materials tab: groups, the ink and width-variant rules, the open
// category lists and the price conversion.
#include "ui/directories/test_fixture.hpp"

namespace {

using directories::testing::DirectoriesTest;
using ui::Json;

// Each record covers a case: 1 is complete and priced in euros, 2 is a width variant, 3 is an ink
// with a lower-case category and a trailing space, 4 has no sub-category, 5 uses a category of its
// own and 6 has neither category nor price.
constexpr const char* kMaterials = R"([
  {"id":1,"name":"Fasson PP White","category":"Самоклейка","subCategory":"Напівглянець","unit":"м.кв",
   "currency":"EUR","originalPrice":0.9,"pricePerUnit":38.7,"thickness":60,"minQuantity":500,"legacyKey":"keep"},
  {"id":2,"name":"Fasson PP White / 330","category":"Самоклейка","subCategory":"Напівглянець"},
  {"id":3,"name":"Cyan","category":"фарба ","subCategory":"Pantone","unit":"кг","pricePerUnit":950,"minQuantity":5},
  {"id":4,"name":"PANTONE 485 C","category":"Фарба","unit":"кг"},
  {"id":5,"name":"Картон крейдований","category":"Картон","subCategory":"Крейдований"},
  {"id":6,"name":"Без групи"}
])";

struct MaterialsTest : DirectoriesTest {
  // Registered before a test opens the tab, because opening it requests the list at once.
  MaterialsTest() { h.http.answer("GET", "/api/Materials", 200, kMaterials); }
  void expand(const char* group) {
    // The toggle is the button holding the group's name.
    h.click(h.find_text(group));
  }
};

TEST_F(MaterialsTest, GroupsStartCollapsedAndOpenInOrderOfFirstAppearance) {
  open_on("materials");
  std::string text = h.screen_text();
  EXPECT_LT(text.find("Самоклейка"), text.find("фарба "));
  EXPECT_LT(text.find("фарба "), text.find("Фарба"));
  EXPECT_TRUE(h.has_text("Без категорії"));
  EXPECT_FALSE(h.has_text("Fasson PP White")) << "collapsed at first";
  // One closed toggle for each distinct category: Самоклейка, "фарба ", Фарба, Картон and the
  // group without a category.
  EXPECT_EQ(h.dom.by_text("+").size(), 5u);

  expand("Самоклейка");
  EXPECT_TRUE(h.has_text("Напівглянець"));
  // Opening a category reveals its sub-categories, which are closed in their turn, so no material
  // is visible yet.
  EXPECT_FALSE(h.has_text("Fasson PP White"));
  expand("Напівглянець");
  EXPECT_TRUE(h.has_text("Fasson PP White"));
  EXPECT_FALSE(h.has_text("Fasson PP White / 330")) << "width variants never show";
  EXPECT_TRUE(h.has_text("0.9 €"));
  EXPECT_TRUE(h.has_text("38.70 ₴"));
  EXPECT_TRUE(h.has_text("60 мкм"));
  EXPECT_EQ(h.dom.by_text("—").size(), 3u) << "two open toggles and the empty dollar price";
}

TEST_F(MaterialsTest, InkRuleAppliesOnLoad) {
  open_on("materials");
  expand("фарба ");
  EXPECT_TRUE(h.has_text("Основні фарби")) << "a lower-case ink with a trailing space is an ink";
  // Cyan arrives with "Pantone" stored as its sub-category, so its absence shows that the rule
  // replaces a value and does not merely fill a gap.
  EXPECT_FALSE(h.has_text("Pantone"));
  expand("Фарба");
  // Record 4 has no sub-category in the answer, so this heading can come only from the rule.
  EXPECT_TRUE(h.has_text("Pantone"));
}

TEST_F(MaterialsTest, ExpansionSurvivesAReload) {
  open_on("materials");
  expand("Картон");
  expand("Крейдований");
  EXPECT_TRUE(h.has_text("Картон крейдований"));
  h.click_text("Матеріали");
  // The count proves that the list was fetched again, so the open groups below outlived a real
  // replacement of the rows.
  EXPECT_EQ(h.http.count("GET", "/api/Materials"), 2u);
  EXPECT_TRUE(h.has_text("Картон крейдований"));
}

TEST_F(MaterialsTest, SearchHidesWidthVariantsToo) {
  open_on("materials");
  h.type_placeholder("Швидкий пошук...", "330");
  // "330" occurs just in the name of the width variant, which is left out of the list before the
  // search is applied.
  EXPECT_TRUE(h.has_text("Нічого не знайдено"));
  h.type_placeholder("Швидкий пошук...", "крейд");
  // The group heading is enough here: the search narrows the groups but does not open them.
  EXPECT_TRUE(h.has_text("Картон"));
  EXPECT_FALSE(h.has_text("Самоклейка"));
}

TEST_F(MaterialsTest, EuroPriceWithACommaAndNoRateSaves537Point5) {
  h.http.answer("POST", "/api/Materials", 201);
  open_on("materials");
  h.click_text("Додати");
  EXPECT_TRUE(h.has_text("Додати новий запис — Матеріал"));
  h.type(input("Назва матеріалу"), "Raflatac PE");
  // The comma is taken as a decimal separator, and 12.5 × 43 gives 537.5.
  h.type(input("Ціна за од."), "12,5").select_label("Валюта", "EUR");
  EXPECT_EQ(input("Еквівалент грн").value(), "537.50 ₴") << "43 without an NBU rate";
  h.type(input("Мінімальний залишок (критичний поріг)"), "100");
  h.click_text("Зберегти запис");
  Json body = sent_body("POST", "/api/Materials");
  // Typed as text with a comma but sent as a JSON number.
  EXPECT_EQ(body["originalPrice"], 12.5);
  EXPECT_EQ(body["pricePerUnit"], 537.5);
  // The test touches neither category nor unit, so these are the start values of a new record.
  EXPECT_EQ(body["category"], "Самоклейка");
  EXPECT_EQ(body["unit"], "м.кв");
  EXPECT_EQ(body["thickness"], "") << "an empty field goes as empty text";
  EXPECT_EQ(body["minQuantity"], 100);
}

TEST_F(MaterialsTest, FilmsTakeAnOptionalDensity) {
  h.http.answer("POST", "/api/Materials", 201);
  open_on("materials");
  h.click_text("Додати");
  EXPECT_FALSE(h.has_text("Щільність (г/см³)")) << "a self-adhesive has no density field";
  h.type(input("Назва матеріалу"), "BOPP Прозорий 25");
  // The category must be chosen before the density is typed, because the density field exists only
  // after the form is redrawn for a film.
  h.select_label("Категорія", "BOPP");
  h.type(input("Товщина (мкм)"), "25");
  h.type(input("Щільність (г/см³)"), "0.92");
  h.type(input("Ціна за од."), "130");
  h.type(input("Мінімальний залишок (критичний поріг)"), "100");
  h.click_text("Зберегти запис");
  Json body = sent_body("POST", "/api/Materials");
  EXPECT_EQ(body["thickness"], 25);
  EXPECT_EQ(body["density"], 0.92);
}

TEST_F(MaterialsTest, EquivalentFollowsTheRates) {
  // The first list holds the dollar rate and the second the euro rate. They are set before the tab
  // opens, so the form has them from its first drawing.
  rates(R"([{"rate":41.25,"exchangedate":"20.12.2026"}])",
        R"([{"rate":45,"exchangedate":"20.12.2026"}])");
  open_on("materials");
  h.click_text("Додати");
  // Two dollars give 2 × 41.25 = 82.50 and two euros give 2 × 45 = 90.00. A hryvnia price is not
  // converted: its comma becomes a point, and no second decimal is added.
  struct Case {
    const char* currency;
    const char* price;
    const char* shown;
  } cases[] = {
      {"UAH", "12,5", "12.5 ₴"},
      {"USD", "2", "82.50 ₴"},
      {"EUR", "2", "90.00 ₴"},
  };
  for (const auto& c : cases) {
    // One form serves all the cases, so each sets both the price and the currency and leaves
    // nothing over from the case before.
    h.type(input("Ціна за од."), c.price).select_label("Валюта", c.currency);
    EXPECT_EQ(input("Еквівалент грн").value(), c.shown) << c.currency;
  }
}

TEST_F(MaterialsTest, EditKeepsUnknownKeysAndFillsMissingPrice) {
  h.http.answer("PUT", "/api/Materials/3", 204);
  h.http.answer("PUT", "/api/Materials/1", 204);
  open_on("materials");
  expand("фарба ");
  expand("Основні фарби");
  // Only the ink's group is open, so there is a single edit button to find.
  h.click_title("Редагувати");
  EXPECT_EQ(input("Ціна за од.").value(), "950") << "a missing originalPrice takes pricePerUnit";
  h.click_text("Зберегти запис");
  Json ink = sent_body("PUT", "/api/Materials/3");
  // The record came without a currency. UAH is filled in along with the price, which is why 950
  // comes back unchanged below.
  EXPECT_EQ(ink["currency"], "UAH");
  EXPECT_EQ(ink["pricePerUnit"], 950);
  EXPECT_EQ(ink["subCategory"], "Основні фарби");

  // The ink group is still open after the save, but Самоклейка stands above it, so the first edit
  // button now belongs to record 1.
  expand("Самоклейка");
  expand("Напівглянець");
  h.click_title("Редагувати");
  h.type(input("Назва матеріалу"), "Fasson PP White Top");
  h.click_text("Зберегти запис");
  Json m = sent_body("PUT", "/api/Materials/1");
  EXPECT_EQ(m["legacyKey"], "keep");
  EXPECT_EQ(m["name"], "Fasson PP White Top");
  // Written as a product so that it rounds exactly as the conversion does; the literal 38.7 could
  // differ in the last bit. The price is converted again although only the name was changed.
  EXPECT_EQ(m["pricePerUnit"], 0.9 * 43);
}

TEST_F(MaterialsTest, CategoryListsAreOpen) {
  open_on("materials");
  h.click_text("Додати");
  std::vector<std::string> options;
  for (auto& o : input("Категорія").children()) options.push_back(o.text());
  // 1 + 6 + 2 + 1 = 10. Самоклейка and Фарба are already among the built-in ones, and the record
  // without a category adds no entry.
  ASSERT_EQ(options.size(), 10u) << "placeholder, six built-in, фарба  and Картон, create new";
  EXPECT_EQ(options.front(), "-- Оберіть категорію --");
  EXPECT_EQ(options[1], "Фарба");
  EXPECT_EQ(options.back(), "+ Створити нову категорію...");

  h.select_label("Категорія", "Картон");
  std::vector<std::string> subs;
  for (auto& o : input("Підкатегорія (тип)").children()) subs.push_back(o.text());
  EXPECT_EQ(subs, (std::vector<std::string>{"-- Оберіть підкатегорію --", "Крейдований",
                                            "+ Створити нову підкатегорію..."}));
}

TEST_F(MaterialsTest, NewCategoryThenCancelReturnsToTheFirstCategory) {
  open_on("materials");
  h.click_text("Додати");
  // The value is spelled out because the tab's constant is local to its own source; the two must
  // stay the same.
  h.change(input("Категорія"), "\x1fnew");
  h.type_placeholder("Введіть нову категорію", "Фольга холодна");
  // The typed field is found under the same label as the select it replaced.
  EXPECT_EQ(input("Категорія").value(), "Фольга холодна");
  // The dialog has its own Cancel further down, so the first one found is the one beside the typed
  // field.
  h.click(h.dom.by_text("Скасувати").front());
  EXPECT_EQ(input("Категорія").tag(), "select");
  // The new record started as Самоклейка, so this shows that Cancel takes the first entry of the
  // list and does not restore the earlier choice.
  EXPECT_EQ(input("Категорія").value(), "Фарба");
}

TEST_F(MaterialsTest, TypedCategoryAndSubCategoryAreSaved) {
  h.http.answer("POST", "/api/Materials", 201);
  open_on("materials");
  h.click_text("Додати");
  h.type(input("Назва матеріалу"), "Холодна фольга");
  // The category comes first: changing it afterwards would clear the sub-category and turn its
  // text input back into a list.
  h.change(input("Категорія"), "\x1fnew");
  h.type_placeholder("Введіть нову категорію", "Фольга холодна");
  h.change(input("Підкатегорія (тип)"), "\x1fnew");
  h.type_placeholder("Введіть підкатегорію", "Срібло");
  h.type(input("Ціна за од."), "3").type(input("Мінімальний залишок (критичний поріг)"), "1");
  h.click_text("Зберегти запис");
  Json body = sent_body("POST", "/api/Materials");
  EXPECT_EQ(body["category"], "Фольга холодна");
  EXPECT_EQ(body["subCategory"], "Срібло");
}

}  // namespace
