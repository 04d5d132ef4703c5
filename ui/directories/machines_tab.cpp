// Machine profiles: presses, post-press finishing and slitters. A form
// field shows a default for a key an older profile lacks, but the key is
// written only when the user changes that field.
#include "ui/core/format.hpp"
#include "ui/directories/records_tab.hpp"
#include "ui/directories/texts.hpp"

namespace directories {

namespace {

// Lists machine profiles under three sub-tabs and builds their edit form. The open sub-tab in
// m_subtab drives the list side: which records are listed, which columns and cells they get, and
// the category of a new record. The form goes by the category in the edited record instead, so
// choosing another category there changes the groups of fields without touching the sub-tab. The
// free functions at the top build the cells and field groups; the number helpers print a given
// default where a key is missing.
std::string num_or(const Json& r, std::string_view key, double fallback) {
  return ui::js_number_text(ui::jnum(r, key, fallback));
}

ui::Node two_lines(std::string top, std::string bottom) {
  return ui::el("div")
      .child(ui::el("div").cls("font-medium").text(std::move(top)))
      .child(
          ui::el("div").cls("text-xs text-slate-500 dark:text-slate-400").text(std::move(bottom)));
}

// Puts a stroke count above its setup time. With both keys missing and defaults of 20000 and 45,
// the cell reads 20 000 strokes over a setup of 45 minutes. The count is read as an integer, hence
// the cast of its default.
ui::Node strokes_cell(const Json& r, const char* strokes, double strokes_default, const char* setup,
                      double setup_default) {
  return cell(two_lines(
      ui::fmt_grouped(ui::jint(r, strokes, static_cast<std::int64_t>(strokes_default))) + " тактів",
      "Приладка: " + num_or(r, setup, setup_default) + " хв"));
}

// Outer group of the form: a fieldset whose legend is the title. The range() groups go inside it.
ui::Node box(const char* title, std::vector<ui::Node> content) {
  return ui::el("fieldset")
      .cls("rounded-xl border border-slate-200 dark:border-slate-700 p-4 space-y-3")
      .child(ui::el("legend")
                 .cls("px-2 text-sm font-bold text-slate-700 dark:text-slate-200")
                 .text(title))
      .children(std::move(content));
}

// Lays fields out in three columns from medium width up and in one below that; a fourth field
// would wrap to a new line.
ui::Node row(std::vector<ui::Node> fields) {
  return ui::el("div").cls("grid grid-cols-1 md:grid-cols-3 gap-4").children(std::move(fields));
}

// Inner group: a plain div with a small heading and a grid of two columns, not a fieldset of its
// own.
ui::Node range(const char* title, std::vector<ui::Node> fields) {
  return ui::el("div")
      .child(ui::el("p")
                 .cls("text-xs font-semibold text-slate-500 dark:text-slate-400 mb-2")
                 .text(title))
      .child(
          ui::el("div").cls("grid grid-cols-1 md:grid-cols-2 gap-4").children(std::move(fields)));
}

class MachinesTab final : public RecordsTab {
 public:
  // m_subtab belongs to the base class, so it can't be set in the initializer list and is assigned
  // in the body. It has to hold one of the ids from subtabs() before listed() or new_record()
  // turns it into a category.
  explicit MachinesTab(TabContext& ctx) : RecordsTab(ctx) { m_subtab = "print"; }
  const char* id() const override { return "machines"; }

 protected:
  std::string collection() const override { return "/api/MachineProfiles"; }
  const char* noun() const override { return "Верстат"; }
  // A record added while the post-press sub-tab is open starts out as a post-press profile.
  Json new_record() const override { return new_machine_profile(machine_category(m_subtab)); }
  bool listed(const Json& rec) const override {
    return listed_in("machines", rec, machine_category(m_subtab));
  }

  // The first string of each pair is the id kept in m_subtab. table() compares against "post" and
  // "slit" literally, so renaming an id here means changing it there too.
  ui::Node subtabs() const override {
    return subtab_row(
        {{"print", kPrintCategory}, {"post", kPostCategory}, {"slit", kSlitCategory}});
  }

  // Headings and cells are chosen by two separate chains of the same three cases. Within a case
  // the titles and the pushed cells have to match in number and order, or values end up under the
  // wrong heading.
  ui::Node table(const std::vector<const Json*>& rows) const override {
    const std::string& sub = m_subtab;
    std::vector<Column> columns = {{"Обладнання", ""}};
    if (sub == "post") {
      for (const char* t : {"Конгрев", "Трафарет", "Гаряча фольга", "Потужність Orthotec"})
        columns.push_back({t, ""});
    } else if (sub == "slit") {
      for (const char* t : {"Швидкість роботи", "Час зміни рулону", "Базовий час приладки",
                            "Приладка (м)", "Зміна рулону (м.п.)", "Потужність порізки"})
        columns.push_back({t, ""});
    } else {
      // Reached for "print" and for any id that is neither "post" nor "slit"; the cells below fall
      // through in the same way.
      for (const char* t :
           {"Макс. кольорів", "Швидкість друку", "Базова приладка", "Приладка/колір",
            "Приладка (м/колір)", "Зміна рулону", "Потужність простою", "Потужність ламп"})
        columns.push_back({t, ""});
    }
    return list_table(columns, rows, [&sub](const Json& r) {
      std::vector<ui::Node> cells = {cell(ui::jtext(r, "machineName"), "font-semibold")};
      if (sub == "post") {
        // The numbers passed here stand in for missing keys: a profile that stores just 45000
        // congreve strokes shows 45 000 with a setup of 30 minutes.
        cells.push_back(
            strokes_cell(r, "orthotecCongreveStrokes", 40000, "orthotecCongreveSetupMin", 30));
        cells.push_back(
            strokes_cell(r, "orthotecScreenStrokes", 20000, "orthotecScreenSetupMin", 45));
        cells.push_back(
            strokes_cell(r, "orthotecHotStampingStrokes", 6000, "orthotecHotStampingSetupMin", 30));
        cells.push_back(cell(num_or(r, "orthotecPowerKw", 0) + " кВт"));
      } else if (sub == "slit") {
        // Stored and default values can mix in one cell. A profile with slitterLimit2 at 1200 and
        // nothing else of this group reads 60 / 90 / 120 over 650 / 1200.
        cells.push_back(
            cell(two_lines(num_or(r, "slitterSpeed1", 60) + " / " + num_or(r, "slitterSpeed2", 90) +
                               " / " + num_or(r, "slitterSpeed3", 120) + " м/хв",
                           "Межі: " + num_or(r, "slitterLimit1", 650) + " / " +
                               num_or(r, "slitterLimit2", 1500) + " шт.")));
        cells.push_back(cell(num_or(r, "slitterRollChangeMin", 3) + " хв"));
        // From here on the cells use with_unit(), which is given no default, unlike num_or()
        // above.
        cells.push_back(cell(with_unit(r, "baseSetupTimeMin", " хв")));
        cells.push_back(cell(with_unit(r, "setupMetersPerColor", " м")));
        cells.push_back(cell(with_unit(r, "rollChangeMeters", " м")));
        cells.push_back(cell(with_unit(r, "slitterPowerKw", " кВт")));
      } else {
        cells.push_back(cell(ui::jtext(r, "maxColors")));
        cells.push_back(cell(with_unit(r, "printSpeedMMin", " м/хв")));
        cells.push_back(cell(with_unit(r, "baseSetupTimeMin", " хв")));
        cells.push_back(cell(with_unit(r, "setupTimePerColorMin", " хв")));
        cells.push_back(cell(with_unit(r, "setupMetersPerColor", " м")));
        cells.push_back(cell(with_unit(r, "rollChangeMeters", " м")));
        cells.push_back(cell(with_unit(r, "idlePowerKw", " кВт")));
        cells.push_back(cell(with_unit(r, "lampPowerKw", " кВт")));
      }
      return cells;
    });
  }

  ui::Node form() const override {
    const widgets::FormModel& f = *m_form;
    // Taken from the record being edited and not from m_subtab, so the fields follow the category
    // select.
    const std::string category = category_of_profile(f.record);
    // At most one of the three flags is true; with none, the form shrinks to the name and category
    // row.
    const bool print = category == kPrintCategory;
    const bool post = category == kPostCategory;
    const bool slit = category == kSlitCategory;
    // Integer and decimal fields differ only in their rule.
    auto number = [&f](const char* label, const char* key,
                       std::optional<double> fallback = std::nullopt) {
      // Each number is required and takes its rule from its key. The fallback affects what is
      // displayed; when it is left out, no default is shown.
      return widgets::number_field(f, label, key, rule_of(key),
                                   widgets::FieldOptions().require().shown_default(fallback));
    };
    // Two names for the same lambda. They tell the reader which kind of number is meant, but
    // swapping them in a call changes nothing, because the key alone picks the rule.
    auto& integer = number;
    auto& decimal = number;
    const std::string cat_id = widgets::field_id("category");

    ui::Node form = ui::el("div").cls("space-y-4");
    form.child(row(
        {widgets::text_field(f, "Назва обладнання (верстат)", "machineName",
                             widgets::FieldOptions().require()),
         widgets::field("Категорія", cat_id,
                        widgets::select_control(
                            cat_id,
                            {{kPrintCategory, kPrintCategory},
                             {kPostCategory, kPostCategory},
                             {kSlitCategory, kSlitCategory}},
                            category, on_form([](widgets::FormModel& form, const std::string& v) {
                              // The next build of the form reads this value back through
                              // category_of_profile() and swaps the groups below accordingly.
                              form.set("category", v);
                            })))}));
    // Presses and slitters share these setup and roll-change fields; print speed and colour count
    // are for presses alone.
    if (print || slit) {
      form.child(row({print ? integer("Швидкість роботи (м/хв)", "printSpeedMMin") : ui::none(),
                      integer("Базова приладка (хв)", "baseSetupTimeMin"),
                      integer("Приладка (м.п.)", "setupMetersPerColor")}));
      form.child(row({integer("Зміна рулону (м.п.)", "rollChangeMeters"),
                      print ? integer("Макс. кольорів", "maxColors") : ui::none()}));
    }
    if (print)
      form.child(row({integer("Час приладки на колір (хв)", "setupTimePerColorMin"),
                      decimal("Потужність простоя (кВт)", "idlePowerKw", 0),
                      decimal("Потужність 1 УФ-лампи (кВт)", "lampPowerKw", 0)}));
    if (post) {
      // Builds the pair of inputs for one operation, so the three operations differ just in title
      // and keys.
      auto operation = [&](const char* title, const char* strokes, const char* setup) {
        return range(title, {integer("Тактів за зміну (12 год)", strokes, 0),
                             integer("Час приладки (хв)", setup, 0)});
      };
      // The three groups share their labels, so each is a fieldset of its own.
      form.child(box("Параметри операцій Orthotec",
                     {operation("Конгрев", "orthotecCongreveStrokes", "orthotecCongreveSetupMin"),
                      operation("Трафарет", "orthotecScreenStrokes", "orthotecScreenSetupMin"),
                      operation("Гаряча фольга", "orthotecHotStampingStrokes",
                                "orthotecHotStampingSetupMin")}));
      form.child(decimal("Потужність Orthotec (кВт)", "orthotecPowerKw", 0));
    }
    if (slit) {
      // Text for the read-only box of the third range. It comes from the form model, so a stored
      // 1200 gives "> 1200", and a profile without the key gives "> 1500".
      std::string limit2 = f.number_text("slitterLimit2", 1500);
      // Two limits split the label counts into three ranges. With 650 and 1500, range 1 goes up to
      // 650, range 2 up to 1500 and range 3 covers the rest. The third therefore has no limit of
      // its own: its box has no change handler and no record key behind it.
      form.child(box("Параметри швидкості порізки",
                     {range("Діапазон 1 (Мало етикеток у рулоні)",
                            {integer("Межа 1 (до, шт)", "slitterLimit1", 650),
                             integer("Швидкість 1 (м/хв)", "slitterSpeed1", 60)}),
                      range("Діапазон 2 (Середньо етикеток у рулоні)",
                            {integer("Межа 2 (до, шт)", "slitterLimit2", 1500),
                             integer("Швидкість 2 (м/хв)", "slitterSpeed2", 90)}),
                      range("Діапазон 3 (Багато етикеток у рулоні)",
                            {widgets::field("Кількість понад Межу 2", "dir-field-over-limit2",
                                            ui::el("input")
                                                .id("dir-field-over-limit2")
                                                .attr("type", "text")
                                                .flag("readonly", true)
                                                .cls(widgets::kInputClasses)
                                                .cls("bg-slate-50 dark:bg-slate-800/60")
                                                .value("> " + limit2 + " шт.")),
                             integer("Швидкість 3 (м/хв)", "slitterSpeed3", 120)})}));
      form.child(row({integer("Час зміни рулону (хв)", "slitterRollChangeMin", 3),
                      decimal("Потужність порізки (кВт)", "slitterPowerKw", 0)}));
    }
    return form;
  }
};

}  // namespace

// The class sits in an unnamed namespace, so other source files create the tab through this
// function.
std::unique_ptr<RecordsTab> make_machines_tab(TabContext& ctx) {
  return std::make_unique<MachinesTab>(ctx);
}

}  // namespace directories
