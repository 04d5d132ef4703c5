// The procurement screens: the header with its actions, the request list,
// the detail panel with the status buttons, and the substitution dialog.
#include <cmath>

#include "ui/core/format.hpp"
#include "ui/procurement/workspace.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/states.hpp"

namespace procurement {

namespace {

constexpr const char* kButton = widgets::kButtonClasses;
constexpr const char* kPlain = widgets::kPlainButtonClasses;
constexpr const char* kBlue = widgets::kBlueTone;
constexpr const char* kGreen = widgets::kGreenTone;
constexpr const char* kAmber = widgets::kAmberTone;

// These texts are both the button labels and the values handed to change_status, in the order the
// buttons appear. "Виконано (Заміна)" has its own tone below but is left out here, so the buyer
// cannot set it by hand from the panel.
constexpr const char* kBuyerStatuses[] = {"Нова", "Замовлено", "В роботі", "Отримано"};

// A missing or empty status counts as "Нова", the same default can_substitute uses, so the badge
// and the substitution button agree on such a request.
std::string status_of(const Json& r) {
  std::string s = ui::jtext(r, "status");
  return s.empty() ? "Нова" : s;
}

std::string or_dash(std::string text) {
  return text.empty() ? "—" : text;
}

// Leaves the number of decimals to the formatter, for quantities: 1234.5 shows as "1 234,5",
// grouped with a non-breaking space.
std::string uk(double v) {
  return ui::fmt_uk(v);
}
// Fixes two decimals, for money: 10000 shows as "10 000,00".
std::string uk2(double v) {
  return ui::fmt_uk(v, 2, 2);
}

// "21.12.2026, 09:30", or "—".
std::string date_time(const std::string& iso) {
  auto t = ui::parse_iso(iso);
  if (!t) return "—";
  // The remainders keep each part within three characters even for a negative value (-99), so the
  // worst case of 3 + 1 + 3 plus the terminator just fits the 8 bytes.
  char hm[8];
  std::snprintf(hm, sizeof hm, "%02d:%02d", t->hour % 100, t->minute % 100);
  return ui::fmt_date_dmy(t->year, t->month, t->day) + ", " + hm;
}

// Both pointers refer to string literals, so a Tone can be copied and kept freely. An empty row
// means the table row gets no tint.
struct Tone {
  const char* badge;
  const char* row;
};
// Compares the whole status text exactly. Anything not listed, such as "Замовлено", "В роботі" or
// a status unknown to the client, falls through to the blue badge without a row tint.
Tone tone_of(const std::string& status) {
  if (status == "Нова")
    return {"bg-red-100 text-red-700 dark:bg-red-900/40 dark:text-red-300",
            "bg-red-50/60 dark:bg-red-950/30"};
  if (status == "Отримано")
    return {"bg-slate-200 text-slate-600 dark:bg-slate-700 dark:text-slate-300",
            "bg-slate-50 text-slate-500 dark:bg-slate-800/60"};
  if (status == "Виконано (Заміна)")
    return {"bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-300",
            "bg-emerald-50/60 dark:bg-emerald-950/30"};
  return {"bg-blue-100 text-blue-700 dark:bg-blue-900/40 dark:text-blue-300", ""};
}

// The extra classes are added after the default ones and do not replace them; callers use them for
// the tone or size of the value.
ui::Node field(const char* label, std::string value, std::string_view value_classes = "") {
  return ui::el("div")
      .cls("flex flex-col gap-0.5")
      .child(ui::el("span").cls("text-xs uppercase tracking-wide text-slate-400").text(label))
      .child(ui::el("span")
                 .cls("text-sm font-medium text-slate-800 dark:text-slate-100")
                 .cls(value_classes)
                 .text(std::move(value)));
}

}  // namespace

// Builds the whole screen anew from the members and changes none of them; changes happen in the
// handlers, which then call invalidate(). Handlers are bound through m_self and receive the
// component as an argument instead of capturing this.
ui::Node Procurement::view() const {
  ui::Node body = ui::el("div").cls("flex gap-4 min-h-0 flex-1").child(list_view());
  // selected() gives null when there is no request to show, and then the list has the row to
  // itself.
  if (const Json* r = selected()) body.child(details_view(*r));
  ui::Node root =
      ui::el("div")
          .cls("relative flex flex-col gap-4 h-full min-h-0")
          .child(header_view())
          .child(ui::el("div")
                     .cls("absolute top-14 right-0 z-40 max-w-md")
                     .child(widgets::banner_view(m_notice)))
          .child(ui::el("input")
                     .attr("type", "search")
                     .attr("placeholder", "Пошук за замовленням, клієнтом чи матеріалом...")
                     .cls("w-full max-w-xl px-3 py-2 rounded-lg border "
                          "border-slate-200 bg-white text-sm dark:bg-slate-800 "
                          "dark:border-slate-700")
                     .value(m_search)
                     .on_input(m_self.bind([](Procurement& p, const ui::Event& e) {
                       // The order matters: refilter() reads m_search, so the text is stored
                       // first. The viewport is reset because a scroll position from the longer
                       // list could lie beyond the last row of the filtered one. invalidate()
                       // comes last, when the state is consistent.
                       p.m_search = e.value;
                       p.m_port.reset();
                       p.refilter();
                       p.invalidate();
                     })))
          .child(std::move(body));
  // The dialog exists exactly as long as m_substitution holds a value, which is what lets
  // substitution_view() dereference it unchecked.
  if (m_substitution) root.child(substitution_view());
  return root;
}

ui::Node Procurement::header_view() const {
  // May be null; the substitution button tests it before asking can_substitute, so the
  // short-circuit there must stay in that order.
  const Json* r = selected();
  // Takes "enabled" and inverts it for the element. Reload, cover and scan each pass their own
  // busy flag, so one running action does not block the others.
  auto button = [](const char* label, const char* icon, const char* colour, bool enabled,
                   ui::Callback<> pressed) {
    return ui::el("button")
        .attr("type", "button")
        .cls(kButton)
        .cls(colour)
        .disabled(!enabled)
        .on_click(std::move(pressed))
        .child(widgets::icon(icon, "w-4 h-4"))
        .child(ui::el("span").text(label));
  };
  // The total counts m_visible, the rows left after the search, not all loaded requests: with two
  // loaded and one matching it reads "Всього: 1".
  return ui::el("div")
      .cls("flex flex-wrap items-start justify-between gap-4")
      .child(ui::el("div")
                 .child(ui::el("h2")
                            .cls("text-xl font-bold text-slate-800 dark:text-slate-100")
                            .text("Заявки на закупівлю (Постачання)"))
                 .child(ui::el("p")
                            .cls("text-sm text-slate-500")
                            .text("Керування дефіцитом, закупівлями та підбором аналогічних "
                                  "матеріалів")))
      .child(ui::el("div")
                 .cls("flex flex-wrap items-center gap-2")
                 .child(ui::el("span")
                            .cls("text-sm text-slate-500 mr-2")
                            .text("Всього: " + std::to_string(m_visible.size())))
                 .child(button("Оновити", "refresh", kPlain, !m_loading,
                               m_self.bind([](Procurement& p) { p.reload(); })))
                 .child(button("Підібрати заміну", "wms", kGreen, r && can_substitute(*r),
                               m_self.bind([](Procurement& p) { p.open_substitution(); })))
                 .child(button("Резерв матеріалів", "cart", kBlue, !m_covering,
                               m_self.bind([](Procurement& p) { p.cover_from_stock(); })))
                 .child(button("Аналіз дефіциту", "trend", kAmber, !m_scanning,
                               m_self.bind([](Procurement& p) { p.scan_for_shortages(); }))));
}

ui::Node Procurement::list_view() const {
  ui::Node content;
  // The spinner shows only while there is nothing else to show. During a later reload the old rows
  // stay on screen, so the table does not flicker or lose its place.
  if (m_loading && m_requests.empty()) {
    content = widgets::spinner("Завантаження заявок...");
  } else if (m_visible.empty()) {
    // An empty table has two causes and the hint tells them apart: no requests at all explains
    // where they come from, while requests hidden by the search suggest changing the text.
    content = widgets::empty_state(
        "Заявок не знайдено",
        m_requests.empty() ? "Заявка з'являється, коли замовленню бракує матеріалу на складі. "
                             "«Аналіз дефіциту» перевіряє всі замовлення в роботі."
                           : "Змініть текст пошуку.");
  } else {
    // Only the rows inside the viewport are built. The callback receives a position in m_visible
    // and translates it to an index into m_requests, so the two vectors must be refreshed
    // together; a stale m_visible would point at the wrong request or past the end.
    widgets::TableParts parts = widgets::windowed_parts(
        {{"Дата"},
         {"Номер замовлення"},
         {"Клієнт"},
         {"Замовлення"},
         {"Матеріал"},
         {"Необхідно"},
         {"Статус"}},
        m_port, m_visible.size(),
        widgets::follow_scroll(m_self, &Procurement::m_port, m_visible.size()),
        [this](std::size_t i) { return row_view(m_visible[i]); });
    parts.row_height = 0;
    content = widgets::table_frame(std::move(parts));
  }
  return ui::el("div")
      .cls(
          "flex-1 min-w-0 rounded-xl border border-slate-200 dark:border-slate-700 "
          "overflow-hidden bg-white dark:bg-slate-900 min-h-0 flex flex-col")
      .child(std::move(content));
}

// The index refers to m_requests, not to the visible list, and is not checked here.
ui::Node Procurement::row_view(std::size_t i) const {
  const Json& r = m_requests[i];
  // The id serves as the row key and is what the click handler captures. An index would not do,
  // because a reload or a new filter can put another request in its place before the click
  // arrives.
  std::int64_t id = ui::jint(r, "id");
  std::string status = status_of(r);
  Tone tone = tone_of(status);
  // An empty optional never equals a value, so with nothing selected no row is marked, not even
  // one whose id reads as 0. A chosen row shows the selection colour instead of its status tint.
  bool chosen = m_selected == id;
  return ui::el("tr")
      .key(std::to_string(id))
      .cls("cursor-pointer hover:bg-slate-100 dark:hover:bg-slate-800")
      .cls(chosen ? "bg-blue-100 dark:bg-blue-900/40" : tone.row)
      .attr("aria-selected", chosen ? "true" : "false")
      .on_click(m_self.bind([id](Procurement& p) { p.select(id); }))
      .child(widgets::row_button_cell(date_time(ui::jtext(r, "createdAt")), "aria-pressed", chosen))
      .child(widgets::text_cell(or_dash(ui::jtext(r, "orderNumber")), "font-semibold"))
      .child(widgets::text_cell(or_dash(ui::jtext(r, "clientName"))))
      .child(widgets::text_cell(or_dash(ui::jtext(r, "orderName"))))
      .child(widgets::text_cell(ui::jtext(r, "materialName")))
      .child(widgets::text_cell(uk(ui::jnum(r, "requiredQuantity")) + " " + ui::jtext(r, "unit")))
      .child(widgets::node_cell(widgets::badge(status, tone.badge)));
}

// The request is read only while the panel is being built. No handler captures it, since a reload
// may replace the vector it lives in.
ui::Node Procurement::details_view(const Json& r) const {
  std::string status = status_of(r);
  ui::Node panel =
      ui::el("aside")
          .cls(
              "w-80 shrink-0 rounded-xl border border-slate-200 dark:border-slate-700 bg-white "
              "dark:bg-slate-900 p-4 flex flex-col gap-3 overflow-y-auto")
          .child(ui::el("div")
                     .cls("flex items-center justify-between")
                     .child(ui::el("h3")
                                .cls("font-bold text-slate-800 dark:text-slate-100")
                                .text("Деталі заявки #" + ui::jtext(r, "id")))
                     .child(ui::el("button")
                                .attr("type", "button")
                                .attr("title", "Закрити")
                                .cls("p-1 rounded hover:bg-slate-100 dark:hover:bg-slate-800")
                                .on_click(m_self.bind([](Procurement& p) {
                                  // Closing only drops the selection; the panel disappears because
                                  // selected() then finds nothing, and the list and search stay as
                                  // they are.
                                  p.m_selected.reset();
                                  p.invalidate();
                                }))
                                .text("✕")))
          .child(field("Матеріал", ui::jtext(r, "materialName"), "text-base"))
          .child(field("Клієнт", or_dash(ui::jtext(r, "clientName"))))
          .child(field("Номер замовлення", or_dash(ui::jtext(r, "orderNumber"))))
          .child(field("Замовлення", or_dash(ui::jtext(r, "orderName"))))
          .child(field("Замовити", uk(ui::jnum(r, "requiredQuantity")) + " " + ui::jtext(r, "unit"),
                       "text-red-600 dark:text-red-400"))
          .child(ui::el("div")
                     .cls("flex flex-col gap-1")
                     .child(ui::el("span")
                                .cls("text-xs uppercase tracking-wide text-slate-400")
                                .text("Поточний статус"))
                     .child(ui::el("div").child(widgets::badge(status, tone_of(status).badge))));
  // The notes block is left out entirely when empty, where other fields show a dash. Its
  // whitespace class keeps the line breaks of the stored text.
  std::string notes = ui::jtext(r, "notes");
  if (!notes.empty())
    panel.child(ui::el("div")
                    .cls("flex flex-col gap-1")
                    .child(ui::el("span")
                               .cls("text-xs uppercase tracking-wide text-slate-400")
                               .text("Примітки"))
                    .child(ui::el("p")
                               .cls("text-sm whitespace-pre-line text-slate-700 "
                                    "dark:text-slate-200")
                               .text(notes)));
  ui::Node buttons = ui::el("div").cls("flex flex-col gap-2");
  // One m_changing flag disables all the buttons, so a second status cannot be sent while the
  // first is under way. The current status is offered like the others.
  for (const char* s : kBuyerStatuses) {
    // Copied into a string that the handler captures by value, so the label and the status sent
    // come from the same text.
    std::string to = s;
    buttons.child(ui::el("button")
                      .attr("type", "button")
                      .cls(kButton)
                      .cls(kPlain)
                      .cls("justify-center")
                      .disabled(m_changing)
                      .on_click(m_self.bind([to](Procurement& p) { p.change_status(to); }))
                      .text("Позначити як \"" + to + "\""));
  }
  panel.child(ui::el("div")
                  .cls("flex flex-col gap-2 pt-3 border-t border-slate-200 dark:border-slate-700")
                  .child(ui::el("span")
                             .cls("text-sm font-semibold text-slate-700 dark:text-slate-200")
                             .text("Змінити статус заявки"))
                  .child(std::move(buttons)));
  return panel;
}

// Requires m_substitution to be set. The reference is used only during the build; the handlers
// look the dialog state up again, because it may have been closed or replaced by the time they
// run.
ui::Node Procurement::substitution_view() const {
  const Substitution& s = *m_substitution;
  ui::Node body = ui::el("div").cls("flex flex-col gap-4 px-6 pb-6 pt-2");
  body.child(ui::el("p")
                 .cls("text-sm text-slate-500")
                 .text("Виділення вільного метражу з ширших рулонів для заміни"));
  // Loading is tested first because the offer is still empty then, and the failure text would
  // otherwise appear during every search.
  if (s.loading)
    body.child(widgets::spinner("Пошук сумісних рулонів на складі..."));
  else if (!s.offer)
    body.child(widgets::empty_state("Не вдалося завантажити дані заміни"));
  else
    body.child(offer_view(s, *s.offer));

  // Drives the confirm button, which needs a positive total, a loaded offer and no booking in
  // progress. Written as !(total > 0), the test also keeps the button disabled should the total
  // ever be NaN.
  double total = allocated_total(s.allocations);
  body.child(ui::el("div")
                 .cls("flex justify-end gap-2 pt-2")
                 .child(ui::el("button")
                            .attr("type", "button")
                            .cls(kButton)
                            .cls(kPlain)
                            .on_click(m_self.bind([](Procurement& p) { p.close_substitution(); }))
                            .text("Скасувати"))
                 .child(ui::el("button")
                            .attr("type", "button")
                            .cls(kButton)
                            .cls(kGreen)
                            .disabled(s.sending || !(total > 0) || !s.offer)
                            .on_click(m_self.bind([](Procurement& p) { p.send_substitution(); }))
                            .text("Провести заміну")));
  widgets::Dialog d;
  d.id = "procurement-substitution";
  d.title = "Підбір сумісних замін (Ширші рулони)";
  d.body = std::move(body);
  d.width = "max-w-5xl";
  // Closing the dialog itself runs the same method as the cancel button, so both ways out leave
  // the same state.
  d.close = m_self.bind([](Procurement& p) { p.close_substitution(); });
  return widgets::dialog(std::move(d));
}

ui::Node Procurement::offer_view(const Substitution& s, const Offer& offer) const {
  ui::Node out = ui::el("div").cls("flex flex-col gap-4");
  // The material name comes from the dialog state, where it is kept beside the request id; the
  // width, metres and cost come from the offer.
  out.child(ui::el("div")
                .cls("grid grid-cols-2 md:grid-cols-4 gap-3 p-3 rounded-lg bg-slate-50 "
                     "dark:bg-slate-800")
                .child(field("Початковий матеріал", s.material_name))
                .child(field("Необхідна ширина", ui::js_number_text(offer.width) + " мм"))
                .child(field("Необхідно", uk(offer.meters) + " м.п."))
                .child(field("Вартість оригінального", uk2(offer.cost) + " ₴")));

  ui::Node heading = ui::el("div")
                         .cls("flex items-center justify-between gap-2")
                         .child(ui::el("h4")
                                    .cls("font-semibold text-slate-700 dark:text-slate-200")
                                    .text("Сумісні матеріали на складі (ширші або аналогічні)"));
  ui::Node tools = ui::el("div").cls("flex gap-2");
  // Without candidates there is nothing to pick from, so the button is not built at all.
  if (!offer.candidates.empty())
    tools.child(ui::el("button")
                    .attr("type", "button")
                    .cls(kButton)
                    .cls(kBlue)
                    .on_click(m_self.bind([](Procurement& p) {
                      // The press may arrive after the dialog has closed or before a new offer has
                      // loaded, so both are checked again here.
                      if (!p.m_substitution || !p.m_substitution->offer) return;
                      // Replaces the whole allocation map, so amounts entered by hand are
                      // discarded and not added to.
                      p.m_substitution->allocations = auto_pick(*p.m_substitution->offer);
                      // Typed text takes precedence over the allocated number in candidate_row, so
                      // leaving it would hide the picked amounts behind the old input.
                      p.m_substitution->typed.clear();
                      p.invalidate();
                    }))
                    .text("🤖 Авто-підбір залишків"));
  // Offered only when metres are allocated, so it appears with the first positive amount and goes
  // away once pressed.
  if (allocated_total(s.allocations) > 0)
    tools.child(ui::el("button")
                    .attr("type", "button")
                    .cls(kButton)
                    .cls(kPlain)
                    .on_click(m_self.bind([](Procurement& p) {
                      if (!p.m_substitution) return;
                      // Both maps are cleared together: allocations feed the totals and the
                      // booking, typed feeds the input fields. Clearing one alone would leave the
                      // fields and the totals in disagreement.
                      p.m_substitution->allocations.clear();
                      p.m_substitution->typed.clear();
                      p.invalidate();
                    }))
                    .text("Очистити"));
  out.child(std::move(heading).child(std::move(tools)));

  if (offer.candidates.empty()) {
    out.child(widgets::empty_state("На складі немає ширших вільних рулонів цього типу"));
  } else {
    widgets::TableParts parts;
    for (const char* h : {"Назва матеріалу", "Ширина (мм)", "Вільний запас (м.п.)",
                          "Оціночна вартість (₴)", "Виділити (м.п.)"})
      parts.heads.push_back({h, ""});
    // The range covers all candidates, so this table is not windowed like the request list, and
    // the loop below must add one row for each of them.
    parts.slice = {0, offer.candidates.size(), 0, 0};
    parts.row_height = 0;
    for (const Candidate& c : offer.candidates) parts.rows.push_back(candidate_row(s, offer, c));
    out.child(ui::el("div")
                  .cls("rounded-lg border border-slate-200 dark:border-slate-700 overflow-hidden")
                  .child(widgets::table_frame(std::move(parts))));
  }
  // Shown for an offer without candidates too, where the whole need appears as still to be
  // distributed.
  out.child(totals_view(offer, s.allocations));
  return out;
}

ui::Node Procurement::candidate_row(const Substitution& s, const Offer& offer,
                                    const Candidate& c) const {
  // A candidate without an id still needs a key, so it is built from the name. The "none-" prefix
  // keeps it apart from the numeric keys even if the name is itself a number.
  std::string key = c.material_id ? std::to_string(*c.material_id) : "none-" + c.name;
  double allocated = 0;
  std::string shown;
  if (c.material_id) {
    if (auto it = s.allocations.find(*c.material_id); it != s.allocations.end())
      allocated = it->second;
    // What the user typed wins over the stored number, so a half-entered value such as "300," is
    // not rewritten under the cursor. An emptied field counts as typed and stays empty. Only
    // without an entry is the allocated amount shown, and a zero allocation shows as blank.
    if (auto it = s.typed.find(*c.material_id); it != s.typed.end())
      shown = it->second;
    else if (allocated > 0)
      shown = ui::js_number_text(allocated);
  }
  // Computed from the allocations of all candidates, not just this row's, so the button can change
  // when another row does: with 300 and 500 of 1000 taken, the 1200 metre roll offers "Доповнити".
  QuickButton q = quick_button(offer, s.allocations, c);
  bool solid = allocated > 0;
  // Two independent facts choose the colour: green or blue tells whether the button tops up the
  // gap or takes the whole roll, and the solid variant tells that this roll already has metres
  // allocated.
  const char* colour =
      q.complete
          ? (solid ? "bg-emerald-700 text-white"
                   : "bg-emerald-50 text-emerald-700 dark:bg-emerald-900/30")
          : (solid ? "bg-blue-600 text-white" : "bg-blue-50 text-blue-700 dark:bg-blue-900/30");
  // The 0 is only a filler for a candidate without an id; its input and button are disabled, so
  // the handlers should not run with it.
  std::int64_t id = c.material_id.value_or(0);
  // The limits and the shown number use js_number_text and not uk(), because a number input takes
  // only plain digits with a dot and would drop a value grouped with spaces. The raw text goes to
  // type_allocation, which receives the id and not the candidate.
  ui::Node input = ui::el("input")
                       .attr("type", "number")
                       .attr("min", "0")
                       .attr("max", ui::js_number_text(c.available))
                       .attr("step", "any")
                       .attr("aria-label", "Виділити (м.п.): " + c.name)
                       .cls(
                           "w-28 px-2 py-1 rounded border border-slate-200 text-sm "
                           "dark:bg-slate-800 dark:border-slate-700")
                       .disabled(!c.material_id)
                       .value(shown)
                       .on_input(m_self.bind([id](Procurement& p, const ui::Event& e) {
                         p.type_allocation(id, e.value);
                       }));
  ui::Node quick =
      ui::el("button")
          .attr("type", "button")
          .cls("px-2 py-1 rounded text-xs font-semibold disabled:opacity-40")
          .cls(colour)
          .disabled(!c.material_id)
          .on_click(m_self.bind([id](Procurement& p) {
            // The offer is checked and the candidate looked up again by id, since the one this row
            // was built from may be gone by the time of the press.
            if (!p.m_substitution || !p.m_substitution->offer) return;
            for (const Candidate& k : p.m_substitution->offer->candidates)
              if (k.material_id == id) {
                // Changes the stored allocations in place. In the test offer, with 800 of 1000
                // metres taken, it gives the 0.800 roll the missing 200.
                press_quick(*p.m_substitution->offer, p.m_substitution->allocations, k);
                // Forgets the typed text for this roll only, so its field falls back to the new
                // allocated amount while other rows keep their input.
                p.m_substitution->typed.erase(id);
              }
            p.invalidate();
          }))
          .text(q.complete ? "Доповнити" : "Вся");
  return ui::el("tr")
      .key(key)
      .cls(solid ? "bg-emerald-50/50 dark:bg-emerald-950/20" : "")
      .child(widgets::text_cell(c.name, "font-medium"))
      .child(widgets::text_cell(ui::js_number_text(c.width)))
      .child(widgets::text_cell(uk(c.available)))
      .child(widgets::text_cell(uk2(c.cost)))
      .child(widgets::node_cell(ui::el("div")
                                    .cls("flex items-center gap-2")
                                    .child(std::move(input))
                                    .child(std::move(quick))));
}

// Only formats the figures that totals() works out from the offer and the allocations; nothing is
// stored, so each redraw shows the current state.
ui::Node Procurement::totals_view(const Offer& offer, const Allocations& a) const {
  Totals t = totals(offer, a);
  const char* red = "text-red-600 dark:text-red-400";
  const char* amber = "text-amber-600 dark:text-amber-400";
  const char* green = "text-emerald-700 dark:text-emerald-400";
  std::string diff_text;
  // Has no initial value, so every branch below must set it.
  const char* diff_tone;
  // The difference is need minus allocated, so a positive one means metres are missing: 1000 - 800
  // shows "+200" in red. An excess such as 1000 - 1000.5 is negative, gets the "(надлишок)" note
  // and is amber. Only exactly zero is green.
  if (t.diff > 0) {
    diff_text = "+" + uk(t.diff);
    diff_tone = red;
  } else if (t.diff < 0) {
    diff_text = uk(t.diff) + " (надлишок)";
    diff_tone = amber;
  } else {
    diff_text = "0";
    diff_tone = green;
  }
  // Stays in place whenever the substitute costs no more than the original, so a saving appears as
  // zero overpayment and not as a negative amount.
  std::string over_text = "0.00 ₴ (0%)";
  const char* over_tone = green;
  if (t.over > 0) {
    // The amount and the percentage use different formatters, hence the mixed separators in "+6
    // 350,00 ₴ (63.50%)".
    over_text = "+" + uk2(t.over) + " ₴ (" + ui::fmt_fixed(t.over_percent, 2) + "%)";
    over_tone = red;
  }
  // The allocated figure turns green only when it equals the need exactly; a shortage and an
  // excess are both amber there, and the difference beside it tells which one it is.
  ui::Node out =
      ui::el("div")
          .cls(
              "grid grid-cols-2 md:grid-cols-5 gap-3 p-3 rounded-lg border border-slate-200 "
              "dark:border-slate-700")
          .child(field("Необхідно", uk(t.need) + " м.п."))
          .child(field("Виділено замін", uk(t.total) + " м.п.", t.total == t.need ? green : amber))
          .child(field("Різниця", diff_text + " м.п.", diff_tone))
          .child(field("Вартість донора", uk2(t.donor) + " ₴"))
          .child(field("Переплата", over_text, over_tone));
  ui::Node wrap = ui::el("div").cls("flex flex-col gap-2").child(std::move(out));
  // The reminder appears only for a shortage. It has the status role so that assistive technology
  // can announce the remaining metres as they change.
  if (t.diff > 0)
    wrap.child(ui::el("p")
                   .attr("role", "status")
                   .cls("text-sm font-medium text-amber-700 dark:text-amber-400")
                   .text("Залишилось розподілити " + uk(t.diff) + " м.п."));
  return wrap;
}

}  // namespace procurement
