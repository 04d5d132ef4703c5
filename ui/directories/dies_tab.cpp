// Cutting dies: the two registries with their drawings.
#include "ui/directories/dies_tab.hpp"

#include "ui/core/document_opener.hpp"
#include "ui/core/encoding.hpp"
#include "ui/directories/texts.hpp"
#include "ui/widgets/states.hpp"
#include "ui/widgets/table.hpp"

namespace directories {

namespace {

constexpr const char* kHasImage = "HAS_IMAGE";

// What the die form's number fields accept.
const common::NumberRule kTeeth{1, 1000, true};
const common::NumberRule kMillimetres{0, 10000, false};
const common::NumberRule kCount{0, 1000, true};

}  // namespace

DiesTab::DiesTab(TabContext& ctx) : RecordsTab(ctx) {
  m_subtab = "working";
  m_sort = {"name", true};
}

std::string DiesTab::collection() const {
  return working() ? "/api/WorkingDies" : "/api/CalculatedDies";
}

Json DiesTab::new_record() const {
  Json r = {{"name", ""},        {"z", ""},           {"lengthRepeat", ""}, {"heightFormat", ""},
            {"labelsAround", 1}, {"labelsAcross", 1}, {"gapRepeat", 3},     {"gapFormat", 3},
            {"webWidth", ""},    {"orderName", ""}};
  if (working()) r["imageBase64"] = "";
  return r;
}

void DiesTab::loaded() {
  // The repeats the calculator works with come with the list.
  m_loader.also("/api/Raports", m_self.bind([](DiesTab& t, const frame::Result& r) {
    if (r.network_failed()) return t.m_loader.fail(r.message());
    if (r.ok() && r.json().is_array()) t.m_repeats = r.json().get<std::vector<Json>>();
  }));
  m_sort = {"name", true};
  m_drawings.clear();
}

std::string DiesTab::dialog_title() const {
  bool existing = m_form && m_form->existing;
  if (working()) return existing ? "Редагування робочого штанця" : "Додавання робочого штанця";
  return existing ? "Редагування розрахункового штанця" : "Додавання розрахункового штанця";
}

std::string DiesTab::save_label() const {
  return m_form && m_form->existing ? "Зберегти зміни" : "Зберегти новий";
}

ui::Node DiesTab::subtabs() const {
  return subtab_row(
      {{"working", "Робочі штанці (В наявності)"}, {"calculated", "Розрахункові штанці"}});
}

ui::Node DiesTab::extra_tools() const {
  return ui::el("button")
      .attr("type", "button")
      .cls(
          "px-4 py-2 rounded-xl bg-indigo-600 hover:bg-indigo-700 text-white text-sm "
          "font-semibold shadow")
      .on_click(m_self.bind([](DiesTab& t) {
        t.m_calculator.emplace();
        t.invalidate();
      }))
      .text("Розрахувати ніж");
}

ui::Node DiesTab::view() const {
  return ui::el("div")
      .child(RecordsTab::view())
      .child(description_dialog())
      .child(calculator_dialog())
      .child(order_dialog());
}

std::vector<ui::Node> DiesTab::actions(const Json& row, bool) const {
  std::vector<ui::Node> out;
  if (!working())
    out.push_back(
        widgets::icon_button("Замовити штанець", "cart",
                             "text-emerald-600 hover:bg-emerald-50 dark:hover:bg-emerald-900/30",
                             m_self.bind([row](DiesTab& t) { t.start_order(row); }))
            .child(ui::el("span").cls("ml-1 text-xs font-semibold").text("Замовити")));
  out.push_back(widgets::icon_button("Отримати опис штанця", "document",
                                     "text-slate-600 hover:bg-slate-100 dark:hover:bg-slate-800",
                                     m_self.bind([row](DiesTab& t) {
                                       t.m_described = row;
                                       t.invalidate();
                                     })));
  out.push_back(widgets::icon_button(texts::kEdit, "edit",
                                     "text-blue-600 hover:bg-blue-50 dark:hover:bg-blue-900/30",
                                     m_self.bind([row](DiesTab& t) { t.edit(row); })));
  out.push_back(widgets::icon_button(
      texts::kDelete, "delete", "text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30",
      m_self.bind([id = ui::jtext(row, "id")](DiesTab& t) { t.remove(id); })));
  return out;
}

ui::Node DiesTab::table(const std::vector<const Json*>& rows) const {
  bool on_hand = working();
  return list_table({{"Найменування", "name"},
                     {"Z", "z"},
                     {"Довжина по рапорту", "lengthRepeat"},
                     {"Висота по формату", "heightFormat"},
                     {"Етикеток по рапорту", "labelsAround"},
                     {"Кількість струмків", "labelsAcross"},
                     {"Зазор по рапорту", "gapRepeat"},
                     {"Зазор по формату", "gapFormat"},
                     {"Формат матеріалу БЕЗ металізації", "webWidth"},
                     {"Формат матеріалу С МЕТАЛІЗАЦІЄЮ", ""},
                     {"Примітка / Замовлення", "orderName"},
                     {"Креслення", "imageBase64"}},
                    rows, [this, on_hand](const Json& die) {
                      auto num = [&](const char* key) {
                        return cell(or_dash(ui::jtext(die, key)));
                      };
                      return std::vector<ui::Node>{
                          cell(or_dash(ui::jtext(die, "name")), "font-semibold whitespace-nowrap"),
                          num("z"),
                          num("lengthRepeat"),
                          num("heightFormat"),
                          num("labelsAround"),
                          num("labelsAcross"),
                          num("gapRepeat"),
                          num("gapFormat"),
                          num("webWidth"),
                          cell(metallised_width(die)),
                          cell(or_dash(ui::jtext(die, "orderName"))),
                          on_hand ? cell(drawing_cell(die)) : cell(texts::kDash)};
                    });
}

// ---------------------------------------------------------------- drawings

ui::Node DiesTab::drawing_cell(const Json& die) const {
  std::string stored = ui::jtext(die, "imageBase64");
  if (stored.empty()) return ui::el("span").cls("text-slate-400").text("Немає");
  std::string id = ui::jtext(die, "id");
  std::string name = ui::jtext(die, "name");
  // A list that carries the drawing itself needs no second request.
  std::optional<std::string> data;
  if (stored != kHasImage)
    data = stored;
  else if (auto it = m_drawings.find(id); it != m_drawings.end())
    data = it->second;

  ui::Node preview = ui::none();
  if (m_hover == id) {
    ui::Node inner = ui::el("div").cls(
        "flex flex-col items-center justify-center w-full h-full gap-2 text-center p-3");
    if (!data) {
      inner.child(widgets::icon("spinner", "w-8 h-8 animate-spin text-blue-600"))
          .child(ui::el("p").cls("text-xs text-slate-500").text("Завантаження..."));
    } else if (std::string url = drawing_data_url(*data); is_pdf_url(url)) {
      inner.child(ui::el("div").cls("text-5xl").text("📄"))
          .child(ui::el("p").cls("text-sm font-semibold").text("Креслення PDF"))
          .child(ui::el("p").cls("text-xs text-slate-600 dark:text-slate-300").text(name))
          .child(ui::el("p").cls("text-xs text-blue-600").text("Клацніть, щоб відкрити"));
    } else {
      inner.child(ui::el("img")
                      .attr("src", url)
                      .attr("alt", name)
                      .cls("max-w-full max-h-full object-contain"));
    }
    // Beside the badge rather than above it: the table scrolls, and a preview
    // above the first rows would hide under the sticky header.
    preview = ui::el("div")
                  .cls(
                      "absolute right-full top-0 mr-2 z-30 w-64 h-64 rounded-xl border "
                      "border-slate-200 dark:border-slate-700 bg-white dark:bg-slate-900 "
                      "shadow-2xl overflow-hidden")
                  .child(std::move(inner));
  }
  return ui::el("div")
      .cls("relative inline-block")
      .on_mouseenter(m_self.bind([id, needs = !data](DiesTab& t) {
        t.m_hover = id;
        if (needs && !t.m_fetching) t.fetch_drawing(id, false, "");
        t.invalidate();
      }))
      .on_mouseleave(m_self.bind([id](DiesTab& t) {
        if (t.m_hover == id) t.m_hover.reset();
        t.invalidate();
      }))
      .child(ui::el("button")
                 .attr("type", "button")
                 .title("Клацніть, щоб відкрити креслення")
                 .cls("inline-block px-2 py-0.5 rounded-full text-xs font-semibold bg-emerald-100 "
                      "text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300 "
                      "hover:bg-emerald-200")
                 .on_click(m_self.bind([id, name, data](DiesTab& t) {
                   if (data) return t.open_drawing(*data, name);
                   if (!t.m_fetching) t.fetch_drawing(id, true, name);
                 }))
                 .text("Є"))
      .child(std::move(preview));
}

void DiesTab::fetch_drawing(const std::string& id, bool open_after, std::string name) {
  m_fetching = id;
  m_ctx.server.get(
      "/api/WorkingDies/" + frame::encode(id),
      m_self.bind([id, open_after, name](DiesTab& t, const frame::Result& r) {
        t.m_fetching.reset();
        if (!r.ok() || !r.json().is_object()) {
          // The cell stays "loading"; the next hover tries again.
          t.m_ctx.ports.log.error("Креслення штанця " + id + ": " + frame::failure_text(r, ""));
        } else {
          std::string& drawing = t.m_drawings[id];
          drawing = ui::jtext(r.json(), "imageBase64");
          if (open_after && !drawing.empty()) t.open_drawing(drawing, name);
        }
        t.invalidate();
      }));
}

void DiesTab::open_drawing(const std::string& data, const std::string& name) {
  const frame::WorkspacePorts& p = m_ctx.ports;
  ui::open_document(p.platform, p.dialogs, p.log, drawing_data_url(data),
                    name.empty() ? "drawing" : name);
}

void DiesTab::edit(const Json& row) {
  // The list lacks the drawing: the dialog starts from the full record, or
  // from the row when it cannot be read.
  std::string path = collection() + "/" + frame::encode(ui::jtext(row, "id"));
  m_ctx.server.get(path, m_self.bind([row](DiesTab& t, const frame::Result& r) {
    if (r.ok() && r.json().is_object())
      t.open_edit(&r.json());
    else
      t.open_edit(&row);
  }));
}

// ---------------------------------------------------------------- edit form

ui::Node DiesTab::form() const {
  const widgets::FormModel& f = *m_form;
  using widgets::FieldOptions;
  auto num = [&](const char* label, const char* key, const common::NumberRule& rule,
                 bool required) {
    FieldOptions o;
    o.required = required;
    return widgets::number_field(f, label, key, rule, o);
  };
  ui::Node left =
      ui::el("div")
          .cls("space-y-3")
          .child(ui::el("h4")
                     .cls("text-sm font-bold text-slate-700 dark:text-slate-200")
                     .text("Параметри штанця"))
          .child(widgets::text_field(f, "Найменування (напр. 00241 z88 279x77):", "name",
                                     FieldOptions().require().hint("Наприклад: 00241 z88 279x77")))
          .child(ui::el("div")
                     .cls("grid grid-cols-2 gap-3")
                     .child(num("Z (Зуби):", "z", kTeeth, true))
                     .child(num("Довжина по рапорту:", "lengthRepeat", kMillimetres, true))
                     .child(num("Висота по формату:", "heightFormat", kMillimetres, true))
                     .child(num("Етикеток по рапорту:", "labelsAround", kCount, false))
                     .child(num("Кількість струмків:", "labelsAcross", kCount, false))
                     .child(num("Зазор рапорт:", "gapRepeat", kMillimetres, false))
                     .child(num("Зазор форми:", "gapFormat", kMillimetres, false))
                     .child(num("Ширина мат.:", "webWidth", kMillimetres, true)))
          .child(widgets::text_field(f, "Примітка / Замовлення (Опціонально):", "orderName"));
  return ui::el("div")
      .cls("grid grid-cols-1 md:grid-cols-2 gap-6")
      .child(std::move(left))
      .child(drawing_panel());
}

ui::Node DiesTab::drawing_panel() const {
  ui::Node panel = ui::el("div")
                       .cls("space-y-3")
                       .child(ui::el("h4")
                                  .cls("text-sm font-bold text-slate-700 dark:text-slate-200")
                                  .text("Креслення / Фото"));
  if (!working())
    return std::move(panel).child(
        ui::el("div")
            .cls("rounded-xl border border-dashed border-slate-300 dark:border-slate-600 p-6 "
                 "text-center text-sm text-slate-500")
            .child(ui::el("p").cls("font-semibold").text("Графічні схеми не підтримуються"))
            .child(ui::el("p").cls("mt-1").text(
                "Завантаження креслень та фото доступне тільки для Робочих штанців у наявності.")));

  std::string stored = ui::jtext(m_form->record, "imageBase64");
  std::string name = ui::jtext(m_form->record, "name");
  ui::Node box = ui::el("div").cls(
      "relative rounded-xl border border-slate-200 dark:border-slate-700 h-56 flex flex-col "
      "items-center justify-center gap-2 p-3 text-center bg-slate-50 dark:bg-slate-800/50");
  if (stored.empty()) {
    box.child(ui::el("p").cls("text-sm text-slate-500").text("Зображення відсутнє"));
  } else {
    if (stored == kHasImage) {
      box.child(ui::el("div").cls("text-4xl").text("📄"))
          .child(ui::el("p").cls("text-sm").text("Креслення збережено на сервері"));
    } else if (std::string url = drawing_data_url(stored); is_pdf_url(url)) {
      box.child(ui::el("div").cls("text-5xl").text("📄"))
          .child(ui::el("p").cls("text-sm font-semibold").text("Креслення PDF"))
          .child(ui::el("button")
                     .attr("type", "button")
                     .cls("px-3 py-1.5 rounded-lg bg-blue-600 hover:bg-blue-700 text-white text-xs "
                          "font-semibold")
                     .on_click(
                         m_self.bind([stored, name](DiesTab& t) { t.open_drawing(stored, name); }))
                     .text("Відкрити PDF в новій вкладці"));
    } else {
      box.child(ui::el("img")
                    .attr("src", url)
                    .attr("alt", name)
                    .cls("max-w-full max-h-full object-contain"));
    }
    box.child(widgets::icon_button("Видалити зображення", "delete",
                                   "absolute top-2 right-2 bg-white dark:bg-slate-900 "
                                   "text-red-600 shadow hover:bg-red-50",
                                   m_self.bind([](DiesTab& t) {
                                     if (t.m_form) t.m_form->set("imageBase64", "");
                                     t.invalidate();
                                   })));
  }
  ui::Node upload =
      ui::el("button")
          .attr("type", "button")
          .cls(
              "w-full px-4 py-2 rounded-xl border border-blue-300 text-blue-700 "
              "dark:text-blue-300 text-sm font-semibold hover:bg-blue-50 dark:hover:bg-blue-900/30")
          .on_click(m_self.bind([](DiesTab& t) {
            t.m_ctx.ports.platform.pick_file(
                "image/*,.pdf,application/pdf", t.m_self.bind([](DiesTab& d, ui::PickedFile file) {
                  std::string type =
                      file.media_type.empty() ? "application/octet-stream" : file.media_type;
                  if (!d.m_form) return;
                  d.m_form->set("imageBase64",
                                "data:" + type + ";base64," + ui::base64_encode(file.bytes));
                  d.invalidate();
                }));
          }))
          .text("Завантажити креслення");
  return std::move(panel).child(std::move(box)).child(std::move(upload));
}

std::unique_ptr<RecordsTab> make_dies_tab(TabContext& ctx) {
  return std::make_unique<DiesTab>(ctx);
}

}  // namespace directories
