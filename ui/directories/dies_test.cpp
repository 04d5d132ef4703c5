// The die tab: registry table, drawings, description, calculator, order form.
#include "ui/core/encoding.hpp"
#include "ui/directories/dies_order_pdf.hpp"
#include "ui/directories/test_fixture.hpp"

namespace {

using directories::testing::DirectoriesTest;
using ui::Json;

// The three dies cover the three states of a drawing: id 1 has only a marker that a drawing exists
// and must be fetched, id 2 has none, and id 3 carries its drawing in the list. The table sorts by
// name descending, so the rows stand as 3, 2, 1. The indexes and the `front()` and `back()`
// lookups in the tests below rely on this order.
constexpr const char* kWorking =
    R"([{"id":1,"name":"00241 z88 279x77","z":88,"lengthRepeat":90,"heightFormat":60,"labelsAround":3,
         "labelsAcross":3,"gapRepeat":3.13,"gapFormat":3,"webWidth":330,"orderName":"","imageBase64":"HAS_IMAGE"},
        {"id":2,"name":"00242 z96 73x50","z":96,"lengthRepeat":73,"heightFormat":50,"labelsAround":4,
         "labelsAcross":4,"gapRepeat":3.2,"gapFormat":3,"webWidth":225,"orderName":"Фармлайн","imageBase64":""},
        {"id":3,"name":"00243 inline","z":120,"webWidth":260,"imageBase64":"JVBERi0xLjQK"}])";
// The stored name ends with the note "Мед", which lets the order test tell it from the name the
// order form proposes. Two labels across, unlike the calculator's default of one, show that the
// order copies the die's own values.
constexpr const char* kCalculated =
    R"([{"id":7,"name":"z88 46x80 Мед","z":88,"lengthRepeat":46,"heightFormat":80,"labelsAround":5,
         "labelsAcross":2,"gapRepeat":9.88,"gapFormat":3,"webWidth":180,"orderName":"Мед"}])";
// For a label length of 46 these repeats give exactly three variants: z 88 with 5 around, and z 96
// with 5 and 6 around. The calculator tests count on that number and order.
constexpr const char* kRepeats =
    R"([{"id":1,"z":88,"repeatLength":279.4},{"id":2,"z":96,"repeatLength":304.8}])";

// The order sheet's PDF work, done by hand.
struct FakeSheet : directories::OrderSheetPdf {
  // The fields the sheet claims to have. The order test looks up its values under these names, so
  // a name used there has to be listed here as well.
  std::vector<std::string> names = {"date",       "z",          "u",      "name",
                                    "ausführung", "nutzenform", "versand"};
  // Empty means the drawing is accepted; a text is the reason for refusing it.
  std::optional<std::string> drawing_error;
  directories::SheetResult result{true, false, "", "%PDF-1.7 filled"};
  std::optional<directories::SheetJob> job;

  // Like the other two calls, it runs `done` before returning, so a test sees the outcome right
  // after the click without waiting.
  void field_names(
      const std::string&,
      std::function<void(std::optional<std::vector<std::string>>, std::string)> done) override {
    done(names, "");
  }
  void check_drawing(const std::string&,
                     std::function<void(std::optional<std::string>)> done) override {
    done(drawing_error);
  }
  void fill(directories::SheetJob j, std::function<void(directories::SheetResult)> done) override {
    // Keeps the job so a test can inspect what would have been written to the sheet. It stays
    // empty when the order stops before filling.
    job = std::move(j);
    done(result);
  }
};

struct DiesTest : DirectoriesTest {
  FakeSheet sheet;
  // Registers the fake and prepares an answer for each list and each file the order form loads. A
  // test may call `answer` again for the same path to replace one of these.
  DiesTest() {
    directories::set_order_sheet_pdf(&sheet);
    h.http.answer("GET", "/api/WorkingDies", 200, kWorking);
    h.http.answer("GET", "/api/CalculatedDies", 200, kCalculated);
    h.http.answer("GET", "/api/Raports", 200, kRepeats);
    h.http.answer("GET", "/tevaro-web/die_order_template.pdf", 200, "%PDF-1.7 template");
    h.http.answer("GET", "/tevaro-web/arial.ttf", 200, "TTF");
  }
  // The registered pointer refers to the `sheet` member. The destructor body runs before members
  // are destroyed, so the pointer is cleared while the fake still exists.
  ~DiesTest() override { directories::set_order_sheet_pdf(nullptr); }
  void hover(ui::testing::Element e) {
    // Tests pass the badge's parent because the hover belongs to the cell around the badge, not to
    // the badge itself.
    h.dom.fire(e, ui::Event(ui::EventType::mouseenter));
    h.settle();
  }
  void open_calculated() {
    open_on("dies");
    h.click_text("Розрахункові штанці");
  }
};

TEST_F(DiesTest, WorkingTableShowsSizesMetallisedWidthAndDrawings) {
  open_on("dies");
  for (const char* column : {"Формат матеріалу С МЕТАЛІЗАЦІЄЮ", "Креслення", "Зазор по формату"})
    EXPECT_TRUE(h.has_text(column)) << column;
  EXPECT_TRUE(h.has_text("335")) << "webWidth 330 + 5";
  // Ids 1 and 3 show the badge, whether the drawing is only announced or already present. Id 2
  // accounts for "Немає".
  EXPECT_EQ(h.dom.by_text("Є").size(), 2u) << "a stand-in and a drawing carried in the list";
  EXPECT_TRUE(h.has_text("Немає"));
  EXPECT_TRUE(h.dom.by_title("Замовити штанець").empty()) << "dies on hand are not ordered";
  // Sorted by name, descending.
  auto text = h.screen_text();
  // Compares positions in the screen text: the name that appears first has the smaller offset.
  EXPECT_LT(text.find("00243 inline"), text.find("00241 z88 279x77"));
}

TEST_F(DiesTest, HoverLoadsTheDrawingOnceAndAClickOpensIt) {
  h.http.answer("GET", "/api/WorkingDies/1", 200,
                R"({"id":1,"name":"00241 z88 279x77","imageBase64":"JVBERi0xLjQK"})");
  open_on("dies");
  // Holding answers keeps the request open long enough to see the loading text. Without it the
  // drawing would arrive before the check.
  h.http.hold(true);
  hover(h.dom.by_title("Клацніть, щоб відкрити креслення").back().parent());
  EXPECT_TRUE(h.has_text("Завантаження..."));
  // Holding is switched off before the release, so later requests are answered at once again.
  h.http.hold(false);
  h.http.release();
  h.settle();
  EXPECT_TRUE(h.has_text("Креслення PDF"));
  EXPECT_TRUE(h.has_text("Клацніть, щоб відкрити"));
  // The second hover finds the drawing already kept under its id, so the request count must stay
  // at one.
  hover(h.dom.by_title("Клацніть, щоб відкрити креслення").back().parent());
  EXPECT_EQ(h.http.count("GET", "/api/WorkingDies/1"), 1u) << "loaded once";
  h.click(h.dom.by_title("Клацніть, щоб відкрити креслення").back());
  ASSERT_EQ(h.platform.opened_bytes.size(), 1u);
  EXPECT_EQ(h.platform.opened_bytes[0].media_type, "application/pdf");
}

TEST_F(DiesTest, ADrawingThatCannotBeLoadedStaysLoading) {
  h.http.answer("GET", "/api/WorkingDies/1", 500, "boom");
  open_on("dies");
  auto badge = h.dom.by_title("Клацніть, щоб відкрити креслення");
  ASSERT_FALSE(badge.empty());
  // The list is sorted by name descending: id 1 is the last badge.
  hover(badge.back().parent());
  EXPECT_TRUE(h.has_text("Завантаження..."));
  // The failure goes to the log, and the cell goes on showing the loading text. With no drawing
  // data to show, the click below opens nothing.
  EXPECT_FALSE(h.log.errors.empty());
  h.click(h.dom.by_title("Клацніть, щоб відкрити креслення").back());
  EXPECT_TRUE(h.platform.opened_bytes.empty());
}

TEST_F(DiesTest, DrawingCarriedInTheListNeedsNoRequest) {
  open_on("dies");
  // The first badge belongs to id 3, whose list record holds the drawing itself, so the click can
  // open it directly.
  h.click(h.dom.by_title("Клацніть, щоб відкрити креслення").front());
  EXPECT_EQ(h.http.count("GET", "/api/WorkingDies/3"), 0u);
  EXPECT_EQ(h.platform.opened_bytes.size(), 1u);
}

TEST_F(DiesTest, DescriptionIsCopiedToTheClipboard) {
  open_on("dies");
  h.click_title("Отримати опис штанця", 2);  // 00241, last by name descending
  EXPECT_TRUE(h.has_text("Опис штанця"));
  // The dialog's own text is read first and later compared with the clipboard, so what is copied
  // must be exactly what the user saw.
  auto text = h.find_label("Повний опис штанця (текст):").value();
  EXPECT_NE(text.find("• Формат матеріалу З МЕТАЛІЗАЦІЄЮ: 335 мм"), std::string::npos) << text;
  EXPECT_NE(text.find("• Примітка / Замовлення: —"), std::string::npos) << text;
  h.click_text("Копіювати опис");
  ASSERT_EQ(h.platform.clipboard.size(), 1u);
  EXPECT_EQ(h.platform.clipboard[0], text);
  EXPECT_TRUE(h.has_text("Опис штанця скопійовано в буфер обміну!"));
  // Copying also closes the dialog.
  EXPECT_FALSE(h.has_text("Повний опис штанця (текст):"));
}

TEST_F(DiesTest, EditStartsFromTheFullRecordOrTheRow) {
  // The full record differs from the list row in its name and in having a drawing. The form's
  // content therefore shows which of the two it started from.
  h.http.answer("GET", "/api/WorkingDies/2", 200,
                R"({"id":2,"name":"00242 повний","z":96,"imageBase64":"JVBERi0xLjQK"})");
  open_on("dies");
  h.click_title("Редагувати", 1);
  EXPECT_TRUE(h.has_text("Редагування робочого штанця"));
  EXPECT_EQ(h.find_label("Найменування (напр. 00241 z88 279x77):").value(), "00242 повний");
  EXPECT_TRUE(h.has_text("Відкрити PDF в новій вкладці"));
  EXPECT_TRUE(h.has_text("Зберегти зміни"));
  // Removes the drawing from the form only. The cancel that follows sends nothing, so the second
  // half starts from the same list.
  h.click_title("Видалити зображення");
  EXPECT_TRUE(h.has_text("Зображення відсутнє"));
  h.click_text("Скасувати");

  // When the full record cannot be loaded, the form still opens, filled from the row in the table.
  h.http.answer("GET", "/api/WorkingDies/2", 404, "Запис не знайдено");
  h.click_title("Редагувати", 1);
  EXPECT_EQ(h.find_label("Найменування (напр. 00241 z88 279x77):").value(), "00242 z96 73x50");
}

TEST_F(DiesTest, CalculatedDiesTakeNoDrawings) {
  open_calculated();
  EXPECT_EQ(h.dom.by_title("Замовити штанець").size(), 1u);
  h.click_text("Додати");
  EXPECT_TRUE(h.has_text("Додавання розрахункового штанця"));
  EXPECT_TRUE(h.has_text("Графічні схеми не підтримуються"));
  EXPECT_TRUE(h.has_text("Зберегти новий"));
}

TEST_F(DiesTest, CalculatorProposesAndSavesADie) {
  open_on("dies");
  h.click_text("Розрахувати ніж");
  EXPECT_TRUE(h.has_text("Варіанти не знайдено"));
  // With no size typed there is no variant to save, so the button must be disabled.
  EXPECT_TRUE(h.find_text("Зберегти в Робочі штанці").disabled());
  h.type_label("Довжина етикетки (рапорт, мм):", "46");
  h.type_label("Висота етикетки (формат, мм):", "80");
  // The variants appear as soon as both sizes are present, with no separate button. The first, z
  // 88 with a gap of 9.88, is selected at once and supplies the proposed name.
  EXPECT_TRUE(h.has_text("Варіанти Z (Зубів) (3)"));
  // One lane of 80 gives a width of 95, and metallised material adds 5 to make 100.
  EXPECT_EQ(h.find_label("Формат матеріалу БЕЗ металізації (мм):").value(), "95");
  EXPECT_EQ(h.find_label("Формат матеріалу С МЕТАЛІЗАЦІЄЮ (мм):").value(), "100");
  EXPECT_EQ(h.find_label("Найменування ножа (редагується):").value(), "z88 46x80");
  EXPECT_TRUE(h.has_text("Зазор: 9.88 мм"));
  EXPECT_TRUE(h.has_text("Ширина мат. БЕЗ мет.: 95 мм (З мет.: 100 мм)"));
  // Picks z 96 with 6 labels around: 304.8 / 6 − 46 = 4.8. Both this choice and the note typed
  // next rewrite the name.
  h.click_text("Зазор: 4.8 мм");
  h.type_label("Примітка / Замовлення:", "Мед");
  EXPECT_EQ(h.find_label("Найменування ножа (редагується):").value(), "z96 46x80 Мед");
  // The width is typed over last, so the saved body must carry this 100 and not the calculated 95.
  h.type_label("Формат матеріалу БЕЗ металізації (мм):", "100");

  h.http.answer("POST", "/api/WorkingDies", 201, R"({"id":9})");
  // Drops the requests made while the tab opened, so the count of list requests further down
  // covers the reload alone.
  h.http.clear_log();
  h.click_text("Зберегти в Робочі штанці");
  Json body = sent_body("POST", "/api/WorkingDies");
  // One label across and a side gap of 3 are the calculator's starting values, which the test
  // never touches. The drawing is sent as an empty string.
  EXPECT_EQ(body, Json::parse(R"({"name":"z96 46x80 Мед","z":96,"lengthRepeat":46,"heightFormat":80,
      "labelsAround":6,"labelsAcross":1,"gapRepeat":4.8,"gapFormat":3,"webWidth":100,"orderName":"Мед",
      "imageBase64":""})"));
  EXPECT_TRUE(h.has_text("Штанець успішно збережено в Робочі штанці"));
  EXPECT_EQ(h.http.count("GET", "/api/WorkingDies"), 1u) << "the list reloads";
  h.click_text("Розрахувати ніж");
  EXPECT_EQ(h.find_label("Довжина етикетки (рапорт, мм):").value(), "") << "inputs reset";
  EXPECT_EQ(h.find_label("Кількість струмків:").value(), "1");
}

TEST_F(DiesTest, CalculatedDieSavedWhileTheirListIsShownAppearsInIt) {
  open_calculated();
  h.click_text("Розрахувати ніж");
  h.type_label("Довжина етикетки (рапорт, мм):", "46");
  h.type_label("Висота етикетки (формат, мм):", "80");
  h.http.answer("POST", "/api/CalculatedDies", 201, R"({"id":8})");
  // This answer replaces the list after it has been shown once, so the new row can reach the
  // screen only through a second request.
  h.http.answer(
      "GET", "/api/CalculatedDies", 200,
      R"([{"id":7,"name":"z88 46x80 Мед","z":88},{"id":8,"name":"a88 46x80 новий","z":88}])");
  h.click_text("Зберегти в Розрахункові штанці");
  EXPECT_TRUE(h.has_text("Штанець успішно збережено в Розрахункові штанці"));
  EXPECT_TRUE(h.has_text("a88 46x80 новий")) << h.screen_text();
}

TEST_F(DiesTest, RefusedCalculatorSaveKeepsTheDialog) {
  open_on("dies");
  h.click_text("Розрахувати ніж");
  h.type_label("Довжина етикетки (рапорт, мм):", "46");
  h.type_label("Висота етикетки (формат, мм):", "80");
  h.http.answer("POST", "/api/CalculatedDies", 400, "Вкажіть найменування штанця");
  // The server's text is shown after the tab's own prefix, and the dialog stays open so the typed
  // values are not lost.
  h.click_text("Зберегти в Розрахункові штанці");
  EXPECT_TRUE(h.has_text("Помилка збереження: Вкажіть найменування штанця"));
  EXPECT_TRUE(h.has_text("Розрахунок нового штанця"));
}

TEST_F(DiesTest, OrderFillsTheSheetStoresAWorkingDieAndDownloadsIt) {
  open_calculated();
  h.click_title("Замовити штанець");
  ASSERT_TRUE(h.has_text("Деталі замовлення штампа"));
  EXPECT_TRUE(h.has_text("Розмір: 46x80 мм"));
  EXPECT_TRUE(h.has_text("Креслення не вибрано"));
  // The proposed name is built from teeth and size; the stored name with its note is not reused.
  EXPECT_EQ(h.find_label("Остаточна назва робочого штампа").value(), "z88 46x80");
  // The slash is there on purpose: it must survive in the sheet and the stored record but become
  // an underscore in the download name.
  h.type_label("Остаточна назва робочого штампа", "00240 z88 46x80 PG/SQ");
  h.select_label("Матеріал під порізку", "плівка");
  h.select_label("Форма етикеток", "коло");
  // The file is prepared before the click, because the click opens the picker and takes whatever
  // is ready.
  h.platform.choose_file(
      {"креслення.pdf", "application/pdf", ui::Bytes{'%', 'P', 'D', 'F', '-', '1'}});
  h.click_text("Обрати файл");
  EXPECT_TRUE(h.has_text("📄 креслення.pdf"));

  h.http.answer("POST", "/api/WorkingDies", 201, R"({"id":50})");
  h.click_text("Підтвердити");
  ASSERT_TRUE(sheet.job);
  // A copy as a map allows lookup by field name. A field that was not filled reads as an empty
  // string and fails its check.
  std::map<std::string, std::string> values(sheet.job->values.begin(), sheet.job->values.end());
  EXPECT_EQ(values["date"], "20.12.2026");
  EXPECT_EQ(values["u"], "279.4");
  EXPECT_EQ(values["name"], "00240 z88 46x80 PG/SQ");
  EXPECT_EQ(values["ausführung"], "Supercut für Folie");
  EXPECT_EQ(values["nutzenform"], "Kreis");
  // No delivery was typed, so this is the text the form supplies by itself.
  EXPECT_EQ(values["versand"], "Tevaro ERP, виробничий склад: м. Київ, вул. Промислова, 12");
  EXPECT_EQ(sheet.job->drawing, std::string("%PDF-1"));
  EXPECT_EQ(sheet.job->font, "TTF");

  Json body = sent_body("POST", "/api/WorkingDies");
  EXPECT_EQ(body["name"], "00240 z88 46x80 PG/SQ");
  EXPECT_EQ(body["labelsAcross"], 2);
  EXPECT_EQ(body["orderName"], "Мед");
  // The stored drawing is the finished sheet returned by `fill`, not the file the user attached.
  EXPECT_EQ(body["imageBase64"], ui::base64_encode(std::string("%PDF-1.7 filled")));
  ASSERT_EQ(h.platform.downloads.size(), 1u);
  EXPECT_EQ(h.platform.downloads[0].file_name, "00240_z88_46x80_PG_SQ.pdf");
  EXPECT_TRUE(h.has_text("PDF успішно згенерований та штанець додано до \"Робочі штанці\"!"));
  EXPECT_FALSE(h.has_text("Деталі замовлення штампа"));
}

// An order goes through template, font, filling, storing and download in turn. Each case breaks
// one step and expects its own message. A missing template stops the form from opening at all; the
// later failures leave it open for another try.
TEST_F(DiesTest, OrderFailuresAreReportedAndNothingIsStored) {
  struct Case {
    const char* name;
    std::function<void(DiesTest&)> arrange;
    const char* message;
    bool dialog_open;
  } cases[] = {
      {"template missing",
       [](DiesTest& t) { t.h.http.answer("GET", "/tevaro-web/die_order_template.pdf", 404, ""); },
       "Не вдалося завантажити вбудований шаблон замовлення.", false},
      {"font missing",
       [](DiesTest& t) { t.h.http.answer("GET", "/tevaro-web/arial.ttf", 404, ""); },
       "Не вдалося завантажити шрифт для генерації PDF.", true},
      {"damaged drawing",
       [](DiesTest& t) {
         // The second flag marks the attached drawing as the cause, which adds the extra wording
         // about joining to the message.
         t.sheet.result = {false, true, "Failed to parse PDF document", ""};
       },
       "Помилка генерації PDF: Помилка об'єднання з кресленням: Failed to parse PDF document",
       true},
      {"refused by the server",
       [](DiesTest& t) { t.h.http.answer("POST", "/api/WorkingDies", 400, "Креслення завелике"); },
       "Помилка збереження в базу: Креслення завелике", true},
  };
  // Each case on a fresh screen.
  struct Scene : DiesTest {
    // GoogleTest leaves `TestBody` pure virtual, so a fixture created by hand has to define it.
    // GoogleTest does not call `SetUp` on such an object, so only the constructors prepare the
    // scene.
    void TestBody() override {}
  };
  for (const auto& c : cases) {
    // Each scene registers its own fake sheet on construction and clears the registration at the
    // end of the pass, so no answer or result carries over to the next case.
    Scene t;
    c.arrange(t);
    t.open_calculated();
    t.h.click_title("Замовити штанець");
    // Without a template there is no dialog and nothing to confirm.
    if (t.h.has_text("Деталі замовлення штампа")) t.h.click_text("Підтвердити");
    EXPECT_TRUE(t.h.has_text(c.message)) << c.name << ": " << t.h.screen_text();
    EXPECT_EQ(t.h.has_text("Деталі замовлення штампа"), c.dialog_open) << c.name;
    EXPECT_TRUE(t.h.platform.downloads.empty()) << c.name;
    // A refusal by the server needs a request to refuse, so only that case may send one. The
    // others must stop before anything is stored.
    if (std::string(c.name) != "refused by the server") {
      EXPECT_EQ(t.h.http.count("POST", "/api/WorkingDies"), 0u) << c.name;
    }
  }
}

TEST_F(DiesTest, AttachedFileMustBeAReadablePdf) {
  open_calculated();
  h.click_title("Замовити штанець");
  h.platform.choose_file({"photo.png", "image/png", ui::Bytes{0x89, 'P', 'N', 'G'}});
  h.click_text("Обрати файл");
  EXPECT_TRUE(h.has_text("Файл «photo.png» не є PDF. Оберіть креслення у форматі PDF."));
  EXPECT_TRUE(h.has_text("Креслення не вибрано"));
  // The second file begins like a PDF, so it gets as far as `check_drawing`, and the fake's reason
  // must appear in the message. Neither file may remain attached.
  sheet.drawing_error = "Failed to parse PDF document";
  h.platform.choose_file({"broken.pdf", "application/pdf", ui::Bytes{'%', 'P', 'D', 'F', '-'}});
  h.click_text("Обрати файл");
  EXPECT_TRUE(
      h.has_text("Файл «broken.pdf» пошкоджений або не є PDF: Failed to parse PDF document"));
  EXPECT_TRUE(h.has_text("Креслення не вибрано"));
}

}  // namespace
