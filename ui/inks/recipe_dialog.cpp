/*
 * Runs the ink mixing dialog: it keeps the rows as both numbers and typed text, and draws itself
 * from that state. Opening it requests the stock inks and, for a real name, the stored recipe; the
 * two answers arrive independently. A loaded recipe fills the rows and also a separate reference,
 * which hand edits leave alone so that fitting can return to it. Fitting and scaling work on a
 * copy of the portions and write the result back. Mixing checks the input, posts once, and on
 * success passes control to the caller's callbacks, after which the dialog may be gone.
 */
#include "ui/inks/recipe_dialog.hpp"

#include <utility>

#include "ui/core/format.hpp"
#include "ui/core/text.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/ink_recipe.hpp"
#include "ui/widgets/states.hpp"

namespace inks {

namespace {

using ui::Json;

constexpr const char* kDuplicates =
    "Увага: Деякі базові фарби в компонентах дублюються. Об'єднайте або перевірте вибрані рядки.";

// Zero becomes an empty field, so an unweighed row shows its placeholder instead of a 0 to delete
// first.
std::string grams_text(double grams) {
  return grams == 0 ? std::string() : ui::js_number_text(grams);
}

const char* kInput =
    "w-full px-3 py-2 rounded-lg border border-slate-300 dark:border-slate-600 bg-white "
    "dark:bg-slate-800 text-slate-900 dark:text-slate-100 text-sm";

ui::Node sr_label(const std::string& for_id, std::string text) {
  return ui::el("label").attr("for", for_id).cls("sr-only").text(std::move(text));
}

}  // namespace

RecipeDialog::RecipeDialog(frame::Context& ctx, std::string initial_name,
                           std::function<void(std::string)> mixed, std::function<void()> closed)
    : m_ctx(ctx), m_mixed(std::move(mixed)), m_closed(std::move(closed)) {
  // The default prefix counts as a bare name, so opening without a name sends no recipe request.
  m_name = initial_name.empty() ? std::string("Pantone ") : std::move(initial_name);
  // One blank row gives the user something to fill in when no recipe is found.
  m_rows.push_back({});
  load_inks();
  if (!is_bare_name(m_name)) load_recipe(m_name);
}

void RecipeDialog::load_inks() {
  m_loading_inks = true;
  // The spinner flag drops on every outcome, before the result is examined; otherwise a failed
  // load would hide the rows for good. A refusal gets a fixed text, and other failures add the
  // message of the result.
  m_ctx.server.get("/api/stock/materials", m_self.bind([](RecipeDialog& d, const frame::Result& r) {
    d.m_loading_inks = false;
    if (r.ok()) {
      d.m_inks = base_inks(r.json());
    } else if (r.refused()) {
      d.m_error = "Не вдалося завантажити матеріали фарб зі складу.";
    } else {
      d.m_error = "Помилка завантаження матеріалів: " + r.message();
    }
    d.invalidate();
  }));
}

void RecipeDialog::load_recipe(const std::string& name) {
  std::string n(ui::trim(name));
  if (is_bare_name(n)) return;
  // Recorded when the request goes out, not when it succeeds, so leaving the field after a search
  // that found nothing does not repeat that search.
  m_loaded_name = n;
  // Each load takes a new generation number, and both of its requests, the typed name and the
  // variant, carry that same number.
  ask_recipe(n, false, ++m_recipe_generation);
}

// Leaving the field loads only a name that changed: Enter and then a click
// into a weight would otherwise load the recipe a second time and its answer
// would wipe the weights typed meanwhile.
void RecipeDialog::leave_name() {
  if (std::string(ui::trim(m_name)) == m_loaded_name) return;
  load_recipe(m_name);
}

// A recipe may be stored with or without the trailing asterisk of a
// custom-matched ink: the name as typed is asked first, then its variant.
void RecipeDialog::ask_recipe(std::string name, bool variant, int generation) {
  m_ctx.server.get(
      "/api/stock/recipe/" + frame::encode(name),
      m_self.bind([name, variant, generation](RecipeDialog& d, const frame::Result& r) {
        // If load 1 is still waiting when load 2 starts, the counter is 2 and the answer to load 1
        // is dropped here. Its variant is then not asked for either, so a slow old answer can't
        // replace the newer recipe.
        if (generation != d.m_recipe_generation) return;
        std::optional<std::vector<Portion>> rows;
        // Stays empty for a failed request and also for an answer without components, so both lead
        // to the variant.
        if (r.ok()) rows = recipe_rows(r.json());
        if (rows) {
          d.take_recipe(name, std::move(*rows));
        } else if (!variant) {
          // Passing true ends the search after the second request. Without it the two spellings
          // would call each other endlessly, since the variant of a variant is the first name
          // again: "Pantone 7" gives "Pantone 7*", which gives "Pantone 7".
          d.ask_recipe(asterisk_variant(name), true, generation);
        }
      }));
}

// Replaces all rows, including those added by hand, and takes the reference from the same data, so
// that right after a load every row agrees with its recipe amount, unless a material is listed
// twice. The name field takes the spelling that was found, and m_loaded_name must follow it: if
// the two differed, leaving the field would load again.
void RecipeDialog::take_recipe(const std::string& name, std::vector<Portion> rows) {
  set_components(rows);
  m_reference = reference_of(rows);
  m_error.clear();
  m_name = name;
  m_loaded_name = name;
  invalidate();
}

// Returns a copy, so fit, scale and mix can calculate or give up without having touched the rows
// on screen.
std::vector<Portion> RecipeDialog::components() const {
  std::vector<Portion> out;
  out.reserve(m_rows.size());
  for (const auto& r : m_rows) out.push_back(r.value);
  return out;
}

// Rebuilds the typed text from the numbers, which discards whatever the user had written in the
// weight fields. Only use it when all rows are meant to be replaced.
void RecipeDialog::set_components(const std::vector<Portion>& rows) {
  m_rows.clear();
  for (const auto& c : rows) m_rows.push_back({c, grams_text(c.grams)});
}

void RecipeDialog::add_row() {
  m_rows.push_back({});
  invalidate();
}

void RecipeDialog::remove_row(std::size_t i) {
  if (i >= m_rows.size()) return;
  // The last row is blanked, not erased, so the list keeps at least one row to fill in.
  if (m_rows.size() == 1) {
    m_rows[0] = {};
  } else {
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(i));
  }
  invalidate();
}

void RecipeDialog::choose_ink(std::size_t i, const std::string& value) {
  if (i >= m_rows.size()) return;
  // Text that is no number, zero or negative becomes 0, which means no base ink; this also covers
  // the "0" value of the empty choice.
  m_rows[i].value.material_id = ui::parse_number(value).value_or(0) > 0
                                    ? static_cast<std::int64_t>(*ui::parse_number(value))
                                    : 0;
  invalidate();
}

void RecipeDialog::type_grams(std::size_t i, const std::string& text) {
  if (i >= m_rows.size()) return;
  // The text is kept exactly as typed because the field is drawn from it; writing back the parsed
  // number would change an entry while the user is still typing.
  m_rows[i].typed = text;
  double g = ui::parse_number(ui::trim(text)).value_or(0);
  // Unreadable, zero and negative entries weigh 0, so the sums below see no negative grams from
  // typing, although the field still shows the text.
  m_rows[i].value.grams = g > 0 ? g : 0;
  invalidate();
}

void RecipeDialog::fit(std::size_t i) {
  // The fit runs on a copy, and the rows on screen change only after the switch lets a fitted
  // result through.
  std::vector<Portion> rows = components();
  switch (fit_to_row(rows, i, m_reference)) {
    case Fit::nothing:
      return;
    case Fit::not_in_recipe:
      m_ctx.ports.dialogs.alert(
          "Цього компонента не було в оригінальній рецептурі, тому пропорційне припасування "
          "неможливе.");
      return;
    case Fit::fitted:
      break;
  }
  for (std::size_t k = 0; k < rows.size(); ++k) {
    // The changed row and rows whose grams came out the same keep their typed text; only rows with
    // a new weight get text made from the number.
    if (k == i || rows[k].grams == m_rows[k].value.grams) continue;
    m_rows[k] = {rows[k], grams_text(rows[k].grams)};
  }
  invalidate();
}

void RecipeDialog::scale() {
  auto t = ui::parse_number(ui::trim(m_target));
  // Covers an empty or unreadable target as well as zero and negative ones, which would wipe out
  // or invert the weights.
  if (!t || !(*t > 0)) {
    m_ctx.ports.dialogs.alert("Введіть коректну цільову вагу в грамах!");
    return;
  }
  std::vector<Portion> rows = components();
  // Without weight there are no proportions to keep, and scale_to would return without doing
  // anything, so the user is told here.
  if (!(total_grams(rows) > 0)) {
    m_ctx.ports.dialogs.alert("Загальна вага має бути більшою за 0 для масштабування!");
    return;
  }
  // Two rows of 1 g scaled to 3 g use the factor 1.5, and each rounds up to 2 g, which makes 4 g
  // in total. The reference is not scaled, so a later fit still goes by the recipe as loaded.
  scale_to(rows, *t);
  set_components(rows);
  m_target.clear();
  invalidate();
}

void RecipeDialog::mix() {
  // Stops a second click while a request is out, which would post the same mix again. The view
  // disables the button as well, but this check does not depend on a redraw.
  if (m_mixing) return;
  // The name is fixed here and captured by the callback, so typing in the field during the request
  // doesn't change which ink is reported as mixed.
  std::string n(ui::trim(m_name));
  if (is_bare_name(n)) {
    m_ctx.ports.dialogs.alert("Введіть коректну назву для нової фарби Pantone!");
    return;
  }
  std::vector<Portion> rows = components();
  bool any_line = false;
  // Ink and weight must be in the same row: a chosen ink at 0 g plus 400 g without an ink does not
  // count as a component.
  for (const auto& r : rows) any_line = any_line || (r.material_id > 0 && r.grams > 0);
  if (!any_line) {
    m_ctx.ports.dialogs.alert("Додайте хоча б один компонент із вагою більше 0!");
    return;
  }
  if (has_duplicates(rows)) {
    m_ctx.ports.dialogs.alert("Виправте дубльовані базові фарби в компонентах перед змішуванням!");
    return;
  }
  // Rows without a base ink go too: they weigh in the mix (its quantity and
  // the cost divisor), though nothing is written off for them.
  Json components = Json::array();
  for (const auto& r : rows) {
    // Rows without weight are left out, so an ink that was chosen but not weighed doesn't appear
    // in the request.
    if (!(r.grams > 0)) continue;
    components.push_back({{"MaterialId", r.material_id}, {"QuantityGrams", r.grams}});
  }
  Json body = {
      {"PantoneName", n}, {"Components", components}, {"Manager", "Система (Заміс Pantone)"}};
  m_mixing = true;
  // The previous failure is cleared before sending, so an old message doesn't stand beside the
  // running request.
  m_error.clear();
  invalidate();
  m_ctx.server.post(
      "/api/stock/mix", body, m_self.bind([n](RecipeDialog& d, const frame::Result& r) {
        // Reset before the outcome is looked at, so that after a failure the button works again
        // and the user can retry with the same rows.
        d.m_mixing = false;
        if (r.ok()) {
          // The return after this call matters: finish may lead to the dialog's destruction, and
          // the code below it uses d.
          d.finish(n);
          return;
        }
        if (r.refused()) {
          // The body of a refusal is shown as it came, since it can name the component that
          // failed; the bare status stands in when the body is empty.
          d.m_error = r.body().empty() ? "Помилка: статус " + std::to_string(r.status()) : r.body();
        } else {
          d.m_error = r.message();
        }
        d.invalidate();
      }));
}

void RecipeDialog::finish(const std::string& name) {
  m_ctx.ports.dialogs.alert("Фарба \"" + name + "\" успішно замішана та оприбуткована!");
  // The caller may destroy this dialog in either callback: nothing of it is
  // touched after them.
  auto mixed = m_mixed;
  auto closed = m_closed;
  if (mixed) mixed(name);
  if (closed) closed();
}

void RecipeDialog::cancel() {
  // Copied for the same reason as in finish: the callback may destroy the member it was taken
  // from.
  auto closed = m_closed;
  if (closed) closed();
}

// Draws row i with its ink list, weight field and buttons. The handlers capture the position, not
// the row, and the methods they call check the index again or hand it to fit_to_row, which does,
// so an index past the end has no effect.
ui::Node RecipeDialog::row_view(std::size_t i) const {
  const Row& row = m_rows[i];
  const Portion& c = row.value;
  auto ref = m_reference.find(c.material_id);
  // Follows the test in fit_to_row: a reference of 0 g can't serve as a divisor, so such a row is
  // shown as new.
  bool in_recipe = c.material_id != 0 && ref != m_reference.end() && ref->second > 0;
  // Independent of in_recipe on purpose: a weighed ink from outside the recipe keeps an enabled
  // button, and pressing it brings up the explanation in fit.
  bool can_fit = c.material_id != 0 && c.grams > 0;
  // Counted from 1, for the labels and ids alike; the handlers still use the index from 0.
  std::string n = std::to_string(i + 1);
  std::string select_id = "ink-row-" + n;
  std::string grams_id = "ink-grams-" + n;

  ui::Node select = ui::el("select").id(select_id).cls(kInput).on_change(
      m_self.bind([i](RecipeDialog& d, const ui::Event& e) { d.choose_ink(i, e.value); }));
  select.child(ui::el("option")
                   .attr("value", "0")
                   .selected(c.material_id == 0)
                   .text("--- Оберіть базову фарбу ---"));
  // Starts true for a row without ink, because the "0" option above already stands for it.
  bool known = c.material_id == 0;
  for (const auto& ink : m_inks) {
    known = known || ink.id == c.material_id;
    select.child(ui::el("option")
                     .attr("value", std::to_string(ink.id))
                     .selected(ink.id == c.material_id)
                     .text(ink.name));
  }
  // A recipe may name a material that is no longer a base ink: it stays
  // chosen (and weighed) rather than silently becoming "no ink".
  if (!known)
    select.child(ui::el("option")
                     .attr("value", std::to_string(c.material_id))
                     .selected(true)
                     .text("Матеріал #" + std::to_string(c.material_id)));
  select.value(std::to_string(c.material_id));

  return ui::el("div")
      .key("row-" + n)
      .attr("data-row", n)
      .cls(
          "flex flex-wrap items-center gap-2 p-3 rounded-xl border border-slate-200 "
          "dark:border-slate-700 bg-slate-50 dark:bg-slate-800/50")
      .child(sr_label(select_id, "Базова фарба " + n))
      .child(ui::el("div").cls("flex-1 min-w-[12rem]").child(std::move(select)))
      .child(sr_label(grams_id, "Вага компонента " + n))
      .child(ui::el("div")
                 .cls("flex items-center gap-1 w-32")
                 .child(ui::el("input")
                            .id(grams_id)
                            .attr("type", "text")
                            .attr("inputmode", "decimal")
                            .attr("min", "0")
                            .attr("placeholder", "Вага...")
                            .cls(kInput)
                            .value(row.typed)
                            .on_input(m_self.bind([i](RecipeDialog& d, const ui::Event& e) {
                              d.type_grams(i, e.value);
                            })))
                 .child(ui::el("span").cls("text-sm text-slate-500").text("г")))
      .child(ui::el("button")
                 .attr("type", "button")
                 .attr("data-part", "fit")
                 .title(in_recipe
                            ? "Перерахувати решту оригінальних компонентів пропорційно цій зміні"
                            : "Компонент відсутній в оригінальній рецептурі для підгонки")
                 .disabled(!can_fit)
                 .cls("p-2 rounded-lg border text-sm")
                 .cls_if(in_recipe,
                         "border-indigo-300 text-indigo-700 hover:bg-indigo-50 "
                         "dark:border-indigo-700 dark:text-indigo-300")
                 .cls_if(!in_recipe, "border-slate-200 text-slate-400 dark:border-slate-700")
                 .cls_if(!can_fit, "opacity-50 cursor-not-allowed")
                 .on_click(m_self.bind([i](RecipeDialog& d) { d.fit(i); }))
                 .text("⚖"))
      .child(in_recipe ? widgets::badge("Рецепт",
                                        "bg-indigo-100 text-indigo-700 "
                                        "dark:bg-indigo-900/40 dark:text-indigo-300")
                       : widgets::badge("Новий",
                                        "bg-amber-100 text-amber-700 "
                                        "dark:bg-amber-900/40 dark:text-amber-300"))
      .child(ui::el("button")
                 .attr("type", "button")
                 .title("Видалити рядок")
                 .cls("p-2 rounded-lg text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30")
                 .on_click(m_self.bind([i](RecipeDialog& d) { d.remove_row(i); }))
                 .child(widgets::icon("delete", "w-4 h-4")));
}

// Derives the total, the duplicates and the cost anew from the rows on each call, so no stored sum
// can fall out of step with an edit.
ui::Node RecipeDialog::view() const {
  std::vector<Portion> rows = components();
  double w = total_grams(rows);
  bool duplicates = has_duplicates(rows);

  ui::Node body = ui::el("div").cls("px-6 py-4 flex flex-col gap-4");
  body.child(ui::el("p")
                 .cls("-mt-2 text-sm text-slate-500 dark:text-slate-400")
                 .text("Створення та пропорційне припасування рецептури на виробництві"));
  if (duplicates)
    body.child(ui::el("div")
                   .attr("role", "status")
                   .attr("data-part", "duplicates")
                   .cls("px-4 py-3 rounded-xl border text-sm bg-amber-50 border-amber-200 "
                        "text-amber-800 dark:bg-amber-900/30 dark:border-amber-800 "
                        "dark:text-amber-200")
                   .text(kDuplicates));

  body.child(
      ui::el("div")
          .child(ui::el("label")
                     .attr("for", "ink-name")
                     .cls("block text-sm font-semibold mb-1")
                     .text("Назва нової фарби Pantone"))
          .child(ui::el("input")
                     .id("ink-name")
                     .attr("type", "text")
                     .attr("placeholder", "Наприклад: Pantone 4975*...")
                     .cls(kInput)
                     .value(m_name)
                     .on_input(m_self.bind([](RecipeDialog& d, const ui::Event& e) {
                       // Typing only stores the name; a load waits for Enter or for leaving the
                       // field, so half-typed names cause no requests.
                       d.m_name = e.value;
                       d.invalidate();
                     }))
                     .on_blur(m_self.bind([](RecipeDialog& d) { d.leave_name(); }))
                     .on_keydown(m_self.bind([](RecipeDialog& d, const ui::Event& e) {
                       if (e.key != "Enter") return;
                       // Keeps the key press from also setting off the browser's default action
                       // for Enter.
                       e.prevent_default();
                       // Goes past the check in leave_name, so Enter on an unchanged name loads
                       // the recipe again and replaces the edits made since.
                       d.load_recipe(d.m_name);
                     })))
          .child(ui::el("p")
                     .cls("mt-1 text-xs text-slate-500 dark:text-slate-400")
                     .text("Натисніть ")
                     .child(ui::el("kbd")
                                .cls("px-1 rounded border border-slate-300 dark:border-slate-600")
                                .text("Enter"))
                     .text(" або вийдіть із поля для автоматичного завантаження рецептури")));

  ui::Node list = ui::el("div").cls("flex flex-col gap-2");
  // Rows stay hidden until the inks arrive. The recipe may come first, and its rows would then
  // list their inks as bare material numbers.
  if (m_loading_inks) {
    list.child(widgets::spinner("Завантаження бази базових фарб зі складу..."));
  } else if (m_rows.empty()) {
    list.child(
        ui::el("p").cls("text-sm text-slate-500").text("Немає компонентів. Додайте хоча б один."));
  } else {
    for (std::size_t i = 0; i < m_rows.size(); ++i) list.child(row_view(i));
  }
  body.child(ui::el("section")
                 .child(ui::el("div")
                            .cls("flex items-center justify-between mb-2")
                            .child(ui::el("h4").cls("font-bold").text("Компоненти рецепту"))
                            .child(ui::el("button")
                                       .attr("type", "button")
                                       .cls("px-3 py-1.5 rounded-lg text-sm font-semibold "
                                            "bg-indigo-50 text-indigo-700 hover:bg-indigo-100 "
                                            "dark:bg-indigo-900/30 dark:text-indigo-300")
                                       .on_click(m_self.bind([](RecipeDialog& d) { d.add_row(); }))
                                       .text("Додати компонент")))
                 .child(std::move(list)));

  // Offered under the same condition that scale requires, a total above 0.
  if (w > 0)
    body.child(
        ui::el("section")
            .cls("p-3 rounded-xl border border-slate-200 dark:border-slate-700")
            .child(ui::el("label")
                       .attr("for", "ink-target")
                       .cls("block text-sm font-semibold")
                       .text("Цільова вага суміші"))
            .child(
                ui::el("p")
                    .cls("text-xs text-slate-500 mb-2")
                    .text("Автоматично відмасштабувати всю рецептуру до потрібної загальної ваги"))
            .child(ui::el("div")
                       .cls("flex items-center gap-2")
                       .child(ui::el("input")
                                  .id("ink-target")
                                  .attr("type", "text")
                                  .attr("inputmode", "decimal")
                                  .attr("min", "1")
                                  .attr("placeholder", "Вага...")
                                  .cls(kInput)
                                  .value(m_target)
                                  .on_input(m_self.bind([](RecipeDialog& d, const ui::Event& e) {
                                    // Needs no redraw, since nothing else in the view depends on
                                    // the target.
                                    d.m_target = e.value;
                                  })))
                       .child(ui::el("span").cls("text-sm text-slate-500").text("г"))
                       .child(ui::el("button")
                                  .attr("type", "button")
                                  .cls("px-3 py-2 rounded-lg text-sm font-semibold bg-slate-800 "
                                       "text-white dark:bg-slate-200 dark:text-slate-900")
                                  .on_click(m_self.bind([](RecipeDialog& d) { d.scale(); }))
                                  .text("Змінити"))));

  // Inks not found in the list add weight but no cost, so this reads 0 until the inks are loaded.
  // With 600 g at 400 per kg and 400 g without ink it gives 240.
  double cost = cost_per_kg(rows, m_inks);
  auto total = [](const char* label, std::string value, const char* part) {
    return ui::el("div")
        .cls("flex-1 p-3 rounded-xl bg-slate-50 dark:bg-slate-800")
        .child(ui::el("div").cls("text-xs text-slate-500").text(label))
        .child(
            ui::el("div").attr("data-part", part).cls("text-lg font-bold").text(std::move(value)));
  };
  body.child(ui::el("div")
                 .cls("flex gap-3")
                 .child(total("Загальна вага замісу", ui::fmt_uk(w) + " г", "total-weight"))
                 .child(total("Орієнтовна собівартість", ui::fmt_uk(cost, 2, 2) + " грн/кг",
                              "cost-per-kg")));

  // Only weight, duplicates and a running request disable the button. A bare name or a missing ink
  // leaves it enabled, and mix then answers the click with an alert that says what is wrong.
  bool can_mix = !m_mixing && w > 0 && !duplicates;
  body.child(
      ui::el("div")
          .cls("flex justify-end gap-2 pt-2 border-t border-slate-200 dark:border-slate-700")
          .child(ui::el("button")
                     .attr("type", "button")
                     .cls("px-4 py-2 rounded-lg text-sm font-semibold border border-slate-300 "
                          "dark:border-slate-600")
                     .on_click(m_self.bind([](RecipeDialog& d) { d.cancel(); }))
                     .text("Скасувати"))
          .child(ui::el("button")
                     .attr("type", "button")
                     .disabled(!can_mix)
                     .cls("px-4 py-2 rounded-lg text-sm font-semibold bg-emerald-700 text-white "
                          "hover:bg-emerald-800 disabled:opacity-50")
                     .on_click(m_self.bind([](RecipeDialog& d) { d.mix(); }))
                     .text(m_mixing ? "Змішування..." : "Змішати та внести на склад")));

  widgets::Dialog d;
  d.id = "ink-recipe";
  d.title = "Заміс фарби Pantone";
  d.body = std::move(body);
  d.error = m_error;
  // Closing the window takes the same path as the cancel button, so the caller gets `closed`
  // without `mixed`.
  d.close = m_self.bind([](RecipeDialog& dlg) { dlg.cancel(); });
  d.width = "max-w-3xl";
  return widgets::dialog(std::move(d));
}

// Hands the widgets layer a factory that returns the dialog as a plain ui::Component, so whoever
// opens it that way need not know this class. It has to run before the first such opening.
void register_recipe_dialog() {
  widgets::set_ink_recipe(
      {[](frame::Context& ctx, std::string initial_name, std::function<void(std::string)> mixed,
          std::function<void()> closed) -> std::unique_ptr<ui::Component> {
        return std::make_unique<RecipeDialog>(ctx, std::move(initial_name), std::move(mixed),
                                              std::move(closed));
      }});
}

}  // namespace inks
