// The procurement workspace as the buyer meets it.
#include "ui/procurement/workspace.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;

// Two records chosen to differ: 11 is open and has every field filled, 12 is received and lacks
// CreatedAt, the order fields and ClientName, so it also drives the missing-value paths. The keys
// start with a capital while the view asks for "createdAt" or "orderNumber", so the tests pass
// only if the JSON lookups accept both spellings.
Json requests() {
  return Json::array({
      {{"Id", 11},
       {"CreatedAt", "2026-12-20T09:05:00+02:00"},
       {"OrderNumber", "4-15"},
       {"OrderName", "Кефір"},
       {"ClientName", "Молокія"},
       {"MaterialName", "Напівглянець / 0.330"},
       {"RequiredQuantity", 1234.5},
       {"Unit", "м.кв"},
       {"Status", "Нова"},
       {"Notes", ""}},
      {{"Id", 12},
       {"MaterialName", "Фарба Cyan"},
       {"RequiredQuantity", 2},
       {"Unit", "кг"},
       {"Status", "Отримано"},
       {"Notes", "Покрито зі складу 20.12.2026"}},
  });
}

// EstimatedCost is the price of covering all 1000 original metres with that roll, not of its free
// metres. The 0.800 roll therefore costs 24000 / 1000 = 24 per metre, although 1200 metres are
// available. Available metres are picked so that the two smaller rolls together (300 + 500) stay
// below the need.
Json offer() {
  return Json::parse(R"({"OriginalWidth":330,"OriginalMeters":1000,"OriginalCost":10000,
    "Candidates":[
      {"MaterialId":1,"MaterialName":"Напівглянець / 0.800","Width":800,"AvailableMeters":1200,"EstimatedCost":24000},
      {"MaterialId":2,"MaterialName":"Напівглянець / 0.450","Width":450,"AvailableMeters":300,"EstimatedCost":13500},
      {"MaterialId":3,"MaterialName":"Напівглянець / 0.500","Width":500,"AvailableMeters":500,"EstimatedCost":15000}]})");
}

// The constructor only registers the default answers and nothing is mounted until open() runs. A
// test can therefore replace an answer first, since a later answer for the same route takes over.
// The harness is declared before the server because the server is built from h.http.
struct ProcurementTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  ProcurementTest() {
    h.http.answer("GET", "/api/Procurement", 200, requests().dump());
    h.http.answer("GET", "/api/Procurement/substitutes/11", 200, offer().dump());
  }
  void open() { h.mount<procurement::Procurement>(h.ports, server); }
  // Header buttons hold their label in a span, so the match is climbed up to the enclosing button,
  // the element that carries the disabled state. Without a match the result is an empty element.
  ui::testing::Element button(std::string_view text) {
    auto b = h.find_text(text);
    while (b && b.tag() != "button") b = b.parent();
    return b;
  }
  // Relies on the aria-label that candidate_row builds from the candidate's name, so names must be
  // unique within an offer. An absent field gives an empty element, not a failure here.
  ui::testing::Element allocation(const std::string& name) {
    auto found = h.dom.by_attr("aria-label", "Виділити (м.п.): " + name);
    return found.empty() ? ui::testing::Element() : found.front();
  }
  // The quick button has no label of its own to search by, so it is reached as the last child of
  // the cell it shares with the input. Adding another element after it in candidate_row would
  // break this helper.
  ui::testing::Element quick(const std::string& name) {
    auto field = allocation(name);
    return field ? field.parent().children().back() : field;
  }
  // The row has to be selected first: the header button stays disabled until a request that can be
  // substituted is selected.
  void open_substitution() {
    open();
    h.click_text("Напівглянець / 0.330");
    h.click_text("Підібрати заміну");
  }
};

TEST_F(ProcurementTest, ListsSearchesAndSelects) {
  open();
  EXPECT_TRUE(h.has_text("Заявки на закупівлю (Постачання)"));
  EXPECT_TRUE(h.has_text("20.12.2026, 09:05"));
  EXPECT_TRUE(h.has_text("1\u00a0234,5 м.кв"));
  EXPECT_TRUE(h.has_text("Всього: 2"));
  EXPECT_TRUE(button("Підібрати заміну").disabled()) << "nothing selected";

  // Blanks around the text and the different letter case must not matter: this still finds request
  // 11 through its ClientName.
  h.type_placeholder("Пошук за замовленням, клієнтом чи матеріалом...", "  МОЛОКІЯ ");
  EXPECT_TRUE(h.has_text("Всього: 1"));
  EXPECT_FALSE(h.has_text("Фарба Cyan"));
  h.type_placeholder("Пошук за замовленням, клієнтом чи матеріалом...", "покрито");
  EXPECT_TRUE(h.has_text("Фарба Cyan")) << "notes are searched too";
  h.type_placeholder("Пошук за замовленням, клієнтом чи матеріалом...", "12");
  EXPECT_TRUE(h.has_text("Фарба Cyan")) << "and the id";
  h.type_placeholder("Пошук за замовленням, клієнтом чи матеріалом...", "нічого такого");
  EXPECT_TRUE(h.has_text("Заявок не знайдено"));
  // Clearing the search brings request 11 back, which the click below needs.
  h.type_placeholder("Пошук за замовленням, клієнтом чи матеріалом...", "");

  h.click_text("Напівглянець / 0.330");
  EXPECT_TRUE(h.has_text("Деталі заявки #11"));
  EXPECT_FALSE(button("Підібрати заміну").disabled());
  // The date is clicked because it appears only in the row; the material name now stands in the
  // detail panel as well.
  h.click_text("20.12.2026, 09:05");  // the selected row again
  EXPECT_FALSE(h.has_text("Деталі заявки #11"));
}

TEST_F(ProcurementTest, ReceivedRequestCannotBeSubstitutedButItsStatusChanges) {
  open();
  h.click_text("Фарба Cyan");
  EXPECT_TRUE(h.has_text("Деталі заявки #12"));
  EXPECT_TRUE(h.has_text("Покрито зі складу 20.12.2026"));
  EXPECT_TRUE(button("Підібрати заміну").disabled());

  h.http.answer("PUT", "/api/Procurement/12/status", 200, "{}");
  // Drops the initial load from the log, so the single GET counted below can only be the reload
  // after the change.
  h.http.clear_log();
  h.click_text("Позначити як \"Нова\"");
  auto sent = h.http.sent("PUT", "/api/Procurement/12/status");
  ASSERT_EQ(sent.size(), 1u);
  // The new status travels in the query as percent-encoded UTF-8 and the body stays empty. The
  // registered answer is matched by the path without its query.
  EXPECT_EQ(sent[0].path, "/api/Procurement/12/status?status=%D0%9D%D0%BE%D0%B2%D0%B0");
  EXPECT_TRUE(sent[0].body.empty());
  EXPECT_TRUE(h.has_text("Статус успішно змінено на \"Нова\""));
  EXPECT_EQ(h.http.count("GET", "/api/Procurement"), 1u) << "the list reloads";
  // 3999 ms and then 1 ms pin the exact moment of hiding; the error below is checked the same way
  // at 4999 and 5000.
  h.advance(3999);
  EXPECT_TRUE(h.has_text("Статус успішно змінено"));
  h.advance(1);
  EXPECT_FALSE(h.has_text("Статус успішно змінено")) << "a success hides after 4000 ms";

  // No row is clicked again, so this step also shows that the selection of request 12 survives the
  // reload.
  h.http.answer("PUT", "/api/Procurement/12/status", 409, "Заявку закрито");
  h.click_text("Позначити як \"Замовлено\"");
  EXPECT_TRUE(h.has_text("Не вдалося оновити статус"));
  h.advance(4999);
  EXPECT_TRUE(h.has_text("Не вдалося оновити статус"));
  h.advance(1);
  EXPECT_FALSE(h.has_text("Не вдалося оновити статус")) << "an error hides after 5000 ms";
}

TEST_F(ProcurementTest, CoverAndScanReportTheirCountsAndReload) {
  open();
  h.http.answer("POST", "/api/Procurement/auto-resolve", 200, R"({"resolvedCount":2})");
  h.http.answer("POST", "/api/Procurement/predictive-scan", 200, R"({"CreatedRequests":3})");
  // With the log cleared here, the count of two GETs below means one reload for each of the two
  // successful actions.
  h.http.clear_log();
  h.click_text("Резерв матеріалів");
  EXPECT_TRUE(h.has_text("Аналіз залишків завершено! Покрито заявок: 2"));
  h.click_text("Аналіз дефіциту");
  EXPECT_TRUE(h.has_text("Аналіз дефіциту завершено! Створено нових заявок: 3"));
  EXPECT_EQ(h.http.count("GET", "/api/Procurement"), 2u);

  struct Case {
    const char* button;
    const char* path;
    const char* refused;
  };
  // Each action is tried against both kinds of failure: an HTTP error status gives the action's
  // own message, while a request that never completes gives "Помилка: " and the transport's text.
  const Case cases[] = {
      {"Резерв матеріалів", "/api/Procurement/auto-resolve",
       "Не вдалося виконати автоматичне покриття"},
      {"Аналіз дефіциту", "/api/Procurement/predictive-scan",
       "Не вдалося виконати аналіз дефіциту"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.button);
    h.http.answer("POST", k.path, 500, "збій");
    h.click_text(k.button);
    EXPECT_TRUE(h.has_text(k.refused));
    h.http.fail("POST", k.path, "Failed to fetch");
    h.click_text(k.button);
    EXPECT_TRUE(h.has_text("Помилка: Failed to fetch"));
  }
  // Loading the list makes the same distinction between a lost connection and an error status.
  // Neither may empty the list that is already shown.
  h.http.fail("GET", "/api/Procurement", "Failed to fetch");
  h.click_text("Оновити");
  EXPECT_TRUE(h.has_text("Помилка підключення: Failed to fetch"));
  h.http.answer("GET", "/api/Procurement", 500, "");
  h.click_text("Оновити");
  EXPECT_TRUE(h.has_text("Не вдалося завантажити заявки"));
  EXPECT_TRUE(h.has_text("Напівглянець / 0.330")) << "the list stays as it was";
}

TEST_F(ProcurementTest, AutoPickLeavesTheLargeRollForTheQuickButton) {
  open_substitution();
  EXPECT_TRUE(h.has_text("Підбір сумісних замін (Ширші рулони)"));
  EXPECT_TRUE(h.has_text("330 мм"));
  EXPECT_TRUE(h.has_text("10\u00a0000,00 ₴"));
  EXPECT_FALSE(h.has_text("Очистити")) << "nothing allocated yet";
  EXPECT_TRUE(button("Провести заміну").disabled());

  // The need is 1000: the picker takes 300 and 500 whole and leaves 200 open, because the 1200
  // metre roll would have to be cut.
  h.click_text("🤖 Авто-підбір залишків");
  EXPECT_EQ(allocation("Напівглянець / 0.450").value(), "300");
  EXPECT_EQ(allocation("Напівглянець / 0.500").value(), "500");
  EXPECT_EQ(allocation("Напівглянець / 0.800").value(), "") << "1200 is not split";
  EXPECT_TRUE(h.has_text("Залишилось розподілити 200 м.п."));
  EXPECT_TRUE(h.has_text("+200 м.п."));
  EXPECT_EQ(quick("Напівглянець / 0.800").text(), "Доповнити");
  EXPECT_EQ(quick("Напівглянець / 0.450").text(), "Вся");

  // Topping up fills just the gap: 1000 - 300 - 500 = 200 of the 1200 free metres.
  h.click(quick("Напівглянець / 0.800"));
  EXPECT_EQ(allocation("Напівглянець / 0.800").value(), "200");
  EXPECT_FALSE(h.has_text("Залишилось розподілити"));
  // Donor 300×13.5 + 500×15 + 200×24 = 16 350 against 10 000 for the whole need.
  EXPECT_TRUE(h.has_text("16\u00a0350,00 ₴"));
  // The overpayment is 16350 - 10000 = 6350, and 6350 / 10000 gives 63.50%.
  EXPECT_TRUE(h.has_text("+6\u00a0350,00 ₴ (63.50%)"));

  h.click_text("Очистити");
  EXPECT_EQ(allocation("Напівглянець / 0.500").value(), "");
  EXPECT_TRUE(h.has_text("0.00 ₴ (0%)"));
}

TEST_F(ProcurementTest, BookingAsksWhenShortOrOverAndSendsTheAllocations) {
  open_substitution();
  // 980 is 20 metres short and asks, while 995 further down is 5 short and does not, so the
  // tolerance for a shortage lies between these two.
  h.type(allocation("Напівглянець / 0.800"), "980");
  h.dialogs.answer_confirm(false);
  h.click_text("Провести заміну");
  ASSERT_EQ(h.dialogs.confirms.size(), 1u);
  EXPECT_EQ(h.dialogs.confirms[0],
            "Ви виділили тільки 980 м.п. із необхідних 1000 м.п. Продовжити?");
  EXPECT_EQ(h.http.count("POST", "/api/Procurement/substitute"), 0u) << "declined: nothing sent";

  h.type(allocation("Напівглянець / 0.800"), "995");
  h.http.answer("POST", "/api/Procurement/substitute", 409,
                "Вільного метражу «Напівглянець / 0.800» вже недостатньо");
  h.click_text("Провести заміну");
  EXPECT_EQ(h.dialogs.confirms.size(), 1u) << "995 of 1000 needs no question";
  auto sent = h.http.sent("POST", "/api/Procurement/substitute");
  ASSERT_EQ(sent.size(), 1u);
  // Only the roll with metres allocated is sent; the two untouched candidates must not appear as
  // zero entries.
  EXPECT_EQ(sent[0].json(), Json::parse(R"({"requestId":11,"substitutions":[
                              {"materialId":1,"allocatedMeters":995}]})"));
  EXPECT_TRUE(
      h.has_text("Помилка заміни: Вільного метражу «Напівглянець / 0.800» вже недостатньо"));
  EXPECT_TRUE(h.has_text("Підбір сумісних замін (Ширші рулони)")) << "the dialog stays open";

  h.type(allocation("Напівглянець / 0.800"), "700");
  // A decimal comma is accepted: 700 + 300.5 = 1000.5, and even half a metre too much asks. No new
  // dialog answer is set, so the earlier refusal covered one question only and this one is
  // accepted.
  h.type(allocation("Напівглянець / 0.500"), "300,5");
  h.http.answer("POST", "/api/Procurement/substitute", 200, "{}");
  h.click_text("Провести заміну");
  ASSERT_EQ(h.dialogs.confirms.size(), 2u);
  EXPECT_EQ(h.dialogs.confirms[1],
            "Ви виділили на 0.5 м.п. більше, ніж необхідно (1000.5 м.п. замість 1000 м.п.). "
            "Продовжити?");
  EXPECT_TRUE(h.has_text("Заміну успішно проведено!"));
  EXPECT_FALSE(h.has_text("Підбір сумісних замін (Ширші рулони)"));
  EXPECT_FALSE(h.has_text("Деталі заявки #11")) << "the selection is cleared";
}

TEST_F(ProcurementTest, OfferThatFailsToLoadClosesTheDialog) {
  // Replaces the fixture's answer before the dialog asks for the offer.
  h.http.answer("GET", "/api/Procurement/substitutes/11", 409, "Заявка вже закрита");
  open_substitution();
  EXPECT_TRUE(h.has_text("Не вдалося завантажити варіанти заміни"));
  EXPECT_FALSE(h.has_text("Підбір сумісних замін (Ширші рулони)"));

  // An offer without a Candidates key still counts as loaded: the dialog stays open and shows the
  // empty state, unlike the refused load above. The request is still selected, so the header
  // button works without another click on the row.
  h.http.answer("GET", "/api/Procurement/substitutes/11", 200, R"({"OriginalMeters":10})");
  h.click_text("Підібрати заміну");
  EXPECT_TRUE(h.has_text("На складі немає ширших вільних рулонів цього типу"));
  EXPECT_FALSE(h.has_text("🤖 Авто-підбір залишків"));
}

}  // namespace
