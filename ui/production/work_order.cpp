// The work order's editable parts: the mockup and file links, the print
// stations with their save, the plate envelope, and the leftover label sheet.
#include <algorithm>

#include "common/text.hpp"
#include "ui/core/encoding.hpp"
#include "ui/core/format.hpp"
#include "ui/core/json.hpp"
#include "ui/production/line.hpp"
#include "ui/production/line_parts.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/ink_recipe.hpp"

namespace production {

namespace {

using parts::section;

constexpr const char* kOrders = "/api/CalculatedOrders";
// Ties the ink fields to their suggestion list: each field's list attribute must equal the id of
// the datalist drawn after the rows.
constexpr const char* kInkList = "production-ink-names";
// The mockup's object URL outlives the new window's first paint.
constexpr int kMockupUrlLifetimeMs = 10'000;

// Order 42 with the action "colors" gives /api/CalculatedOrders/42/colors. The action is added as
// it stands, without encoding.
std::string job_path(const Json& job, std::string_view action) {
  return std::string(kOrders) + "/" + std::to_string(orders::id(job)) + "/" + std::string(action);
}

// The envelope and mounting numbers as the shop floor reads them: a
// lower-case key that is present wins even when empty or null.
std::string lower_key_first(const Json& job, const char* lower, const char* upper) {
  // With a null "clicheEnvelope" and "K-7" under "ClicheEnvelope" the result is empty, not "K-7".
  // A number under the lower-case key also reads as empty, since only strings are taken.
  if (auto it = job.find(lower); it != job.end())
    return it->is_string() ? it->get<std::string>() : "";
  return ui::jtext(job, upper);
}

ui::Node input(std::string value) {
  return ui::el("input").attr("type", "text").cls(widgets::kInputClasses).value(std::move(value));
}

}  // namespace

namespace parts {

ui::Node section(std::string title, ui::Node body) {
  return ui::el("section")
      .cls(
          "rounded-xl border border-slate-200 bg-white p-4 dark:bg-slate-800 dark:border-slate-700")
      .child(ui::el("h4")
                 .cls("font-bold mb-3 text-slate-800 dark:text-slate-100")
                 .text(std::move(title)))
      .child(std::move(body));
}

}  // namespace parts

// A size of 120 becomes size=120x120, so the image is square. The base must come without a
// trailing slash, because the path starts with one.
std::string qr_image_url(std::string_view base, std::string_view barcode, int size) {
  std::string s = std::to_string(size);
  // The barcode is encoded: a code is data, and a "&" or "#" in it must not
  // end the query.
  return std::string(base) + "/v1/create-qr-code/?size=" + s + "x" + s +
         "&data=" + frame::encode(barcode) + "&format=jpeg&bgcolor=ffffff";
}

// Refills the editable copies from the selected job. Station and envelope edits that have not been
// stored in the job are replaced, so call it when the job's own values should win.
void Line::reread_job() {
  const Json* job = selected();
  m_stations = job ? orders::stations(*job) : std::vector<orders::PrintStation>{};
  m_envelope = job ? lower_key_first(*job, "clicheEnvelope", "ClicheEnvelope") : std::string();
  std::optional<std::int64_t> id;
  if (job) id = orders::id(*job);
  // Reading the same job again keeps the mockup already held, while moving from job 42 to 43
  // starts one request. Having no job is an empty optional, so dropping the selection also counts
  // as a change and resets the mockup.
  if (id != m_mockup_of) {
    m_mockup_of = id;
    load_mockup();
  }
}

// Starts two independent requests, so either list may arrive first or alone. A failed or non-array
// reply leaves the list held so far untouched.
void Line::load_print_references() {
  m_ctx.server.get("/api/Aniloxes", m_life.bind([this](const frame::Result& r) {
    if (!r.ok() || !r.json().is_array()) return;
    m_aniloxes.clear();
    for (const Json& a : r.json()) {
      if (!a.is_object()) continue;
      m_aniloxes.emplace_back(ui::jint(a, "id"), ui::js_number_text(ui::jnum(a, "lineature")) +
                                                     " / " +
                                                     ui::js_number_text(ui::jnum(a, "volume")));
    }
    invalidate();
  }));
  m_ctx.server.get("/api/Materials", m_life.bind([this](const frame::Result& r) {
    if (!r.ok() || !r.json().is_array()) return;
    std::vector<std::string> names;
    for (const Json& m : r.json()) {
      if (!m.is_object()) continue;
      // This is a substring test on the lower-cased category, so both "фарба" and "фарби" pass.
      // Materials of other categories are left out of the ink suggestions.
      if (common::lower(ui::jtext(m, "category")).find("фарб") == std::string::npos) continue;
      std::string name = ui::jtext(m, "name");
      if (!name.empty()) names.push_back(std::move(name));
    }
    // Sorting comes first because unique() only removes neighbours that are equal. The order also
    // has to hold later, since open_ink_recipe() does a binary search in this list.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    m_ink_names = std::move(names);
    invalidate();
  }));
}

void Line::load_mockup() {
  // The number goes up before the check for a missing job, so clearing the selection also makes a
  // reply still under way out of date.
  unsigned seq = ++m_mockup_seq;
  m_mockup_text.clear();
  if (!m_mockup_of) {
    m_mockup = Mockup::missing;
    return;
  }
  m_mockup = Mockup::loading;
  std::string path = std::string(kOrders) + "/" + std::to_string(*m_mockup_of) + "/mockup";
  m_ctx.server.get(path, m_life.bind([this, seq](const frame::Result& r) {
    // If job 42 is asked for as request 1 and job 43 as request 2, a late answer to 1 no longer
    // matches the counter and is dropped, so it cannot put the wrong mockup under 43.
    if (seq != m_mockup_seq) return;
    // A failed request and a reply without an image end the same way, as an empty text and the
    // "missing" state.
    std::string text = r.ok() ? ui::jtext(r.json(), "imageBase64") : "";
    m_mockup_text = text;
    m_mockup = text.empty() ? Mockup::missing : Mockup::shown;
    invalidate();
  }));
}

void Line::open_mockup() const {
  MockupDocument doc = mockup_document(m_mockup_text);
  // Decoding happens on the click rather than on arrival. If it fails, the reason goes to the log
  // and no window is opened.
  auto bytes = ui::base64_decode(doc.base64);
  if (!bytes) {
    m_ctx.ports.log.error("Макет замовлення не вдалося розкодувати");
    return;
  }
  m_ctx.ports.platform.open_bytes(*bytes, doc.pdf ? "application/pdf" : "image/png",
                                  kMockupUrlLifetimeMs);
}

void Line::save_stations() {
  const Json* job = selected();
  // A second click while a save is running is ignored, and an empty station list is not sent.
  if (!job || m_stations.empty() || m_saving_stations) return;
  Json rows = Json::array();
  for (const orders::PrintStation& s : m_stations) rows.push_back(orders::to_json(s));
  // The rows are serialized to text first and that text becomes a string value in the body, so
  // ColorsJson holds JSON inside a string, not a nested array.
  std::string text = ui::json_text(rows);
  // The id is kept for the reply because the selection may have moved on by then.
  std::int64_t id = orders::id(*job);
  m_saving_stations = true;
  invalidate();
  m_ctx.server.put(job_path(*job, "colors"), Json{{"ColorsJson", text}},
                   m_life.bind([this, id, text](const frame::Result& r) {
                     // The flag is dropped before the outcome is looked at, so the save button
                     // comes back after a failure too.
                     m_saving_stations = false;
                     if (r.ok()) {
                       // The job gets the text that was sent, not the current m_stations, which
                       // may have been edited while the save was running. It is found by id, and
                       // on failure the job keeps its old colors.
                       for (Json& j : m_jobs)
                         if (orders::id(j) == id) j["colorsJson"] = text;
                       m_ctx.ports.dialogs.alert("Зміни фарб та анілоксів успішно збережено!");
                     } else if (r.network_failed()) {
                       m_ctx.ports.dialogs.alert("Помилка підключення.");
                     } else {
                       m_ctx.ports.dialogs.alert("Не вдалося зберегти параметри фарб.");
                     }
                     invalidate();
                   }));
}

void Line::save_envelope() {
  const Json* job = selected();
  if (!job) return;
  std::int64_t id = orders::id(*job);
  std::string envelope = m_envelope;
  // Unlike the station save, the local job is changed before the request goes out. Writing the
  // lower-case key matters: lower_key_first() prefers it, so the next reread_job() shows this
  // value even if the job came with the upper-case key.
  for (Json& j : m_jobs)
    if (orders::id(j) == id) j["clicheEnvelope"] = envelope;
  // Both values travel in the query and the body stays empty. The mounting numbers are not edited
  // here; they are read from the job and sent along with the envelope.
  std::string path =
      job_path(*job, "prepress") +
      frame::query({{"envelope", envelope},
                    {"mounting", lower_key_first(*job, "mountingNumbers", "MountingNumbers")}});
  // The shop floor is not told about this save either way.
  m_ctx.server.send("PUT", path, "", {}, m_life.bind([](const frame::Result&) {}));
}

void Line::open_ink_recipe(std::size_t row) {
  // The recipe dialog is reached through a hook that may be absent or have no factory; either case
  // ends in a message instead of a dialog.
  const widgets::InkRecipeSeam* seam = widgets::ink_recipe();
  if (!seam || !seam->make) {
    m_ctx.ports.dialogs.alert(widgets::kInkRecipeUnavailable);
    return;
  }
  if (row >= m_stations.size()) return;
  // The job is remembered as it was when the dialog opened, so that the result can be matched
  // against the selection later.
  std::optional<std::int64_t> job = m_selected;
  m_recipe = seam->make(
      m_ctx, m_stations[row].ink_name,
      [this, row, job](std::string mixed) {
        m_recipe.reset();
        // The mixed name is used only if the same job is still selected, the row still exists and
        // the name is not empty. Otherwise a colour mixed for one order could land in another
        // order's station.
        if (job == m_selected && row < m_stations.size() && !mixed.empty()) {
          // This changes the editable copy alone; the server learns of it when save_stations()
          // runs.
          m_stations[row].ink_name = mixed;
          // Inserting at the lower bound keeps the list sorted and free of duplicates. With Black
          // and Red in it, Blue goes in before Red, while a second Black is found and not added.
          auto at = std::lower_bound(m_ink_names.begin(), m_ink_names.end(), mixed);
          if (at == m_ink_names.end() || *at != mixed) m_ink_names.insert(at, mixed);
        }
        invalidate();
      },
      [this] {
        m_recipe.reset();
        invalidate();
      });
  invalidate();
}

void Line::show_labels(std::vector<LeftoverLabel> labels) {
  m_labels = std::move(labels);
  invalidate();
}

// ---------------------------------------------------------------- views

ui::Node Line::mockup_section(const Json& job) const {
  ui::Node preview;
  if (m_mockup == Mockup::loading) {
    preview = ui::el("div").cls("text-sm text-slate-500 p-6").text("Макет завантажується...");
  } else if (m_mockup == Mockup::missing) {
    preview = ui::el("div").cls("text-sm text-slate-500 p-6").text("Макет відсутній");
  } else {
    MockupDocument doc = mockup_document(m_mockup_text);
    // rfind() with position 0 is a prefix test. The PDF card needs both the flag and the prefix;
    // otherwise the text goes into the data URL just as it was received.
    ui::Node inside = doc.pdf && m_mockup_text.rfind("PDF:", 0) == 0
                          ? ui::el("div")
                                .cls("flex flex-col items-center p-6")
                                .child(ui::el("span").cls("text-5xl").text("📄"))
                                .child(ui::el("span").cls("font-bold mt-2").text("PDF МАКЕТ"))
                          : ui::el("img")
                                .attr("src", "data:image/png;base64," + m_mockup_text)
                                .attr("alt", "Макет")
                                .cls("max-h-64 object-contain");
    preview = ui::el("button")
                  .attr("type", "button")
                  .attr("data-mockup", "")
                  .title("Переглянути у повний розмір 🔍")
                  .cls("rounded-lg border border-slate-200 bg-slate-50 dark:bg-slate-900")
                  .on_click(m_self.bind([](Line& l) { l.open_mockup(); }))
                  .child(std::move(inside));
  }
  struct Link {
    const char* name;
    const char* key;
  };
  // Each row pairs a button caption with the job field that holds its address, and the buttons
  // appear in this order.
  const Link links[] = {{"Етикетка", "fileAddressLabel"},
                        {"Штанц", "fileAddressDie"},
                        {"Трафарет", "fileAddressScreen"},
                        {"Конгрев", "fileAddressEmboss"}};
  ui::Node buttons = ui::el("div").cls("flex flex-wrap gap-2 mt-3");
  for (const Link& l : links) {
    std::string address = ui::jtext(job, l.key);
    // Another prefix test: http and https addresses get a button, while a missing field, an empty
    // one or a plain file path gets none.
    if (address.rfind("http", 0) != 0) continue;
    // The handler holds its own copy of the address, so it does not depend on the job object that
    // was drawn.
    buttons.child(ui::el("button")
                      .attr("type", "button")
                      .cls("px-3 py-1.5 rounded-lg bg-slate-100 text-sm font-semibold "
                           "hover:bg-slate-200 dark:bg-slate-700 dark:text-slate-100")
                      .on_click(m_self.bind(
                          [address](Line& line) { line.m_ctx.ports.platform.open_url(address); }))
                      .text(std::string("📂 ") + l.name + " (Відкрити) 👁️"));
  }
  return section("1. Візуальний макет",
                 ui::el("div").child(std::move(preview)).child(std::move(buttons)));
}

// Draws one editable row per station, with handlers that write straight into m_stations by row
// index. Each handler checks the index again, because reread_job() may have shortened the list
// since the row was drawn.
ui::Node Line::stations_section() const {
  ui::Node body = ui::el("div").cls("flex flex-col gap-3");
  if (m_stations.empty())
    body.child(ui::el("p").cls("text-sm text-slate-500").text("Фарби не задані для цього наряду."));
  // Id 0 stands for no anilox and comes first, so a station without one shows the dash.
  std::vector<std::pair<std::string, std::string>> anilox_options{{"0", "—"}};
  for (const auto& [id, text] : m_aniloxes) anilox_options.emplace_back(std::to_string(id), text);
  for (std::size_t i = 0; i < m_stations.size(); ++i) {
    const orders::PrintStation& s = m_stations[i];
    // The station number is for display and labels, while the handlers use the row index i. The
    // two can differ: station 3 may well be row 0.
    std::string n = std::to_string(s.station_number);
    body.child(
        ui::el("div")
            .key(std::to_string(i))
            .attr("data-station", n)
            .cls("grid grid-cols-1 md:grid-cols-[6rem_1fr_auto_10rem_12rem] gap-2 items-center")
            .child(ui::el("span").cls("font-bold text-sm").text("Секція " + n + ":"))
            .child(input(s.ink_name)
                       .attr("list", kInkList)
                       .attr("placeholder", "Назва фарби...")
                       .attr("aria-label", "Фарба секції " + n)
                       .on_input(m_self.bind([i](Line& l, const ui::Event& e) {
                         // Typing updates the row without asking for a redraw, in contrast to the
                         // anilox choice below.
                         if (i < l.m_stations.size()) l.m_stations[i].ink_name = e.value;
                       })))
            .child(ui::el("button")
                       .attr("type", "button")
                       .title("Змішувач Pantone")
                       .cls("px-2 py-1 rounded-lg border border-slate-200 dark:border-slate-600")
                       .on_click(m_self.bind([i](Line& l) { l.open_ink_recipe(i); }))
                       .text("🎨"))
            .child(ui::el("label")
                       .cls("flex items-center gap-1 text-xs")
                       .child(ui::el("span").text("Протокол:"))
                       .child(input(s.protocol_number)
                                  .attr("placeholder", "№...")
                                  .on_input(m_self.bind([i](Line& l, const ui::Event& e) {
                                    if (i < l.m_stations.size())
                                      l.m_stations[i].protocol_number = e.value;
                                  }))))
            .child(ui::el("label")
                       .cls("flex items-center gap-1 text-xs")
                       .child(ui::el("span").text("Анілокс:"))
                       .child(widgets::select_control(
                           "station-anilox-" + std::to_string(i), anilox_options,
                           std::to_string(s.anilox_id),
                           m_self.bind([i](Line& l, const std::string& v) {
                             if (i >= l.m_stations.size()) return;
                             // The choice arrives as text, so "7" is stored as 7. Text that is not
                             // a number becomes 0, which is the dash.
                             l.m_stations[i].anilox_id =
                                 static_cast<std::int64_t>(ui::parse_number(v).value_or(0));
                             l.invalidate();
                           })))));
  }
  // One list serves all the rows. A datalist only suggests, so a name that is not in it can still
  // be typed.
  ui::Node list = ui::el("datalist").id(kInkList);
  for (const std::string& name : m_ink_names) list.child(ui::el("option").attr("value", name));
  body.child(std::move(list));
  // The button is disabled during a save and for an empty list, the same two cases that
  // save_stations() turns away.
  body.child(
      ui::el("div")
          .cls("flex justify-end")
          .child(ui::el("button")
                     .attr("type", "button")
                     .cls("px-4 py-2 rounded-lg bg-blue-600 text-white text-sm font-semibold "
                          "disabled:opacity-40")
                     .disabled(m_saving_stations || m_stations.empty())
                     .on_click(m_self.bind([](Line& l) { l.save_stations(); }))
                     .text(m_saving_stations ? "Збереження..." : "Зберегти зміни")));
  return section("4. Фарби, Анілокси, Протоколи", std::move(body));
}

// Typing changes m_envelope alone; the request goes out when the field loses focus, so a code is
// saved once rather than letter by letter.
ui::Node Line::envelope_field() const {
  return ui::el("label")
      .cls("flex flex-col gap-1 pt-2 text-sm")
      .child(ui::el("span").cls("text-slate-500").text("Конверт із формами:"))
      .child(input(m_envelope)
                 .attr("placeholder", "Введіть код конверта...")
                 .on_input(m_self.bind([](Line& l, const ui::Event& e) { l.m_envelope = e.value; }))
                 .on_blur(m_self.bind([](Line& l) { l.save_envelope(); })));
}

// Draws the same labels twice: as cards in a dialog that is hidden in print, and as pages that
// show in print alone. A field added to a label usually has to go into both.
ui::Node Line::labels_view() const {
  // Dereferencing tests the first character, so an empty base makes the images come from the
  // application's own server.
  std::string base = *kQrServiceBase ? std::string(kQrServiceBase) : m_ctx.server.origin();
  ui::LocalDateTime now = m_ctx.ports.clock.local_now();
  // The time is read once, so all labels of one sheet carry the same stamp. The date is formatted
  // separately, and substr(11) drops the first eleven characters of the date-time text; it throws
  // if that text is shorter.
  std::string printed_at =
      "Дата: " + ui::fmt_date_dmy(ui::date_of(now)) + ", " + ui::fmt_datetime(now).substr(11);
  ui::Node cards = ui::el("div").cls("grid grid-cols-1 sm:grid-cols-2 lg:grid-cols-3 gap-4");
  ui::Node pages = ui::el("div").attr("data-print-labels", "").cls("hidden print:block");
  for (std::size_t i = 0; i < m_labels.size(); ++i) {
    const LeftoverLabel& l = m_labels[i];
    // The key is the position, not the barcode, so two labels with the same code remain separate
    // cards.
    cards.child(ui::el("div")
                    .key(std::to_string(i))
                    .attr("data-label", l.barcode)
                    .cls("flex gap-3 items-center rounded-xl border border-slate-200 p-3 bg-white "
                         "dark:bg-slate-800 dark:border-slate-700")
                    .child(ui::el("img")
                               .attr("src", qr_image_url(base, l.barcode, 120))
                               .attr("alt", l.barcode)
                               .attr("width", "120")
                               .attr("height", "120"))
                    .child(ui::el("div")
                               .cls("flex flex-col text-sm")
                               .child(ui::el("span").cls("font-bold").text(l.name))
                               .child(ui::el("span").cls("font-mono").text(l.barcode))
                               .child(ui::el("span").cls("font-semibold").text(l.quantity_text))));
    // The printed page asks for a 200-pixel code where the card uses 120, so each label refers to
    // two different images.
    pages.child(
        ui::el("div")
            .key(std::to_string(i))
            .cls("tevaro-label-page flex flex-col justify-between bg-white text-black p-4")
            .child(ui::el("div")
                       .cls("flex flex-col items-center gap-1")
                       .child(ui::el("img")
                                  .attr("src", qr_image_url(base, l.barcode, 200))
                                  .attr("alt", l.barcode)
                                  .attr("width", "200")
                                  .attr("height", "200"))
                       .child(ui::el("div").cls("font-bold").text("РУЛОН " + l.barcode))
                       .child(ui::el("div").cls("text-sm text-center").text(l.name)))
            .child(ui::el("div")
                       .cls("flex flex-col items-center")
                       .child(ui::el("div").cls("text-xs").text(l.type_text))
                       .child(ui::el("div").cls("text-2xl font-black").text(l.quantity_text))
                       .child(ui::el("div").cls("text-xs").text(printed_at))));
  }
  return ui::el("div")
      .child(
          ui::el("div")
              .attr("role", "dialog")
              .attr("aria-modal", "true")
              .attr("aria-label", "Згенеровано етикетки залишків")
              .modal()
              .cls("fixed inset-0 z-50 flex flex-col gap-4 p-6 overflow-y-auto bg-slate-100 "
                   "dark:bg-slate-900 print:hidden")
              .child(ui::el("h2")
                         .cls("text-2xl font-bold dark:text-white")
                         .text("Згенеровано етикетки залишків"))
              .child(ui::el("p")
                         .cls("text-sm text-slate-600 dark:text-slate-300")
                         .text("Система виявила залишки у використаних рулонах WMS. Роздрукуйте "
                               "нові бирки та приклейте їх на рулони."))
              .child(std::move(cards))
              .child(
                  ui::el("div")
                      .cls("flex gap-3 justify-end")
                      .child(ui::el("button")
                                 .attr("type", "button")
                                 .cls("px-4 py-2 rounded-lg border border-slate-300 "
                                      "bg-white dark:bg-slate-800 dark:text-white")
                                 .on_click(m_self.bind([](Line& line) {
                                   // Closing discards the labels held here without telling the
                                   // server, so they are gone from this view until show_labels()
                                   // is called again.
                                   line.m_labels.clear();
                                   line.invalidate();
                                 }))
                                 .text("Закрити"))
                      .child(ui::el("button")
                                 .attr("type", "button")
                                 .cls("px-4 py-2 rounded-lg bg-blue-600 text-white font-semibold")
                                 .on_click(m_self.bind(
                                     [](Line& line) { line.m_ctx.ports.platform.print(); }))
                                 .text("Надрукувати етикетки"))))
      .child(std::move(pages));
}

}  // namespace production
