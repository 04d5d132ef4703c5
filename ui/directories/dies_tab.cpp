// Cutting dies: the two registries with their drawings.
#include "ui/directories/dies_tab.hpp"

#include "ui/core/document_opener.hpp"
#include "ui/core/encoding.hpp"
#include "ui/directories/texts.hpp"
#include "ui/directories/widgets.hpp"
#include "ui/frame/icons.hpp"
#include "ui/frame/server.hpp"
#include "ui/frame/workspace.hpp"

namespace directories {

namespace {

bool is_working(const State& s) {
  return s.die_subtab != "calculated";
}

constexpr const char* kHasImage = "HAS_IMAGE";

// Line icons of the row actions.
ui::Node icon_of(std::string_view name) {
  if (name == "cart")
    return line_icon(
        {"M3 3h2l2.4 12.2a2 2 0 0 0 2 1.8h7.7a2 2 0 0 0 2-1.6L21 8H6", "M9 21h.01", "M18 21h.01"});
  if (name == "document")
    return line_icon({"M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8Z", "M14 3v5h5",
                      "M9 13h6", "M9 17h6"});
  if (name == "edit") return line_icon({"M12 20h9", "M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4Z"});
  return line_icon({"M3 6h18", "M8 6V4h8v2", "M19 6l-1 14H6L5 6", "M10 11v6", "M14 11v6"});
}

ui::Node icon_button(const char* title, const char* icon, const char* colour,
                     std::function<void()> click) {
  return ui::el("button")
      .attr("type", "button")
      .title(title)
      .cls("p-2 rounded-lg transition-colors")
      .cls(colour)
      .on_click(std::move(click))
      .child(icon_of(icon));
}

}  // namespace

std::string DiesTab::collection(const State& s) const {
  return is_working(s) ? "/api/WorkingDies" : "/api/CalculatedDies";
}

Json DiesTab::new_record(const State& s) const {
  Json r = {{"name", ""},        {"z", ""},           {"lengthRepeat", ""}, {"heightFormat", ""},
            {"labelsAround", 1}, {"labelsAcross", 1}, {"gapRepeat", 3},     {"gapFormat", 3},
            {"webWidth", ""},    {"orderName", ""}};
  if (is_working(s)) r["imageBase64"] = "";
  return r;
}

std::string DiesTab::dialog_title(const Form& form, const State& s) const {
  if (is_working(s))
    return form.existing ? "Редагування робочого штанця" : "Додавання робочого штанця";
  return form.existing ? "Редагування розрахункового штанця" : "Додавання розрахункового штанця";
}

std::string DiesTab::save_label(const Form& form) const {
  return form.existing ? "Зберегти зміни" : "Зберегти новий";
}

ui::Node DiesTab::subtabs(const Desk& desk) const {
  return subtab_row(
      desk, {{"working", "Робочі штанці (В наявності)"}, {"calculated", "Розрахункові штанці"}},
      desk.state().die_subtab);
}

ui::Node DiesTab::tools(const Desk& desk) const {
  return ui::el("button")
      .attr("type", "button")
      .cls(
          "px-4 py-2 rounded-xl bg-indigo-600 hover:bg-indigo-700 text-white text-sm "
          "font-semibold shadow")
      .on_click([self = self(), &desk] {
        self->m_calculator.emplace();
        act(desk).change([](State&) {});
      })
      .text("Розрахувати ніж");
}

ui::Node DiesTab::table(const Desk& desk, const std::vector<const Json*>& rows) const {
  bool working = is_working(desk.state());
  std::vector<ui::Node> out;
  for (const Json* r : rows) {
    const Json& die = *r;
    ui::Node actions = ui::el("div").cls("flex justify-end gap-1");
    if (!working)
      actions.child(icon_button("Замовити штанець", "cart",
                                "text-emerald-600 hover:bg-emerald-50 dark:hover:bg-emerald-900/30",
                                [self = self(), &desk, die] { self->start_order(act(desk), die); })
                        .child(ui::el("span").cls("ml-1 text-xs font-semibold").text("Замовити")));
    actions.child(icon_button("Отримати опис штанця", "document",
                              "text-slate-600 hover:bg-slate-100 dark:hover:bg-slate-800",
                              [self = self(), &desk, die] {
                                self->m_described = die;
                                act(desk).change([](State&) {});
                              }));
    actions.child(icon_button(texts::kEdit, "edit",
                              "text-blue-600 hover:bg-blue-50 dark:hover:bg-blue-900/30",
                              [self = self(), &desk, die] { self->edit(act(desk), die); }));
    actions.child(icon_button(texts::kDelete, "trash",
                              "text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30",
                              [&desk, die] { act(desk).remove(die); }));
    auto num = [&](const char* key) { return cell(or_dash(ui::jtext(die, key))); };
    out.push_back(
        table_row(die, {cell(or_dash(ui::jtext(die, "name")), "font-semibold whitespace-nowrap"),
                        ui::el("td").cls("px-4 py-3 whitespace-nowrap").child(std::move(actions)),
                        num("z"), num("lengthRepeat"), num("heightFormat"), num("labelsAround"),
                        num("labelsAcross"), num("gapRepeat"), num("gapFormat"), num("webWidth"),
                        cell(metallised_width(die)), cell(or_dash(ui::jtext(die, "orderName"))),
                        working ? cell(drawing_cell(desk, die)) : cell(texts::kDash)}));
  }
  return data_table(desk,
                    {{"Найменування", "name"},
                     {texts::kActions, ""},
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
                    std::move(out));
}

// ---------------------------------------------------------------- drawings

ui::Node DiesTab::drawing_cell(const Desk& desk, const Json& die) const {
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
      inner.child(frame::icon("spinner", "w-8 h-8 animate-spin text-blue-600"))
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
                      "absolute right-full top-0 mr-2 z-30 w-64 h-64 "
                      "rounded-xl border border-slate-200 dark:border-slate-700 bg-white "
                      "dark:bg-slate-900 shadow-2xl overflow-hidden")
                  .child(std::move(inner));
  }
  return ui::el("div")
      .cls("relative inline-block")
      .on_mouseenter([self = self(), &desk, id, needs = !data] {
        self->m_hover = id;
        if (needs && !self->m_fetching) self->fetch_drawing(act(desk), id, false, "");
        act(desk).change([](State&) {});
      })
      .on_mouseleave([self = self(), &desk, id] {
        if (self->m_hover == id) self->m_hover.reset();
        act(desk).change([](State&) {});
      })
      .child(ui::el("button")
                 .attr("type", "button")
                 .title("Клацніть, щоб відкрити креслення")
                 .cls("inline-block px-2 py-0.5 rounded-full text-xs font-semibold bg-emerald-100 "
                      "text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300 "
                      "hover:bg-emerald-200")
                 .on_click([self = self(), &desk, id, name, data] {
                   if (data) return self->open_drawing(act(desk), *data, name);
                   if (!self->m_fetching) self->fetch_drawing(act(desk), id, true, name);
                 })
                 .text("Є"))
      .child(std::move(preview));
}

void DiesTab::fetch_drawing(Desk& desk, const std::string& id, bool open_after, std::string name) {
  m_fetching = id;
  desk.server().get(
      "/api/WorkingDies/" + frame::encode(id),
      m_life.bind([this, &desk, id, open_after, name](const frame::Result& r) {
        m_fetching.reset();
        if (!r.ok() || !r.json().is_object()) {
          // The cell stays "loading"; the next hover tries again.
          desk.ports().log.error("Креслення штанця " + id + ": " + frame::failure_text(r, ""));
        } else {
          m_drawings[id] = ui::jtext(r.json(), "imageBase64");
          if (open_after && !m_drawings[id].empty()) open_drawing(desk, m_drawings[id], name);
        }
        desk.change([](State&) {});
      }));
}

void DiesTab::open_drawing(Desk& desk, const std::string& data, const std::string& name) {
  const frame::WorkspacePorts& p = desk.ports();
  ui::open_document(p.platform, p.dialogs, p.log, drawing_data_url(data),
                    name.empty() ? "drawing" : name);
}

void DiesTab::edit(Desk& desk, const Json& row) {
  // The list lacks the drawing: the dialog starts from the full record, or
  // from the row when it cannot be read.
  std::string path = collection(desk.state()) + "/" + frame::encode(ui::jtext(row, "id"));
  desk.server().get(path, m_life.bind([&desk, row](const frame::Result& r) {
    if (r.ok() && r.json().is_object())
      desk.open_edit(&r.json());
    else
      desk.open_edit(&row);
  }));
}

// ---------------------------------------------------------------- edit form

ui::Node DiesTab::form(const Desk& desk) const {
  const Form& f = *desk.state().form;
  auto num = [&](const char* label, const char* key, NumberKind kind, bool required) {
    FieldOptions o;
    o.required = required;
    return number_field(desk, label, key, kind, o);
  };
  ui::Node left =
      ui::el("div")
          .cls("space-y-3")
          .child(ui::el("h4")
                     .cls("text-sm font-bold text-slate-700 dark:text-slate-200")
                     .text("Параметри штанця"))
          .child(text_field(desk, "Найменування (напр. 00241 z88 279x77):", "name",
                            FieldOptions{}.require().hint("Наприклад: 00241 z88 279x77")))
          .child(ui::el("div")
                     .cls("grid grid-cols-2 gap-3")
                     .child(num("Z (Зуби):", "z", NumberKind::integer, true))
                     .child(num("Довжина по рапорту:", "lengthRepeat", NumberKind::decimal, true))
                     .child(num("Висота по формату:", "heightFormat", NumberKind::decimal, true))
                     .child(num("Етикеток по рапорту:", "labelsAround", NumberKind::integer, false))
                     .child(num("Кількість струмків:", "labelsAcross", NumberKind::integer, false))
                     .child(num("Зазор рапорт:", "gapRepeat", NumberKind::decimal, false))
                     .child(num("Зазор форми:", "gapFormat", NumberKind::decimal, false))
                     .child(num("Ширина мат.:", "webWidth", NumberKind::decimal, true)))
          .child(text_field(desk, "Примітка / Замовлення (Опціонально):", "orderName"));
  (void)f;
  return ui::el("div")
      .cls("grid grid-cols-1 md:grid-cols-2 gap-6")
      .child(std::move(left))
      .child(drawing_panel(desk));
}

ui::Node DiesTab::drawing_panel(const Desk& desk) const {
  ui::Node panel = ui::el("div")
                       .cls("space-y-3")
                       .child(ui::el("h4")
                                  .cls("text-sm font-bold text-slate-700 dark:text-slate-200")
                                  .text("Креслення / Фото"));
  const State& s = desk.state();
  if (!is_working(s))
    return std::move(panel).child(
        ui::el("div")
            .cls("rounded-xl border border-dashed border-slate-300 dark:border-slate-600 p-6 "
                 "text-center text-sm text-slate-500")
            .child(ui::el("p").cls("font-semibold").text("Графічні схеми не підтримуються"))
            .child(ui::el("p").cls("mt-1").text(
                "Завантаження креслень та фото доступне тільки для Робочих штанців у наявності.")));

  const Form& f = *s.form;
  std::string stored = ui::jtext(f.record, "imageBase64");
  std::string name = ui::jtext(f.record, "name");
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
                     .on_click([self = self(), &desk, stored, name] {
                       self->open_drawing(act(desk), stored, name);
                     })
                     .text("Відкрити PDF в новій вкладці"));
    } else {
      box.child(ui::el("img")
                    .attr("src", url)
                    .attr("alt", name)
                    .cls("max-w-full max-h-full object-contain"));
    }
    box.child(ui::el("button")
                  .attr("type", "button")
                  .title("Видалити зображення")
                  .cls("absolute top-2 right-2 p-1.5 rounded-lg bg-white dark:bg-slate-900 "
                       "text-red-600 shadow hover:bg-red-50")
                  .on_click([&desk] {
                    act(desk).change([](State& st) {
                      if (st.form) st.form->record["imageBase64"] = "";
                    });
                  })
                  .child(icon_of("trash")));
  }
  ui::Node upload =
      ui::el("button")
          .attr("type", "button")
          .cls(
              "w-full px-4 py-2 rounded-xl border border-blue-300 text-blue-700 "
              "dark:text-blue-300 text-sm font-semibold hover:bg-blue-50 dark:hover:bg-blue-900/30")
          .on_click([&desk] {
            act(desk).ports().platform.pick_file(
                "image/*,.pdf,application/pdf", [&desk](ui::PickedFile file) {
                  std::string type =
                      file.media_type.empty() ? "application/octet-stream" : file.media_type;
                  std::string url = "data:" + type + ";base64," + ui::base64_encode(file.bytes);
                  act(desk).change([url](State& st) {
                    if (st.form) st.form->record["imageBase64"] = url;
                  });
                });
          })
          .text("Завантажити креслення");
  return std::move(panel).child(std::move(box)).child(std::move(upload));
}

std::unique_ptr<Tab> make_dies_tab() {
  return std::make_unique<DiesTab>();
}

std::vector<std::unique_ptr<Tab>> make_tabs() {
  std::vector<std::unique_ptr<Tab>> tabs;
  tabs.push_back(make_clients_tab());
  tabs.push_back(make_dies_tab());
  tabs.push_back(make_materials_tab());
  tabs.push_back(make_aniloxes_tab());
  tabs.push_back(make_employees_tab());
  tabs.push_back(make_machines_tab());
  tabs.push_back(make_finance_tab());
  return tabs;
}

}  // namespace directories
