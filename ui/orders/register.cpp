/*
 * Loads the order list from the server, keeps one row per order, filters and searches the rows,
 * and runs the actions that change an order. A load goes through take, which builds the rows, then
 * reindex and refilter; m_index and m_visible both refer to positions in m_rows, so a change to
 * m_rows must be followed by reindex. Answers arrive in callbacks bound to m_life, and those for
 * the list and the mockup also carry a sequence number, so a late one is dropped. Status and
 * approval changes share run_action, which lets one out at a time and reloads the list on success.
 */
#include "ui/orders/register.hpp"

#include <algorithm>

#include "ui/core/text.hpp"
#include "ui/orders/record.hpp"

namespace orders {

namespace {

constexpr const char* kOrders = "/api/CalculatedOrders";

// For example, id 7 with "/status" gives "/api/CalculatedOrders/7/status".
std::string order_path(std::int64_t id, std::string_view tail = "") {
  return std::string(kOrders) + "/" + std::to_string(id) + std::string(tail);
}

}  // namespace

std::unique_ptr<ui::Component> make_register_workspace(frame::Context& ctx) {
  return std::make_unique<Register>(ctx.ports, ctx.server);
}

Register::Register(frame::WorkspacePorts ports, frame::Server& server)
    : m_ports(ports), m_server(server) {
  load();
}

Register::~Register() = default;

// ---------------------------------------------------------------- list

void Register::load() {
  // The callback keeps its own number. With loads 1 and 2 both out, the answer to 1 is ignored
  // even if it comes last, and m_loading stays set until 2 is answered.
  unsigned seq = ++m_load_seq;
  m_loading = true;
  m_error.clear();
  invalidate();
  m_server.get(kOrders, m_life.bind([this, seq](const frame::Result& r) {
    if (seq != m_load_seq) return;
    m_loading = false;
    // A failed load only sets the error text; the rows of the last good load stay in place.
    if (r.network_failed()) {
      m_error = "Не вдалося завантажити замовлення: " + r.message();
    } else if (!r.ok()) {
      m_error =
          "Не вдалося завантажити замовлення: Помилка API: статус " + std::to_string(r.status());
    } else if (auto list = read_order_list(r.body(), &is_list_key); !list) {
      m_error = std::string("Не вдалося завантажити замовлення: ") + frame::kMalformedAnswer;
    } else {
      take(std::move(*list), r.body());
    }
    invalidate();
  }));
}

void Register::take(std::vector<ListedOrder> list, std::string text) {
  std::vector<Row> rows;
  rows.reserve(list.size());
  for (ListedOrder& o : list) {
    // Entries that are not objects are skipped, so a row's position can differ from its position
    // in the answer.
    if (!o.keys.is_object()) continue;
    Row row;
    // The id and status are read before the keys are moved into the row, since o.keys no longer
    // holds them afterwards.
    row.id = orders::id(o.keys);
    row.status = status_or_new(o.keys);
    row.order = std::move(o.keys);
    row.place.begin = o.begin;
    row.place.size = o.size;
    rows.push_back(std::move(row));
  }
  // Rows and text are replaced together, because each row's place refers to this text. The dialog
  // is refreshed only after that. If its order is gone from the new list, it keeps the copy it
  // has.
  m_rows = std::move(rows);
  m_list_text = std::move(text);
  reindex();
  // The open dialog follows the server's copy of its order.
  if (m_open) {
    std::int64_t open_id = orders::id(*m_open);
    for (const Row& row : m_rows)
      if (row.id == open_id) m_open = whole_order(row);
  }
}

Json Register::whole_order(const Row& row) const {
  // If the text at that place does not give an object, the row's own keys serve, and the dialog
  // opens without the order card.
  Json whole = read_listed_order(m_list_text, row.place);
  return whole.is_object() ? whole : row.order;
}

void Register::reindex() {
  // Entry i of the index belongs to m_rows[i], so the index is rebuilt from empty, never appended
  // to.
  m_index = SearchIndex(SearchIndex::Fields::register_list);
  m_index.reserve(m_rows.size());
  for (const Row& row : m_rows) m_index.add(row.order);
  refilter();
}

void Register::set_filter(std::string filter) {
  m_filter = std::move(filter);
  restart_list();
  refilter();
  invalidate();
}

void Register::set_search(std::string text) {
  std::string lower = ui::lower(text);
  // A needle that holds the last one (a letter typed) keeps a part of the
  // rows shown now: only those are searched again.
  bool narrower = ui::contains(lower, m_search_lower);
  m_search = std::move(text);
  m_search_lower = std::move(lower);
  restart_list();
  if (narrower)
    std::erase_if(m_visible, [&](std::size_t i) { return !m_index.matches(i, m_search_lower); });
  else
    refilter();
  invalidate();
}

void Register::restart_list() {
  // Tested before the scroll position is cleared; a list already at the top keeps its generation.
  if (m_scroll_top > 0) ++m_list_generation;
  m_scroll_top = 0;
  m_viewport.reset();
}

void Register::refilter() {
  m_visible.clear();
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    if (filter_keeps(m_filter, m_rows[i].status) && m_index.matches(i, m_search_lower))
      m_visible.push_back(i);
  }
}

// ---------------------------------------------------------------- details

void Register::open_details(std::size_t row) {
  // The argument is a position in m_rows, not in m_visible. One that no longer exists is ignored.
  if (row >= m_rows.size()) return;
  m_open = whole_order(m_rows[row]);
  load_mockup(m_rows[row].id);
  invalidate();
}

void Register::close_details() {
  m_open.reset();
  m_mockup.reset();
  m_mockup_loading = false;
  // Moving the number on makes a mockup answer still under way arrive as outdated, so it cannot
  // fill a dialog opened later.
  ++m_mockup_seq;
  invalidate();
}

void Register::load_mockup(std::int64_t id) {
  unsigned seq = ++m_mockup_seq;
  m_mockup.reset();
  m_mockup_loading = true;
  m_server.get(order_path(id, "/mockup"), m_life.bind([this, seq, id](const frame::Result& r) {
    if (seq != m_mockup_seq) return;
    m_mockup_loading = false;
    // A refusal by the server leaves m_mockup empty without a log entry; only a network failure is
    // logged.
    if (r.ok()) {
      m_mockup = mockup_source(r.json());
    } else if (r.network_failed()) {
      m_ports.log.error("Макет замовлення " + std::to_string(id) + ": " + r.message());
    }
    invalidate();
  }));
}

// ---------------------------------------------------------------- actions

void Register::remove(std::int64_t id) {
  if (!frame::confirm_destructive(m_ports.dialogs, "Ви дійсно хочете видалити це замовлення?"))
    return;
  m_server.del(order_path(id), m_life.bind([this, id](const frame::Result& r) {
    if (r.network_failed()) return m_ports.dialogs.alert("Помилка мережі: " + r.message());
    if (!r.ok()) return m_ports.dialogs.alert("Помилка видалення: " + r.body());
    // The row is removed here without a new load. Later rows move up by one, so reindex has to
    // follow.
    std::erase_if(m_rows, [id](const Row& row) { return row.id == id; });
    reindex();
    if (m_open && orders::id(*m_open) == id) close_details();
    invalidate();
  }));
}

void Register::run_action(std::string path, std::string refusal_alert, std::int64_t id,
                          std::function<void(Json&)> change) {
  // A second action is ignored until the first is answered; the callback clears m_busy first,
  // whatever the outcome.
  if (m_busy) return;
  m_busy = true;
  invalidate();
  m_server.send("PUT", path, "", {},
                m_life.bind([this, refusal_alert = std::move(refusal_alert), id,
                             change = std::move(change)](const frame::Result& r) {
                  m_busy = false;
                  if (r.network_failed()) {
                    m_ports.dialogs.alert("Помилка мережі: " + r.message());
                  } else if (!r.ok()) {
                    m_ports.dialogs.alert(refusal_alert);
                  } else {
                    // The user may have opened another order meanwhile, so the change is applied
                    // only if the ids still agree.
                    if (m_open && orders::id(*m_open) == id) change(*m_open);
                    load();
                  }
                  invalidate();
                }));
}

void Register::set_status(std::int64_t id, std::string status) {
  std::string path = order_path(id, "/status") + frame::query({{"status", status}});
  run_action(std::move(path), "Помилка при оновленні статусу", id,
             [status](Json& o) { o["orderStatus"] = status; });
}

void Register::approve(std::int64_t id, std::string role) {
  std::string path = order_path(id, "/approve") + frame::query({{"role", role}});
  // Any role other than "tech" sets the finance flag.
  std::string flag = role == "tech" ? "isTechApproved" : "isFinApproved";
  run_action(std::move(path), "Помилка затвердження", id, [flag](Json& o) { o[flag] = true; });
}

void Register::send_to_production(std::int64_t id) {
  run_action(order_path(id, "/send-to-production"), "Помилка при відправці у виробництво", id,
             [](Json& o) { o["orderStatus"] = "План друку"; });
}

}  // namespace orders
