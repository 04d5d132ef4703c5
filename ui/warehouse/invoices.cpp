// The incoming invoices tab: the journal of receipts, the receipt form (new
// and correcting), deleting a receipt, creating its rolls and printing their
// labels.
#include <cmath>

#include "common/stock_units.hpp"
#include "ui/core/text.hpp"
#include "ui/warehouse/parts.hpp"
#include "ui/warehouse/receipts.hpp"
#include "ui/warehouse/workspace.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/screen.hpp"
#include "ui/widgets/states.hpp"

namespace warehouse {

namespace {

// Option value that stands for creating a new entry in both filter lists of the form. The choose
// handlers compare against it and switch to a text field, so it isn't stored as a category or
// sub-category.
constexpr const char* kNew = "__new__";

// Used for the journal cells that may be blank, such as the invoice number, supplier and comment,
// so that an empty value still shows something in its column.
std::string or_dash(std::string t) {
  return t.empty() ? "—" : t;
}
// An id of an answer, either case; nullopt when absent.
std::optional<std::int64_t> answer_id(const Json& answer, const char* key) {
  // The key is looked up only when the answer is a JSON object; an array, a string or an empty
  // body goes the same way as a missing key.
  const Json* v = answer.is_object() ? ui::jget(answer, key) : nullptr;
  // An id sent as text counts as absent. A number is read as a double and cut to an integer, which
  // is exact up to 2^53.
  if (!v || !v->is_number()) return std::nullopt;
  return static_cast<std::int64_t>(v->get<double>());
}
// The result points into f.errors, so it holds only while that map is left alone; the view uses it
// at once while building a field. A null result means the field has no error to show.
const std::string* error_of(const ReceiptForm& f, const std::string& key) {
  auto it = f.errors.find(key);
  return it == f.errors.end() ? nullptr : &it->second;
}
// The thickness of the receipt arithmetic: the one mass-per-area rule.
double mass_per_m2(const Json* material) {
  // The empty object takes the place of a roll, so the basis rests on the material alone. With no
  // material chosen the result is 0.
  return material ? common::roll_basis(Json::object(), material).mass_per_m2 : 0;
}

}  // namespace

// ---------------------------------------------------------------- actions

void Warehouse::open_receipt(const Json* entry) {
  // The date comes from the clock port and is taken in UTC, so near midnight it can differ from
  // the local calendar day.
  ui::Date today = utc_today(m_ports.clock.now_ms());
  // A null entry starts a blank receipt, while a journal entry is loaded for correction. Either
  // way the assignment replaces a form that is already open, along with whatever was typed into
  // it.
  m_receipt = entry ? correcting(*entry, m_materials, today)
                    : new_receipt(m_categories, m_suppliers, m_employees, today);
  invalidate();
}

// The common last step of the form's edit handlers. It dereferences m_receipt without testing it,
// so a form must be open when it is called.
void Warehouse::receipt_changed() {
  ReceiptForm& f = *m_receipt;
  // The groups are brought in line before the check, so that check_receipt judges the form as it
  // will be shown and sent. In the other order the errors would describe the state before the
  // edit.
  follow_groups(f, form_unit(form_material(f, m_materials)));
  check_receipt(f);
  invalidate();
}

void Warehouse::save_receipt() {
  // A second submit while the first request is still running stops here; otherwise one form could
  // book two receipts.
  if (!m_receipt || m_receipt->sending) return;
  ReceiptForm& f = *m_receipt;
  const Json* material = form_material(f, m_materials);
  // A missing material is reported as a notice, since the material field of the form is drawn
  // without an error text. The later steps need the material for its unit and name.
  if (!material) {
    m_notice.error("Оберіть матеріал!");
    invalidate();
    return;
  }
  std::string unit = form_unit(material);
  follow_groups(f, unit);
  // The check is repeated at submit because a form can be saved without a single edit having run
  // it. On failure nothing is sent, and the redraw shows the messages held in f.errors beside
  // their fields.
  if (!check_receipt(f)) {
    invalidate();
    return;
  }
  // Set before the request goes out and cleared in its callback. It closes the guard at the top of
  // this method and is also handed to the form's buttons.
  f.sending = true;
  invalidate();
  // The presence of entry_id separates a correction from a new receipt. It is copied into the
  // callback, which needs it for the wording after the form is gone.
  bool correction = f.entry_id.has_value();
  std::int64_t chosen = *f.material;
  std::string chosen_name = ui::jtext(*material, "name");
  // The callback runs after this method has returned, so it takes plain copies of the id, name and
  // unit instead of the material pointer, which may no longer be valid by then.
  auto done = m_self.bind([correction, chosen, chosen_name, unit](Warehouse& w,
                                                                  const frame::Result& r) {
    // Closing the dialog while the request runs resets m_receipt, so the answer may find no form
    // to work on.
    if (!w.m_receipt) return;
    // Cleared before the outcome is examined, so that after a failure the form stays open with its
    // values and can be submitted again.
    w.m_receipt->sending = false;
    if (!r.ok()) {
      // When the network failed there is no answer to quote, so the transport message is shown; a
      // refusal by the server shows the body of its answer.
      w.m_notice.error(r.network_failed() ? "Помилка зв'язку: " + r.message()
                                          : "Помилка: " + r.body());
      w.invalidate();
      return;
    }
    // The form is moved out before m_receipt is emptied: the dialog closes, yet the width, groups
    // and label flag are still needed below to build the rolls.
    ReceiptForm form = std::move(*w.m_receipt);
    w.m_receipt.reset();
    // Both ids are optional. If one is missing the receipt still counts as saved; only the steps
    // that depend on it, the roll creation and the variant note, are skipped.
    auto history = answer_id(r.json(), "historyId");
    auto target = answer_id(r.json(), "targetMaterialId");
    // The server books a receipt of another width to that width's variant.
    std::string variant;
    // With material 5 chosen, a target of 9 adds the note about the variant, while a target of 5
    // or a missing one leaves the text empty.
    if (target && *target != chosen) {
      // The name built from the chosen material and the width is a fallback for a variant that the
      // loaded list doesn't hold yet, for instance one just created. A width that can't be parsed
      // counts as 0.
      std::string name = variant_name(chosen_name, common::parse_decimal(form.width).value_or(0));
      // If the target is already in the loaded list, its own name replaces the built one.
      for (const Json& m : w.m_materials)
        if (ui::jint(m, "id") == *target) name = ui::jtext(m, "name");
      variant = " Зараховано на матеріал «" + name + "».";
    }
    std::vector<Json> rolls;
    // Rolls need the label flag, the history id and the target id together. They are built for the
    // target material, not the chosen one, so that they belong to the width that was booked.
    if (form.labels && history && target) rolls = receipt_rolls(form, unit, *target, *history);
    // With no rolls to create the work ends here with the success notice and a reload. Otherwise
    // both are left to create_receipt_rolls, so that the user sees one message for the whole
    // operation.
    if (rolls.empty()) {
      w.m_notice.success((correction ? "Накладну успішно змінено!" : "Прихід успішно оформлено!") +
                         variant);
      w.reload();
      return;
    }
    // A non-empty list implies that target holds a value, because the rolls are built only under
    // that condition; this makes the dereference valid.
    w.create_receipt_rolls(std::move(rolls), correction, *target, variant);
  });
  Json body = receipt_body(f);
  // A correction is put to the address of its own journal entry, and a new receipt is posted as an
  // operation. The same callback serves both and is moved into whichever request is sent.
  if (correction)
    m_server.put("/api/Stock/history/" + std::to_string(*f.entry_id), body, std::move(done));
  else
    m_server.post("/api/Stock/operation", body, std::move(done));
}

// Second half of saving, started once the receipt itself is booked. A failure here doesn't undo
// the receipt, which is why both error texts begin by saying that it exists.
void Warehouse::create_receipt_rolls(std::vector<Json> rolls, bool correction, std::int64_t target,
                                     std::string variant) {
  m_busy = true;
  invalidate();
  // All the rolls travel as one array in a single request, so there is one answer to handle and
  // not one for each roll.
  m_server.post("/api/Wms/rolls/bulk", Json(std::move(rolls)),
                m_self.bind([correction, target, variant](Warehouse& w, const frame::Result& r) {
                  if (r.ok()) {
                    std::vector<Json> created = roll_list(r.json(), target);
                    // The booked material is written into each returned roll, overwriting what was
                    // there, so that the labels opened below refer to the target. If the receipt
                    // moved from material 5 to 9, each of them carries 9.
                    for (Json& roll : created) roll["MaterialId"] = target;
                    w.m_notice.success((correction ? "Накладну змінено та створено рулони!"
                                                   : "Прихід оформлено та створено рулони!") +
                                       variant);
                    // The print dialog takes over the created rolls, so the vector must not be
                    // used after this call.
                    w.open_bulk_print(std::move(created));
                  } else if (r.network_failed()) {
                    w.m_notice.error("Накладну створено, але сталася помилка створення рулонів");
                  } else {
                    w.m_notice.error("Накладну створено, але не вдалося створити рулони WMS");
                  }
                  // Runs on success and on both kinds of failure: the receipt was booked by the
                  // earlier request, so the journal is out of date whatever became of the rolls.
                  w.reload();
                }),
                wms_headers());
}

// The confirmation answers before the method goes on, so declining it means that no request is
// sent at all.
void Warehouse::delete_receipt(std::int64_t id) {
  if (!m_ports.dialogs.confirm("Ви впевнені, що хочете видалити цю прихідну накладну? Залишки "
                               "матеріалів будуть перераховані."))
    return;
  m_server.del("/api/Stock/history/" + std::to_string(id), m_self.bind([](Warehouse& w,
                                                                          const frame::Result& r) {
    // told receives the success text and the prefixes for the two kinds of failure, and its result
    // decides whether the journal is loaded again.
    if (w.told(r, "Накладну успішно видалено!", "Помилка видалення: ", "Помилка мережі: "))
      w.reload();
    // Redraws whatever the result, so that an error notice appears even though no reload follows
    // it.
    w.invalidate();
  }));
}

void Warehouse::print_receipt_labels(const Json& entry) {
  // An id of zero or below can't name a stored receipt, so it is refused here before the server is
  // asked for rolls.
  std::int64_t id = static_cast<std::int64_t>(exact_num(entry, "Id"));
  if (id <= 0) {
    m_notice.error("Невірний ID накладної");
    invalidate();
    return;
  }
  // The number is read out now because the callback runs later, when the entry passed by reference
  // may be gone.
  std::int64_t material = static_cast<std::int64_t>(exact_num(entry, "MaterialId"));
  m_server.get(
      "/api/Wms/rolls" + frame::query({{"invoiceId", std::to_string(id)}}),
      m_self.bind([material](Warehouse& w, const frame::Result& r) {
        if (r.ok()) {
          auto rolls = roll_list(r.json(), material);
          // A successful answer can still hold no rolls, for example when the receipt was saved
          // without labels. That is reported as an error in place of opening an empty print
          // dialog.
          if (rolls.empty())
            w.m_notice.error("Не знайдено рулонів для цієї накладної або вони були видалені");
          else
            w.open_bulk_print(std::move(rolls));
        } else if (r.network_failed()) {
          w.m_notice.error("Помилка зв'язку: " + r.message());
        } else {
          w.m_notice.error("Не вдалося завантажити рулони для накладної");
        }
        w.invalidate();
      }),
      wms_headers());
}

// ---------------------------------------------------------------- journal

ui::Node Warehouse::invoices_view() const {
  // The cards and the table share this filtered list, so a search changes the count, the sum and
  // the last operation as well as the rows.
  auto entries = journal(m_history, m_search);
  std::string last = "Немає даних";
  // The first entry is taken as the latest operation, so the card relies on journal putting the
  // newest receipts first. The test for an empty list must come before front().
  if (!entries.empty())
    last = date_or_dash(exact(*entries.front(), "OperationDate")) + " | " +
           exact(*entries.front(), "MaterialName");
  ui::Node table;
  // The spinner is for a load with nothing to show yet; once there is history, the table stays in
  // place while work goes on. Testing this first keeps the first load from claiming that nothing
  // was found.
  if (m_busy && m_history.empty())
    table = widgets::spinner("Завантаження журналу...");
  else if (entries.empty())
    table = widgets::empty_state("Накладних не знайдено");
  else {
    // Rows are requested by index through the callback, and m_invoice_port holds the scroll
    // position that selects the window. The callback borrows entries by reference, so it may be
    // called only while this method runs.
    std::size_t total = entries.size();
    table = widgets::boxed(widgets::table_frame(widgets::windowed_parts(
        {{"Дії"},
         {"Дата Створення"},
         {"Дата Накладної"},
         {"Номер Накладної"},
         {"Матеріал"},
         {"Формат (м)"},
         {"Кількість"},
         {"Ціна"},
         {"Сума"},
         {"Постачальник"},
         {"Співробітник"},
         {"Коментар"}},
        m_invoice_port, total, widgets::follow_scroll(m_self, &Warehouse::m_invoice_port, total),
        [&](std::size_t i) { return receipt_row(*entries[i]); })));
  }
  // The generic fn parameter lets each header button bring its own lambda, which m_self.bind then
  // turns into a click handler.
  auto button = [&](const char* text, const char* tone, auto fn) {
    return ui::el("button")
        .attr("type", "button")
        .cls(widgets::kButtonClasses)
        .cls(tone)
        .on_click(m_self.bind(fn))
        .text(text);
  };
  return ui::el("div")
      .cls("flex flex-col gap-4 min-h-0")
      .child(widgets::screen_header(
          widgets::screen_title("Видаткові накладні (Приходи)"),
          "Журнал надходження матеріалів на WMS склад",
          {button("Створити приходну накладну", widgets::kBlueTone,
                  [](Warehouse& w) { w.open_receipt(nullptr); }),
           button("Історія", widgets::kPlainButtonClasses, [](Warehouse& w) { w.reload(); })}))
      .child(
          ui::el("div")
              .cls("grid grid-cols-1 md:grid-cols-3 gap-4")
              .child(summary_card("Всього приходів", std::to_string(entries.size()) + " накладних"))
              .child(summary_card("Загальна сума", uk(journal_sum(entries)) + " ₴"))
              .child(summary_card("Остання операція", last)))
      .child(search_box("Пошук за матеріалом, накладною, постачальником..."))
      .child(std::move(table));
}

// The click handlers outlive this call, so none of them keeps the reference e: edit and delete
// capture the id, and printing captures a copy of the entry.
ui::Node Warehouse::receipt_row(const Json& e) const {
  std::int64_t id = static_cast<std::int64_t>(exact_num(e, "Id"));
  // The sum column is worked out here from quantity and price: 250 units at 12.5 give 3125. A
  // width that isn't positive is shown as a dash.
  double width = exact_num(e, "Width"), q = exact_num(e, "Quantity"), price = exact_num(e, "Price");
  const Json* entry = &e;
  std::string comment = exact(e, "Comment");
  return ui::el("tr")
      .key(std::to_string(id))
      .child(widgets::node_cell(
          ui::el("div")
              .cls("flex items-center gap-1")
              .child(widgets::icon_button(
                  "Редагувати", "edit", "text-blue-600 hover:bg-blue-50 dark:hover:bg-blue-900/30",
                  m_self.bind([id](Warehouse& w) {
                    // The entry is looked up again at the click, so the correction starts from the
                    // history as it is then. If the receipt has gone from the list in the
                    // meantime, no form opens.
                    for (const Json& h : w.m_history)
                      if (exact_num(h, "Id") == id) w.open_receipt(&h);
                  })))
              .child(widgets::icon_button(
                  "Друк бірок WMS", "document",
                  "text-emerald-600 hover:bg-emerald-50 dark:hover:bg-emerald-900/30",
                  m_self.bind([copy = *entry](Warehouse& w) { w.print_receipt_labels(copy); })))
              .child(widgets::icon_button(
                  "Видалити", "delete", "text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30",
                  m_self.bind([id](Warehouse& w) { w.delete_receipt(id); })))))
      .child(widgets::text_cell(date_time_or_dash(exact(e, "OperationDate"))))
      .child(widgets::text_cell(date_or_dash(exact(e, "InvoiceDate"))))
      .child(widgets::text_cell(or_dash(exact(e, "InvoiceNumber"))))
      .child(widgets::text_cell(exact(e, "MaterialName"), "font-medium"))
      .child(widgets::text_cell(width > 0 ? with_decimals(width, 3) + " м" : "—"))
      .child(widgets::text_cell(ui::js_number_text(q) + " " + exact(e, "Unit")))
      .child(widgets::text_cell(with_decimals(price, 2) + " ₴"))
      .child(widgets::text_cell(with_decimals(q * price, 2) + " ₴", "font-semibold"))
      .child(widgets::text_cell(or_dash(exact(e, "SupplierName"))))
      .child(widgets::text_cell(exact(e, "Manager")))
      .child(widgets::text_cell(or_dash(comment)));
}

// ---------------------------------------------------------------- receipt form

// A filter typed anew (category or sub-category) with its "Скасувати": the
// handler gets the text typed, or nullptr to go back to the list. Either
// clears the material.
ui::Node Warehouse::typed_filter(const std::string& id, const char* placeholder,
                                 const std::string& value,
                                 void (*set)(Warehouse&, ReceiptForm&, const std::string*)) const {
  // The set parameter is a plain function pointer, so the lambdas passed in can't capture
  // anything; the workspace and the form reach them as arguments.
  return ui::el("div")
      .cls("flex gap-2")
      .child(ui::el("input")
                 .id(id)
                 .attr("required", "")
                 .attr("placeholder", placeholder)
                 .cls(widgets::kInputClasses)
                 .value(value)
                 .on_input(m_self.bind([set](Warehouse& w, const ui::Event& e) {
                   // An input event may arrive after the form was closed, and set would then be
                   // given a form that doesn't exist.
                   if (!w.m_receipt) return;
                   set(w, *w.m_receipt, &e.value);
                   // The material was picked from a list under the old filter and may not belong
                   // to the new one. It must be cleared before receipt_changed, which derives the
                   // unit and the checks from it.
                   w.m_receipt->material.reset();
                   w.receipt_changed();
                 })))
      .child(ui::el("button")
                 .attr("type", "button")
                 .cls(widgets::kButtonClasses)
                 .cls(widgets::kPlainButtonClasses)
                 .on_click(m_self.bind([set](Warehouse& w) {
                   if (!w.m_receipt) return;
                   set(w, *w.m_receipt, nullptr);
                   w.m_receipt->material.reset();
                   w.receipt_changed();
                 }))
                 .text("Скасувати"));
}

// Draws the whole dialog from m_receipt, which must be set. The handlers change the form and ask
// for a redraw; they don't touch the nodes built here.
ui::Node Warehouse::receipt_view() const {
  const ReceiptForm& f = *m_receipt;
  const Json* material = form_material(f, m_materials);
  std::string unit = form_unit(material);
  // Text that can't be parsed counts as 0 in the previews below. The message about it comes
  // separately, from the errors left by check_receipt.
  double width = common::parse_decimal(f.width).value_or(0);
  double t = mass_per_m2(material);
  // Wraps a small setter into a full event handler: test that the form is still open, apply the
  // change, then recompute and redraw through receipt_changed. A setter passed to it needs only
  // the assignment.
  auto edit = [this](auto fn) {
    return m_self.bind([fn](Warehouse& w, const ui::Event& e) {
      if (!w.m_receipt) return;
      fn(*w.m_receipt, e);
      w.receipt_changed();
    });
  };
  // The form keeps the text exactly as typed, and numbers are parsed where they are needed, so a
  // half-entered value isn't rewritten under the cursor.
  auto input = [&](const std::string& id, const std::string& value, auto fn) {
    return ui::el("input")
        .id(id)
        .attr("type", "text")
        .attr("inputmode", "decimal")
        .attr("autocomplete", "off")
        .cls(widgets::kInputClasses)
        .value(value)
        .on_input(edit(fn));
  };
  // The counterpart of edit for lists: the setter gets the chosen value as a string, and the
  // workspace too, because picking a material has to search m_materials.
  auto choose = [this](auto fn) {
    return m_self.bind([fn](Warehouse& w, const std::string& v) {
      if (!w.m_receipt) return;
      fn(w, *w.m_receipt, v);
      w.receipt_changed();
    });
  };

  // Category and sub-category: filters of the material list only.
  ui::Node category;
  // The flag decides which control is drawn: a text field for a category being typed, or the list
  // of known ones. Both work on the same f.category.
  if (f.new_category) {
    category = typed_filter("receipt-category", "Введіть нову категорію", f.category,
                            [](Warehouse& w, ReceiptForm& r, const std::string* typed) {
                              if (typed)
                                r.category = *typed;
                              else {
                                // Going back to the list drops the typed text, which may match no
                                // option. The first known category replaces it, or a fixed one
                                // when none are loaded.
                                r.new_category = false;
                                r.category =
                                    w.m_categories.empty() ? "Самоклейка" : w.m_categories.front();
                              }
                            });
  } else {
    std::vector<std::pair<std::string, std::string>> options = {{"", "-- Всі категорії --"}};
    for (const auto& c : m_categories) options.emplace_back(c, c);
    options.emplace_back(kNew, "+ Створити нову категорію...");
    category = widgets::select_control("receipt-category", options, f.category,
                                       choose([](Warehouse&, ReceiptForm& r, const std::string& v) {
                                         // The marker only flips the mode and empties the text, so
                                         // the field that replaces the list starts blank.
                                         if (v == kNew) {
                                           r.new_category = true;
                                           r.category.clear();
                                         } else {
                                           r.category = v;
                                         }
                                         // Cleared on either path, since the material list is
                                         // filtered by the category and may no longer offer the
                                         // earlier choice.
                                         r.material.reset();
                                       }));
  }
  ui::Node sub;
  if (f.new_sub) {
    sub = typed_filter("receipt-sub", "Введіть підкатегорію", f.sub,
                       [](Warehouse&, ReceiptForm& r, const std::string* typed) {
                         if (typed)
                           r.sub = *typed;
                         else {
                           r.new_sub = false;
                           // This word is both the stored value and the option value for no
                           // restriction by sub-category, so it has to match the first entry of
                           // the list below.
                           r.sub = "Усі";
                         }
                       });
  } else {
    std::vector<std::pair<std::string, std::string>> options = {{"Усі", "Усі підкатегорії"}};
    // The options are gathered from the materials under the current category, so they change as
    // soon as another category is chosen.
    for (const auto& s : sub_categories(f.category, m_materials)) options.emplace_back(s, s);
    options.emplace_back(kNew, "+ Створити нову підкатегорію...");
    sub = widgets::select_control("receipt-sub", options, f.sub,
                                  choose([](Warehouse&, ReceiptForm& r, const std::string& v) {
                                    if (v == kNew) {
                                      r.new_sub = true;
                                      r.sub.clear();
                                    } else {
                                      r.sub = v;
                                    }
                                    r.material.reset();
                                  }));
  }

  std::vector<std::pair<std::string, std::string>> materials = {
      {"", "-- Оберіть матеріал із списку --"}};
  for (const Json* m : receipt_materials(m_materials, f.category, f.sub))
    materials.emplace_back(std::to_string(ui::jint(*m, "id")), material_choice_text(*m));
  std::string material_value = f.material ? std::to_string(*f.material) : std::string();
  // The chosen material may be hidden by the filters, and the list would then have no option for
  // the current value. If 12 is chosen and the filter leaves 3 and 7, then 12 is added at the end
  // and stays visible.
  if (material && material_value.size())
    if (std::none_of(materials.begin(), materials.end(),
                     [&](const auto& o) { return o.first == material_value; }))
      materials.emplace_back(material_value, material_choice_text(*material));

  std::vector<std::pair<std::string, std::string>> suppliers = {{"", "Не обрано"}};
  for (const Json& s : m_suppliers) suppliers.emplace_back(exact(s, "Id"), exact(s, "Name"));

  // The option value is the employee's name, not an id, because f.executor holds a name. Employees
  // without one are left out, as they couldn't be told apart from no choice.
  std::vector<std::pair<std::string, std::string>> executors_list;
  for (const Json& e : m_employees) {
    std::string name = ui::jtext(e, "name");
    if (!name.empty())
      executors_list.emplace_back(name, name + " (" + ui::jtext(e, "position") + ")");
  }
  executors_list.emplace_back("Admin", "Admin");
  // A receipt being corrected may name someone who is no longer among the employees. Adding that
  // name as an option keeps it from being lost from the list.
  if (!f.executor.empty() && std::none_of(executors_list.begin(), executors_list.end(),
                                          [&](const auto& o) { return o.first == f.executor; }))
    executors_list.emplace_back(f.executor, f.executor);
  // The dash is offered only while nobody is chosen. After a choice it disappears on the next
  // redraw, so the executor can be changed but not blanked again from the list.
  if (f.executor.empty()) executors_list.insert(executors_list.begin(), {"", "—"});

  double quantity = common::parse_decimal(f.quantity).value_or(0);
  double price = common::parse_decimal(f.price).value_or(0);
  // Converts the quantity for display only, using the unit, the width and the material's mass per
  // area. A result that isn't positive, as with fields still to be filled in, hides the line.
  double n = receipt_running_metres(quantity, unit, width, t);
  ui::Node totals = ui::el("div").cls("flex flex-col items-end text-sm");
  if (n > 0)
    totals.child(ui::el("div")
                     .cls("text-slate-600 dark:text-slate-300")
                     .text("Погонні метри: " + uk(n) + " п.м."));
  totals.child(
      ui::el("div")
          .cls("text-lg font-bold text-slate-900 dark:text-white")
          .text("Разом: " + with_decimals(receipt_total(quantity, price, f.vat), 2) + " грн"));

  ui::Node groups = ui::none();
  if (f.labels) {
    groups = ui::el("div").cls(
        "flex flex-col gap-2 rounded-xl border border-blue-200 bg-blue-50/50 p-3 "
        "dark:border-blue-900 dark:bg-blue-900/20");
    groups.child(ui::el("div")
                     .cls("text-sm font-bold text-slate-700 dark:text-slate-200")
                     .text("Розподіл по рулонах"));
    // The index ties a group to its inputs, its errors and its handlers: group 0 has the input
    // receipt-group-count-0 and the error key count0.
    for (std::size_t i = 0; i < f.groups.size(); ++i) {
      const RollGroup& g = f.groups[i];
      std::string idx = std::to_string(i);
      ui::Node suffix;
      // The size of a group is in the receipt's own unit. For kilograms an approximate length is
      // added to the hint when it can be computed; for other units the size is labelled as running
      // metres.
      if (kilogram_unit(unit)) {
        std::string hint = "кг";
        if (auto m = group_running_metres(common::parse_decimal(g.size).value_or(0), width, t))
          hint += " ~" + rounded(*m) + " п.м.";
        suffix = ui::el("span").cls("text-sm text-slate-500").text(hint);
      } else {
        suffix = ui::el("span").cls("text-sm text-slate-500").text("п.м.");
      }
      // Inputs of a fixed width: the shared input class fills its box.
      auto group_input = [&](const char* kind, const char* hint, const char* width,
                             const std::string& value, auto set) {
        // Here width is a CSS class such as w-28; the parameter hides the numeric roll width of
        // the same name in the enclosing method.
        return ui::el("div").cls(width).child(
            ui::el("input")
                .id("receipt-group-" + std::string(kind) + "-" + idx)
                .attr("inputmode", "decimal")
                .attr("placeholder", hint)
                .attr("aria-label", hint)
                .cls(widgets::kInputClasses)
                .value(value)
                .on_input(edit([i, set](ReceiptForm& r, const ui::Event& e) {
                  // The handler remembers an index, and the list may have become shorter since the
                  // row was drawn, so a stale index is ignored.
                  if (i < r.groups.size()) set(r.groups[i], e.value);
                })));
      };
      ui::Node row =
          ui::el("div")
              .cls("flex flex-wrap items-center gap-2")
              .child(group_input("count", "Кільк. рулонів", "w-28", g.count,
                                 [](RollGroup& x, const std::string& v) { x.count = v; }))
              .child(ui::el("span").cls("text-sm").text("рул. по"))
              .child(group_input("size", "Розмір", "w-32", g.size,
                                 [](RollGroup& x, const std::string& v) { x.size = v; }))
              .child(std::move(suffix));
      // The delete button appears only when there are at least two groups, so that a receipt with
      // labels keeps at least one.
      if (f.groups.size() > 1)
        row.child(widgets::icon_button("Видалити групу", "delete", "text-red-600 hover:bg-red-50",
                                       m_self.bind([i](Warehouse& w) {
                                         auto& gs = w.m_receipt->groups;
                                         // Both conditions are tested again at the click, because
                                         // earlier clicks may have removed groups since this row
                                         // was drawn.
                                         if (i < gs.size() && gs.size() > 1)
                                           gs.erase(gs.begin() + static_cast<long>(i));
                                         w.receipt_changed();
                                       })));
      groups.child(std::move(row));
      // The keys are built from the field name and the index, so for the second group the lookups
      // are count1 and size1. Each message found gets its own line under the row.
      for (const char* key : {"count", "size"})
        if (const std::string* err = error_of(f, key + idx))
          groups.child(ui::el("p").attr("role", "alert").cls("text-xs text-red-600").text(*err));
    }
    groups.child(ui::el("button")
                     .attr("type", "button")
                     .cls("self-start text-sm font-semibold text-blue-600 hover:underline")
                     .on_click(m_self.bind([](Warehouse& w) {
                       // A new group starts as one roll of size 1000, counted in the receipt's
                       // unit. The values are text, like everything typed into the form.
                       w.m_receipt->groups.push_back(RollGroup{"1", "1000"});
                       w.receipt_changed();
                     }))
                     .text("+ Додати групу"));
  }

  // Shared by the dialog's own close action and the cancel button, so both drop the form in the
  // same way, without asking about unsaved changes.
  auto close = m_self.bind([](Warehouse& w) {
    w.m_receipt.reset();
    w.invalidate();
  });
  ui::Node body =
      ui::el("form")
          .cls("grid grid-cols-1 md:grid-cols-2 gap-4 p-6")
          .on_submit(m_self.bind([](Warehouse& w, const ui::Event& e) {
            // Stops the browser from submitting the form itself, which would navigate away from
            // the page; the data goes out through save_receipt.
            e.prevent_default();
            w.save_receipt();
          }))
          .child(widgets::field("Категорія (Фільтр)", "receipt-category", std::move(category)))
          .child(widgets::field("Підкатегорія", "receipt-sub", std::move(sub)))
          .child(widgets::field("Оберіть матеріал", "receipt-material",
                                widgets::select_control(
                                    "receipt-material", materials, material_value,
                                    choose([](Warehouse& w, ReceiptForm& r, const std::string& v) {
                                      // Clearing comes first, so a value that matches no material,
                                      // such as the prompt at the top of the list, leaves the form
                                      // without one. A match is then filled in by choose_material.
                                      r.material.reset();
                                      for (const Json& m : w.m_materials)
                                        if (std::to_string(ui::jint(m, "id")) == v)
                                          choose_material(r, m);
                                    }),
                                    true),
                                nullptr, "md:col-span-2"))
          .child(widgets::field(
              "Постачальник", "receipt-supplier",
              widgets::select_control("receipt-supplier", suppliers, f.supplier,
                                      choose([](Warehouse&, ReceiptForm& r, const std::string& v) {
                                        r.supplier = v;
                                      }))))
          .child(
              widgets::field("Ширина рулону / Формат (м)", "receipt-width",
                             input("receipt-width", f.width,
                                   [](ReceiptForm& r, const ui::Event& e) { r.width = e.value; }),
                             error_of(f, "width")))
          .child(widgets::field("Кількість", "receipt-quantity",
                                ui::el("div")
                                    .cls("flex items-center gap-2")
                                    .child(input("receipt-quantity", f.quantity,
                                                 [](ReceiptForm& r, const ui::Event& e) {
                                                   // With labels on, the field is read-only and typed
                                                   // text is dropped here too, so the quantity can't be
                                                   // edited apart from the roll groups.
                                                   if (!r.labels) r.quantity = e.value;
                                                 })
                                               .attr("required", "")
                                               .flag("readonly", f.labels))
                                    .child(ui::el("span").cls("text-sm text-slate-500").text(unit)),
                                error_of(f, "quantity")))
          .child(widgets::field("Ціна (за од.)", "receipt-price",
                                input("receipt-price", f.price,
                                      [](ReceiptForm& r, const ui::Event& e) { r.price = e.value; })
                                    .attr("required", ""),
                                error_of(f, "price")))
          .child(ui::el("div")
                     .cls("md:col-span-2 flex flex-wrap items-center justify-between gap-3 "
                          "rounded-xl bg-slate-50 dark:bg-slate-800 p-3")
                     .child(ui::el("label")
                                .cls("flex items-center gap-2 text-sm font-semibold")
                                .child(ui::el("input")
                                           .id("receipt-vat")
                                           .attr("type", "checkbox")
                                           .checked(f.vat)
                                           .on_change(edit([](ReceiptForm& r, const ui::Event& e) {
                                             r.vat = e.checked;
                                           })))
                                .child(ui::text("Додати ПДВ (+ 20%)")))
                     .child(std::move(totals)))
          .child(widgets::field(
              "Виконавець", "receipt-executor",
              widgets::select_control("receipt-executor", executors_list, f.executor,
                                      choose([](Warehouse&, ReceiptForm& r, const std::string& v) {
                                        r.executor = v;
                                      }))))
          .child(widgets::field("Дата видаткової накладної", "receipt-invoice-date",
                                ui::el("input")
                                    .id("receipt-invoice-date")
                                    .attr("type", "date")
                                    .attr("required", "")
                                    .cls(widgets::kInputClasses)
                                    .value(f.invoice_date)
                                    .on_input(edit([](ReceiptForm& r, const ui::Event& e) {
                                      r.invoice_date = e.value;
                                    }))))
          .child(widgets::field("Номер видаткової накладної", "receipt-invoice-number",
                                ui::el("input")
                                    .id("receipt-invoice-number")
                                    .cls(widgets::kInputClasses)
                                    .value(f.invoice_number)
                                    .on_input(edit([](ReceiptForm& r, const ui::Event& e) {
                                      r.invoice_number = e.value;
                                    }))))
          .child(widgets::field(
              "Коментар", "receipt-comment",
              ui::el("textarea")
                  .id("receipt-comment")
                  .attr("placeholder", "Введіть будь-яку додаткову інформацію...")
                  .cls(widgets::kInputClasses)
                  .value(f.comment)
                  .on_input(edit([](ReceiptForm& r, const ui::Event& e) { r.comment = e.value; })),
              nullptr, "md:col-span-2"))
          .child(ui::el("label")
                     .cls("md:col-span-2 flex items-center gap-2 text-sm font-semibold")
                     .child(ui::el("input")
                                .id("receipt-labels")
                                .attr("type", "checkbox")
                                .checked(f.labels)
                                .on_change(m_self.bind([](Warehouse& w, const ui::Event& e) {
                                  // This handler doesn't go through edit because start_labels
                                  // needs the material's unit, and edit hands its setter only the
                                  // form and the event, not the list of materials.
                                  ReceiptForm& r = *w.m_receipt;
                                  // Switching on prepares the form for the current unit. Switching
                                  // off only lowers the flag here: the group panel disappears, the
                                  // quantity can be typed again, and no rolls are created on
                                  // saving.
                                  if (e.checked)
                                    start_labels(r, form_unit(form_material(r, w.m_materials)));
                                  else
                                    r.labels = false;
                                  w.receipt_changed();
                                })))
                     .child(ui::text("Створити WMS етикетки для рулонів")))
          .child(ui::el("div").cls("md:col-span-2").child(std::move(groups)))
          .child(ui::el("div")
                     .cls("md:col-span-2")
                     .child(form_buttons(close, "Скасувати", "Зберегти", widgets::kBlueTone,
                                         f.sending)));
  // The title follows entry_id, the same test that makes save_receipt choose between correcting an
  // entry and posting a new one.
  return widgets::dialog(
      {.id = "wms-receipt",
       .title = f.entry_id ? "Редагувати прихідну накладну" : "Нова прихідна накладна",
       .body = std::move(body),
       .error = "",
       .close = close,
       .width = "max-w-3xl"});
}

}  // namespace warehouse
