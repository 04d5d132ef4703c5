// The die-order form: a calculated die becomes a filled order sheet, stored
// as the drawing of a new working die and downloaded.
#include "ui/core/encoding.hpp"
#include "ui/directories/dies_tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/frame/server.hpp"
#include "ui/widgets/form.hpp"

namespace directories {

namespace {

// A plain pointer that is not deleted here: whoever sets it keeps ownership and must keep the
// object alive while an order is being processed, since confirm_order() holds the pointer across
// several callbacks.
OrderSheetPdf* g_pdf = nullptr;

// Fetched at different moments: the template when the form is opened, the font at each
// confirmation.
constexpr const char* kTemplatePath = "/tevaro-web/die_order_template.pdf";
constexpr const char* kFontPath = "/tevaro-web/arial.ttf";
constexpr const char* kGenerationFailed = "Помилка генерації PDF: ";
// Where die makers send the finished dies unless the order says otherwise.
constexpr const char* kDefaultDelivery =
    "Tevaro ERP, виробничий склад: м. Київ, вул. Промислова, 12";

// These words are data, not just labels. order_field_value() looks for "плівка" in the chosen
// material, and german_shape() compares the shapes below word for word, so a changed word must be
// changed there too.
const std::vector<std::string> kCutMaterials = {"папір", "плівка", "термопапір", "картон",
                                                "спеціальний"};
const std::vector<std::string> kLabelShapes = {"прямокутник", "коло", "овал", "лінія",
                                               "спеціальна"};

}  // namespace

// Passing null is allowed and switches PDF work off; the dialog then answers with an error message
// instead of a sheet.
void set_order_sheet_pdf(OrderSheetPdf* pdf) {
  g_pdf = pdf;
}
OrderSheetPdf* order_sheet_pdf() {
  return g_pdf;
}

// Fetches the template before showing anything: m_order is set only once the template is here, so
// an open form has what confirm_order() needs to fill. The die is captured by value, because the
// list it came from may be reloaded before the answer arrives.
void DiesTab::start_order(const Json& die) {
  // One template request at a time; further clicks are ignored until it is answered.
  if (m_order_loading) return;
  m_order_loading = true;
  invalidate();
  // The sheet and its font are static files of the web front end, which
  // the plant server publishes.
  m_ctx.server.get(kTemplatePath, m_self.bind([die](DiesTab& t, const frame::Result& r) {
    // Cleared before the result is looked at, so a failed download can be tried again.
    t.m_order_loading = false;
    if (!r.ok()) {
      t.m_ctx.banner.error("Не вдалося завантажити вбудований шаблон замовлення.");
      return t.invalidate();
    }
    DieOrder o;
    o.die = die;
    o.template_pdf = r.body();
    // A proposal the user can edit: Z 94 with a 21 by 70 label gives "z94 21x70".
    o.final_name = "z" + ui::jtext(die, "z") + " " + ui::jtext(die, "lengthRepeat") + "x" +
                   ui::jtext(die, "heightFormat");
    o.delivery = kDefaultDelivery;
    // Setting m_order is what opens the dialog.
    t.m_order = std::move(o);
    t.invalidate();
  }));
}

// Checks a picked file in two stages, first its opening bytes, then the PDF engine. The drawing is
// stored only after both pass, so a rejected file leaves an earlier drawing attached.
void DiesTab::attach_drawing() {
  m_ctx.ports.platform.pick_file(".pdf,application/pdf", m_self.bind([](DiesTab& t,
                                                                        ui::PickedFile f) {
    // The form may have been closed while the file chooser was open.
    if (!t.m_order) return;
    std::string bytes(f.bytes.begin(), f.bytes.end());
    // rfind with position 0 tests just the start of the text. It turns away files of other kinds
    // before the engine is involved.
    if (bytes.rfind("%PDF-", 0) != 0) {
      t.m_order->error = "Файл «" + f.name + "» не є PDF. Оберіть креслення у форматі PDF.";
      return t.invalidate();
    }
    OrderSheetPdf* engine = order_sheet_pdf();
    if (!engine) {
      t.m_order->error = "Файл «" + f.name + "» не вдалося перевірити: PDF тут недоступний";
      return t.invalidate();
    }
    // The answer comes through a callback, so bytes and name are captured by value and the order
    // is tested again inside.
    engine->check_drawing(
        bytes, t.m_self.bind([bytes, name = f.name](DiesTab& d, std::optional<std::string> error) {
          if (!d.m_order) return;
          if (error) {
            d.m_order->error = "Файл «" + name + "» пошкоджений або не є PDF: " + *error;
          } else {
            d.m_order->drawing = bytes;
            d.m_order->drawing_name = name;
            // Removes the message left by an earlier rejected file.
            d.m_order->error.clear();
          }
          d.invalidate();
        }));
  }));
}

// The common exit for failures in confirm_order(). Clearing busy makes the buttons work again, and
// the entries are kept for another try. The message goes to the dialog and the banner; if the
// order is gone, the banner alone shows it.
void DiesTab::order_failed(const std::string& message) {
  if (m_order) {
    m_order->busy = false;
    m_order->error = message;
  }
  m_ctx.banner.error(message);
  invalidate();
}

// Runs a chain in which each step starts in the callback of the one before: font, field names,
// filling, saving, download. Every step up to the filled sheet first tests that the order still
// exists, and a failure ends the chain through order_failed().
void DiesTab::confirm_order() {
  if (!m_order || m_order->busy) return;
  OrderSheetPdf* engine = order_sheet_pdf();
  if (!engine) return order_failed(std::string(kGenerationFailed) + "PDF тут недоступний");
  // While busy is set, the footer buttons are disabled and the close callback does nothing.
  m_order->busy = true;
  m_order->error.clear();
  invalidate();
  m_ctx.server.get(kFontPath, m_self.bind([engine](DiesTab& t, const frame::Result& font) {
    if (!t.m_order) return;
    // Without the font the chain stops here, before the template is opened.
    if (!font.ok()) return t.order_failed("Не вдалося завантажити шрифт для генерації PDF.");
    engine->field_names(
        t.m_order->template_pdf,
        t.m_self.bind([engine, font = font.body()](DiesTab& t,
                                                   std::optional<std::vector<std::string>> names,
                                                   const std::string& error) {
          if (!t.m_order) return;
          if (!names) return t.order_failed(kGenerationFailed + error);
          // Valid within this callback only. The values and the job below are copies, so the
          // engine does not depend on m_order while it fills the sheet.
          const DieOrder& o = *t.m_order;
          OrderValues v;
          // The date is that of the confirmation by local time, not of the moment the form was
          // opened.
          v.date = short_date(t.m_ctx.ports.clock.local_now());
          v.die = o.die;
          v.final_name = o.final_name;
          v.cut_material = o.cut_material;
          v.label_shape = o.label_shape;
          v.material = o.material;
          v.backing = o.backing;
          v.comments = o.comments;
          v.delivery = o.delivery;
          SheetJob job;
          job.template_pdf = o.template_pdf;
          job.font = font;
          job.drawing = o.drawing;
          // Keeps the template's field order. A field that no rule recognises yields nullopt and
          // is left out of the job, so it gets no value.
          for (const auto& name : *names)
            if (auto value = order_field_value(name, v)) job.values.emplace_back(name, *value);
          engine->fill(std::move(job), t.m_self.bind([](DiesTab& t, SheetResult sheet) {
            if (!t.m_order) return;
            if (!sheet.ok) {
              // Tells a problem with the attached drawing apart from one with the sheet itself, so
              // the user knows whether to choose another drawing.
              std::string why = sheet.merge_failed
                                    ? "Помилка об'єднання з кресленням: " + sheet.message
                                    : sheet.message;
              return t.order_failed(kGenerationFailed + why);
            }
            const Json& d = t.m_order->die;
            Json body = {{"name", t.m_order->final_name}};
            // Copied as stored, so a number stays a number; a key the die lacks is sent as an
            // empty text instead of being dropped.
            for (const char* key : {"z", "lengthRepeat", "heightFormat", "labelsAround",
                                    "labelsAcross", "gapRepeat", "gapFormat", "webWidth"})
              body[key] = ui::jget(d, key) ? *ui::jget(d, key) : Json("");
            body["orderName"] = ui::jtext(d, "orderName");
            // Must come before the post below, which moves sheet.pdf into its callback.
            body["imageBase64"] = ui::base64_encode(sheet.pdf);
            // Worked out now and captured, as the download needs it after the server has answered.
            std::string file = order_file_name(t.m_order->final_name);
            t.m_ctx.server.post(
                "/api/WorkingDies", body,
                t.m_self.bind(
                    [file, pdf = std::move(sheet.pdf)](DiesTab& t, const frame::Result& r) {
                      // If saving fails, nothing is downloaded and the form stays open, so the
                      // user is not left with a sheet for a die that was not stored.
                      if (!r.ok())
                        return t.order_failed(frame::failure_text(
                            r, r.refused() ? "Помилка збереження в базу: " : texts::kNetworkError));
                      t.m_ctx.ports.platform.download(ui::Bytes(pdf.begin(), pdf.end()), file,
                                                      "application/pdf");
                      // Closes the form and drops the busy flag with it.
                      t.m_order.reset();
                      t.m_ctx.banner.success(
                          "PDF успішно згенерований та штанець додано до \"Робочі штанці\"!");
                      t.invalidate();
                    }));
          }));
        }));
  }));
}

ui::Node DiesTab::order_dialog() const {
  if (!m_order) return ui::none();
  const DieOrder& o = *m_order;
  const Json& d = o.die;
  auto close = m_self.bind([](DiesTab& t) {
    // Closing during the run would reset m_order and make the chain stop silently at its next
    // test.
    if (t.m_order && t.m_order->busy) return;
    t.m_order.reset();
    t.invalidate();
  });
  // Makes a setter for any text field of the order; the member pointer says which. It tests
  // m_order because an event can arrive after the form was closed.
  auto set = [this](std::string DieOrder::*slot) {
    return m_self.bind([slot](DiesTab& t, const std::string& v) {
      if (t.m_order) (*t.m_order).*slot = v;
      t.invalidate();
    });
  };
  auto text_input = [&](const char* label, const char* id, std::string DieOrder::*slot,
                        const char* placeholder) {
    return die_input(label, id, o.*slot, set(slot), placeholder);
  };
  // Each word serves as both value and caption, so the order holds the word itself, ready for the
  // sheet.
  auto choice = [&](const char* label, const char* id, std::string DieOrder::*slot,
                    const std::vector<std::string>& values) {
    std::vector<std::pair<std::string, std::string>> options;
    for (const auto& v : values) options.emplace_back(v, v);
    return widgets::field(label, id, widgets::select_control(id, options, o.*slot, set(slot)));
  };
  auto fact = [](std::string text) { return ui::el("li").text(std::move(text)); };
  ui::Node summary =
      ui::el("div")
          .cls(
              "rounded-xl bg-slate-50 dark:bg-slate-800/60 border border-slate-200 "
              "dark:border-slate-700 p-4 text-sm")
          .child(ui::el("p").cls("font-semibold mb-2").text("Параметри розрахункового штампа:"))
          .child(ui::el("ul")
                     .cls("grid grid-cols-2 gap-1")
                     .child(fact("Розмір: " + ui::jtext(d, "lengthRepeat") + "x" +
                                 ui::jtext(d, "heightFormat") + " мм"))
                     .child(fact("Рапорт: Z " + ui::jtext(d, "z")))
                     .child(fact("Струмків: " + ui::jtext(d, "labelsAcross")))
                     .child(fact("Навколо (шт): " + ui::jtext(d, "labelsAround")))
                     .child(fact("Зазор по Z: " + ui::jtext(d, "gapRepeat") + " мм"))
                     .child(fact("Формат рулону: " + ui::jtext(d, "webWidth") + " мм")));

  ui::Node drawing = ui::el("div").cls(
      "rounded-xl border border-dashed border-slate-300 dark:border-slate-600 p-3 space-y-2");
  drawing.child(
      ui::el("div")
          .cls("flex items-center justify-between")
          .child(ui::el("span").cls(widgets::kLabelClasses).text("Прикріпити креслення (PDF)"))
          .child(ui::el("span").cls("text-xs text-slate-400").text("Опціонально")));
  ui::Node row = ui::el("div").cls("flex items-center gap-3");
  row.child(die_button("Обрати файл", m_self.bind([](DiesTab& t) { t.attach_drawing(); }), false,
                       o.busy));
  // The optional decides, not the name. Removing a drawing resets just the optional; the old name
  // stays behind unseen until a new file replaces it.
  if (o.drawing) {
    row.child(ui::el("span").cls("text-sm").text("📄 " + o.drawing_name))
        .child(ui::el("button")
                   .attr("type", "button")
                   .title("Видалити")
                   .cls("px-2 py-1 rounded-lg text-red-600 hover:bg-red-50 text-sm")
                   .on_click(m_self.bind([](DiesTab& t) {
                     if (t.m_order) t.m_order->drawing.reset();
                     t.invalidate();
                   }))
                   .text("✕"));
  } else {
    row.child(ui::el("span").cls("text-sm text-slate-500").text("Креслення не вибрано"));
  }
  drawing.child(std::move(row));

  ui::Node body =
      ui::el("div")
          .cls("space-y-4")
          .child(std::move(summary))
          .child(text_input("Остаточна назва робочого штампа", "order-name", &DieOrder::final_name,
                            "наприклад, 00240 z94 21x70 PG SQ"))
          .child(ui::el("div")
                     .cls("grid grid-cols-1 md:grid-cols-2 gap-3")
                     .child(choice("Матеріал під порізку", "order-cut", &DieOrder::cut_material,
                                   kCutMaterials))
                     .child(choice("Форма етикеток", "order-shape", &DieOrder::label_shape,
                                   kLabelShapes))
                     .child(text_input("Матеріал (опис)", "order-material", &DieOrder::material,
                                       "Опис самоклейного матеріалу..."))
                     .child(text_input("Підкладка (мкм)", "order-backing", &DieOrder::backing,
                                       "Товщина або тип підкладки..."))
                     .child(text_input("Доставка", "order-delivery", &DieOrder::delivery,
                                       "Адреса доставки..."))
                     .child(text_input("Коментарі", "order-comments", &DieOrder::comments,
                                       "Додаткова інформація для замовлення...")))
          .child(std::move(drawing));
  // Both buttons are disabled while the order is processed, and the confirm button's caption shows
  // the progress.
  ui::Node footer =
      ui::el("div")
          .cls("flex gap-3")
          .child(die_button(texts::kCancel, close, false, o.busy))
          .child(die_button(o.busy ? "Генерація PDF..." : "Підтвердити",
                            m_self.bind([](DiesTab& t) { t.confirm_order(); }), true, o.busy));
  // Unlike the calculator, this dialog shows its error inside the window.
  return die_dialog("die-order", "Деталі замовлення штампа", std::move(body), std::move(footer),
                    close, o.error);
}

}  // namespace directories
