// The prepress editor's screen: the modal with its three folding sections,
// the stations column and the footer.
#include "ui/core/json.hpp"
#include "ui/prepress/editor.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/ink_recipe.hpp"
#include "ui/widgets/states.hpp"

namespace prepress {

namespace {

// Shared look of the text inputs and the select. Callers append width classes with a leading
// space, because plain concatenation would otherwise fuse two class names into one.
constexpr const char* kInput =
    "px-3 py-2 rounded-lg border border-slate-300 bg-white text-sm dark:bg-slate-800 "
    "dark:border-slate-600 dark:text-slate-100 focus:outline-none focus:ring-2 "
    "focus:ring-blue-500";
// The disabled: variants are part of the string, so a button using it is dimmed as soon as it is
// marked disabled, with no second set of classes.
constexpr const char* kSmallButton =
    "px-3 py-2 rounded-lg border border-slate-200 bg-white text-slate-700 text-sm "
    "hover:bg-slate-100 disabled:opacity-50 disabled:cursor-not-allowed dark:bg-slate-800 "
    "dark:border-slate-700 dark:text-slate-200";

// Used by the buttons that wait for a server reply: upload, saving the addresses and the portal.
ui::Node spinner_icon() {
  return widgets::icon("spinner", "w-4 h-4 animate-spin");
}

}  // namespace

// Draws one folding section. The caller has already built the body by the time this runs, so a
// folded section costs the same work and its body is simply dropped. The index selects the flag in
// m_open and is captured for the click, so the drawn state and the toggled state belong together.
ui::Node PrepressEditor::section(int index, const char* title, ui::Node body) const {
  // m_open starts with all flags false, so the three sections are folded when the editor opens.
  bool open = m_open[static_cast<std::size_t>(index)];
  return ui::el("section")
      .cls("rounded-xl border border-slate-200 dark:border-slate-700")
      .child(ui::el("button")
                 .attr("type", "button")
                 .attr("aria-expanded", open ? "true" : "false")
                 .cls("w-full flex items-center justify-between px-4 py-3 text-left font-semibold "
                      "text-slate-800 dark:text-slate-100 hover:bg-slate-50 "
                      "dark:hover:bg-slate-800/60")
                 .on_click(m_self.bind([index](PrepressEditor& e) { e.toggle(index); }))
                 .child(ui::el("span").text(title))
                 .child(ui::el("span").attr("aria-hidden", "true").text(open ? "—" : "+")))
      .child(open ? ui::el("div").cls("px-4 pb-4").child(std::move(body)) : ui::none());
}

// The preview has three states: loading, no mockup, and mockup present. Only the last one can be
// clicked or reached with the keyboard, since there is nothing to open in the other two.
ui::Node PrepressEditor::mockup_view() const {
  // Starts as a plain labelled group; the button role, tab stop and handlers are added further
  // down, only when there is a mockup.
  ui::Node area = ui::el("div")
                      .cls(
                          "relative group flex flex-col items-center justify-center gap-2 h-56 "
                          "rounded-xl border-2 border-dashed border-slate-300 bg-slate-50 "
                          "dark:bg-slate-900 dark:border-slate-600 overflow-hidden")
                      .attr("role", "group")
                      .attr("aria-label", "Прев'ю макету");
  // Tested before the text itself, so the message that there is no mockup does not appear while
  // the answer is still unknown. Both a reply, good or bad, and a file choice clear the flag.
  if (m_mockup_loading) {
    area.child(ui::el("span").cls("text-sm text-slate-500").text("Завантаження макету..."));
  } else if (m_mockup.empty()) {
    area.child(ui::el("span").cls("text-sm text-slate-500").text("Немає прев'ю макету"));
  } else {
    // A button, so the full size opens from the keyboard too.
    area.attr("role", "button")
        .attr("tabindex", "0")
        .cls("cursor-pointer focus:outline-none focus-visible:ring-2 focus-visible:ring-blue-500")
        .on_click(m_self.bind([](PrepressEditor& e) { e.open_full_size(e.m_mockup); }))
        .on_keydown(m_self.bind([](PrepressEditor& e, const ui::Event& k) {
          // A div does not turn key presses into clicks as a real button does, so Enter and space
          // are handled by hand. Other keys, Tab among them, keep their normal effect.
          if (k.key != "Enter" && k.key != " ") return;
          // Without this, space would also scroll the page or the dialog behind the preview.
          k.prevent_default();
          // The text is read from the editor when the key is pressed, not captured when the screen
          // was drawn, so a mockup replaced in between is the one that opens.
          e.open_full_size(e.m_mockup);
        }));
    // A PDF cannot be relied on to show in an img element, so it gets a card with an icon and
    // text. The click handler set above works for both kinds.
    if (is_pdf_mockup(m_mockup)) {
      area.child(ui::el("span").cls("text-4xl").attr("aria-hidden", "true").text("📄"))
          .child(ui::el("span")
                     .cls("font-bold text-slate-800 dark:text-slate-100")
                     .text("PDF МАКЕТ ЗАВАНТАЖЕНО"))
          .child(ui::el("span").cls("text-xs text-slate-500").text("Клацніть для перегляду"));
    } else {
      // The data prefix is added here, so m_mockup has to be base64 text without one.
      area.child(ui::el("img")
                     .attr("src", "data:image/png;base64," + m_mockup)
                     .attr("alt", "Макет")
                     .cls("max-h-full max-w-full object-contain"))
          .child(ui::el("span")
                     .cls("absolute inset-x-0 bottom-0 py-2 text-center text-sm text-white "
                          "bg-black/60 opacity-0 group-hover:opacity-100")
                     .text("🔍 Відкрити у повний розмір"));
    }
  }
  // The file button is a sibling of the preview, not its child; inside it, a click would bubble up
  // and open the full size as well. It is offered in all three states, so a file can be chosen
  // while the stored mockup is still loading.
  return ui::el("div")
      .cls("flex flex-col gap-3")
      .child(std::move(area))
      .child(ui::el("button")
                 .attr("type", "button")
                 .cls(kSmallButton)
                 .on_click(m_self.bind([](PrepressEditor& e) { e.choose_mockup(); }))
                 .text("Обрати файл..."));
}

// The die text is shown as it stands, including the value that means no die was found. The button
// stays enabled in that case too, because open_die_drawing answers with an explanation.
ui::Node PrepressEditor::die_view() const {
  return ui::el("div")
      .cls("flex flex-wrap items-center justify-between gap-3")
      .child(
          ui::el("span").cls("font-semibold text-slate-800 dark:text-slate-100").text("🔪 " + m_die))
      .child(ui::el("button")
                 .attr("type", "button")
                 .cls(kSmallButton)
                 .on_click(m_self.bind([](PrepressEditor& e) { e.open_die_drawing(); }))
                 .text("Переглянути креслення 👁️"));
}

// Builds one row per entry of kAddressFields: a text input, an upload button and a button that
// opens the address. Index i links a row to its table entry, its text in m_addresses and its
// upload, so all three must keep the same order.
ui::Node PrepressEditor::addresses_view() const {
  ui::Node list = ui::el("div").cls("flex flex-col gap-3");
  for (std::size_t i = 0; i < kAddressFields.size(); ++i) {
    const AddressField& f = kAddressFields[i];
    // Joins the label to its input, giving prepress-address-0 to prepress-address-4. The ids have
    // to be unique on the page for the label to focus the right field.
    std::string id = std::string("prepress-address-") + std::to_string(i);
    // An empty optional is unequal to every index, 0 included, so no row looks busy when nothing
    // is uploading. With m_uploading at 2, only the third row shows the spinner, while the upload
    // buttons of all five rows are disabled.
    bool busy = m_uploading == i;
    // i is captured by value because the click comes long after this loop has ended. The same
    // holds for the other handlers in the row.
    ui::Node upload = ui::el("button")
                          .attr("type", "button")
                          .title(std::string("Завантажити файл: ") + f.upload_name)
                          .cls(kSmallButton)
                          .disabled(m_uploading.has_value())
                          .on_click(m_self.bind([i](PrepressEditor& e) { e.upload(i); }));
    if (busy)
      upload.child(spinner_icon());
    else
      upload.text("...");
    list.child(ui::el("div")
                   .cls("flex flex-col gap-1")
                   .child(ui::el("label")
                              .attr("for", id)
                              .cls("text-sm font-medium text-slate-700 dark:text-slate-300")
                              .text(f.label))
                   .child(ui::el("div")
                              .cls("flex gap-2")
                              .child(ui::el("input")
                                         .id(id)
                                         .attr("type", "text")
                                         .attr("placeholder", "Адреса файлу або посилання...")
                                         .cls(std::string(kInput) + " flex-1 min-w-0")
                                         .value(m_addresses[i])
                                         .on_input(m_self.bind(
                                             [i](PrepressEditor& e, const ui::Event& ev) {
                                               // Stored exactly as typed; trimming waits until
                                               // addresses_body. Trimming here would remove a space
                                               // while the user is still typing. No index check is
                                               // needed, since the array has a fixed size.
                                               e.m_addresses[i] = ev.value;
                                               e.invalidate();
                                             })))
                              .child(std::move(upload))
                              .child(ui::el("button")
                                         .attr("type", "button")
                                         .title(std::string("Відкрити: ") + f.upload_name)
                                         .cls(kSmallButton)
                                         .disabled(m_addresses[i].empty())
                                         .on_click(m_self.bind([i](PrepressEditor& e) {
                                           // A copy, so completing the address does not change
                                           // what the field shows or what gets saved.
                                           // "/files/a.pdf" starts with a slash and is passed
                                           // through server.url; any other text is opened as
                                           // typed.
                                           std::string address = e.m_addresses[i];
                                           // Our own stored files are addressed by path.
                                           if (address.rfind("/", 0) == 0)
                                             address = e.m_ctx.server.url(address);
                                           e.m_ctx.ports.platform.open_url(address);
                                         }))
                                         .text("👁️"))));
  }
  // Has its own flag, apart from the full save, so it is disabled only while its own request is
  // running.
  ui::Node save = ui::el("button")
                      .attr("type", "button")
                      .cls(
                          "flex items-center justify-center gap-2 px-4 py-2 rounded-lg bg-blue-600 "
                          "text-white text-sm font-semibold hover:bg-blue-700 disabled:opacity-50")
                      .disabled(m_saving_addresses)
                      .on_click(m_self.bind([](PrepressEditor& e) { e.save_addresses(); }));
  // The icon gives way to the spinner, but the text stays, so the button keeps its name during the
  // request.
  save.child(m_saving_addresses ? spinner_icon()
                                : ui::el("span").attr("aria-hidden", "true").text("💾"))
      .child(ui::el("span").text("Зберегти тільки адреси файлів"));
  list.child(std::move(save));
  return list;
}

// Draws one print station; i must be a valid index at this moment. The input handlers run later,
// when the station may already have been removed, so they compare i with the current size before
// writing.
ui::Node PrepressEditor::station_row(std::size_t i) const {
  const Station& s = m_stations[i];
  // Shown numbers start at 1, so index 0 is section 1. The same number serves as the row's key and
  // in the labels.
  std::string n = std::to_string(i + 1);
  ui::Node anilox = ui::el("select")
                        .attr("aria-label", "Анілокс секції " + n)
                        .cls(std::string(kInput) + " w-40")
                        .on_change(m_self.bind([i](PrepressEditor& e, const ui::Event& ev) {
                          // Option values are text, so the id is parsed back into a number. Text
                          // that is not a number gives 0, the same value as the option for no
                          // choice.
                          if (i < e.m_stations.size())
                            e.m_stations[i].anilox =
                                static_cast<std::int64_t>(ui::parse_number(ev.value).value_or(0));
                          e.invalidate();
                        }));
  // Always present, so a station can be set back to no anilox, and the select has an entry even
  // before the list has arrived.
  anilox.child(ui::el("option").attr("value", "0").selected(s.anilox == 0).text("--- Оберіть ---"));
  // If the station's id is not in the list, for example because the list is still loading, no
  // option is marked as selected. The stored id is untouched, since only a change event writes to
  // it, and the right option is marked once the list arrives.
  for (const Json& a : m_aniloxes) {
    // Entries that are not objects have no fields to read and are left out.
    if (!a.is_object()) continue;
    // The id is both the option's value and what the station stores. The visible text is built
    // from two other fields: lineature 120 and volume 6.5 read as "120 / 6.5".
    std::int64_t id = ui::jint(a, "id");
    anilox.child(ui::el("option")
                     .attr("value", std::to_string(id))
                     .selected(s.anilox == id)
                     .text(ui::js_number_text(ui::jnum(a, "lineature")) + " / " +
                           ui::js_number_text(ui::jnum(a, "volume"))));
  }
  // Wraps the input in its label, so a click on the text focuses the input without an id. The
  // inputs also carry an aria-label with the station number, since the short visible text is the
  // same in each row.
  auto field = [](std::string label, ui::Node input) {
    return ui::el("label")
        .cls("flex items-center gap-2 text-sm text-slate-600 dark:text-slate-300")
        .child(ui::el("span").cls("whitespace-nowrap").text(std::move(label)))
        .child(std::move(input));
  };
  // The key is the position, which suits a list that grows and shrinks only at its end: existing
  // rows keep their keys when a station is added or removed.
  return ui::el("div")
      .key(n)
      .cls("flex flex-wrap items-center gap-3 p-3 rounded-xl bg-slate-50 dark:bg-slate-800/60")
      .child(ui::el("span")
                 .cls("font-semibold text-slate-800 dark:text-slate-100 w-24")
                 .text("Секція " + n + ":"))
      .child(ui::el("input")
                 .attr("type", "text")
                 .attr("list", "prepress-inks")
                 .attr("aria-label", "Фарба секції " + n)
                 .attr("placeholder", "Фарба / Лак...")
                 .cls(std::string(kInput) + " flex-1 min-w-40")
                 .value(s.ink)
                 .on_input(m_self.bind([i](PrepressEditor& e, const ui::Event& ev) {
                   // The suggestions are only a help; any text is accepted. An ink from the mixer
                   // lands in the same member, so both ways of entry show up in this input.
                   if (i < e.m_stations.size()) e.m_stations[i].ink = ev.value;
                   e.invalidate();
                 })))
      .child(ui::el("button")
                 .attr("type", "button")
                 .title(widgets::ink_recipe() ? "Відкрити Pantone міксер"
                                              : widgets::kInkRecipeUnavailable)
                 .cls(kSmallButton)
                 .on_click(m_self.bind([i](PrepressEditor& e) { e.open_recipe(i); }))
                 .text("🎨"))
      .child(
          field("Монтаж:", ui::el("input")
                               .attr("type", "text")
                               .attr("placeholder", "Номер...")
                               .attr("aria-label", "Монтаж секції " + n)
                               .cls(std::string(kInput) + " w-28")
                               .value(s.mounting)
                               .on_input(m_self.bind([i](PrepressEditor& e, const ui::Event& ev) {
                                 // Changes this station alone. A later use of the common mounting
                                 // overwrites it.
                                 if (i < e.m_stations.size()) e.m_stations[i].mounting = ev.value;
                                 e.invalidate();
                               }))))
      .child(field("%:", ui::el("input")
                             .attr("type", "number")
                             .attr("min", "0")
                             .attr("max", "100")
                             .attr("aria-label", "Покриття секції " + n)
                             .cls(std::string(kInput) + " w-20")
                             .value(ui::js_number_text(s.coverage))
                             .on_input(m_self.bind([i](PrepressEditor& e, const ui::Event& ev) {
                               // Returns before parsing if the station is gone; there is nothing
                               // to redraw for it.
                               if (i >= e.m_stations.size()) return;
                               // An emptied input or text that is not a number counts as 0.
                               double v = ui::parse_number(ev.value).value_or(0);
                               // The min and max attributes do not stop a user from typing other
                               // numbers, so the range is enforced here: 150 becomes 100, -5
                               // becomes 0 and 35 stays 35. The stored coverage is therefore
                               // within 0 to 100 after any edit.
                               e.m_stations[i].coverage = v < 0 ? 0 : v > 100 ? 100 : v;
                               e.invalidate();
                             }))))
      .child(field("Анілокс:", std::move(anilox)));
}

// Builds the right-hand column: the common mounting, one row per station, the shared ink list and
// the buttons for adding and removing. Adding and removing act on the end of the list, so neither
// button needs to know a station.
ui::Node PrepressEditor::stations_view() const {
  ui::Node rows = ui::el("div").cls("flex flex-col gap-2");
  for (std::size_t i = 0; i < m_stations.size(); ++i) rows.child(station_row(i));
  // One datalist serves all rows. Its id must match the list attribute set in station_row, or the
  // inputs lose their suggestions.
  ui::Node inks = ui::el("datalist").id("prepress-inks");
  // The names are already sorted and free of repeats, because both places that add to
  // m_suggestions see to that.
  for (const auto& name : m_suggestions) inks.child(ui::el("option").attr("value", name));
  return ui::el("div")
      .cls("flex flex-col gap-3")
      .child(ui::el("h4")
                 .cls("font-semibold text-slate-800 dark:text-slate-100")
                 .text("2. Перевірте фарби та монтажі:"))
      .child(ui::el("div")
                 .cls("flex flex-wrap items-center gap-2")
                 .child(ui::el("label")
                            .attr("for", "prepress-mount-all")
                            .cls("text-sm")
                            .text("Один монтаж для всіх:"))
                 .child(ui::el("input")
                            .id("prepress-mount-all")
                            .attr("type", "text")
                            .cls(std::string(kInput) + " w-40")
                            .value(m_mount_all)
                            .on_input(m_self.bind([](PrepressEditor& e, const ui::Event& ev) {
                              // Only a draft: the stations are left alone until the apply button
                              // calls apply_mounting. Stations added afterwards do not receive it
                              // by themselves.
                              e.m_mount_all = ev.value;
                              e.invalidate();
                            })))
                 .child(ui::el("button")
                            .attr("type", "button")
                            .cls(kSmallButton)
                            .on_click(m_self.bind([](PrepressEditor& e) { e.apply_mounting(); }))
                            .text("Застосувати")))
      .child(std::move(rows))
      .child(std::move(inks))
      .child(ui::el("div")
                 .cls("flex gap-2")
                 .child(ui::el("button")
                            .attr("type", "button")
                            .cls(kSmallButton)
                            .on_click(m_self.bind([](PrepressEditor& e) { e.add_station(); }))
                            .text("Додати секцію"))
                 .child(ui::el("button")
                            .attr("type", "button")
                            .cls(kSmallButton)
                            .disabled(m_stations.empty())
                            .on_click(m_self.bind([](PrepressEditor& e) { e.remove_station(); }))
                            .text("Видалити")));
}

// Puts the whole screen together from the current members and changes none of them. Handlers reach
// the editor through m_self, and what they change becomes visible at the next drawing, which they
// request with invalidate.
ui::Node PrepressEditor::view() const {
  // Disabled while a token is being fetched, matching the check at the top of open_portal.
  ui::Node portal = ui::el("button")
                        .attr("type", "button")
                        .cls(std::string(kSmallButton) + " flex items-center gap-2")
                        .disabled(m_portal_waiting)
                        .on_click(m_self.bind([](PrepressEditor& e) { e.open_portal(); }));
  if (m_portal_waiting) portal.child(spinner_icon());
  portal.child(ui::el("span").text("🌐 Веб-портал"));

  // The numbers 0, 1 and 2 given to section are positions in m_open, so a further section needs a
  // larger array. Cancel and approve are both disabled while saving. The ink mixer, when open, is
  // drawn as the last child of the body and so belongs to this dialog.
  ui::Node body =
      ui::el("div")
          .cls("flex flex-col gap-4 p-6")
          .child(ui::el("div")
                     .cls("flex flex-wrap items-center justify-between gap-3")
                     .child(ui::el("p")
                                .cls("text-sm text-slate-500")
                                .text("Замовлення №" + orders::order_number(m_order) +
                                      " | Клієнт: " + orders::client_name(m_order)))
                     .child(std::move(portal)))
          .child(ui::el("div")
                     .cls("grid grid-cols-1 lg:grid-cols-2 gap-6")
                     .child(ui::el("div")
                                .cls("flex flex-col gap-3")
                                .child(section(0, "1. Прев'ю макету (JPG / PNG):", mockup_view()))
                                .child(section(1, "Штанець (Креслення в базі):", die_view()))
                                .child(section(2, "Адреси файлів замовлення:", addresses_view())))
                     .child(stations_view()))
          .child(
              ui::el("div")
                  .cls(
                      "flex justify-end gap-3 pt-4 border-t border-slate-200 dark:border-slate-700")
                  .child(
                      ui::el("button")
                          .attr("type", "button")
                          .cls(
                              "px-4 py-2 rounded-lg bg-slate-200 text-slate-800 hover:bg-slate-300 "
                              "dark:bg-slate-700 dark:text-slate-100")
                          .disabled(m_saving)
                          .on_click(m_self.bind([](PrepressEditor& e) { e.close(); }))
                          .text("Скасувати"))
                  .child(ui::el("button")
                             .attr("type", "button")
                             .cls("px-5 py-2 rounded-lg bg-green-700 text-white font-semibold "
                                  "hover:bg-green-800 disabled:opacity-50")
                             .disabled(m_saving)
                             .on_click(m_self.bind([](PrepressEditor& e) { e.save(); }))
                             .text(m_saving ? "Збереження даних..."
                                            : "ЗАТВЕРДИТИ ТА ВІДПРАВИТИ НА ВИРОБНИЦТВО")))
          .child(m_recipe ? m_recipe->view() : ui::none());
  // The dialog's close action calls the same method as the cancel button, so both report closing
  // without a save, and both are ignored while a save is running.
  return widgets::dialog({.id = "prepress-editor",
                          .title = "Препрес: " + orders::order_name(m_order),
                          .body = std::move(body),
                          .error = "",
                          .close = m_self.bind([](PrepressEditor& e) { e.close(); }),
                          .width = "max-w-6xl"});
}

}  // namespace prepress
