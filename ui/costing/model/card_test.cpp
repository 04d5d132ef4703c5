/*
 * Runs whole calculations on the shared examples and checks the text of the resulting order card.
 * The first example is compared line by line, so wording, order and blank lines are all pinned;
 * the others change a few inputs or look for chosen fragments. Because the card is reached through
 * calculate, a failure can come from the arithmetic as well as from the writer. Every test asserts
 * that a result exists before reading it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "ui/costing/model/calculation.hpp"
#include "ui/costing/model/test_examples.hpp"

namespace costing {
namespace {

// getline drops the line breaks and yields no extra empty line for a final one. A card ending in
// "\n" would therefore split the same way, which is why the last character is checked separately.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void expect_lines(const std::string& card, const std::vector<std::string>& expected) {
  auto lines = lines_of(card);
  for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
    EXPECT_EQ(i < lines.size() ? lines[i] : "<none>", i < expected.size() ? expected[i] : "<none>")
        << "line " << i + 1;
  }
}

// UTF-8 bytes of the non-breaking space that groups thousands. Spelled out because it looks like
// an ordinary space in the source, and a plain space would not match.
const std::string kNbsp = "\xC2\xA0";
// A separate copy of the card's rule, so a change to its length or character there fails here.
const std::string kRule(40, '=');

// The figures tie together. 539 m of 205 mm web is 110.49 m², and the cost uses that rounded area:
// x 25.00 = 2762.25. The six group costs, 2762.25 + 332.60 + 1849.53 + 5762.00 + 94.25 + 274.72,
// give the net 11075.35; 30% of it is 3322.605, and the sum rounds to 14398. No finishing is
// ordered, so there is neither a post-press section nor an Orthotec waste line.
TEST(OrderCard, Example1LineByLine) {
  auto e = testing::example1();
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  expect_lines(out.result->calculations_text,
               {
                   "🏷️ ПАРАМЕТРИ ЕТИКЕТКИ",
                   "➤ Назва: Етикетка соку 0.5л",
                   "➤ Розмір: 100x60 мм",
                   "➤ Тираж: 10" + kNbsp + "000 шт.",
                   "",
                   "Друкарський рапорт: Z 96 (304.8 мм)",
                   "➤ Висічний ніж: Новий штамп",
                   "➤ Кількість етикеток на рапорті: 9 шт. (3 струмків)",
                   "🔄 НАМОТКА ДЛЯ ДРУКАРЯ: №1 (Головою вперед (Зовні))",
                   "     (Клієнт отримає: №1 - Головою вперед (Зовні))",
                   "",
                   "📦 РОЗРАХУНОК МЕТРАЖУ",
                   "➤ Чистий метраж: 339 м",
                   "➤ Приладка флексодруку: 200 м",
                   "➤ Склейки рулонів: 0 м",
                   "🔥 ВСЬОГО МЕТРІВ: 539 пог. м",
                   "",
                   "💰 ВАРТІСТЬ МАТЕРІАЛІВ",
                   "➤ Матеріал 1: Папір Напівглянець / 0.205",
                   "     (205 мм) | Площа: 110.49 м² | 25.00 грн/м² = 2762.25 грн",
                   "▶ Підсумок за матеріали: 2762.25 грн",
                   "",
                   "🎨 ФАРБИ ТА ЛАКИ (ФЛЕКСО)",
                   "➤ Секція 1 (Фарба для розрахунку): 0.097 кг = 83.15 грн",
                   "➤ Секція 2 (Фарба для розрахунку): 0.097 кг = 83.15 грн",
                   "➤ Секція 3 (Фарба для розрахунку): 0.097 кг = 83.15 грн",
                   "➤ Секція 4 (Фарба для розрахунку): 0.097 кг = 83.15 грн",
                   "▶ Підсумок за фарби: 332.60 грн",
                   "",
                   "🖨️ КЛІШЕ (ДРУКАРСЬКІ ФОРМИ)",
                   "➤ Всього нових форм: 4 шт (Площа: 2499.4 см² = 0.2499 м²)",
                   "▶ Вартість кліше (0.74 грн/см²): 1849.53 грн",
                   "",
                   "🔪 ВАРТІСТЬ ВИСІЧНОГО НОЖА (ШТАНЦА)",
                   "➤ Ціна: 134 € x 43.00 грн",
                   "▶ Вартість ножа: 5762.00 грн",
                   "",
                   "✂️ ПОРІЗКА ТА ПАКУВАННЯ",
                   "➤ Кількість рулонів: 12 шт (Втулка: 76 мм)",
                   "➤ Довжина 1 рулону: 101.6 м (для 1000 ет. та кроку 101.6 мм)",
                   "➤ Швидкість порізки: 90 м/хв (діапазон для 1000 ет.)",
                   "➤ Час 1 циклу: 4.13 хв (зміна рулону: 3 хв)",
                   "➤ Кількість циклів: 3.33",
                   "➤ Вартість втулок: 42.00 грн",
                   "➤ Час порізки: 14 хв (Приладка: 60 хв) | Енергія: 52.25 грн",
                   "▶ Загалом за Порізку: 94.25 грн",
                   "",
                   "⏱️ ЧАС ТА ЕЛЕКТРОЕНЕРГІЯ",
                   "➤ Приладка: 60 хв | Друк: 15 хв",
                   "▶ Електроенергія друку: 274.72 грн",
                   "",
                   kRule,
                   "💵 ЧИСТА СОБІВАРТІСТЬ: 11" + kNbsp + "075,35 грн",
                   "📈 Націнка 30.0%: 3" + kNbsp + "322,605 грн",
                   kRule,
                   "🏆 ЦІНА ДЛЯ КЛІЄНТА: 14" + kNbsp + "398 грн (1.4398 грн/шт)",
               });
  EXPECT_NE(out.result->calculations_text.back(), '\n');  // the card ends on the price line
}

TEST(OrderCard, Example2PostPressAndFilmLines) {
  auto e = testing::example2();
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  const std::string& card = out.result->calculations_text;
  // The closing "\n" in each fragment pins the end of the line, and fragments holding two lines
  // also pin that they are neighbours. The space bytes sit in their own literals because a hex
  // escape would swallow the zeros that follow it.
  for (const std::string& line : std::vector<std::string>{
           "➤ Висічний ніж: Існуючий\n",
           "➤ Відхід Orthotec: 200 м\n🔥 ВСЬОГО МЕТРІВ: 758 пог. м\n",
           "➤ BOPP: BOPP Прозорий 20 / 0.180\n     (180 мм) | Вага: 2.73 кг | 150.00 грн/кг = "
           "409.32 грн\n",
           "▶ Підсумок за матеріали: 3820.32 грн\n",
           "▶ Вартість кліше (250 €/м² x 45.00 грн/€): 1234.44 грн\n",
           "➤ Крок етикетки: 53.0 мм. На плиту (230мм) влазить: 4 шт\n",
           std::string("➤ Операції: Конгрев (40") + "\xC2\xA0" +
               "000 тактів/зміну, приладка 30 хв) + Трафарет (20" + "\xC2\xA0" +
               "000 тактів/зміну, приладка 45 хв) + Гаряча фольга (6" + "\xC2\xA0" +
               "000 тактів/зміну, приладка 30 хв)\n",
           std::string("➤ Тактів всього: 2") + "\xC2\xA0" +
               "500 | Швидкість: 8.3 такт/хв (мінімальна)\n",
           "➤ Час приладки: 105 хв | Час роботи: 900 хв (всього: 1005 хв)\n",
           "➤ Електроенергія (Orthotec): 1809.00 грн\n",
           "▶ Загалом за Post-press: 3322.19 грн\n",
           "➤ Приладка: 60 хв | Друк: 22 хв\n▶ Електроенергія друку: 244.97 грн\n",
           "📈 Націнка 25.0%: 2" + kNbsp + "155,48 грн\n",
       }) {
    EXPECT_NE(card.find(line), std::string::npos) << line;
  }
  // No new die, no inks and slitting off: those sections are absent.
  EXPECT_EQ(card.find("ФАРБИ ТА ЛАКИ"), std::string::npos);
  EXPECT_EQ(card.find("ВИСІЧНОГО НОЖА"), std::string::npos);
  EXPECT_EQ(card.find("ПОРІЗКА ТА ПАКУВАННЯ"), std::string::npos);
}

// Takes the fallback paths together: a dash for the empty order name, the given name for an
// existing die, and a notice instead of material lines.
TEST(OrderCard, NamedExistingDieAndEmptyOrderName) {
  auto e = testing::example1();
  e.inputs.new_die = false;
  e.inputs.die_name = "Штанець 100x60 №7";
  e.inputs.order_name = "";
  e.inputs.material1_id = "";
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  const std::string& card = out.result->calculations_text;
  EXPECT_NE(card.find("➤ Назва: —\n"), std::string::npos);
  EXPECT_NE(card.find("➤ Висічний ніж: Штанець 100x60 №7\n"), std::string::npos);
  // Running on to the inks heading proves that exactly one blank line follows the notice and that
  // no subtotal stands between.
  EXPECT_NE(card.find("💰 ВАРТІСТЬ МАТЕРІАЛІВ\n➤ Основні матеріали не обрано\n\n🎨"),
            std::string::npos);
  EXPECT_EQ(card.find("Підсумок за матеріали"), std::string::npos);
}

// With slitting off, the customer's scheme 3, wound outside, has to reach the printer as 7, which
// reads the same way but is wound inside. The customer's line still shows 3.
TEST(OrderCard, EvenRewindsShowTheTurnedScheme) {
  auto e = testing::example1();
  e.inputs.slitting_on = false;
  e.inputs.winding = 3;
  auto out = calculate(e.inputs, e.ref, e.machines);
  ASSERT_TRUE(out);
  const std::string& card = out.result->calculations_text;
  EXPECT_NE(card.find("🔄 НАМОТКА ДЛЯ ДРУКАРЯ: №7 (Читається (Всередині))\n"
                      "     (Клієнт отримає: №3 - Читається (Зовні))\n"),
            std::string::npos);
  EXPECT_EQ(card.find("ПОРІЗКА"), std::string::npos);
  // Print time has to remain on the card when slitting is gone.
  EXPECT_NE(card.find("⏱️ ЧАС ТА ЕЛЕКТРОЕНЕРГІЯ"), std::string::npos);
}

// The margin passed to calculate must replace the example's 30.0 on the card, cut to one decimal:
// 12.345 shows as 12.3.
TEST(OrderCard, MarginLineShowsTheMarginOfThisCalculation) {
  auto e = testing::example1();
  auto out = calculate(e.inputs, e.ref, e.machines, 10000, 12.345);
  ASSERT_TRUE(out);
  EXPECT_NE(out.result->calculations_text.find("📈 Націнка 12.3%: "), std::string::npos);
}

}  // namespace
}  // namespace costing
