/*
 * Fetches the order list from the server, keeps the orders that still belong in the prepress queue
 * and shows them as a searchable table, with an editor for one order at a time. Data flows one
 * way: load() fills m_rows, refilter() derives from it the indexes in m_visible, and view() draws
 * from both. A change to m_rows therefore has to be followed by refilter() before the next
 * drawing. Server answers come back through m_life and clicks through m_self, and the handlers
 * call invalidate() once the state they touched is consistent again.
 */
#include "ui/prepress/desk.hpp"

#include "ui/core/format.hpp"
#include "ui/core/text.hpp"
#include "ui/widgets/form.hpp"
#include "ui/widgets/screen.hpp"
#include "ui/widgets/states.hpp"

namespace prepress {

namespace {

constexpr const char* kOrders = "/api/CalculatedOrders";

// Gives a dash when the field's text does not parse as an ISO date, so a missing deadline still
// fills its cell. For "2026-12-21" the formatter gets 2026, 12 and 21.
std::string date_or_dash(const Json& order, const char* key) {
  auto t = ui::parse_iso(ui::jtext(order, key));
  return t ? ui::fmt_date_dmy(t->year, t->month, t->day) : "—";
}

}  // namespace

std::unique_ptr<ui::Component> make_prepress_workspace(frame::Context& ctx) {
  return std::make_unique<PrepressDesk>(ctx);
}

PrepressDesk::PrepressDesk(frame::Context& ctx) : m_ctx(ctx) {
  load();
}

PrepressDesk::~PrepressDesk() = default;

// Each call takes a new number, and an answer with an older one is dropped. After two quick
// refreshes numbered 1 and 2, answer 1 changes nothing and the spinner stays until answer 2
// arrives.
void PrepressDesk::load() {
  unsigned seq = ++m_load_seq;
  m_loading = true;
  // The selected order may be absent from the new list, so the choice is dropped, which also
  // disables the edit button.
  m_selected.reset();
  invalidate();
  m_ctx.server.get(kOrders, m_life.bind([this, seq](const frame::Result& r) {
    if (seq != m_load_seq) return;
    m_loading = false;
    // The editor needs the whole order (card, lists, addresses): parsed as it came.
    std::optional<Json> list = r.ok() ? ui::parse_json(r.body()) : std::nullopt;
    // Valid JSON that is not an array counts as no list and gets the same message as a refused
    // request.
    if (list && !list->is_array()) list.reset();
    // Tested before the missing list, because a request that got no answer has no list either and
    // would lose its own message.
    if (r.network_failed()) {
      m_error = "Помилка підключення: " + r.message();
    } else if (!list) {
      m_error = "Не вдалося завантажити замовлення препресу.";
    } else {
      // Rows are replaced only on success. After a failure the previous rows stay in place, along
      // with the error.
      m_error.clear();
      m_rows.clear();
      for (Json& o : *list)
        if (o.is_object() && orders::in_prepress_queue(o)) m_rows.push_back(std::move(o));
      // m_visible still points into the old rows here, so it is rebuilt before anything is drawn.
      // The current search stays in force.
      refilter();
    }
    invalidate();
  }));
}

void PrepressDesk::set_search(std::string text) {
  m_search = std::move(text);
  refilter();
  invalidate();
}

// Keeps the row indexes whose order name, client or number contains the search text, compared in
// lower case. An empty search keeps them all. It does not ask for a redraw; the callers do.
void PrepressDesk::refilter() {
  std::string key = ui::lower(m_search);
  m_visible.clear();
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const Json& o = m_rows[i];
    bool hit = key.empty();
    for (const std::string& v :
         {orders::order_name(o), orders::client_name(o), orders::order_number(o)})
      hit = hit || ui::lower(v).find(key) != std::string::npos;
    if (hit) m_visible.push_back(i);
  }
}

void PrepressDesk::select(std::int64_t id) {
  m_selected = id;
  invalidate();
}

// Looks through m_rows rather than m_visible, so a selected order can be opened even when the
// search hides it. An id that is no longer in the rows does nothing. The callback goes through a
// handle instead of a raw this.
void PrepressDesk::open_editor(std::int64_t id) {
  for (const Json& o : m_rows) {
    if (orders::id(o) != id) continue;
    m_editor = std::make_unique<PrepressEditor>(m_ctx, o, [self = m_self](bool saved) {
      self.with([&](PrepressDesk& d) { d.close_editor(saved); });
    });
    invalidate();
    return;
  }
}

void PrepressDesk::close_editor(bool saved) {
  // The editor may be the caller: let go of it once its callback has returned.
  std::shared_ptr<PrepressEditor> leaving(std::move(m_editor));
  // The timer's lambda holds the last reference, so the editor is destroyed after the present call
  // stack has unwound. A shared_ptr keeps the lambda copyable, which a captured unique_ptr would
  // not. m_editor is already null, so the next drawing has no dialog.
  m_ctx.ports.timers.set_timeout(0, [leaving] {});
  if (saved) load();
  invalidate();
}

// Asks first, then deletes on the server. The row is not erased locally: success reloads the list,
// while a failure leaves the rows and the selection as they were.
void PrepressDesk::remove(std::int64_t id) {
  std::string name;
  for (const Json& o : m_rows)
    if (orders::id(o) == id) name = orders::order_name(o);
  if (!m_ctx.ports.dialogs.confirm("Ви дійсно бажаєте видалити замовлення \"" + name +
                                   "\" (ID: " + std::to_string(id) + ")?"))
    return;
  m_ctx.server.del(std::string(kOrders) + "/" + std::to_string(id),
                   m_life.bind([this](const frame::Result& r) {
                     if (r.ok()) {
                       m_error.clear();
                       m_ctx.ports.dialogs.alert("Замовлення успішно видалено.");
                       load();
                       return;
                     }
                     // A refusal shows the server's own text when there is one, such as the reason
                     // sent with a 409, and a general message when the body is empty.
                     if (r.network_failed())
                       m_error = "Помилка: " + r.message();
                     else
                       m_error = r.body().empty() ? "Помилка видалення замовлення." : r.body();
                     invalidate();
                   }));
}

// The total counts the rows that pass the search, so it shrinks as the user types.
ui::Node PrepressDesk::view() const {
  return widgets::list_screen(
      {.head = header_view(),
       .search = widgets::search_row(
           "Шукати клієнта, замовлення...", m_search,
           m_self.bind([](PrepressDesk& d, const std::string& text) { d.set_search(text); }),
           "Всього в роботі: " + std::to_string(m_visible.size())),
       .error = m_error,
       .list = table_view(),
       .dialog = m_editor ? m_editor->view() : ui::none()});
}

ui::Node PrepressDesk::header_view() const {
  std::vector<ui::Node> buttons;
  buttons.push_back(ui::el("button")
                        .attr("type", "button")
                        .cls(widgets::kButtonClasses)
                        .cls("bg-blue-600 text-white hover:bg-blue-700")
                        .disabled(!m_selected)
                        .on_click(m_self.bind([](PrepressDesk& d) {
                          // Checked again at the click, since the optional is dereferenced here.
                          if (d.m_selected) d.open_editor(*d.m_selected);
                        }))
                        .text("Редагувати Препрес"));
  buttons.push_back(
      widgets::refresh_button(m_loading, m_self.bind([](PrepressDesk& d) { d.load(); })));
  return widgets::screen_header(widgets::screen_title("Замовлення препресу"),
                                "Підготовка та затвердження макетів, фарб та монтажних файлів "
                                "перед передачею на виробництво",
                                std::move(buttons));
}

// While loading, the spinner takes the table's place even if old rows are still held. The row
// builder receives a position in m_visible and turns it into the m_rows index that row_view()
// expects.
ui::Node PrepressDesk::table_view() const {
  if (m_loading) return widgets::spinner("Завантаження замовлень...");
  if (m_visible.empty()) return widgets::empty_state("Замовлень для препресу не знайдено.");
  widgets::TableParts parts = widgets::windowed_parts(
      {{"Вибрано", "", true},
       {"Дата"},
       {"Номер замовлення"},
       {"Клієнт"},
       {"Менеджер"},
       {"Монтаж"},
       {"Замовлення"},
       {"Дедлайн"}},
      m_viewport, m_visible.size(),
      widgets::follow_scroll(m_self, &PrepressDesk::m_viewport, m_visible.size()),
      [this](std::size_t i) { return row_view(m_visible[i]); });
  // Accounts for the ninth cell of each row, the delete button, which has no entry among the eight
  // headings.
  parts.actions = true;
  return widgets::boxed(widgets::table_frame(std::move(parts)));
}

// The index must be valid in m_rows. Handlers capture the order's id instead of the index, so a
// reload that shifts the rows cannot direct a click to a different order.
ui::Node PrepressDesk::row_view(std::size_t i) const {
  const Json& o = m_rows[i];
  std::int64_t id = orders::id(o);
  // An empty optional equals no id, so without a selection no row is marked.
  bool selected = m_selected == id;
  Deadline due = deadline_of(o, m_ctx.ports.clock.local_now());
  const char* tone =
      due == Deadline::overdue ? "bg-red-50 dark:bg-red-900/20 border-l-4 border-l-red-500"
      : due == Deadline::soon  ? "bg-amber-50 dark:bg-amber-900/20 border-l-4 border-l-amber-500"
      : due == Deadline::later ? "bg-yellow-50/60 dark:bg-yellow-900/10"
                               : "";
  // Kept apart from the colour, because a selected row gets the selection colour instead of its
  // deadline tone.
  const char* marker = due == Deadline::overdue ? "overdue"
                       : due == Deadline::soon  ? "soon"
                       : due == Deadline::later ? "later"
                                                : "none";
  return ui::el("tr")
      .key(std::to_string(id))
      .attr("aria-selected", selected ? "true" : "false")
      .attr("data-deadline", marker)
      .cls("cursor-pointer")
      .cls(selected ? "bg-blue-100 dark:bg-blue-900/40" : tone)
      .on_click(m_self.bind([id](PrepressDesk& d) { d.select(id); }))
      .on_dblclick(m_self.bind([id](PrepressDesk& d) { d.open_editor(id); }))
      .child(widgets::choice_mark_cell(selected, "Вибрати замовлення " + orders::order_number(o)))
      .child(widgets::text_cell(date_or_dash(o, "orderDate"), "whitespace-nowrap"))
      .child(widgets::text_cell(orders::order_number(o), "font-semibold whitespace-nowrap"))
      .child(widgets::text_cell(orders::client_name(o)))
      .child(widgets::text_cell(ui::jtext(o, "manager")))
      .child(widgets::text_cell(orders::mounting_numbers_or_dash(o)))
      .child(widgets::text_cell(orders::order_name(o)))
      .child(widgets::text_cell(date_or_dash(o, "desiredShipDate"), "whitespace-nowrap"))
      .child(widgets::actions_cell({widgets::icon_button(
          "Видалити замовлення", "delete", "text-red-600 hover:bg-red-50 dark:hover:bg-red-900/30",
          m_self.bind([id](PrepressDesk& d) { d.remove(id); }))}));
}

}  // namespace prepress
