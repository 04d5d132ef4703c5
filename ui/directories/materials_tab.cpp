// Materials: grouped by category and sub-category; prices converted to
// hryvnias when saved.
#include "ui/core/format.hpp"
#include "ui/directories/tab.hpp"
#include "ui/directories/texts.hpp"
#include "ui/directories/widgets.hpp"

namespace directories {

namespace {

constexpr const char* kNoCategory = "Без категорії";
constexpr const char* kNoSubcategory = "Без підкатегорії";
constexpr const char* kNewChoice = "\x1fnew";  // the "create new" entry of a choice

struct SubGroup {
  std::string name;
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
    auto g =
        std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.name == cat; });
    if (g == groups.end()) g = groups.insert(groups.end(), Group{cat, {}});
    auto s = std::find_if(g->subs.begin(), g->subs.end(),
                          [&](const SubGroup& x) { return x.name == sub; });
    if (s == g->subs.end()) s = g->subs.insert(g->subs.end(), SubGroup{sub, {}});
    s->rows.push_back(r);
  }
  return groups;
}

std::string price_in(const Json& r, const char* currency, const char* sign) {
  if (ui::jtext(r, "currency") != currency) return texts::kDash;
  std::string price = ui::jtext(r, "originalPrice");
  return price.empty() ? texts::kDash : price + " " + sign;
}

std::string hryvnia_price(const Json& r) {
  const Json* v = ui::jget(r, "pricePerUnit");
  if (!v || (v->is_string() && v->get<std::string>().empty())) return texts::kDash;
  auto n = v->is_number()
               ? std::optional<double>(v->get<double>())
               : (v->is_string() ? ui::parse_number(v->get<std::string>()) : std::nullopt);
  return n ? ui::fmt_fixed(*n, 2) + " ₴" : texts::kDash;
}

Desk& live(const Desk& desk) {
  return *desk.self().get();
}

class MaterialsTab final : public Tab {
 public:
  const char* id() const override { return "materials"; }
  const char* label() const override { return "Матеріали"; }
  std::string collection(const State&) const override { return "/api/Materials"; }
  const char* noun() const override { return "Матеріал"; }
  Json new_record(const State&) const override { return new_material(); }

  void prepare_edit(Json& rec) const override {
    if (!ui::jhas(rec, "currency")) rec["currency"] = "UAH";
    if (!ui::jhas(rec, "originalPrice")) {
      const Json* per_unit = ui::jget(rec, "pricePerUnit");
      rec["originalPrice"] = per_unit ? *per_unit : Json("");
    }
  }

  Json body(const Form& form, const State& s) const override {
    return priced_for_save(form.record, s.rates, s.euro());
  }

  ui::Node table(const Desk& desk, const std::vector<const Json*>& rows) const override {
    const auto& expanded = desk.state().expanded;
    std::vector<ui::Node> out;
    for (const Group& g : group_rows(rows)) {
      std::string gkey = group_key(g.name);
      bool open = expanded.count(gkey) != 0;
      out.push_back(group_row(desk, gkey, g.name, open, 0));
      if (!open) continue;
      for (const SubGroup& sg : g.subs) {
        std::string skey = group_key(g.name, &sg.name);
        bool sub_open = expanded.count(skey) != 0;
        out.push_back(group_row(desk, skey, sg.name, sub_open, 1));
        if (!sub_open) continue;
        for (const Json* r : sg.rows) out.push_back(material_row(desk, *r));
      }
    }
    return data_table(desk,
                      {{"Назва матеріалу", ""},
                       {"Категорія", ""},
                       {"Підкатегорія", ""},
                       {"Одиниця", ""},
                       {"Ціна євро", ""},
                       {"Ціна долар", ""},
                       {"Ціна за од. (грн)", ""},
                       {"Товщина (мкм)", ""},
                       {texts::kActions, ""}},
                      std::move(out));
  }

  ui::Node form(const Desk& desk) const override {
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-2 gap-4")
        .child(ui::el("div")
                   .cls("md:col-span-2")
                   .child(text_field(desk, "Назва матеріалу", "name",
                                     FieldOptions().require().hint("Наприклад: Fasson PP White"))))
        .child(category_field(desk))
        .child(subcategory_field(desk))
        .child(unit_field(desk))
        .child(number_field(desk, "Товщина (мкм)", "thickness", NumberKind::integer))
        // A film's own density weighs it; without one its family's is used.
        .child(is_film(ui::jtext(desk.state().form->record, "category"))
                   ? number_field(desk, "Щільність (г/см³)", "density", NumberKind::decimal)
                   : ui::Node())
        .child(ui::el("div").cls("md:col-span-2").child(price_field(desk)))
        .child(number_field(desk, "Мінімальний залишок (критичний поріг)", "minQuantity",
                            NumberKind::decimal, FieldOptions().require()));
  }

 private:
  static ui::Node group_row(const Desk& desk, const std::string& key, const std::string& name,
                            bool open, int level) {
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
                        .on_click([&desk, key] {
                          live(desk).change([key](State& s) {
                            if (!s.expanded.erase(key)) s.expanded.insert(key);
                          });
                        })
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

  static ui::Node material_row(const Desk& desk, const Json& r) {
    std::string category = ui::jtext(r, "category");
    return table_row(
        r, {cell(or_dash(ui::jtext(r, "name")), "pl-16 font-medium min-w-[16rem]"),
            cell(category.empty()
                     ? ui::text(texts::kDash)
                     : badge(category,
                             "bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300")),
            cell(or_dash(ui::jtext(r, "subCategory"))), cell(or_dash(ui::jtext(r, "unit"))),
            cell(price_in(r, "EUR", "€")), cell(price_in(r, "USD", "$")),
            cell(hryvnia_price(r), "font-semibold"), cell(with_unit(r, "thickness", " мкм")),
            actions_cell(desk, r)});
  }

  static ui::Node typed_choice(const Desk& desk, const std::string& id, const char* placeholder,
                               bool category) {
    const Form& f = *desk.state().form;
    const char* key = category ? "category" : "subCategory";
    return ui::el("div")
        .cls("flex gap-2")
        .child(ui::el("input")
                   .id(id)
                   .attr("type", "text")
                   .attr("placeholder", placeholder)
                   .flag("required", true)
                   .cls(kInputClasses)
                   .value(ui::jtext(f.record, key))
                   .on_input([&desk, key](const ui::Event& e) {
                     live(desk).change([key, v = e.value](State& s) {
                       if (s.form) s.form->record[key] = v;
                     });
                   }))
        .child(
            ui::el("button")
                .attr("type", "button")
                .cls("px-3 py-2 rounded-lg border border-slate-300 dark:border-slate-600 text-sm "
                     "hover:bg-slate-100 dark:hover:bg-slate-800")
                .on_click([&desk, category] {
                  live(desk).change([category](State& s) {
                    if (!s.form) return;
                    if (category) {
                      s.form->new_category = false;
                      s.form->record["category"] = category_list(s.rows).front();
                    } else {
                      s.form->new_subcategory = false;
                      s.form->record["subCategory"] = "";
                    }
                  });
                })
                .text(texts::kCancel));
  }

  static bool is_film(const std::string& category) {
    return category.find("BOPP") != std::string::npos ||
           category.find("BOPET") != std::string::npos;
  }

  static ui::Node category_field(const Desk& desk) {
    const State& s = desk.state();
    const std::string id = "dir-field-category";
    if (s.form->new_category)
      return field("Категорія", id, typed_choice(desk, id, "Введіть нову категорію", true));
    std::vector<std::pair<std::string, std::string>> options = {{"", "-- Оберіть категорію --"}};
    for (const auto& c : category_list(s.rows)) options.emplace_back(c, c);
    options.emplace_back(kNewChoice, "+ Створити нову категорію...");
    return field("Категорія", id,
                 select_control(
                     id, options, ui::jtext(s.form->record, "category"),
                     [&desk](const std::string& v) {
                       live(desk).change([v](State& st) {
                         if (!st.form) return;
                         Json& rec = st.form->record;
                         if (v == kNewChoice) {
                           st.form->new_category = true;
                           rec["category"] = "";
                         } else {
                           rec["category"] = v;
                         }
                         // A sub-category belongs to its category.
                         rec["subCategory"] = "";
                         st.form->new_subcategory = false;
                       });
                     },
                     true));
  }

  static ui::Node subcategory_field(const Desk& desk) {
    const State& s = desk.state();
    const std::string id = "dir-field-subCategory";
    const char* label = "Підкатегорія (тип)";
    if (s.form->new_subcategory)
      return field(label, id, typed_choice(desk, id, "Введіть підкатегорію", false));
    std::vector<std::pair<std::string, std::string>> options = {{"", "-- Оберіть підкатегорію --"}};
    for (const auto& c : subcategory_list(ui::jtext(s.form->record, "category"), s.rows))
      options.emplace_back(c, c);
    std::string current = ui::jtext(s.form->record, "subCategory");
    // A stored sub-category outside the lists still shows as chosen.
    if (!current.empty() && std::none_of(options.begin(), options.end(),
                                         [&](const auto& o) { return o.first == current; }))
      options.emplace_back(current, current);
    options.emplace_back(kNewChoice, "+ Створити нову підкатегорію...");
    return field(label, id, select_control(id, options, current, [&desk](const std::string& v) {
                   live(desk).change([v](State& st) {
                     if (!st.form) return;
                     if (v == kNewChoice) {
                       st.form->new_subcategory = true;
                       st.form->record["subCategory"] = "";
                     } else {
                       st.form->record["subCategory"] = v;
                     }
                   });
                 }));
  }

  static ui::Node unit_field(const Desk& desk) {
    const std::string id = "dir-field-unit";
    return field(
        "Одиниця виміру", id,
        select_control(id,
                       {{"м.кв", "кв. метри (м.кв)"},
                        {"кг", "кілограми (кг)"},
                        {"шт", "штуки (шт)"},
                        {"л", "літри (л)"}},
                       ui::jtext(desk.state().form->record, "unit"), [&desk](const std::string& v) {
                         live(desk).change([v](State& st) {
                           if (st.form) st.form->record["unit"] = v;
                         });
                       }));
  }

  static ui::Node price_field(const Desk& desk) {
    const State& s = desk.state();
    const Json& rec = s.form->record;
    const std::string id = "dir-field-originalPrice";
    ui::Node price = ui::el("input")
                         .id(id)
                         .attr("type", "text")
                         .attr("placeholder", "Введіть ціну")
                         .flag("required", true)
                         .cls(kInputClasses)
                         .value(ui::jtext(rec, "originalPrice"))
                         .on_input([&desk](const ui::Event& e) {
                           live(desk).change([v = e.value](State& st) {
                             if (st.form) st.form->record["originalPrice"] = v;
                           });
                         });
    ui::Node currency =
        select_control("dir-field-currency", {{"UAH", "₴ UAH"}, {"USD", "$ USD"}, {"EUR", "€ EUR"}},
                       ui::jtext(rec, "currency", "UAH"), [&desk](const std::string& v) {
                         live(desk).change([v](State& st) {
                           if (st.form) st.form->record["currency"] = v;
                         });
                       });
    ui::Node equivalent = ui::el("input")
                              .id("dir-field-equivalent")
                              .attr("type", "text")
                              .flag("readonly", true)
                              .cls(kInputClasses)
                              .cls("bg-slate-50 dark:bg-slate-800/60 font-semibold")
                              .value(hryvnia_equivalent(rec, s.rates, s.euro()));
    return ui::el("div")
        .cls("grid grid-cols-1 md:grid-cols-3 gap-4")
        .child(field("Ціна за од.", id, std::move(price)))
        .child(field("Валюта", "dir-field-currency", std::move(currency)))
        .child(field("Еквівалент грн", "dir-field-equivalent", std::move(equivalent)));
  }
};

}  // namespace

std::unique_ptr<Tab> make_materials_tab() {
  return std::make_unique<MaterialsTab>();
}

}  // namespace directories
