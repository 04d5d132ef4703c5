// The completion dialogs as an operator uses them.
#include "ui/completion/dialogs.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"

namespace {

using ui::Json;
using Labels = std::vector<production::LeftoverLabel>;

// The barcode is appended to this prefix, so an answer has to be registered separately for each
// roll.
constexpr const char* kInfo = "/api/wms/info/";
// The last segment is the user name the dialog reads from the preferences. Polls reach this
// address only in tests that store "operator" there first.
constexpr const char* kRemote = "/api/wms/remotescan/operator";
// The 7 is the id that job() puts into the record, and confirm() builds the same path from it.
constexpr const char* kFinishPrint = "/api/CalculatedOrders/7/finish-print";

// Runs a dialog against a faked server and clock, recording what its two callbacks deliver. The
// harness is declared first because the server and the context are built from its members, and
// members are initialised in declaration order.
struct Dialogs : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  frame::Context ctx{h.ports, server, {}, "operator", "Оператор", {}, {}};
  // Empty until the dialog reports completion. That keeps "not finished" apart from "finished with
  // no labels", which the zero-metres test relies on.
  std::optional<Labels> finished;
  bool closed = false;

  // The materials go in as a JSON text inside the JSON record, hence the dump(). Without an
  // argument the key is left out and the job puts no limit on roll materials.
  Json job(Json materials = nullptr) {
    Json j = {{"id", 7}, {"orderNumber", "N-7"}, {"quantity", 1000}};
    if (!materials.is_null()) j["materialsJson"] = materials.dump();
    return j;
  }
  // Registers the stock answer for one barcode. The default unit is square metres, so the dialog
  // divides the quantity by the width in the material name: 500 with "/ 0.33" shows as 1515.2
  // running metres.
  void roll(const std::string& code, const std::string& name, double quantity,
            const char* unit = "м2") {
    h.http.answer("GET", kInfo + code, 200,
                  Json{{"Barcode", code},
                       {"MaterialName", name},
                       {"CurrentQuantity", quantity},
                       {"MaterialUnit", unit}}
                      .dump());
  }
  // Mounts either dialog type with the same callbacks, so the tests read the outcome from
  // `finished` and `closed` whichever one is open.
  template <class D>
  void open(Json j) {
    h.mount<D>(
        ctx, std::move(j), [this](Labels l) { finished = std::move(l); },
        [this] { closed = true; });
  }
  // Imitates a hand scanner, which types the code and ends with Enter. The Enter handler starts
  // the lookup; the text alone does nothing.
  void type_code(const std::string& code) {
    auto field = h.find_placeholder("Зчитайте штрихкод рулону...");
    h.type(field, code);
    h.key(field, "Enter");
  }
  // Finds a row's consumption input by the label view() composes from the barcode, so it depends
  // on that exact wording. at(0) fails loudly when the roll has no row.
  ui::testing::Element consumed(const std::string& code) {
    return h.dom.by_attr("aria-label", "Витрата (м) " + code).at(0);
  }
  // Collects the barcodes of the rows shown. Text nodes are passed over before attributes are
  // asked for.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (auto& e : h.dom.all())
      if (!e.is_text() && e.has_attr("data-roll")) out.push_back(*e.attr("data-roll"));
    return out;
  }
};

TEST_F(Dialogs, PrintScansTypedAndRemoteCodesOnceEach) {
  // Must be stored before the dialog opens, because the constructor reads the name once and starts
  // polling only if it is not empty.
  h.prefs.set("tevaro_user_name", "operator");
  roll("ROLL-A", "Напівглянець / 0.33", 500);
  roll("ROLL-B", "Напівглянець / 0.33", 33);
  // The standing answer carries no barcode, so ordinary polls change nothing. Each answer_once
  // below replaces it for a single poll.
  h.http.answer("GET", kRemote, 200, "{}");
  open<completion::PrintCompletion>(job());
  EXPECT_TRUE(h.has_text("Завершення друку: Наряд N-7"));
  EXPECT_TRUE(h.has_text("Немає сканованих рулонів"));

  // The blanks are trimmed before the lookup. With them the request would miss the address
  // registered for ROLL-A.
  type_code("  ROLL-A ");
  EXPECT_EQ(h.find_placeholder("Зчитайте штрихкод рулону...").value(), "") << "the field empties";
  // 500 m² / 0.33 m = 1515.15, rounded to one decimal.
  EXPECT_TRUE(h.has_text("1515.2"));
  // The same roll from the phone: refused, still one row.
  h.http.answer_once("GET", kRemote, 200, R"({"barcode":"ROLL-A"})");
  // Adding the row restarted the interval, so exactly one poll falls due here.
  h.advance(1200);
  EXPECT_EQ(h.dialogs.alerts, (std::vector<std::string>{"Цей рулон вже відскановано!"}));
  // Another roll from the phone joins; typed again, it is refused.
  h.http.answer_once("GET", kRemote, 200, R"({"barcode":"ROLL-B"})");
  h.advance(1200);
  type_code("ROLL-B");
  EXPECT_EQ(h.dialogs.alerts.size(), 2u);
  EXPECT_EQ(h.dom.by_attr("data-roll", "ROLL-A").size(), 1u);
  EXPECT_EQ(h.dom.by_attr("data-roll", "ROLL-B").size(), 1u);
  // The repeated code is refused before any request goes out, so the stock was asked about ROLL-A
  // just once.
  EXPECT_EQ(h.http.count("GET", std::string(kInfo) + "ROLL-A"), 1u);
  // 1515.2 m from ROLL-A plus 33 / 0.33 = 100 m from ROLL-B.
  EXPECT_EQ(h.find_label("Загальний метраж (м.п.)").value(), "1615.2");
}

TEST_F(Dialogs, PollingNeedsAUserAndRestartsWhenTheRowsChange) {
  h.http.answer("GET", kRemote, 200, "{}");
  open<completion::PrintCompletion>(job());
  // Long enough for four polling periods of 1200 ms, had polling been on.
  h.advance(5000);
  EXPECT_EQ(h.http.count("GET", kRemote), 0u) << "no stored user name, no polling";
  // The open dialog would not notice a name stored later, so a new one is mounted after the
  // preference is set.
  h.unmount();

  h.prefs.set("tevaro_user_name", "operator");
  roll("ROLL-A", "Папір", 100, "м");
  open<completion::PrintCompletion>(job());
  // Stops one millisecond short, then steps over the edge: the first poll comes after a full
  // period, not on opening.
  h.advance(1199);
  EXPECT_EQ(h.http.count("GET", kRemote), 0u);
  h.advance(1);
  EXPECT_EQ(h.http.count("GET", kRemote), 1u);
  // A row added 600 ms into the next period starts the period again.
  h.advance(600);
  type_code("ROLL-A");
  // The first poll ran at 1200 ms and the row arrived at 1800. The old interval would have fired
  // at 2400, the new one fires at 3000, so at 2999 the count is still one.
  h.advance(1199);
  EXPECT_EQ(h.http.count("GET", kRemote), 1u);
  h.advance(1);
  EXPECT_EQ(h.http.count("GET", kRemote), 2u);
  // Failed polls are ignored; closing stops the polling.
  h.http.fail("GET", kRemote);
  h.advance(1200);
  EXPECT_TRUE(h.dialogs.alerts.empty());
  h.unmount();
  // Counts requests of all kinds, so the check also covers anything else a closed dialog might
  // send.
  std::size_t before = h.http.requests().size();
  h.advance(5000);
  EXPECT_EQ(h.http.requests().size(), before);
}

// Each refusal has its own message and leaves the table empty. The varnish is refused although the
// job lists it, because varnish entries are skipped when a roll is matched; kraft matches neither
// entry.
TEST_F(Dialogs, PrintScanRefusals) {
  roll("ROLL-V", "Лак глянцевий", 10);
  roll("ROLL-K", "Крафт", 10);
  h.http.answer("GET", std::string(kInfo) + "ROLL-X", 404, "нема");
  h.http.fail("GET", std::string(kInfo) + "ROLL-N");
  open<completion::PrintCompletion>(
      job(Json::array({{{"MaterialName", "Лак глянцевий"}}, {{"MaterialName", "Папір"}}})));
  type_code("ROLL-X");
  type_code("ROLL-N");
  type_code("ROLL-V");
  type_code("ROLL-K");
  // A blank code is dropped silently, which is why five scans give only four alerts.
  type_code("   ");
  EXPECT_EQ(h.dialogs.alerts,
            (std::vector<std::string>{
                "Штрихкод рулону не знайдено на складі WMS.", "Помилка зв’язку.",
                "Помилка! Матеріал рулону (Лак глянцевий) не призначений для цього наряду!",
                "Помилка! Матеріал рулону (Крафт) не призначений для цього наряду!"}));
  EXPECT_TRUE(rows().empty());
  // The caption sits in a span inside the button, so the disabled state is read from the parent.
  EXPECT_TRUE(h.find_text("Підтвердити друк").parent().disabled());
}

// With neither materials nor an order card the list of allowed names is empty, which means no
// restriction.
TEST_F(Dialogs, JobWithoutMaterialsAcceptsEveryRoll) {
  roll("ROLL-K", "Крафт", 10, "м");
  open<completion::PrintCompletion>(job());
  type_code("ROLL-K");
  EXPECT_TRUE(h.dialogs.alerts.empty());
  EXPECT_EQ(h.dom.by_attr("data-roll", "ROLL-K").size(), 1u);
}

// Follows one finish through two refusals to success, checking that the operator's entries survive
// each refusal.
TEST_F(Dialogs, PrintFinishSendsTheBodyAndHandsBackRemnants) {
  roll("ROLL-A", "Напівглянець / 0.33", 500);
  roll("ROLL-B", "Напівглянець / 0.33", 33);
  open<completion::PrintCompletion>(job());
  type_code("ROLL-A");
  type_code("ROLL-B");
  h.type(consumed("ROLL-A"), "1200");
  // A decimal comma is accepted and is still shown as typed after the refusal.
  h.type(h.find_label("Чистий метраж (м.п.)"), "1100,5");

  // First the server refuses: everything stays for another try.
  h.http.answer_once("PUT", kFinishPrint, 409, "Рулон ROLL-B містить лише 33");
  h.click_text("Підтвердити друк");
  EXPECT_TRUE(h.has_text("Рулон ROLL-B містить лише 33"));
  EXPECT_FALSE(finished);
  EXPECT_EQ(h.dom.by_attr("data-roll", "ROLL-B").size(), 1u);
  EXPECT_EQ(consumed("ROLL-A").value(), "1200");
  EXPECT_EQ(h.find_label("Чистий метраж (м.п.)").value(), "1100,5");
  // An empty reply gives the dialog no text to show, so its own message appears instead.
  h.http.answer_once("PUT", kFinishPrint, 500, "");
  h.click_text("Підтвердити друк");
  EXPECT_TRUE(h.has_text("Помилка завершення друку."));

  h.http.answer("PUT", kFinishPrint, 200, "{}");
  h.click_text("Підтвердити друк");
  ASSERT_TRUE(finished);
  // Two refused attempts were sent before, so the last request is the one that counts.
  Json sent = h.http.sent("PUT", kFinishPrint).back().json();
  EXPECT_DOUBLE_EQ(sent["FactNetMeters"].get<double>(), 1100.5);
  EXPECT_DOUBLE_EQ(sent["FactMeters"].get<double>(), 1300);
  ASSERT_EQ(sent["ConsumedRolls"].size(), 2u);
  EXPECT_EQ(sent["ConsumedRolls"][0]["Barcode"], "ROLL-A") << "in scan order";
  // 1200 m × 0.33 = 396 m². ROLL-B was left fully consumed, so its whole stock of 33 is booked.
  EXPECT_DOUBLE_EQ(sent["ConsumedRolls"][0]["ConsumedQuantity"].get<double>(), 396);
  EXPECT_DOUBLE_EQ(sent["ConsumedRolls"][1]["ConsumedQuantity"].get<double>(), 33);
  ASSERT_EQ(finished->size(), 1u) << "the used-up roll gets no label";
  EXPECT_EQ((*finished)[0].barcode, "ROLL-A");
  // 1515.2 − 1200 = 315.2 m remain on the roll.
  EXPECT_EQ((*finished)[0].quantity_text, "315.2 пог.м");
  EXPECT_TRUE(h.dialogs.confirms.empty());
}

// The net field is never filled, so the question comes even though the roll itself contributes 100
// m. Declining sends nothing and leaves the dialog ready for a second try.
TEST_F(Dialogs, ZeroNetMetresAsksFirst) {
  roll("ROLL-A", "Папір", 100, "м");
  h.http.answer("PUT", kFinishPrint, 200, "{}");
  open<completion::PrintCompletion>(job());
  type_code("ROLL-A");
  h.dialogs.answer_confirm(false);
  h.click_text("Підтвердити друк");
  EXPECT_EQ(h.dialogs.confirms,
            (std::vector<std::string>{"Метраж дорівнює нулю або не вказано. Продовжити?"}));
  EXPECT_EQ(h.http.count("PUT", kFinishPrint), 0u);
  h.dialogs.answer_confirm(true);
  h.click_text("Підтвердити друк");
  ASSERT_EQ(h.http.count("PUT", kFinishPrint), 1u);
  EXPECT_EQ(h.http.sent("PUT", kFinishPrint)[0].json()["FactNetMeters"], 0);
  ASSERT_TRUE(finished);
  // The roll was used up: 100 − 100 leaves nothing to label, but the callback still ran.
  EXPECT_TRUE(finished->empty());
}

// ---------------------------------------------------------------- slitting

constexpr const char* kBulk = "/api/wms/rolls/bulk";
// Uses the same job id 7 as the print path.
constexpr const char* kFinishSlit = "/api/CalculatedOrders/7/finish-slit";

// Adds the material list to the fixture. The ink entry has a category that cannot be returned, so
// its absence from the choices can be checked.
struct SlitDialog : Dialogs {
  SlitDialog() {
    h.http.answer(
        "GET", "/api/Materials", 200,
        Json::array({{{"id", 2}, {"name", "Напівглянець / 0.33"}, {"category", "Самоклейка"}},
                     {{"id", 3}, {"name", "Крафт"}, {"category", "Папір"}},
                     {{"id", 9}, {"name", "Фарба"}, {"category", "Фарби"}}})
            .dump());
  }
  void facts(const char* total, const char* net) {
    h.type(h.find_label("Загальний метраж (м.п.)"), total);
    h.type(h.find_label("Чистий метраж (м.п.)"), net);
  }
  // The answer is queued before the click because the click itself opens the prompt.
  void add(const char* answer) {
    h.dialogs.answer_prompt(std::string(answer));
    h.click_text("➕ Додати рулон");
  }
};

// Registration and finish are two requests. When the second fails after the first succeeded, a
// retry must repeat only the second, or the warehouse would hold the remnants twice.
TEST_F(SlitDialog, RemnantsAreRegisteredOnceEvenWhenTheFinishIsRetried) {
  open<completion::SlitCompletion>(job(Json::array({{{"MaterialName", "Напівглянець / 0.33"}}})));
  EXPECT_EQ(h.find_label("Матеріал (з розрахунку)").value(), "2") << "preselected by name";
  // Zero, a negative number and a word are all rejected; the null answer below stands for a
  // cancelled prompt.
  for (const char* refused : {"0", "-5", "багато"}) add(refused);
  h.dialogs.answer_prompt(std::nullopt);
  h.click_text("➕ Додати рулон");
  EXPECT_TRUE(h.has_text("Залишків немає"));
  EXPECT_EQ(h.dialogs.prompts.front(), "Введіть скільки м.п. у цьому рулоні (залишок):");
  add("120");
  add("80,5");
  EXPECT_TRUE(h.has_text("Рулон 2"));
  EXPECT_TRUE(h.has_text("80.5 м"));
  facts("1000", "950");

  h.http.answer(
      "POST", kBulk, 201,
      R"([{"Barcode":"ROLL-N1","MaterialName":"Напівглянець / 0.33"},{"Barcode":"ROLL-N2","MaterialName":"Напівглянець / 0.33"}])");
  // Registration succeeds and only the finish is refused, which leaves the job half done.
  h.http.answer_once("PUT", kFinishSlit, 409, "Наряд не в порізці");
  h.click_text("Підтвердити та надрукувати");
  EXPECT_TRUE(h.has_text("Помилка завершення порізки: Наряд не в порізці"));
  ASSERT_EQ(h.http.count("POST", kBulk), 1u);
  auto bulk = h.http.sent("POST", kBulk)[0];
  // 120 × 0.33 = 39.6 m² and 80.5 × 0.33 = 26.565 m². The second has three decimals, so rounding
  // to two would fail the check.
  EXPECT_DOUBLE_EQ(bulk.json()[0]["InitialQuantity"].get<double>(), 120 * 0.33);
  EXPECT_DOUBLE_EQ(bulk.json()[1]["CurrentQuantity"].get<double>(), 80.5 * 0.33);
  auto key = bulk.header("Idempotency-Key");
  ASSERT_TRUE(key && !key->empty());
  EXPECT_TRUE(h.find_text("➕ Додати рулон").disabled()) << "registered rolls stay as they are";

  h.http.answer("PUT", kFinishSlit, 200, "{}");
  h.click_text("Підтвердити та надрукувати");
  EXPECT_EQ(h.http.count("POST", kBulk), 1u) << "the retry registers nothing again";
  ASSERT_TRUE(finished);
  ASSERT_EQ(finished->size(), 2u);
  EXPECT_EQ((*finished)[1].barcode, "ROLL-N2");
  EXPECT_EQ((*finished)[1].quantity_text, "Залишок WMS");
  EXPECT_EQ((*finished)[1].type_text, "РУЛОН (ПОВЕРНЕННЯ)");
  Json sent = h.http.sent("PUT", kFinishSlit).back().json();
  // Comparing the whole object also proves that no further fields are sent.
  EXPECT_EQ(sent, (Json{{"FactNetMeters", 950}, {"FactMeters", 1000}}));
}

TEST_F(SlitDialog, RefusalsAndRemnantsWithoutAMaterial) {
  open<completion::SlitCompletion>(job(Json::array({{{"MaterialName", "Невідомий"}}})));
  // No choice bears the job's material name, so the value is 0, which stands for nothing chosen.
  EXPECT_EQ(h.find_label("Матеріал (з розрахунку)").value(), "0");
  EXPECT_TRUE(h.has_text("--- Оберіть матеріал ---"));
  EXPECT_FALSE(h.has_text("Фарба")) << "only returnable categories";
  add("50");
  facts("0", "950");
  h.click_text("Підтвердити та надрукувати");
  EXPECT_EQ(h.dialogs.alerts.back(), "Будь ласка, введіть дійсні показники метражу.");
  EXPECT_TRUE(h.http.sent("PUT", kFinishSlit).empty());

  // With no material chosen the remnant is not registered; the job still finishes.
  facts("1000", "950");
  h.http.answer("PUT", kFinishSlit, 200, "{}");
  h.click_text("Підтвердити та надрукувати");
  EXPECT_EQ(h.http.count("POST", kBulk), 0u);
  ASSERT_TRUE(finished);
  EXPECT_TRUE(finished->empty());
}

// A refused registration must not be followed by the finish, or the job would close with its
// remnants missing from stock.
TEST_F(SlitDialog, RefusedRegistrationStopsBeforeTheFinish) {
  open<completion::SlitCompletion>(job());
  h.select_label("Матеріал (з розрахунку)", "3");
  add("10");
  facts("100", "90");
  h.http.answer("POST", kBulk, 400, "Матеріал не знайдено");
  h.click_text("Підтвердити та надрукувати");
  EXPECT_TRUE(h.has_text("Помилка реєстрації WMS рулонів: Матеріал не знайдено"));
  EXPECT_EQ(h.http.count("PUT", kFinishSlit), 0u);
  EXPECT_EQ(h.http.sent("POST", kBulk)[0].json()[0]["InitialQuantity"], 10)
      << "no width in the name: metres as they are";
  // The button works again after the failure, so the operator can retry.
  EXPECT_FALSE(h.find_text("Підтвердити та надрукувати").parent().disabled());
  h.click_text("Скасувати");
  EXPECT_TRUE(closed);
}

}  // namespace
