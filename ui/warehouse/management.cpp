// The locations and rolls tab: rack tabs, the shelf map, the roll table,
// creating and deleting locations, deleting rolls and putting rolls on a
// location by their barcodes.
#include <algorithm>
#include <map>

#include "common/stock_units.hpp"
#include "ui/core/text.hpp"
#include "ui/warehouse/locations.hpp"
#include "ui/warehouse/parts.hpp"
#include "ui/warehouse/workspace.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/screen.hpp"
#include "ui/widgets/states.hpp"

namespace warehouse {

namespace {

// The switch has no default: neutral breaks out to the shared return at the end, and a tint added
// later without a case of its own would get the same plain colours.
const char* tint_classes(Tint t) {
  switch (t) {
    case Tint::amber:
      return "bg-amber-50 border-amber-200 text-amber-900 dark:bg-amber-900/30 "
             "dark:border-amber-800 dark:text-amber-100";
    case Tint::blue:
      return "bg-blue-50 border-blue-200 text-blue-900 dark:bg-blue-900/30 dark:border-blue-800 "
             "dark:text-blue-100";
    case Tint::grey:
      return "bg-slate-100 border-slate-300 text-slate-800 dark:bg-slate-700 "
             "dark:border-slate-600 dark:text-slate-100";
    case Tint::purple:
      return "bg-purple-50 border-purple-200 text-purple-900 dark:bg-purple-900/30 "
             "dark:border-purple-800 dark:text-purple-100";
    case Tint::neutral:
      break;
  }
  return "bg-white border-slate-200 text-slate-800 dark:bg-slate-800 dark:border-slate-700 "
         "dark:text-slate-100";
}

// The status texts are compared exactly as the server sends them, so a different spelling or
// letter case falls through to the grey badge.
const char* status_classes(const std::string& status) {
  if (status == "На складі") return "bg-emerald-100 text-emerald-700";
  if (status == "У виробництві") return "bg-amber-100 text-amber-700";
  if (status == "Списано") return "bg-red-100 text-red-700";
  return "bg-slate-100 text-slate-700";
}

}  // namespace

// The choice is kept as an id and looked up again on every call, so it survives a reload that
// replaces the list. The result is null both when nothing is chosen and when the chosen id is no
// longer listed. The pointer refers into m_racks and must not be held across a change of that
// list.
const Json* Warehouse::selected_location() const {
  if (!m_location) return nullptr;
  for (const Json& l : m_racks)
    if (location_id(l) == *m_location) return &l;
  return nullptr;
}

void Warehouse::create_location() {
  // m_busy stays set until the answer arrives, so a second submit of the same form cannot post the
  // location twice.
  if (!m_create || m_busy) return;
  std::string name = m_create->name;
  // Trimming serves this emptiness test alone; the request below carries the name as it was typed.
  if (ui::trim(name).empty()) return;
  // Compares with the locations loaded so far, ignoring case and outer blanks: with "D-2-1" in the
  // list, " d-2-1" is refused before any request is made.
  if (name_taken(m_racks, name)) {
    m_notice.error("Локація з такою назвою вже існує!");
    return;
  }
  // Drawn before m_busy is set, so the early return on failure leaves the form open and ready for
  // another try.
  auto barcode = new_rack_barcode();
  if (!barcode) {
    m_notice.error("Не вдалося створити штрихкод локації: немає джерела випадкових чисел");
    return;
  }
  m_busy = true;
  invalidate();
  Json body = {{"Name", name}, {"Barcode", *barcode}, {"Description", m_create->description}};
  m_server.post("/api/Wms/racks", body, m_self.bind([](Warehouse& w, const frame::Result& r) {
    // Cleared on success and failure alike, otherwise a refused request would block every later
    // attempt to create a location.
    w.m_busy = false;
    if (w.told(r, "Стелаж/локацію успішно створено!", "Помилка створення: ", "Помилка зв'язку: ")) {
      // The form is closed on success alone; after a failure m_create keeps the typed name and
      // description for another submit.
      w.m_create.reset();
      w.reload();
    }
    w.invalidate();
  }),
                wms_headers());
}

// Works on the chosen location and does nothing without one. The pointer is used just to build the
// question and the path, so nothing refers into m_racks by the time the answer arrives.
void Warehouse::delete_location() {
  const Json* l = selected_location();
  if (!l) return;
  remove_asked("Ви впевнені, що хочете видалити локацію " + location_name(*l) + "?",
               "/api/Wms/racks/" + std::to_string(location_id(*l)), "Локацію успішно видалено!",
               [](Warehouse& w) { w.m_location.reset(); });
}

void Warehouse::delete_roll() {
  if (!m_roll) return;
  // The barcode becomes part of the URL path, so it is encoded; a slash or a blank in it would
  // otherwise change the address.
  remove_asked("Ви впевнені, що хочете видалити рулон " + *m_roll + "?",
               "/api/Wms/rolls/" + frame::encode(*m_roll), "Рулон успішно видалено!",
               [](Warehouse& w) { w.m_roll.reset(); });
}

// Shared course of both deletions: ask, send the request, and on success drop the selection and
// reload. The callback keeps the success pointer until the answer comes, so callers must pass text
// that lives that long, such as a literal. As a plain function pointer, forget cannot capture
// anything and gets the object as its argument.
void Warehouse::remove_asked(const std::string& question, const std::string& path,
                             const char* success, void (*forget)(Warehouse&)) {
  // A refusal ends here, before any request, and leaves the selection as it was.
  if (!m_ports.dialogs.confirm(question)) return;
  m_server.del(path, m_self.bind([success, forget](Warehouse& w, const frame::Result& r) {
    if (w.told(r, success, "Помилка видалення: ", "Помилка зв'язку: ")) {
      // The selection goes before the reload, so no view is drawn with the deleted item still
      // chosen. If the request failed, the selection stays and the user can try again.
      forget(w);
      w.reload();
    }
    w.invalidate();
  }),
               wms_headers());
}

// Sends one typed or scanned barcode to the chosen location. It needs both the open dialog and a
// location that is still in the list, and it leaves m_busy alone, so the next barcode can be sent
// before the previous answer is back.
void Warehouse::place_roll() {
  const Json* l = selected_location();
  if (!m_placing || !l) return;
  std::string barcode(ui::trim(m_placing->typed));
  if (barcode.empty()) return;
  // Emptied before the request goes out, so the field is ready for the next scan; the local copy
  // of the barcode serves the request and the error text.
  m_placing->typed.clear();
  m_placing->error.clear();
  invalidate();
  // The id is copied out here because the list behind the pointer may be replaced before the
  // answer arrives.
  std::int64_t rack = location_id(*l);
  m_server.put("/api/Wms/rolls/" + frame::encode(barcode) + "/rack", Json{{"RackId", rack}},
               m_self.bind([barcode](Warehouse& w, const frame::Result& r) {
                 // The dialog may have been closed while the request was running; m_placing is
                 // then empty, and the writes below would dereference an empty optional.
                 if (!w.m_placing) return;
                 // The answer is taken as the updated roll when it is a JSON object; the code
                 // below reads its barcode and material name and stores it whole.
                 if (r.ok() && r.json().is_object()) {
                   const Json& roll = r.json();
                   // Shown on the map at once; the next reload brings the same.
                   bool found = false;
                   // The barcode is the key: a roll already listed is replaced, so it moves from
                   // its old card to the new one instead of showing on both.
                   for (Json& mine : w.m_rolls)
                     if (exact(mine, "Barcode") == exact(roll, "Barcode")) {
                       mine = roll;
                       found = true;
                     }
                   // A roll that was not in the loaded list is appended, so it appears on the map
                   // without waiting for a reload.
                   if (!found) w.m_rolls.push_back(roll);
                   // Inserted at the front, so the newest roll heads the list in the dialog and
                   // stays visible when the list grows long enough to scroll.
                   w.m_placing->placed.insert(
                       w.m_placing->placed.begin(),
                       exact(roll, "Barcode") + " — " + exact(roll, "MaterialName"));
                 } else if (r.network_failed()) {
                   w.m_placing->error = "Помилка зв'язку: " + r.message();
                 } else {
                   // The server's own text is preferred; the general sentence with the barcode
                   // stands in when the body is empty. The barcode is named because the field has
                   // been cleared by then.
                   w.m_placing->error =
                       r.body().empty() ? "Рулон " + barcode + " не вдалося розмістити" : r.body();
                 }
                 w.invalidate();
               }),
               wms_headers());
}

// Lays out the whole tab: header with the actions, rack tabs, then the shelf map and the roll
// table side by side. Both halves read the same m_rack, m_location and m_roll, so a click in one
// shows in the other after invalidate.
ui::Node Warehouse::management_view() const {
  // Tested through the lookup and not through m_location itself, so the location buttons are
  // disabled as soon as the chosen id vanishes from the list.
  bool has_location = selected_location() != nullptr;
  // Looks at the stored barcode alone, so the roll buttons stay enabled while the chosen roll is
  // hidden by the search or by another rack tab.
  bool has_roll = m_roll.has_value();
  // One builder for the buttons that depend on a selection. Each handler takes the Warehouse as a
  // parameter instead of capturing this, and m_self.bind supplies it.
  auto button = [&](const char* text, bool enabled, const char* tone, auto fn) {
    return ui::el("button")
        .attr("type", "button")
        .cls(widgets::kButtonClasses)
        .cls(tone)
        .disabled(!enabled)
        .on_click(m_self.bind(fn))
        .text(text);
  };
  std::vector<ui::Node> actions;
  actions.push_back(button("Додати локацію", true, widgets::kBlueTone, [](Warehouse& w) {
    // Starts from an empty form each time, and setting m_create is what marks the form as open.
    w.m_create = NewLocation{};
    w.invalidate();
  }));
  actions.push_back(button("Друк QR локації", has_location, widgets::kPlainButtonClasses,
                           [](Warehouse& w) { w.open_print(PrintMode::location); }));
  actions.push_back(button("Друк вмісту локації", has_location, widgets::kPlainButtonClasses,
                           [](Warehouse& w) { w.open_print(PrintMode::rack_content); }));
  actions.push_back(button("Друк QR рулону", has_roll, widgets::kPlainButtonClasses,
                           [](Warehouse& w) { w.open_print(PrintMode::roll); }));
  actions.push_back(
      button("Розмістити рулони", has_location, widgets::kGreenTone, [](Warehouse& w) {
        // A fresh Placing also clears the list of rolls placed in an earlier session and any old
        // error.
        w.m_placing = Placing{};
        w.invalidate();
      }));
  actions.push_back(
      button("Видалити рулон", has_roll, widgets::kRedTone, [](Warehouse& w) { w.delete_roll(); }));
  actions.push_back(button("Видалити локацію", has_location, widgets::kRedTone,
                           [](Warehouse& w) { w.delete_location(); }));
  actions.push_back(widgets::refresh_button(m_busy, m_self.bind([](Warehouse& w) { w.reload(); })));

  std::vector<std::pair<std::string, std::string>> rack_tabs;
  // The first half of each pair is the value handed back on a click and compared with m_rack; the
  // second is the label, for example "A" and "Стелаж A".
  for (const auto& r : racks_of(m_racks)) rack_tabs.emplace_back(r, "Стелаж " + r);
  return ui::el("div")
      .cls("flex flex-col gap-4 min-h-0")
      .child(widgets::screen_header(widgets::screen_title("Управління складом WMS"),
                                    "Керування структурою стелажів та розміщенням рулонів",
                                    std::move(actions)))
      .child(rack_tabs.empty() ? ui::none()
                               : widgets::tabs(rack_tabs, m_rack,
                                               m_self.bind([](Warehouse& w, const std::string& r) {
                                                 w.m_rack = r;
                                                 // The chosen location belongs to the rack being
                                                 // left. Kept, it would still decide the contents and
                                                 // the title of the roll table under the new tab.
                                                 w.m_location.reset();
                                                 // The table gets other rows, so its scroll position
                                                 // starts again from the top.
                                                 w.m_roll_port.reset();
                                                 w.invalidate();
                                               }),
                                               widgets::TabStyle::sub))
      .child(ui::el("div")
                 .cls("grid grid-cols-1 xl:grid-cols-2 gap-4 min-h-0")
                 .child(shelf_map())
                 .child(roll_table()));
}

// Draws the chosen rack shelf by shelf, with one card per location and one chip per roll in stock
// there. A click on a card sets m_location, a click on a chip sets m_roll, and a second click on
// the same one clears it.
ui::Node Warehouse::shelf_map() const {
  ui::Node box = ui::el("section")
                     .cls(
                         "rounded-xl border border-slate-200 dark:border-slate-700 bg-white "
                         "dark:bg-slate-900 p-4 flex flex-col gap-3 overflow-auto max-h-[70vh]")
                     .child(ui::el("h3")
                                .cls("font-bold text-slate-900 dark:text-white")
                                .text("Візуальна карта полиць (" + m_rack + ")"));
  // Sorted with std::greater, so the highest shelf number is drawn first and shelf 1 ends up at
  // the bottom, as on a real rack. The stored pointers refer into m_racks, which does not change
  // while this const method runs.
  std::map<int, std::vector<std::pair<int, const Json*>>, std::greater<>> shelves;
  for (const Json& l : m_racks) {
    // "D-2-1" goes to shelf 2, place 1 under the tab "D"; under any other tab it is skipped.
    Spot s = spot_of(location_name(l));
    // A location without a name has an empty rack, which would equal an empty m_rack; the second
    // test keeps such locations off the map when no rack is chosen.
    if (s.rack == m_rack && !m_rack.empty()) shelves[s.shelf].emplace_back(s.place, &l);
  }
  if (shelves.empty())
    return box.child(
        widgets::empty_state("Немає локацій для даного стелажа. Створіть нову локацію (напр. " +
                             (m_rack.empty() ? std::string("А") : m_rack) + "-1-1)"));
  for (auto& [shelf, places] : shelves) {
    // Two names can give the same place, as "D-2-1" and "D-2-01" do; the stable sort keeps them in
    // list order, so their cards do not swap between redraws.
    std::stable_sort(places.begin(), places.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Cards as wide as their text needs, as many in a row as fit.
    ui::Node grid = ui::el("div").cls("grid grid-cols-[repeat(auto-fill,minmax(13rem,1fr))] gap-3");
    for (const auto& [place, loc] : places) {
      // Copied by value for the click handler, which runs long after the loop and its pointers are
      // gone.
      std::int64_t id = location_id(*loc);
      bool chosen = m_location == id;
      // Rolls in stock on this location. One in production is left out here although the roll
      // table still lists it, so the count on the card can be lower than the number of table rows.
      auto on = rolls_on(m_rolls, id);
      ui::Node chips = ui::el("div").cls("flex flex-col gap-1 mt-2");
      if (on.empty())
        chips.child(ui::el("div").cls("text-xs text-slate-400").text("Полиця порожня"));
      for (const Json* r : on) {
        // Stays null when the roll's material is not loaded; the basis is then worked out from the
        // roll alone.
        const Json* material = nullptr;
        for (const Json& m : m_materials)
          if (ui::jint(m, "id") == ui::jint(*r, "MaterialId")) material = &m;
        auto basis = common::roll_basis(*r, material);
        // The stored quantity is one number; the basis turns it into the kilograms and running
        // metres shown on the chip.
        auto measure = common::measure_roll(basis, ui::jnum(*r, "CurrentQuantity"));
        std::string code = exact(*r, "Barcode");
        // Compares an optional with a string, which is false while no roll is chosen.
        bool roll_chosen = m_roll == code;
        chips.child(
            ui::el("button")
                .attr("type", "button")
                .attr("data-roll", code)
                .cls(std::string("text-left rounded-lg border px-2 py-1 text-xs ") +
                     tint_classes(chip_tint(exact(*r, "MaterialName"))))
                .cls_if(roll_chosen, "ring-2 ring-blue-500")
                .on_click(m_self.bind([code](Warehouse& w, const ui::Event& e) {
                  // The chip lies inside the card, so without this the click would also reach the
                  // card's handler and toggle the location.
                  e.stop_propagation();
                  if (w.m_roll == code)
                    w.m_roll.reset();
                  else
                    w.m_roll = code;
                  w.invalidate();
                }))
                .child(ui::el("div").cls("font-semibold truncate").text(exact(*r, "MaterialName")))
                .child(ui::el("div").cls("font-mono").text(code))
                .child(ui::el("div").text("Вага: " + with_decimals(measure.kilograms, 1) +
                                          " кг / Довжина: " + rounded(measure.linear_metres) +
                                          " м.п.")));
      }
      // The card is a group: its head is the button that chooses the place
      // (a click anywhere on the card does too), the rolls are buttons of
      // their own beside it, never inside it.
      grid.child(
          ui::el("div")
              .attr("data-location", location_name(*loc))
              .cls("rounded-xl border p-3 cursor-pointer")
              .cls_if(chosen, "border-blue-500 ring-2 ring-blue-500 bg-blue-50 dark:bg-blue-900/30")
              .cls_if(!chosen,
                      "border-slate-200 dark:border-slate-700 hover:bg-slate-50 "
                      "dark:hover:bg-slate-800/60")
              .on_click(m_self.bind([id](Warehouse& w) {
                // This handler serves the head button too, which has none of its own: its click
                // bubbles up to the card. Adding a second handler to the button would toggle twice
                // and leave the choice unchanged.
                if (w.m_location == id)
                  w.m_location.reset();
                else
                  w.m_location = id;
                // The table switches between the contents of this location and those of the rack,
                // so an old scroll offset no longer fits.
                w.m_roll_port.reset();
                w.invalidate();
              }))
              .child(ui::el("button")
                         .attr("type", "button")
                         .attr("aria-pressed", chosen ? "true" : "false")
                         .cls("w-full flex items-center justify-between gap-2 text-left rounded "
                              "focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500")
                         // The name never breaks at its own hyphens ("A-2-1").
                         .child(ui::el("span")
                                    .cls("font-bold text-slate-900 dark:text-white")
                                    .text("Місце " + std::to_string(place) + " ")
                                    .child(ui::el("span")
                                               .cls("whitespace-nowrap")
                                               .text("(" + location_name(*loc) + ")")))
                         .child(ui::el("span")
                                    .cls("flex items-center gap-1 text-xs text-slate-500 "
                                         "whitespace-nowrap")
                                    .child(ui::el("span")
                                               .cls("inline-block w-2 h-2 rounded-full")
                                               .cls_if(!on.empty(), "bg-emerald-500")
                                               .cls_if(on.empty(), "bg-slate-300"))
                                    .child(ui::text("Рулонів: " + std::to_string(on.size())))))
              .child(std::move(chips)));
    }
    box.child(ui::el("div")
                  .cls("rounded-xl bg-slate-50 dark:bg-slate-800/50 p-3")
                  .child(ui::el("div")
                             .cls("text-sm font-bold text-slate-600 dark:text-slate-300 mb-2")
                             .text("Полиця " + std::to_string(shelf)))
                  .child(std::move(grid)));
  }
  return box;
}

// Lists the rolls of the chosen location or, without one, those of the chosen rack, narrowed by
// the search text. Just the rows in view are built, so a long list stays cheap to redraw.
ui::Node Warehouse::roll_table() const {
  const Json* l = selected_location();
  std::string title =
      l ? "Вміст локації " + location_name(*l)
        : "Рулони на складі (" + (m_rack.empty() ? std::string("Всі") : m_rack) + ")";
  // Without a location the rack decides, and rolls that lie nowhere are left out; with no rack
  // either, they are listed too. The search covers the material name and the barcode, and a blank
  // search keeps all rows.
  auto rows = table_rolls(m_rolls, m_racks, l ? std::optional(location_id(*l)) : std::nullopt,
                          m_rack, m_roll_search);
  ui::Node content;
  if (rows.empty()) {
    content = widgets::empty_state("Рулонів не знайдено");
  } else {
    widgets::TableParts parts;
    for (const char* h : {"Матеріал", "Поч. (кг)", "Поч. (м²)", "Поч. (м.п.)", "Поточна (кг)",
                          "Поточна (м²)", "Поточна (м.п.)", "Статус", "Локація", "Штрихкод"})
      parts.heads.push_back({h, ""});
    // The full count, not the visible one, goes to both the scroll handler and the slice, so the
    // two agree on the length of the list.
    std::size_t total = rows.size();
    parts.scrolled = widgets::follow_scroll(m_self, &Warehouse::m_roll_port, total);
    parts.slice = m_roll_port.slice(total);
    parts.row_height = m_roll_port.row_height();
    // The slice is half-open: rows from first up to but not including last are built, and the
    // table frame gets the slice and the row height along with them.
    for (std::size_t i = parts.slice.first; i < parts.slice.last; ++i) {
      const Json& r = *rows[i];
      const Json* material = nullptr;
      for (const Json& m : m_materials)
        if (ui::jint(m, "id") == ui::jint(r, "MaterialId")) material = &m;
      auto basis = common::roll_basis(r, material);
      // Both quantities go through the same basis, so the starting and current columns can be
      // compared directly.
      auto start = common::measure_roll(basis, ui::jnum(r, "InitialQuantity"));
      auto now = common::measure_roll(basis, ui::jnum(r, "CurrentQuantity"));
      std::string code = exact(r, "Barcode"), status = exact(r, "Status");
      // Taken from the roll's own record and not looked up in m_racks; when it is empty, the cell
      // says that the roll has no location.
      std::string rack = exact(r, "RackName");
      bool chosen = m_roll == code;
      parts.rows.push_back(
          ui::el("tr")
              .key(code)
              .attr("aria-selected", chosen ? "true" : "false")
              .cls("cursor-pointer")
              .cls_if(chosen, "bg-blue-50 dark:bg-blue-900/30")
              .cls_if(!chosen, "hover:bg-slate-50 dark:hover:bg-slate-800/60")
              .on_click(m_self.bind([code](Warehouse& w) {
                // The same toggle on m_roll as on the map chips, so a roll chosen in either place
                // is marked in both.
                if (w.m_roll == code)
                  w.m_roll.reset();
                else
                  w.m_roll = code;
                w.invalidate();
              }))
              .child(widgets::row_button_cell(exact(r, "MaterialName"), "aria-pressed", chosen,
                                              "font-medium"))
              .child(widgets::text_cell(uk(start.kilograms, 2, 2)))
              .child(widgets::text_cell(uk(start.square_metres, 1, 1)))
              .child(widgets::text_cell(uk(std::round(start.linear_metres))))
              .child(widgets::text_cell(uk(now.kilograms, 2, 2)))
              .child(widgets::text_cell(uk(now.square_metres, 1, 1)))
              .child(widgets::text_cell(uk(std::round(now.linear_metres))))
              .child(widgets::node_cell(widgets::badge(status, status_classes(status))))
              .child(widgets::text_cell(rack.empty() ? "Без локації" : rack))
              .child(widgets::text_cell(code, "font-mono")));
    }
    content = ui::el("div")
                  .cls("rounded-xl border border-slate-200 dark:border-slate-700 overflow-hidden")
                  .child(widgets::table_frame(std::move(parts)));
  }
  return ui::el("section")
      .cls(
          "rounded-xl border border-slate-200 dark:border-slate-700 bg-white dark:bg-slate-900 "
          "p-4 flex flex-col gap-3 min-h-0")
      .child(ui::el("h3").cls("font-bold text-slate-900 dark:text-white").text(title))
      .child(ui::el("p")
                 .cls("text-xs text-slate-500")
                 .text("Клацніть на рулон, щоб обрати його для друку чи видалення"))
      .child(ui::el("input")
                 .attr("type", "search")
                 .attr("placeholder", "Пошук матеріалу чи штрихкоду...")
                 .cls(widgets::kInputClasses)
                 .value(m_roll_search)
                 .on_input(m_self.bind([](Warehouse& w, const ui::Event& e) {
                   w.m_roll_search = e.value;
                   // A narrower search may leave fewer rows than the old offset, so the view goes
                   // back to the top with each change of the text.
                   w.m_roll_port.reset();
                   w.invalidate();
                 })))
      .child(std::move(content));
}

// Needs an open form, since it reads m_create without a test. The fields write straight into
// m_create, and create_location takes the values from there on submit.
ui::Node Warehouse::create_view() const {
  // One callback for both the cancel button and the dialog's own closing, so either way the typed
  // text is dropped.
  auto close = m_self.bind([](Warehouse& w) {
    w.m_create.reset();
    w.invalidate();
  });
  ui::Node body =
      ui::el("form")
          .cls("flex flex-col gap-4 p-6")
          .on_submit(m_self.bind([](Warehouse& w, const ui::Event& e) {
            // Without this the browser would submit the form itself and load a page in place of
            // the running application.
            e.prevent_default();
            w.create_location();
          }))
          .child(widgets::field("Назва локації (напр. D-2-1)", "wms-new-location",
                                ui::el("input")
                                    .id("wms-new-location")
                                    .attr("required", "")
                                    .attr("placeholder", "D-2-1")
                                    .cls(widgets::kInputClasses)
                                    .value(m_create->name)
                                    .on_input(m_self.bind([](Warehouse& w, const ui::Event& e) {
                                      // No invalidate here: the input already shows what was
                                      // typed, and nothing else on the screen depends on it.
                                      w.m_create->name = e.value;
                                    }))))
          .child(widgets::field("Опис (необов'язково)", "wms-new-location-description",
                                ui::el("textarea")
                                    .id("wms-new-location-description")
                                    .attr("placeholder", "Опис полиці чи додаткові коментарі...")
                                    .cls(widgets::kInputClasses)
                                    .value(m_create->description)
                                    .on_input(m_self.bind([](Warehouse& w, const ui::Event& e) {
                                      w.m_create->description = e.value;
                                    }))))
          .child(form_buttons(close, "Скасувати", "Створити", widgets::kBlueTone, m_busy));
  // The dialog's error stays empty because create_location reports its failures through m_notice.
  return widgets::dialog({.id = "wms-new-location-dialog",
                          .title = "Додати нову локацію",
                          .body = std::move(body),
                          .error = "",
                          .close = close,
                          .width = "max-w-lg"});
}

// Needs m_placing to be set. The dialog stays open after each placed roll, so a whole batch can be
// scanned one after another.
ui::Node Warehouse::place_view() const {
  const Json* l = selected_location();
  // The location may have disappeared from the list in a reload while the dialog was open; nothing
  // is drawn then, and place_roll refuses as well.
  if (!l) return ui::none();
  auto close = m_self.bind([](Warehouse& w) {
    w.m_placing.reset();
    w.invalidate();
  });
  ui::Node placed = ui::el("ul").cls("flex flex-col gap-1 text-sm max-h-64 overflow-auto");
  for (const auto& p : m_placing->placed)
    placed.child(ui::el("li").cls("text-emerald-700 dark:text-emerald-300").text("✓ " + p));
  ui::Node body =
      ui::el("form")
          .cls("flex flex-col gap-4 p-6")
          .on_submit(m_self.bind([](Warehouse& w, const ui::Event& e) {
            // A scanner that ends its input with Enter submits the form, so this runs once per
            // scan and must keep the browser from leaving the page.
            e.prevent_default();
            w.place_roll();
          }))
          .child(ui::el("p")
                     .cls("text-sm text-slate-600 dark:text-slate-300")
                     .text("Скануйте або введіть штрихкод рулону та натисніть Enter — рулон буде "
                           "розміщено на локації " +
                           location_name(*l) + "."))
          .child(widgets::field("Штрихкод рулону", "wms-place-barcode",
                                ui::el("input")
                                    .id("wms-place-barcode")
                                    .attr("autocomplete", "off")
                                    .attr("placeholder", "ROLL-...")
                                    .cls(widgets::kInputClasses + std::string(" font-mono"))
                                    .value(m_placing->typed)
                                    .autofocus()
                                    .on_input(m_self.bind([](Warehouse& w, const ui::Event& e) {
                                      // place_roll reads the barcode from here, not from the
                                      // input, and clears it there for the next scan.
                                      w.m_placing->typed = e.value;
                                    }))))
          .child(widgets::dialog_error(m_placing->error))
          .child(std::move(placed))
          .child(form_buttons(close, "Готово", "Розмістити", widgets::kGreenTone));
  // The error field is left empty since m_placing->error is already shown inside the form, right
  // below the barcode input.
  return widgets::dialog({.id = "wms-place-rolls",
                          .title = "Розмістити рулони на " + location_name(*l),
                          .body = std::move(body),
                          .error = "",
                          .close = close,
                          .width = "max-w-lg"});
}

}  // namespace warehouse
