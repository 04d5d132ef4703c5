/*
 * Runs the approval workspace for either desk: it loads the orders, keeps those waiting for the
 * role, narrows them by the search and sends the approval. Data passes from the server's list to
 * m_rows, then to m_index and m_visible, which holds positions in m_rows, so new rows need a new
 * index and a refilter() before the next rendering. A successful approval reloads the list instead
 * of editing it. Replies are bound through m_life, so they are dropped once the workspace is gone.
 */
#include "ui/prepress/approvals.hpp"

#include "ui/core/format.hpp"
#include "ui/core/text.hpp"

namespace prepress {

namespace {

constexpr const char* kOrders = "/api/CalculatedOrders";

}  // namespace

std::unique_ptr<ui::Component> make_technologist_workspace(frame::Context& ctx) {
  return std::make_unique<Approvals>(technologist_desk(), ctx.ports, ctx.server);
}

std::unique_ptr<ui::Component> make_finance_workspace(frame::Context& ctx) {
  return std::make_unique<Approvals>(finance_desk(), ctx.ports, ctx.server);
}

Approvals::Approvals(const ApprovalDesk& role, frame::WorkspacePorts ports, frame::Server& server)
    : m_role(role), m_ports(ports), m_server(server) {
  load();
}

Approvals::~Approvals() = default;

void Approvals::load() {
  // Loads may overlap. With loads 1 and 2 both out, m_load_seq is 2, so reply 1 returns untouched
  // and the spinner stays until reply 2.
  unsigned seq = ++m_load_seq;
  m_loading = true;
  m_selected.reset();
  invalidate();
  m_server.get(kOrders, m_life.bind([this, seq](const frame::Result& r) {
    if (seq != m_load_seq) return;
    m_loading = false;
    std::optional<Json> list = r.ok() ? orders::parse_order_list(r.body()) : std::nullopt;
    // Both failure branches leave m_rows alone, so the previous queue stays on screen under the
    // error.
    if (r.network_failed()) {
      m_error = "Помилка підключення: " + r.message();
    } else if (!list) {
      m_error = "Не вдалося завантажити замовлення.";
    } else {
      m_error.clear();
      std::vector<Json> rows;
      for (Json& o : *list)
        if (o.is_object() && orders::in_approval_queue(o, m_role.role))
          rows.push_back(std::move(o));
      m_rows = std::move(rows);
      m_index = orders::SearchIndex::for_approvals(m_rows);
      refilter();
    }
    invalidate();
  }));
}

void Approvals::set_search(std::string text) {
  m_search = std::move(text);
  m_search_lower = ui::lower(m_search);
  refilter();
  invalidate();
}

void Approvals::refilter() {
  m_visible.clear();
  for (std::size_t i = 0; i < m_rows.size(); ++i)
    if (m_index.matches(i, m_search_lower)) m_visible.push_back(i);
}

void Approvals::select(std::int64_t id) {
  m_selected = id;
  invalidate();
}

void Approvals::open_card(std::size_t row) {
  if (row >= m_rows.size()) return;
  // The card is a copy, so a reload that replaces m_rows does not disturb an open dialog.
  m_card = m_rows[row];
  invalidate();
}

void Approvals::close_card() {
  m_card.reset();
  invalidate();
}

void Approvals::approve() {
  if (!m_selected || m_approving) return;
  const Json* order = nullptr;
  for (const Json& o : m_rows)
    if (orders::id(o) == *m_selected) order = &o;
  if (!order) return;
  if (!m_ports.dialogs.confirm(confirm_question(m_role, orders::order_name(*order)))) return;
  m_error.clear();
  m_approving = true;
  invalidate();
  std::string path = std::string(kOrders) + "/" + std::to_string(*m_selected) + "/approve" +
                     frame::query({{"role", m_role.query_role}});
  m_server.send("PUT", path, "", {}, m_life.bind([this](const frame::Result& r) {
    // Cleared before the outcome is examined, so the button works again after a failure too.
    m_approving = false;
    if (r.ok()) {
      m_ports.dialogs.alert(m_role.success_alert);
      load();
    } else if (r.network_failed()) {
      m_error = "Помилка: " + r.message();
    } else {
      m_error = r.body().empty() ? std::string(m_role.failure_text) : r.body();
    }
    invalidate();
  }));
}

}  // namespace prepress
