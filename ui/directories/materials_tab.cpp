// Materials: grouped by category and sub-category; prices converted to
// hryvnias when saved.
#include <set>

#include "ui/core/format.hpp"
#include "ui/directories/records_tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/widgets/states.hpp"

namespace directories {

namespace {

// Stands in for an empty category before grouping, so it becomes the group's name and part of its
// key. A record whose category is literally this text would land in the same group.
constexpr const char* kNoCategory = "Без категорії";
constexpr const char* kNoSubcategory = "Без підкатегорії";
// The control character at the front keeps this entry apart from a category someone might type.
// The select handlers compare with it and store empty text instead, so the marker itself does not
// get into the record. The escape ends before n, which is not a hex digit; a name starting with a
// digit or a to f would be read as part of it.
constexpr const char* kNewChoice = "\x1fnew";  // the "create new" entry of a choice

struct SubGroup {
  std::string name;
  // Borrowed pointers into the list being shown. They die when the rows are replaced, so a group
  // must not be kept across a reload.
  std::vector<const Json*> rows;
};
struct Group {
  std::string name;
  std::vector<SubGroup> subs;
};

// Groups in the order their first material appears.
std::vector<Group> group_rows(const std::vector<const Json*>& rows) {
  std::vector<Group> groups;
  for (const Json* r : rows) {
    std::string cat = ui::jtext(*r, "category");
    std::string sub = ui::jtext(*r, "subCategory");
    if (cat.empty()) cat = kNoCategory;
    if (sub.empty()) sub = kNoSubcategory;
    // The search compares names exactly, so "фарба " with its trailing space and "Фарба" are two
    // groups. Scanning the vector, instead of using a map, is what keeps the order of first
    // appearance: rows A/x, B/y, A/z give A with x and z, then B with y.
    auto g =
        std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.name == cat; });
    // Inserting may move the whole vector, so the iterator from before is dead; the one returned
    // by insert is used from here on. The same holds for the sub-groups below.
    if (g == groups.end()) g = groups.insert(groups.end(), Group{cat, {}});
    auto s = std::find_if(g->subs.begin(), g->subs.end(),
                          [&](const SubGroup& x) { return x.name == sub; });
    if (s == g->subs.end()) s = g->subs.insert(g->subs.end(), SubGroup{sub, {}});
    s->rows.push_back(r);
  }
  return groups;
}

std::string price_in(const Json& r, const char* currency, const char* sign) {
  // The original price appears only in the column of its own currency. A EUR record with 0.9 gives
  // "0.9 €" in the euro column and a dash in the dollar one, and a UAH record gets a dash in both.
  // The amount is printed as stored, without rounding.
  if (ui::jtext(r, "currency") != currency) return texts::kDash;
  std::string price = ui::jtext(r, "originalPrice");
  return price.empty() ? texts::kDash : price + " " + sign;
}

std::string hryvnia_price(const Json& r) {
  const Json* v = ui::jget(r, "pricePerUnit");
  // A missing price and an empty text both end here, so the parser below is not asked about an
  // empty text.
  if (!v || (v->is_string() && v->get<std::string>().empty())) return texts::kDash;
  // The price may be stored as a number or as text. Text that does not parse, and a value of
  // another JSON type, leaves n empty and shows a dash. A number gets two decimals: 38.7 becomes
  // "38.70 ₴".
  auto n = v->is_number()
               ? std::optional<double>(v->get<double>())
               : (v->is_string() ? ui::parse_number(v->get<std::string>()) : std::nullopt);
  return n ? ui::fmt_fixed(*n, 2) + " ₴" : texts::kDash;
}

// The key of a material group among the expanded ones.
std::string group_key(const std::string& category, const std::string* sub = nullptr) {
  // The separator keeps different pairs from running together: without it, category "AB" with
  // sub-category "C" and category "A" with "BC" would share one key and open together. Without a
  // sub-category the key is just the category name.
  return sub ? category + '\x1f' + *sub : category;
}

// Supplies the materials' part of a list that the base class drives. The base loads the rows and
// calls loaded() to correct them, then hands the visible ones to table(), which flattens the
// groups into lines and draws those in the scroll window. Editing works on a copy held in m_form:
// prepare_edit() fills its gaps, the fields below write into it, and body() turns it into the
// record that is sent.
class MaterialsTab final : public RecordsTab {
 public:
  using RecordsTab::RecordsTab;
  const char* id() const override { return "materials"; }

 protected:
  std::string collection() const override { return "/api/Materials"; }
  const char* noun() const override { return "Матеріал"; }
  Json new_record() const override { return new_material(); }
  void loaded() override {
    // The base calls this after the new rows are in place and before it builds their search texts,
    // so a search matches the corrected sub-category. The rows change in memory only; the server
    // gets the corrected value when a record is saved.
    for (auto& m : m_rows) apply_ink_rule(m);
  }

  void prepare_edit(Json& rec) const override {
    // The record here is the copy made for the form, so cancelling leaves the listed row as it
    // was. A record with neither currency nor original price, but 950 per unit, becomes 950 in UAH
    // and so keeps its price when saved.
    if (!ui::jhas(rec, "currency")) rec["currency"] = "UAH";
    if (!ui::jhas(rec, "originalPrice")) {
      const Json* per_unit = ui::jget(rec, "pricePerUnit");
      // With no price of either kind the field starts as empty text, not as zero.
      rec["originalPrice"] = per_unit ? *per_unit : Json("");
    }
  }

  Json body() const override {
    // The hryvnia price is worked out again on each save with the rates of that moment, even when
    // only the name was edited. An original price of 0.9 EUR at a rate of 43 is sent as about 38.7
    // per unit. The form must exist; save_form() checks that first.
    return priced_for_save(m_form->record, m_ctx.plant.rates, m_ctx.plant.euro);
  }

  ui::Node table(const std::vector<const Json*>& rows) const override {
    // A reference to the cached lines, not a copy. The callback below may capture it because
    // windowed_table() calls it before returning, while the cache is untouched.
    const std::vector<Line>& lines = shown_lines(rows);
    // The count passed is of lines, group headings included, so the scroll window covers headings
    // and materials alike. The eight heads here and the actions column that windowed_table() adds
    // make the nine columns a group heading spans.
    return windowed_table({{"Назва матеріалу", ""},
                           {"Категорія", ""},
                           {"Підкатегорія", ""},
                           {"Одиниця", ""},
                           {"Ціна євро", ""},
                           {"Ціна долар", ""},
                           {"Ціна за од. (грн)", ""},
                           {"Товщина (мкм)", ""}},
                          lines.size(), [&](std::size_t i) {
                            const Line& l = lines[i];
                            // The material pointer tells the two kinds of line apart: it is null
                            // for groups and sub-groups.
                            return l.material ? material_row(*l.material)
                                              : group_row(l.key, l.name, l.open, l.level);
                          });
  }

  ui::Node form() const override {
    // Dereferenced without a check because dialog_panel(), which asks for this form, returns early
    // when there is none.
    const widgets::FormModel& f = *m_form;
    using widgets::FieldOptions;
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
        .child(ui::el("div")
                   .cls("md:col-span-2")
                   .child(widgets::text_field(
                       f, "Назва матеріалу", "name",
                       FieldOptions().require().hint("Наприклад: Fasson PP White"))))
        .child(category_field())
        .child(subcategory_field())
        .child(unit_field())
        .child(widgets::number_field(f, "Товщина (мкм)", "thickness", rule_of("thickness")))
        // A film's own density weighs it; without one its family's is used.
        .child(is_film(ui::jtext(f.record, "category"))
                   ? widgets::number_field(f, "Щільність (г/см³)", "density", rule_of("density"))
                   : ui::Node())
        .child(ui::el("div").cls("md:col-span-2").child(price_field()))
        .child(widgets::number_field(f, "Мінімальний залишок (критичний поріг)", "minQuantity",
                                     rule_of("minQuantity"), FieldOptions().require()));
  }

 private:
  // One line of the grouped list: a group, a sub-group or a material.
  struct Line {
    // Points into the base's rows, so a line is valid only until they are next replaced.
    const Json* material = nullptr;
    std::string key, name;  // of a group line
    bool open = false;
    // 0 for a category, 1 for a sub-category, 2 for a material.
    int level = 0;
  };

  // The open groups' lines, worked out again only when the shown rows or
  // the open groups change (not for a scroll, a dialog or the clock).
  const std::vector<Line>& shown_lines(const std::vector<const Json*>& rows) const {
    // The rows argument itself is not compared, so it must be the list that shown_rows_version()
    // stands for. Both versions have to match: a toggle leaves the rows alone, and a search leaves
    // the open groups alone.
    if (m_lines_for == shown_rows_version() && m_lines_expanded == m_expanded_version)
      return m_lines;
    // The old lines may point into rows that are gone, so none of them is reused.
    m_lines.clear();
    for (const Group& g : group_rows(rows)) {
      std::string gkey = group_key(g.name);
      bool open = m_expanded.count(gkey) != 0;
      m_lines.push_back({nullptr, gkey, g.name, open, 0});
      // A closed category adds one line and hides everything under it, but the keys of its open
      // sub-categories stay in m_expanded, so they are open again when it is reopened. One open
      // category with one open sub-category of one material gives three lines.
      if (!open) continue;
      for (const SubGroup& sg : g.subs) {
        std::string skey = group_key(g.name, &sg.name);
        bool sub_open = m_expanded.count(skey) != 0;
        m_lines.push_back({nullptr, skey, sg.name, sub_open, 1});
        if (!sub_open) continue;
        for (const Json* r : sg.rows) m_lines.push_back({r, {}, {}, false, 2});
      }
    }
    // Recorded once the list is complete, so that the next call with the same versions can return
    // it as it is.
    m_lines_for = shown_rows_version();
    m_lines_expanded = m_expanded_version;
    return m_lines;
  }

  ui::Node group_row(const std::string& key, const std::string& name, bool open, int level) const {
    // The prefix keeps a group's node key apart from the "row-" keys of materials in the same
    // table. The click handler captures the key by value, since the Line it came from is cleared
    // at the next rebuild.
    return ui::el("tr")
        .key("group-" + key)
        .cls(level == 0 ? "bg-slate-50 dark:bg-slate-800/70" : "bg-white dark:bg-slate-900")
        .child(
            ui::el("td")
                .attr("colspan", "9")
                .cls(level == 0 ? "px-4 py-2" : "pl-10 pr-4 py-2")
                .child(
                    ui::el("button")
                        .attr("type", "button")
                        .cls("flex items-center gap-3 w-full text-left")
                        .on_click(m_self.bind([key](MaterialsTab& t) {
                          // erase() returns the number of keys removed. Zero means the group was
                          // closed, so it is opened; otherwise the erase has already closed it.
                          if (!t.m_expanded.erase(key)) t.m_expanded.insert(key);
                          // Without this step shown_lines() would find both versions unchanged and
                          // return the old lines, and the click would show nothing.
                          ++t.m_expanded_version;
                          t.invalidate();
                        }))
                        .child(
                            ui::el("span")
                                .cls("inline-flex items-center justify-center w-6 h-6 rounded-md "
                                     "border border-slate-300 dark:border-slate-600 text-sm "
                                     "font-bold "
                                     "text-slate-600 dark:text-slate-300")
                                .text(open ? "—" : "+"))
                        .child(ui::el("span")
                                   .cls(level == 0
                                            ? "font-bold text-slate-800 dark:text-slate-100"
                                            : "font-semibold text-slate-600 dark:text-slate-300")
                                   .text(name))));
  }

  ui::Node material_row(const Json& r) const {
    std::string category = ui::jtext(r, "category");
    return ui::el("tr")
        .key("row-" + ui::jtext(r, "id"))
        .cls("hover:bg-slate-50 dark:hover:bg-slate-800/60")
        .children(
            {cell(ui::jtext(r, "name"), "pl-16 font-medium min-w-[16rem]"),
             cell(category.empty()
                      ? ui::text(texts::kDash)
                      : widgets::badge(
                            category,
                            "bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300")),
             cell(ui::jtext(r, "subCategory")), cell(ui::jtext(r, "unit")),
             cell(price_in(r, "EUR", "€")), cell(price_in(r, "USD", "$")),
             cell(hryvnia_price(r), "font-semibold"), cell(with_unit(r, "thickness", " мкм")),
             widgets::actions_cell(actions(r, true))});
  }

  ui::Node typed_choice(const std::string& id, const char* placeholder, bool category) const {
    const widgets::FormModel& f = *m_form;
    // One builder serves both fields, and the flag picks the record key as well as what Cancel
    // does. The input takes the id of the select it replaces, so the field's label keeps pointing
    // at a live control.
    const char* key = category ? "category" : "subCategory";
    return ui::el("div")
        .cls("flex gap-2")
        .child(ui::el("input")
                   .id(id)
                   .attr("type", "text")
                   .attr("placeholder", placeholder)
                   .flag("required", true)
                   .cls(widgets::kInputClasses)
                   .value(ui::jtext(f.record, key))
                   .on_input(on_form([key](widgets::FormModel& form, const ui::Event& e) {
                     form.set(key, e.value);
                   })))
        .child(
            ui::el("button")
                .attr("type", "button")
                .cls("px-3 py-2 rounded-lg border border-slate-300 dark:border-slate-600 text-sm "
                     "hover:bg-slate-100 dark:hover:bg-slate-800")
                .on_click(m_self.bind([category](MaterialsTab& t) {
                  // The dialog may have been closed between the drawing of this button and the
                  // click.
                  if (!t.m_form) return;
                  if (category) {
                    t.m_new_category = false;
                    // Cancel goes to the first listed category, not to the one chosen earlier:
                    // that was overwritten with empty text when typing began. front() needs at
                    // least one entry in the list.
                    t.m_form->set("category", category_list(t.m_rows).front());
                  } else {
                    t.m_new_subcategory = false;
                    // A sub-category can stay unchosen, so cancelling returns to the placeholder.
                    t.m_form->set("subCategory", "");
                  }
                  t.invalidate();
                }))
                .text(texts::kCancel));
  }

  static bool is_film(const std::string& category) {
    // A case-sensitive search inside the name: "BOPP Прозорий" counts as a film, "bopp" does not.
    // The answer decides whether the form has a density field.
    return category.find("BOPP") != std::string::npos ||
           category.find("BOPET") != std::string::npos;
  }

  ui::Node category_field() const {
    const std::string id = widgets::field_id("category");
    if (m_new_category)
      return widgets::field("Категорія", id, typed_choice(id, "Введіть нову категорію", true));
    std::vector<std::pair<std::string, std::string>> options = {{"", "-- Оберіть категорію --"}};
    // The list also takes in categories found in the loaded rows, so one saved with a new name can
    // be picked once the list is reloaded.
    for (const auto& c : category_list(m_rows)) options.emplace_back(c, c);
    options.emplace_back(kNewChoice, "+ Створити нову категорію...");
    return widgets::field(
        "Категорія", id,
        widgets::select_control(id, options, ui::jtext(m_form->record, "category"),
                                m_self.bind([](MaterialsTab& t, const std::string& v) {
                                  if (!t.m_form) return;
                                  // Choosing the last entry switches this field to a text input at
                                  // the next drawing and clears the value, so the user starts from
                                  // an empty text.
                                  t.m_new_category = v == kNewChoice;
                                  t.m_form->set("category", v == kNewChoice ? "" : v);
                                  // A sub-category belongs to its category.
                                  t.m_form->set("subCategory", "");
                                  // Its typed text has just been cleared, so the field goes back
                                  // to a list, now that of the new category.
                                  t.m_new_subcategory = false;
                                  // The sub-category options and the density field both depend on
                                  // the category, so the form has to be built again.
                                  t.invalidate();
                                }),
                                true));
  }

  ui::Node subcategory_field() const {
    const std::string id = widgets::field_id("subCategory");
    const char* label = "Підкатегорія (тип)";
    if (m_new_subcategory)
      return widgets::field(label, id, typed_choice(id, "Введіть підкатегорію", false));
    std::vector<std::pair<std::string, std::string>> options = {{"", "-- Оберіть підкатегорію --"}};
    for (const auto& c : subcategory_list(ui::jtext(m_form->record, "category"), m_rows))
      options.emplace_back(c, c);
    // Empty text matches the placeholder entry, so just a real value can need an option of its
    // own. Such an option goes before "create new", which stays last.
    std::string current = ui::jtext(m_form->record, "subCategory");
    // A stored sub-category outside the lists still shows as chosen.
    if (!current.empty() && std::none_of(options.begin(), options.end(),
                                         [&](const auto& o) { return o.first == current; }))
      options.emplace_back(current, current);
    options.emplace_back(kNewChoice, "+ Створити нову підкатегорію...");
    return widgets::field(
        label, id,
        widgets::select_control(id, options, current,
                                m_self.bind([](MaterialsTab& t, const std::string& v) {
                                  if (!t.m_form) return;
                                  t.m_new_subcategory = v == kNewChoice;
                                  t.m_form->set("subCategory", v == kNewChoice ? "" : v);
                                  t.invalidate();
                                })));
  }

  ui::Node unit_field() const {
    const std::string id = widgets::field_id("unit");
    // The short text is what the record stores; the longer one is for reading only.
    return widgets::field(
        "Одиниця виміру", id,
        widgets::select_control(
            id,
            {{"м.кв", "кв. метри (м.кв)"},
             {"кг", "кілограми (кг)"},
             {"шт", "штуки (шт)"},
             {"л", "літри (л)"}},
            ui::jtext(m_form->record, "unit"),
            on_form([](widgets::FormModel& form, const std::string& v) { form.set("unit", v); })));
  }

  ui::Node price_field() const {
    const Plant& plant = m_ctx.plant;
    const Json& rec = m_form->record;
    // Kept as typed: the price is converted to hryvnias when saved.
    ui::Node price =
        widgets::number_field(*m_form, "Ціна за од.", "originalPrice", rule_of("originalPrice"),
                              widgets::FieldOptions().require().hint("Введіть ціну").as_typed());
    // A record without a currency shows as UAH, the same start value that prepare_edit() gives.
    ui::Node currency = widgets::select_control(
        "dir-field-currency", {{"UAH", "₴ UAH"}, {"USD", "$ USD"}, {"EUR", "€ EUR"}},
        ui::jtext(rec, "currency", "UAH"),
        on_form([](widgets::FormModel& form, const std::string& v) { form.set("currency", v); }));
    // Worked out from the record at each drawing and not written to it. It takes the same rates as
    // body(), so the user sees the conversion before saving: "12,5" in EUR at 43 shows "537.50 ₴".
    ui::Node equivalent = ui::el("input")
                              .id("dir-field-equivalent")
                              .attr("type", "text")
                              .flag("readonly", true)
                              .cls(widgets::kInputClasses)
                              .cls("bg-slate-50 dark:bg-slate-800/60 font-semibold")
                              .value(hryvnia_equivalent(rec, plant.rates, plant.euro));
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-3 gap-4")
        .child(std::move(price))
        .child(widgets::field("Валюта", "dir-field-currency", std::move(currency)))
        .child(widgets::field("Еквівалент грн", "dir-field-equivalent", std::move(equivalent)));
  }

 private:
  // Holds names, not row pointers, so open groups stay open across a reload. The key of a group
  // that has disappeared does no harm and opens the group if it returns.
  std::set<std::string> m_expanded;  // material groups, see group_key()
  unsigned m_expanded_version = 0;
  // Mutable because the cache is filled while drawing, from the const table().
  mutable std::vector<Line> m_lines;
  // The first value is one the row version does not start from, so the first drawing builds the
  // lines although both expansion versions are still 0.
  mutable unsigned m_lines_for = ~0u, m_lines_expanded = 0;
  bool m_new_category = false;  // the category is typed instead of chosen
  bool m_new_subcategory = false;
  // Bound to this class rather than to the base, so that handlers can reach its private fields.
  ui::Handle<MaterialsTab> m_self = handle(this);
};

}  // namespace

std::unique_ptr<RecordsTab> make_materials_tab(TabContext& ctx) {
  // The class itself stays private to this source; callers work through the base. The base passes
  // on the address of the banner in ctx, so ctx must outlive the tab.
  return std::make_unique<MaterialsTab>(ctx);
}

}  // namespace directories
