/*
 * Edits the prepress data of one order and takes it through saving to approval. The constructor
 * fills the addresses, stations and die number from the order, then fetches the mockup, aniloxes
 * and ink names; handlers change members and call invalidate so the screen is drawn again. Edits
 * stay in memory until a save. The full save is a chain in which each step starts the next from
 * its reply: stations, mockup, addresses, approval. The flags m_uploading, m_saving_addresses,
 * m_portal_waiting and m_saving keep an action from being started twice.
 */
#include "ui/prepress/editor.hpp"

#include <algorithm>

#include "ui/core/document_opener.hpp"
#include "ui/core/encoding.hpp"
#include "ui/core/json.hpp"
#include "ui/core/text.hpp"
#include "ui/widgets/ink_recipe.hpp"

namespace prepress {

namespace {

// order_path puts the order id and a tail behind this, so id 42 with "/mockup" gives
// "/api/CalculatedOrders/42/mockup".
constexpr const char* kOrders = "/api/CalculatedOrders/";
constexpr int kFullSizeLifetimeMs = 15000;
// The portal's base address; empty means the plant server, which serves it.
constexpr const char* kPortalBase = "";

// The portal secret as the user typed it, for this page load only.
std::string& portal_secret() {
  // A function-local static, so every editor opened during this page load shares one secret.
  // Callers get a reference, and open_portal writes through it.
  static std::string secret;
  return secret;
}

// A multipart/form-data body of text fields and one file. The boundary is
// changed until it occurs nowhere in the file.
struct Multipart {
  std::string content_type;
  std::string body;
};

// Escapes the three characters that would end the quoted filename or its header line early:
// a"b.pdf becomes a%22b.pdf. Other bytes, UTF-8 included, pass through unchanged.
std::string quoted_name(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '"')
      out += "%22";
    else if (c == '\r')
      out += "%0D";
    else if (c == '\n')
      out += "%0A";
    else
      out.push_back(c);
  }
  return out;
}

// Writes the text fields in the given order, then the file, then the closing delimiter. The seed
// only picks the first boundary to try, so it need not be unique.
Multipart multipart(const std::vector<std::pair<std::string, std::string>>& fields,
                    const ui::PickedFile& file, std::int64_t seed) {
  std::string_view bytes(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  std::string boundary;
  // The first try uses the seed itself. The arithmetic is unsigned, so overflow wraps instead of
  // being undefined, and the added 1 moves the sequence on even from 0.
  for (std::uint64_t n = static_cast<std::uint64_t>(seed);; n = n * 6364136223846793005ull + 1) {
    boundary = "----TevaroFormBoundary" + std::to_string(n);
    if (bytes.find(boundary) == std::string_view::npos) break;
  }
  Multipart m;
  m.content_type = "multipart/form-data; boundary=" + boundary;
  for (const auto& [name, value] : fields) {
    m.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
              "\"\r\n\r\n" + value + "\r\n";
  }
  // An empty line has to separate the part's headers from its content. A file without a media type
  // is sent as application/octet-stream.
  m.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
            quoted_name(file.name) + "\"\r\nContent-Type: " +
            (file.media_type.empty() ? std::string("application/octet-stream") : file.media_type) +
            "\r\n\r\n";
  // Appended through a view with a known length, so zero bytes inside the file do not cut it
  // short.
  m.body.append(bytes);
  // The two dashes after the boundary mark the end of the whole body; without them it would read
  // as the start of another part.
  m.body += "\r\n--" + boundary + "--\r\n";
  return m;
}

}  // namespace

void forget_portal_secret() {
  portal_secret().clear();
}

// m_id is read from m_order, not from the parameter, which has been moved from by then. This
// relies on m_order being declared before m_id in the class.
PrepressEditor::PrepressEditor(frame::Context& ctx, Json order,
                               std::function<void(bool saved)> closed)
    : m_ctx(ctx),
      m_order(std::move(order)),
      m_id(orders::id(m_order)),
      m_closed(std::move(closed)) {
  for (std::size_t i = 0; i < kAddressFields.size(); ++i) {
    std::string key = kAddressFields[i].key;
    // Turns "FileAddressDie" into "fileAddressDie". The cast to unsigned char matters because
    // tolower is undefined for negative char values.
    key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
    m_addresses[i] = ui::jtext(m_order, key);  // the lower-case key first, then PascalCase
  }
  m_stations = initial_stations(m_order);
  m_die = die_number(ui::jtext(m_order, "orderDetailsText"));
  load();
}

PrepressEditor::~PrepressEditor() = default;

// Nothing is put between id and tail, so the tail must bring its own slash. It may also carry a
// query, as in approve.
std::string PrepressEditor::order_path(const char* tail) const {
  return kOrders + std::to_string(m_id) + tail;
}

// Starts three independent requests whose replies may come in any order. Each callback fills its
// own members and redraws, so the editor is usable while some are still pending.
void PrepressEditor::load() {
  // Failures here are quiet: no mockup, empty selectors.
  m_ctx.server.get(order_path("/mockup"), m_life.bind([this](const frame::Result& r) {
    // Cleared on failure too, otherwise the preview would stay on its loading text.
    m_mockup_loading = false;
    if (r.ok() && r.json().is_object()) {
      std::string text = ui::jtext(r.json(), "imageBase64");
      if (text.empty()) text = ui::jtext(r.json(), "mockupBase64");
      // A mockup chosen while this was on its way is the newer one.
      if (m_mockup.empty()) m_mockup = text;
    }
    invalidate();
  }));
  m_ctx.server.get("/api/Aniloxes", m_life.bind([this](const frame::Result& r) {
    // station_row loops over this as a list of options, so a reply of another shape is ignored and
    // the empty array stays.
    if (r.ok() && r.json().is_array()) m_aniloxes = r.json();
    invalidate();
  }));
  m_ctx.server.get("/api/Materials", m_life.bind([this](const frame::Result& r) {
    if (!r.ok()) return;
    // The list may already hold a name added by the ink mixer while this request was pending, so
    // names are merged one by one instead of replacing the list. This also drops repeats within
    // the reply.
    for (auto& name : ink_suggestions(r.json()))
      if (std::find(m_suggestions.begin(), m_suggestions.end(), name) == m_suggestions.end())
        m_suggestions.push_back(std::move(name));
    std::sort(m_suggestions.begin(), m_suggestions.end());
    invalidate();
  }));
}

// The index must be 0, 1 or 2, the size of m_open; view passes these numbers to section.
void PrepressEditor::toggle(int section) {
  m_open[static_cast<std::size_t>(section)] = !m_open[static_cast<std::size_t>(section)];
  invalidate();
}

// The picked file becomes the same kind of text that load stores, so preview, full size and saving
// treat both alike. Nothing is sent to the server until save.
void PrepressEditor::choose_mockup() {
  m_ctx.ports.platform.pick_file(".jpg,.jpeg,.png,.pdf", m_life.bind([this](ui::PickedFile file) {
    m_mockup = mockup_text(file);
    // The first load may still be running; clearing the flag here shows the chosen file at once.
    m_mockup_loading = false;
    invalidate();
  }));
}

// Serves both the mockup and the die drawing. Text that full_size cannot decode leads to a message
// and nothing is opened.
void PrepressEditor::open_full_size(const std::string& text) {
  auto decoded = full_size(text);
  if (!decoded) {
    m_ctx.ports.dialogs.alert("Помилка обробки файлу малюнка.");
    return;
  }
  m_ctx.ports.platform.open_bytes(decoded->bytes, decoded->media_type, kFullSizeLifetimeMs);
}

// Works in two requests: the list of working dies turns the die number into an id, and a second
// request by that id brings the drawing.
void PrepressEditor::open_die_drawing() {
  if (m_die == kDieNotFound) {
    m_ctx.ports.dialogs.alert("Штанцформа не вказана у деталях замовлення.");
    return;
  }
  // Shared by both requests. Only a network failure produces a message here; an error status ends
  // the lookup quietly.
  auto failed = [this](const frame::Result& r) {
    if (r.network_failed())
      m_ctx.ports.dialogs.alert("Помилка завантаження штанця: " + r.message());
  };
  m_ctx.server.get("/api/WorkingDies", m_life.bind([this, failed](const frame::Result& r) {
    if (!r.ok()) return failed(r);
    // The pointer is used only while this reply is being handled: the id is copied into the path,
    // and the inner callback does not capture the pointer.
    const Json* die = find_die(r.json(), m_die);
    if (!die) {
      m_ctx.ports.dialogs.alert("Штанц не знайдено у списку Робочих штанців за точною назвою.");
      return;
    }
    m_ctx.server.get("/api/WorkingDies/" + std::to_string(ui::jint(*die, "id")),
                     m_life.bind([this, failed](const frame::Result& one) {
                       if (!one.ok()) return failed(one);
                       std::string drawing = ui::jtext(one.json(), "imageBase64");
                       // "HAS_IMAGE" is handled like an empty text, so it is not passed on to be
                       // decoded as a drawing.
                       if (drawing.empty() || drawing == "HAS_IMAGE") {
                         m_ctx.ports.dialogs.alert("Для цього штанца не завантажено креслення.");
                         return;
                       }
                       open_full_size(drawing);
                     }));
  }));
}

// One upload runs at a time across all five fields, with m_uploading holding the index of the busy
// one. The returned address is only put into the field; linking it to the order takes
// save_addresses or save.
void PrepressEditor::upload(std::size_t field) {
  if (m_uploading || field >= kAddressFields.size()) return;
  m_ctx.ports.platform.pick_file("", m_life.bind([this, field](ui::PickedFile file) {
    // Checked again because m_uploading is not set while the picker is open, so another upload may
    // have begun meanwhile.
    if (m_uploading) return;
    m_uploading = field;
    invalidate();
    const AddressField& f = kAddressFields[field];
    auto form = multipart({{"clientName", upload_client_name(orders::client_name(m_order))},
                           {"orderNumber", upload_order_number(orders::order_number(m_order),
                                                               orders::order_name(m_order))},
                           {"fieldName", f.upload_name}},
                          file, m_ctx.ports.clock.now_ms());
    m_ctx.server.send("POST", "/api/Files/upload/prepress", std::move(form.body),
                      {{"Content-Type", form.content_type}},
                      m_life.bind([this, field](const frame::Result& r) {
                        m_uploading.reset();
                        const AddressField& f = kAddressFields[field];
                        // A successful reply without a url leaves this empty and is reported as an
                        // upload error below.
                        std::string url = r.ok() ? ui::jtext(r.json(), "url") : "";
                        if (r.network_failed()) {
                          m_ctx.ports.dialogs.alert("Помилка: " + r.message());
                        } else if (r.ok() && !url.empty()) {
                          m_addresses[field] = url;
                          m_ctx.ports.dialogs.alert(std::string("Файл для поля \"") +
                                                    f.upload_name + "\" успішно завантажено!");
                        } else {
                          // The server's own text is preferred; with an empty body and status 500
                          // the reason reads "статус 500".
                          std::string reason =
                              r.body().empty() ? "статус " + std::to_string(r.status()) : r.body();
                          m_ctx.ports.dialogs.alert("Помилка завантаження: " + reason);
                        }
                        invalidate();
                      }));
  }));
}

// Both ways of saving addresses use this. All five keys are sent, blank ones as empty strings, so
// a field the user has cleared is part of the request too.
Json PrepressEditor::addresses_body() const {
  Json body = Json::object();
  for (std::size_t i = 0; i < kAddressFields.size(); ++i)
    body[kAddressFields[i].key] = std::string(ui::trim(m_addresses[i]));
  return body;
}

// Stores the addresses alone: no approval follows and the editor stays open.
void PrepressEditor::save_addresses() {
  if (m_saving_addresses) return;
  m_saving_addresses = true;
  invalidate();
  m_ctx.server.put(order_path("/prepress-files"), addresses_body(),
                   m_life.bind([this](const frame::Result& r) {
                     m_saving_addresses = false;
                     if (r.ok())
                       m_ctx.ports.dialogs.alert("Адреси файлів успішно збережено в базі даних!");
                     else if (r.network_failed())
                       m_ctx.ports.dialogs.alert("Помилка: " + r.message());
                     else
                       m_ctx.ports.dialogs.alert("Не вдалося зберегти адреси файлів.");
                     invalidate();
                   }));
}

// Exchanges the secret for a token and opens the portal with it. The secret is asked for only when
// none is held from an earlier click.
void PrepressEditor::open_portal() {
  if (m_portal_waiting) return;
  std::string& secret = portal_secret();
  if (secret.empty()) {
    auto typed = m_ctx.ports.dialogs.prompt("Секрет веб-порталу препресу:", "");
    // A cancelled prompt and a blank answer both stop here, before the waiting flag is set.
    if (!typed || ui::trim(*typed).empty()) return;
    secret = std::string(ui::trim(*typed));
  }
  m_portal_waiting = true;
  invalidate();
  m_ctx.server.post(
      "/api/Files/generate-auth-token", Json{{"Secret", secret}},
      m_life.bind([this](const frame::Result& r) {
        m_portal_waiting = false;
        std::string token = r.ok() ? ui::jtext(r.json(), "token") : "";
        // A network failure says nothing about the secret, so it is kept and the next click does
        // not ask again.
        if (r.network_failed()) {
          m_ctx.ports.dialogs.alert("Помилка підключення: " + r.message());
        } else if (token.empty()) {
          forget_portal_secret();  // a wrong secret is asked for again
          m_ctx.ports.dialogs.alert("Не вдалося отримати токен авторизації для веб-порталу.");
        } else {
          std::string base = *kPortalBase ? std::string(kPortalBase) : m_ctx.server.origin();
          m_ctx.ports.platform.open_url(base + "/prepress/" + frame::query({{"token", token}}));
        }
        invalidate();
      }));
}

void PrepressEditor::add_station() {
  m_stations.push_back({});
  invalidate();
}

// Only the last station can go, so the remaining ones keep their indexes and displayed numbers.
void PrepressEditor::remove_station() {
  if (!m_stations.empty()) m_stations.pop_back();
  invalidate();
}

void PrepressEditor::apply_mounting() {
  std::string value(ui::trim(m_mount_all));
  // A blank value is ignored, so this cannot wipe the mountings already entered.
  if (value.empty()) return;
  for (auto& s : m_stations) s.mounting = value;
  invalidate();
}

// The mixer is an optional widget. Its callbacks come back through m_self, and the station index
// is remembered because the result arrives later.
void PrepressEditor::open_recipe(std::size_t station) {
  const auto* seam = widgets::ink_recipe();
  if (!seam) {
    m_ctx.ports.dialogs.alert(widgets::kInkRecipeUnavailable);
    return;
  }
  m_recipe_station = station;
  m_recipe = seam->make(
      m_ctx, "",
      [self = m_self](std::string mixed) {
        self.with([&](PrepressEditor& e) {
          // The station may have been removed while the mixer was open; the mixed ink is then
          // still added to the suggestions. Giving a result does not close the mixer, which has
          // its own callback for that.
          if (e.m_recipe_station < e.m_stations.size())
            e.m_stations[e.m_recipe_station].ink = mixed;
          if (std::find(e.m_suggestions.begin(), e.m_suggestions.end(), mixed) ==
              e.m_suggestions.end()) {
            e.m_suggestions.push_back(mixed);
            std::sort(e.m_suggestions.begin(), e.m_suggestions.end());
          }
          e.invalidate();
        });
      },
      [self = m_self] { self.with([](PrepressEditor& e) { e.close_recipe(); }); });
  invalidate();
}

void PrepressEditor::close_recipe() {
  m_recipe.reset();
  invalidate();
}

void PrepressEditor::close() {
  // Leaving is refused during the save chain, whose callbacks still have to report. The dialog's
  // own close action also ends up here.
  if (m_saving) return;
  if (m_closed) m_closed(false);
}

// ---------------------------------------------------------------- saving

void PrepressEditor::save() {
  // m_saving stays set across the whole chain and is cleared only by approve on success or by
  // save_failed.
  if (m_saving) return;
  if (m_mockup.empty() &&
      !m_ctx.ports.dialogs.confirm("Ви не завантажили макет! Продовжити затвердження без макету?"))
    return;
  m_saving = true;
  invalidate();
  save_stations();
}

// Any failing step ends here and the chain stops; what earlier steps stored stays stored. Clearing
// m_saving lets the user try again, and that run starts from the stations.
void PrepressEditor::save_failed(const frame::Result& r, const char* text) {
  m_saving = false;
  m_ctx.ports.dialogs.alert(r.network_failed() ? "Помилка: " + r.message() : std::string(text));
  invalidate();
}

void PrepressEditor::save_stations() {
  // With no stations the request is skipped and the chain goes on.
  if (m_stations.empty()) return save_mockup();
  // ColorsJson carries the stations as JSON text inside a string, not as a nested array.
  m_ctx.server.put(order_path("/colors"),
                   Json{{"ColorsJson", ui::json_text(stations_json(m_stations))}},
                   m_life.bind([this](const frame::Result& r) {
                     if (!r.ok()) return save_failed(r, "Помилка збереження секцій фарб.");
                     save_mockup();
                   }));
}

void PrepressEditor::save_mockup() {
  // A loaded mockup is not told apart from a newly chosen one, so an unchanged mockup is posted
  // again.
  if (m_mockup.empty()) return save_addresses_step();
  m_ctx.server.post(order_path("/mockup"), Json{{"ImageBase64", m_mockup}},
                    m_life.bind([this](const frame::Result& r) {
                      if (!r.ok()) return save_failed(r, "Помилка збереження файлу макету.");
                      save_addresses_step();
                    }));
}

// Sends the same request as save_addresses, but goes on to the approval instead of reporting
// success.
void PrepressEditor::save_addresses_step() {
  m_ctx.server.put(order_path("/prepress-files"), addresses_body(),
                   m_life.bind([this](const frame::Result& r) {
                     if (!r.ok()) return save_failed(r, "Помилка збереження адрес файлів.");
                     approve();
                   }));
}

// Runs last, so the order changes status only after the steps before it have succeeded.
void PrepressEditor::approve() {
  m_ctx.server.send("PUT", order_path("/approve-prepress?comment="), "", {},
                    m_life.bind([this](const frame::Result& r) {
                      if (!r.ok()) return save_failed(r, "Помилка переведення статусу препресу.");
                      // Cleared before the alert and the callback. m_closed comes last, and no
                      // member is touched after it, so the owner can drop the editor there.
                      m_saving = false;
                      m_ctx.ports.dialogs.alert("Дані препресу успішно збережено!");
                      if (m_closed) m_closed(true);
                    }));
}

}  // namespace prepress
