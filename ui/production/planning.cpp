/*
 * Turns what the planner does on the board into changes of the one card list and requests to the
 * server. A drop or a sort lets the pure rules rewrite m_cards at once and then sends the outcome,
 * so the screen runs ahead of the server and is not rolled back when a request fails. Loading
 * replaces the whole list, and the columns of each stage are derived from it when drawn.
 */
#include "ui/production/planning.hpp"

#include "ui/core/text.hpp"

namespace production {

namespace {

constexpr const char* kOrders = "/api/CalculatedOrders";

// Takes whole numbers only: " 12 " gives 12, while "12.5" gives nullopt and the drop is ignored.
// The mouse and the keyboard both deliver the id as text.
std::optional<std::int64_t> dragged_id(const std::string& data) {
  auto n = ui::parse_number(ui::trim(data));
  if (!n || *n != static_cast<double>(static_cast<std::int64_t>(*n))) return std::nullopt;
  return static_cast<std::int64_t>(*n);
}

}  // namespace

std::unique_ptr<ui::Component> make_planning_workspace(frame::Context& ctx) {
  return std::make_unique<Planning>(ctx.ports, ctx.server);
}

// Loading starts in the body, when the members it uses (m_load_seq, m_life) have been initialised.
Planning::Planning(frame::WorkspacePorts ports, frame::Server& server)
    : m_ports(ports), m_server(server) {
  load();
}

Planning::~Planning() = default;

void Planning::load() {
  unsigned seq = ++m_load_seq;
  m_loading = true;
  invalidate();
  m_server.get(std::string(kOrders) + "/production/ready-for-plan",
               m_life.bind([this, seq](const frame::Result& r) {
                 // Only the latest load may answer. After two quick refreshes the first reply
                 // carries 1 while m_load_seq is 2, so it neither replaces the list nor stops the
                 // loading sign.
                 if (seq != m_load_seq) return;
                 m_loading = false;
                 // A failed load keeps the board as it was; nothing is reported.
                 if (r.ok() && r.json().is_array()) {
                   std::vector<Json> cards;
                   for (const Json& o : r.json())
                     if (o.is_object()) cards.push_back(o);
                   m_cards = std::move(cards);
                 }
                 invalidate();
               }));
}

// The hover mark names a card in the queue of the stage being left, so it goes with it.
void Planning::set_stage(Stage stage) {
  m_stage = stage;
  m_hover.reset();
  invalidate();
}

void Planning::drop_on_column(const std::string& data, Column column) {
  m_hover.reset();
  auto id = dragged_id(data);
  if (!id) return;
  // The qualified name is needed, as the member of the same name hides the rule. The rule edits
  // m_cards itself; nullopt means there is nothing to send.
  if (auto change = production::drop_on_column(m_cards, m_stage, *id, column)) send(*change);
  invalidate();
}

void Planning::drop_on_card(const std::string& data, std::int64_t target) {
  m_hover.reset();
  auto id = dragged_id(data);
  if (!id) return;
  if (auto change = production::drop_on_card(m_cards, m_stage, *id, target)) send(*change);
  invalidate();
}

// The status request completes (either way) before the queue is sent, so the
// server never sees a queue holding an order that is not yet planned.
void Planning::send(const PlanChange& change) {
  std::string queue_path =
      std::string(kOrders) + "/update-queue/" + std::string(common::stage_info(m_stage).name);
  Json ids = Json::array();
  for (std::int64_t id : change.queue) ids.push_back(id);
  // Path and ids are captured by value because this may run after send() has returned, once the
  // status request is answered.
  auto send_queue = [this, queue_path, ids]() {
    m_server.put(queue_path, ids, m_life.bind([](const frame::Result&) {}));
  };
  if (!change.status) {
    send_queue();
    return;
  }
  std::string path = std::string(kOrders) + "/" + std::to_string(change.order_id) + "/status" +
                     frame::query({{"status", *change.status}});
  m_server.send("PUT", path, "", {},
                m_life.bind([send_queue](const frame::Result&) { send_queue(); }));
}

void Planning::optimise() {
  auto order = optimise_print_queue(m_cards);
  if (!order) return;
  invalidate();
  Json ids = Json::array();
  for (std::int64_t id : *order) ids.push_back(id);
  // The stage is fixed to print, whatever m_stage holds, because the sort works on the print queue
  // alone.
  m_server.put(std::string(kOrders) + "/update-queue/print", ids,
               m_life.bind([this](const frame::Result&) {
                 m_ports.dialogs.alert(
                     "AI Оптимізацію завершено! Чергу друку переупорядковано для мінімізації "
                     "приладок.");
               }));
}

// The choice shows before the server has it, and the answer is ignored, so it stays on screen if
// the request fails.
void Planning::set_machine(std::int64_t id, const std::string& machine) {
  for (Json& c : m_cards)
    if (orders::id(c) == id) c["printMachine"] = machine;
  invalidate();
  m_server.send("PUT",
                std::string(kOrders) + "/" + std::to_string(id) + "/machine" +
                    frame::query({{"machine", machine}}),
                "", {}, m_life.bind([](const frame::Result&) {}));
}

// Keeps the id, not an index, so that a reload which reorders the list does not switch the dialog
// to another order.
void Planning::open_details(std::int64_t id) {
  m_details = id;
  invalidate();
}

void Planning::close_details() {
  m_details.reset();
  invalidate();
}

void Planning::open_password() {
  m_password_open = true;
  m_password.clear();
  invalidate();
}

void Planning::close_password() {
  m_password_open = false;
  m_password.clear();
  invalidate();
}

void Planning::save_password() {
  // One save at a time: a second call before the answer sends nothing.
  if (m_password_saving) return;
  m_password_saving = true;
  invalidate();
  Json body = {{"Value", std::string(ui::trim(m_password))}};
  m_server.put("/api/Settings/PrepressPortalPassword", body,
               m_life.bind([this](const frame::Result& r) {
                 m_password_saving = false;
                 // Only success closes the dialog; after a failure it stays open with the typed
                 // text, ready for another try.
                 if (r.ok()) {
                   m_ports.dialogs.alert("Пароль успішно збережено!");
                   close_password();
                 } else if (r.network_failed()) {
                   m_ports.dialogs.alert("Помилка підключення до сервера.");
                 } else {
                   m_ports.dialogs.alert("Помилка збереження пароля на сервері.");
                 }
                 invalidate();
               }));
}

}  // namespace production
