/*
 * Runs the procurement screen: it loads the requests, filters and selects among them, and sends
 * the user's actions to the server. Every action follows one path: a flag is set, the request goes
 * out, and the bound callback later clears the flag, shows a notice and, on success, reloads the
 * list. The screen is therefore updated from the server's data and not by editing requests
 * locally. The substitution dialog lives in m_substitution, which is empty while the dialog is
 * closed; its arithmetic comes from the allocation functions.
 */
#include "ui/procurement/workspace.hpp"

#include "ui/core/text.hpp"

namespace procurement {

namespace {

// Together with kReceived, the statuses that end a request for substitution. They are compared
// byte for byte, so they must equal the server's texts exactly.
constexpr const char* kSubstituted = "Виконано (Заміна)";
constexpr const char* kReceived = "Отримано";

std::string status_of(const Json& r) {
  std::string s = ui::jtext(r, "status");
  // A request without a status counts as new, so it can be substituted.
  return s.empty() ? "Нова" : s;
}

}  // namespace

std::unique_ptr<ui::Component> make_workspace(frame::Context& ctx) {
  return std::make_unique<Procurement>(ctx.ports, ctx.server);
}

bool can_substitute(const Json& request) {
  std::string s = status_of(request);
  return s != kSubstituted && s != kReceived;
}

// Substring search over the listed fields, with letter case ignored on both sides. A search that
// is empty or only blanks matches every request.
bool matches(const Json& r, const std::string& search) {
  std::string needle = ui::lower(ui::trim(search));
  if (needle.empty()) return true;
  for (const char* key :
       {"id", "materialName", "orderNumber", "clientName", "orderName", "status", "notes"})
    if (ui::lower(ui::jtext(r, key)).find(needle) != std::string::npos) return true;
  return false;
}

Procurement::Procurement(frame::WorkspacePorts ports, frame::Server& server)
    : m_ports(ports), m_server(server), m_notice(ports.timers) {
  reload();
}

Procurement::~Procurement() = default;

void Procurement::reload() {
  // Numbers the load so that only the latest one counts. If a second reload starts before the
  // first answer arrives, that answer carries 1 while m_seq is 2 and is dropped, and m_loading
  // stays set until the second answer.
  unsigned seq = ++m_seq;
  m_loading = true;
  invalidate();
  m_server.get("/api/Procurement", m_self.bind([seq](Procurement& p, const frame::Result& r) {
    if (seq != p.m_seq) return;
    p.m_loading = false;
    if (r.network_failed()) {
      // A failed load leaves m_requests as it was, so the earlier list stays on screen under the
      // error.
      p.m_notice.error("Помилка підключення: " + r.message());
    } else if (!r.ok() || !r.json().is_array()) {
      p.m_notice.error("Не вдалося завантажити заявки");
    } else {
      p.m_requests.clear();
      for (const Json& x : r.json())
        if (x.is_object()) p.m_requests.push_back(x);
      // A request that is gone leaves no selection behind.
      if (p.m_selected && !p.selected()) p.m_selected.reset();
    }
    // m_visible holds positions in m_requests, so it has to be rebuilt after the list is replaced.
    p.refilter();
    p.invalidate();
  }));
}

void Procurement::refilter() {
  m_visible.clear();
  for (std::size_t i = 0; i < m_requests.size(); ++i)
    if (matches(m_requests[i], m_search)) m_visible.push_back(i);
}

// Looks the request up by id on each call, which lets a selection survive a reload. The pointer
// leads into m_requests and must not be kept across one.
const Json* Procurement::selected() const {
  if (!m_selected) return nullptr;
  for (const Json& r : m_requests)
    if (ui::jint(r, "id") == *m_selected) return &r;
  return nullptr;
}

void Procurement::select(std::int64_t id) {
  // Selecting the selected request again clears the selection.
  if (m_selected == id)
    m_selected.reset();
  else
    m_selected = id;
  invalidate();
}

void Procurement::change_status(const std::string& status) {
  const Json* r = selected();
  if (!r || m_changing) return;
  // Blocks a second status change until the answer arrives; the callback clears it whatever the
  // outcome.
  m_changing = true;
  invalidate();
  // The status is encoded because it travels in the query string and may hold blanks, brackets and
  // Cyrillic letters.
  std::string path = "/api/Procurement/" + std::to_string(ui::jint(*r, "id")) +
                     "/status?status=" + frame::encode(status);
  m_server.send("PUT", path, "", {},
                m_self.bind([status](Procurement& p, const frame::Result& res) {
                  p.m_changing = false;
                  if (res.ok()) {
                    p.m_notice.success("Статус успішно змінено на \"" + status + "\"");
                    p.reload();
                  } else if (res.refused()) {
                    p.m_notice.error("Не вдалося оновити статус");
                  } else {
                    p.m_notice.error("Помилка: " + res.message());
                  }
                  p.invalidate();
                }));
}

void Procurement::cover_from_stock() {
  if (m_covering) return;
  m_covering = true;
  invalidate();
  m_server.send("POST", "/api/Procurement/auto-resolve", "", {},
                m_self.bind([](Procurement& p, const frame::Result& r) {
                  p.m_covering = false;
                  if (r.ok()) {
                    p.m_notice.success("Аналіз залишків завершено! Покрито заявок: " +
                                       ui::jtext(r.json(), "resolvedCount", "0"));
                    // The server decides which requests are covered, so the list has to be fetched
                    // again to show it.
                    p.reload();
                  } else if (r.refused()) {
                    p.m_notice.error("Не вдалося виконати автоматичне покриття");
                  } else {
                    p.m_notice.error("Помилка: " + r.message());
                  }
                  p.invalidate();
                }));
}

void Procurement::scan_for_shortages() {
  if (m_scanning) return;
  m_scanning = true;
  invalidate();
  m_server.send("POST", "/api/Procurement/predictive-scan", "", {},
                m_self.bind([](Procurement& p, const frame::Result& r) {
                  // Cleared before the result is examined, so a refusal or a lost connection also
                  // allows another scan.
                  p.m_scanning = false;
                  if (r.ok()) {
                    p.m_notice.success("Аналіз дефіциту завершено! Створено нових заявок: " +
                                       ui::jtext(r.json(), "createdRequests", "0"));
                    p.reload();
                  } else if (r.refused()) {
                    p.m_notice.error("Не вдалося виконати аналіз дефіциту");
                  } else {
                    p.m_notice.error("Помилка: " + r.message());
                  }
                  p.invalidate();
                }));
}

void Procurement::open_substitution() {
  const Json* r = selected();
  if (!r || !can_substitute(*r)) return;
  Substitution s;
  s.request_id = ui::jint(*r, "id");
  s.material_name = ui::jtext(*r, "materialName");
  // Replaces the whole dialog state, so typed texts and allocations of an earlier dialog do not
  // carry over.
  m_substitution = std::move(s);
  invalidate();
  // Copied out so the callback can tell which request it was asked for.
  auto id = m_substitution->request_id;
  m_server.get("/api/Procurement/substitutes/" + std::to_string(id),
               m_self.bind([id](Procurement& p, const frame::Result& r) {
                 // The dialog may have been closed, or opened for another request, while the
                 // answer was on its way; such an answer must not fill it.
                 if (!p.m_substitution || p.m_substitution->request_id != id) return;
                 if (r.network_failed()) {
                   p.m_notice.error("Помилка: " + r.message());
                   p.close_substitution();
                   return;
                 }
                 if (!r.ok()) {
                   p.m_notice.error("Не вдалося завантажити варіанти заміни");
                   p.close_substitution();
                   return;
                 }
                 p.m_substitution->loading = false;
                 // An answer that is no JSON object leaves the offer empty, and then
                 // type_allocation and send_substitution return at once.
                 p.m_substitution->offer = read_offer(r.json());
                 p.invalidate();
               }));
}

void Procurement::close_substitution() {
  m_substitution.reset();
  invalidate();
}

void Procurement::type_allocation(std::int64_t material_id, const std::string& text) {
  if (!m_substitution || !m_substitution->offer) return;
  auto& s = *m_substitution;
  // Stays 0 when no candidate has this id, so the clamp below brings the amount to 0 and nothing
  // is allocated.
  double available = 0;
  for (const Candidate& c : s.offer->candidates)
    if (c.material_id == material_id) available = c.available;
  // The text is kept as typed, apart from the number used. Typing "500" for a roll with 400 free
  // stores "500" here and 400 in the allocations.
  s.typed[material_id] = text;
  double v = ui::parse_number(text).value_or(0.0);
  v = std::clamp(v, 0.0, available);
  // Keeps the rule that allocations hold only values above 0; text that is no number counts as 0
  // and removes the entry.
  if (v > 0)
    s.allocations[material_id] = v;
  else
    s.allocations.erase(material_id);
  invalidate();
}

void Procurement::send_substitution() {
  if (!m_substitution || !m_substitution->offer || m_substitution->sending) return;
  auto& s = *m_substitution;
  double total = allocated_total(s.allocations);
  if (s.allocations.empty() || total <= 0) {
    m_notice.error("Будь ласка, виділіть хоча б якусь кількість метрів для заміни");
    return;
  }
  std::string question = booking_question(total, s.offer->meters);
  // Declining leaves the dialog and its allocations untouched, since nothing has been sent or
  // marked yet.
  if (!question.empty() && !m_ports.dialogs.confirm(question)) return;
  Json list = Json::array();
  for (const auto& [id, metres] : s.allocations)
    if (metres > 0) list.push_back({{"materialId", id}, {"allocatedMeters", metres}});
  Json body = {{"requestId", s.request_id}, {"substitutions", list}};
  s.sending = true;
  invalidate();
  m_server.post("/api/Procurement/substitute", body,
                m_self.bind([](Procurement& p, const frame::Result& r) {
                  // The dialog can be closed before the answer arrives, so it is checked again
                  // here.
                  if (p.m_substitution) p.m_substitution->sending = false;
                  if (r.ok()) {
                    p.m_notice.success("Заміну успішно проведено!");
                    // Closes the dialog and drops the selection before the reload. On an error
                    // both stay, so the user can adjust the metres and send again.
                    p.m_substitution.reset();
                    p.m_selected.reset();
                    p.reload();
                  } else if (r.refused()) {
                    // Shows the server's own text, which can say why this substitution was turned
                    // down.
                    p.m_notice.error("Помилка заміни: " + r.body());
                  } else {
                    p.m_notice.error("Помилка: " + r.message());
                  }
                  p.invalidate();
                }));
}

}  // namespace procurement
