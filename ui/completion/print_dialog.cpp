// Print completion: the rolls a job used, scanned by hand or remotely, the
// metres taken from each, and the finish that books them against stock.
#include <algorithm>

#include "common/text.hpp"
#include "ui/completion/dialogs.hpp"
#include "ui/completion/parts.hpp"
#include "ui/core/format.hpp"
#include "ui/orders/record.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"

namespace completion {

// The allowed materials are computed from m_job because `job` has already been moved from, so
// m_job has to be initialised before m_allowed. The user name is read once, and a later change
// takes effect only in a newly opened dialog.
PrintCompletion::PrintCompletion(frame::Context& ctx, Json job, Done done, Closed closed)
    : m_ctx(ctx),
      m_job(std::move(job)),
      m_done(std::move(done)),
      m_closed(std::move(closed)),
      m_allowed(allowed_materials(m_job)),
      m_user(ctx.ports.prefs.get("tevaro_user_name").value_or("")) {
  // Starts the first polling period; there are no rows yet.
  rows_changed();
}

// Without this the interval would outlive the dialog and keep asking the server.
PrintCompletion::~PrintCompletion() {
  m_ctx.ports.timers.cancel(m_poll);
}

void PrintCompletion::rows_changed() {
  // The poll restarts with every change of the rows, so a code it brings is
  // always checked against the rows on screen.
  m_ctx.ports.timers.cancel(m_poll);
  // 0 stands for no running timer. It remains 0 when no user name is stored, so the old id is not
  // cancelled a second time later.
  m_poll = 0;
  if (!m_user.empty())
    m_poll = m_ctx.ports.timers.set_interval(kRemoteScanPollMs,
                                             m_self.bind([](PrintCompletion& d) { d.poll(); }));
  invalidate();
}

// Asks for a code scanned on another device and feeds it to scan(), so it meets the same checks as
// a typed one. Unusable answers are dropped without a message, since an alert would return with
// every period.
void PrintCompletion::poll() {
  m_ctx.server.get("/api/wms/remotescan/" + frame::encode(m_user),
                   m_life.bind([this](const frame::Result& r) {
                     if (!r.ok() || !r.json().is_object()) return;
                     auto it = r.json().find("barcode");
                     // The usual answer when nothing was scanned, such as {}, ends here.
                     if (it == r.json().end() || !it->is_string()) return;
                     scan(it->get<std::string>());
                   }));
}

// The one way into the table, for typed and polled codes alike: trim, refuse repeats, look the
// roll up, check its material, add the row. The row appears only once the stock answer has passed
// every check.
void PrintCompletion::scan(std::string code) {
  std::string barcode(common::trim(code));
  if (barcode.empty()) return;
  // Lookups still under way count as known too. Otherwise two quick scans of one roll would both
  // find no row and add it twice.
  bool known = m_looking_up.count(barcode) != 0;
  for (const ScannedRoll& r : m_rows) known = known || r.barcode == barcode;
  if (known) {
    m_ctx.ports.dialogs.alert("Цей рулон вже відскановано!");
    return;
  }
  // Entered before the request goes out, so the erase in the callback always comes after it,
  // however soon the answer arrives.
  m_looking_up.insert(barcode);
  m_ctx.server.get("/api/wms/info/" + frame::encode(barcode),
                   m_life.bind([this, barcode](const frame::Result& r) {
                     // Comes before the early returns, so a roll whose lookup failed or was
                     // refused can be scanned again.
                     m_looking_up.erase(barcode);
                     // Tested before the status, so a lost connection is not reported as an
                     // unknown roll.
                     if (r.network_failed()) {
                       m_ctx.ports.dialogs.alert("Помилка зв’язку.");
                       return;
                     }
                     if (!r.ok() || !r.json().is_object()) {
                       m_ctx.ports.dialogs.alert("Штрихкод рулону не знайдено на складі WMS.");
                       return;
                     }
                     // The row keeps the barcode that was scanned. The order card is passed along
                     // as a second source for the web width.
                     ScannedRoll row =
                         scanned_roll(barcode, r.json(), ui::jtext(m_job, "orderDetailsText"));
                     if (!material_allowed(m_allowed, row.material_name)) {
                       m_ctx.ports.dialogs.alert("Помилка! Матеріал рулону (" + row.material_name +
                                                 ") не призначений для цього наряду!");
                       return;
                     }
                     m_rows.push_back(std::move(row));
                     // Restarts the poll and redraws, which every change to the number of rows
                     // needs.
                     rows_changed();
                   }));
}

// The index was captured when the row was drawn, so it is checked in case the list has become
// shorter since. The redraw then binds the remaining buttons to their new positions.
void PrintCompletion::remove(std::size_t row) {
  if (row >= m_rows.size()) return;
  m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(row));
  rows_changed();
}

// An emptied field means 0, while text that is no number keeps the previous value. The result is
// held between 0 and the roll's length: on a 100 m roll, 150 becomes 100.
void PrintCompletion::set_consumed(std::size_t row, const std::string& text) {
  if (row >= m_rows.size()) return;
  ScannedRoll& r = m_rows[row];
  double v = text.empty() ? 0 : ui::parse_number(text).value_or(r.consumed);
  r.consumed = std::clamp(v, 0.0, r.base_quantity);
  invalidate();
}

// Sends the finish once. The guard repeats the conditions that disable the button, so a call
// arriving before the redraw is stopped too.
void PrintCompletion::confirm() {
  if (m_sending || m_rows.empty()) return;
  // The question comes up only when the net or the total is zero; declining leaves everything
  // untouched.
  if ((m_net <= 0 || total_metres(m_rows) <= 0) &&
      !m_ctx.ports.dialogs.confirm("Метраж дорівнює нулю або не вказано. Продовжити?"))
    return;
  // The old message is removed before the new attempt, so it cannot be taken for the new result.
  m_error.clear();
  m_sending = true;
  invalidate();
  std::string path = "/api/CalculatedOrders/" + std::to_string(orders::id(m_job)) + "/finish-print";
  m_ctx.server.put(path, finish_print_body(m_net, m_rows),
                   m_life.bind([this](const frame::Result& r) {
                     // Reset for success and failure alike, or a refused finish would leave the
                     // button locked.
                     m_sending = false;
                     if (r.ok()) {
                       // The shop floor closes this dialog from inside the call.
                       Done done = m_done;
                       // The labels are built before the call begins, and nothing of the dialog is
                       // used afterwards because it may be gone by then.
                       done(print_remnants(m_rows));
                       return;
                     }
                     // A server refusal is shown in the server's own words, with a general text
                     // when the body is empty. The rows and metres stay for the next attempt.
                     if (r.network_failed())
                       m_error = r.message();
                     else
                       m_error = r.body().empty() ? "Помилка завершення друку." : r.body();
                     invalidate();
                   }));
}

// Builds the whole dialog from the current members. Handlers only change members and ask for a
// redraw, so each change shows up on the next pass through here.
ui::Node PrintCompletion::view() const {
  ui::Node rows = ui::el("tbody");
  // The placeholder spans the five columns of the header below; a new column needs both changed.
  if (m_rows.empty())
    rows.child(ui::el("tr").child(ui::el("td")
                                      .attr("colspan", "5")
                                      .cls("py-6 text-center text-slate-500")
                                      .text("Немає сканованих рулонів")));
  for (std::size_t i = 0; i < m_rows.size(); ++i) {
    const ScannedRoll& r = m_rows[i];
    // The barcode can serve as key because scan() lets no roll in twice. A consumption of 0 is
    // shown as an empty field, matching how set_consumed reads empty text.
    rows.child(ui::el("tr")
                   .key(r.barcode)
                   .attr("data-roll", r.barcode)
                   .cls("border-t border-slate-200 dark:border-slate-700")
                   .child(ui::el("td").cls("py-2 font-mono text-xs").text(r.barcode))
                   .child(ui::el("td").cls("py-2").text(r.material_name))
                   .child(ui::el("td").cls("py-2").text(ui::fmt_fixed(r.base_quantity, 1)))
                   .child(ui::el("td").cls("py-2").child(
                       ui::el("input")
                           .attr("type", "number")
                           .attr("min", "0")
                           .attr("max", ui::js_number_text(r.base_quantity))
                           .attr("step", "0.1")
                           .attr("aria-label", "Витрата (м) " + r.barcode)
                           .cls(widgets::kInputClasses)
                           .value(r.consumed == 0 ? "" : ui::js_number_text(r.consumed))
                           .on_input(m_self.bind([i](PrintCompletion& d, const ui::Event& e) {
                             d.set_consumed(i, e.value);
                           }))))
                   .child(ui::el("td")
                              .cls("py-2 text-right")
                              .child(parts::remove_button(
                                  m_self.bind([i](PrintCompletion& d) { d.remove(i); })))));
  }
  ui::Node body =
      ui::el("div")
          .cls("flex flex-col gap-4 px-6 py-4")
          .child(ui::el("label")
                     .cls("flex flex-col gap-1")
                     .child(ui::el("span")
                                .cls(widgets::kLabelClasses)
                                .text("Сканування матеріалів (Штрихкод)"))
                     .child(ui::el("input")
                                .attr("type", "text")
                                .attr("autocomplete", "off")
                                .attr("placeholder", "Зчитайте штрихкод рулону...")
                                .cls(widgets::kInputClasses)
                                .value(m_code)
                                .on_input(m_self.bind([](PrintCompletion& d, const ui::Event& e) {
                                  // No redraw is asked for, as the field already shows what was
                                  // typed.
                                  d.m_code = e.value;
                                }))
                                .on_keydown(m_self.bind([](PrintCompletion& d, const ui::Event& e) {
                                  if (e.key != "Enter") return;
                                  // Keeps Enter from also triggering the browser's own action,
                                  // such as submitting a form.
                                  e.prevent_default();
                                  // The code is taken out and the field cleared before the scan,
                                  // so the next code can be read at once, even if this one is
                                  // refused.
                                  std::string code = std::move(d.m_code);
                                  // A moved-from string has no guaranteed content, so it is
                                  // emptied explicitly.
                                  d.m_code.clear();
                                  d.invalidate();
                                  d.scan(std::move(code));
                                })))
                     .child(ui::el("span")
                                .cls("text-xs text-slate-500")
                                .text("Система також автоматично опитує сканер для вашого імені")))
          .child(ui::el("table")
                     .cls("w-full text-sm text-left dark:text-slate-100")
                     .child(ui::el("thead").child(ui::el("tr")
                                                      .cls("text-xs text-slate-500")
                                                      .child(ui::el("th").text("Рулон"))
                                                      .child(ui::el("th").text("Матеріал"))
                                                      .child(ui::el("th").text("Було (м)"))
                                                      .child(ui::el("th").text("Витрата (м)"))
                                                      .child(ui::el("th"))))
                     .child(std::move(rows)))
          .child(ui::el("div")
                     .cls("grid grid-cols-2 gap-3")
                     .child(parts::metres_field(
                         "Чистий метраж (м.п.)", m_net_text,
                         m_self.bind([](PrintCompletion& d, const ui::Event& e) {
                           // Text and number are kept apart: the text goes back into the field as
                           // typed, the number is used for the finish.
                           d.m_net_text = e.value;
                           // Unreadable text counts as 0, which makes confirm() ask before it
                           // sends.
                           d.m_net = ui::parse_number(e.value).value_or(0);
                           d.invalidate();
                         })))
                     .child(ui::el("label")
                                .cls("flex flex-col gap-1")
                                .child(ui::el("span")
                                           .cls(widgets::kLabelClasses)
                                           .text("Загальний метраж (м.п.)"))
                                .child(ui::el("input")
                                           .attr("type", "text")
                                           .attr("readonly", "")
                                           .cls(widgets::kInputClasses)
                                           .value(ui::fmt_fixed(total_metres(m_rows), 1)))));
  // Disabled under the same two conditions that confirm() checks.
  ui::Node buttons = parts::buttons("Підтвердити друк", m_sending, m_sending || m_rows.empty(),
                                    m_self.bind([](PrintCompletion& d) { d.confirm(); }),
                                    m_self.bind([](PrintCompletion& d) {
                                      // The callback may destroy the dialog, and m_closed with it,
                                      // so a copy is called.
                                      Closed closed = d.m_closed;
                                      closed();
                                    }));
  widgets::Dialog d;
  d.id = "print-completion";
  d.title = "Завершення друку: Наряд " + orders::order_number(m_job);
  d.body = ui::el("div").child(std::move(body)).child(std::move(buttons));
  d.error = m_error;
  // Closing from the frame takes the same path as the cancel button, again through a copy.
  d.close = m_self.bind([](PrintCompletion& p) {
    Closed closed = p.m_closed;
    closed();
  });
  d.width = "max-w-3xl";
  return widgets::dialog(std::move(d));
}

}  // namespace completion
