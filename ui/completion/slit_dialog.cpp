// Slitting completion: the actual metres, the remnant rolls registered back
// into stock, and the finish.
#include <random>

#include "ui/completion/dialogs.hpp"
#include "ui/completion/parts.hpp"
#include "ui/core/format.hpp"
#include "ui/orders/record.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"

namespace completion {

namespace {

// Fresh per dialog: the warehouse answers a repeated key with the rolls of
// the first request instead of creating them again.
std::string new_idempotency_key(std::int64_t job_id, std::int64_t now_ms) {
  // Job id and clock alone could coincide for two dialogs opened in the same millisecond; the two
  // random words keep their keys apart.
  std::random_device random;
  char buf[64];
  // The longest result is 59 characters (5 + 20 + 1 + 16 + 1 + 16), so the key fits the buffer
  // with its terminator. A longer format needs a larger buffer, since snprintf would cut off the
  // random tail.
  std::snprintf(buf, sizeof buf, "slit-%lld-%llx-%08x%08x", static_cast<long long>(job_id),
                static_cast<unsigned long long>(now_ms), random(), random());
  return buf;
}

}  // namespace

// The key is built from m_job because the job parameter has already been moved from at that point.
// This relies on m_job being declared before m_idempotency_key, as members are initialized in
// declaration order. The key is made once here and reused by every confirmation of this dialog.
SlitCompletion::SlitCompletion(frame::Context& ctx, Json job, Done done, Closed closed)
    : m_ctx(ctx),
      m_job(std::move(job)),
      m_done(std::move(done)),
      m_closed(std::move(closed)),
      m_idempotency_key(new_idempotency_key(orders::id(m_job), ctx.ports.clock.now_ms())) {
  m_ctx.server.get("/api/Materials", m_life.bind([this](const frame::Result& r) {
    // Without the list the selector offers only its empty choice.
    if (!r.ok()) return;
    m_choices = return_materials(r.json());
    // Needs m_choices filled first, as it searches them. Without an exact name match the result is
    // 0, which selects the empty option.
    m_material = preselected_material(m_choices, m_job);
    invalidate();
  }));
}

// Every accepted answer is a separate physical roll, so equal lengths are kept as separate entries
// and never merged.
void SlitCompletion::add_remnant() {
  auto answer = m_ctx.ports.dialogs.prompt("Введіть скільки м.п. у цьому рулоні (залишок):", "100");
  if (!answer) return;
  auto metres = ui::parse_number(*answer);
  // Written as a negated comparison so that NaN is refused too; a plain "<= 0" test would let it
  // through.
  if (!metres || !(*metres > 0)) return;
  m_remnants.push_back(*metres);
  invalidate();
}

// Ends an attempt but keeps the entered figures, the remnants and m_registered. Confirming again
// therefore resumes at the step that failed.
void SlitCompletion::failed(std::string text) {
  m_sending = false;
  m_error = std::move(text);
  invalidate();
}

// Runs up to two requests in a fixed order: remnants into stock first, then the job's finish. The
// labels need the rolls the first one creates, and a failure there leaves the job unfinished.
void SlitCompletion::confirm() {
  // The disabled buttons appear only with the next frame, so a quick second click can still arrive
  // here; the flag stops it from sending twice.
  if (m_sending) return;
  // A field that is empty or does not parse holds 0, so this also catches figures that were never
  // entered.
  if (m_total <= 0 || m_net <= 0) {
    m_ctx.ports.dialogs.alert("Будь ласка, введіть дійсні показники метражу.");
    return;
  }
  m_error.clear();
  m_sending = true;
  invalidate();
  // Registration is skipped in three cases: it already succeeded and only the finish is being
  // retried, there is nothing to return, or no material is chosen. In the last case the entered
  // remnants are not sent.
  if (m_registered || m_remnants.empty() || m_material == 0) {
    finish();
    return;
  }
  // The width comes from the chosen material's name, not from the job. With "Напівглянець / 0.33"
  // a remnant of 120 m is registered as 39.6; a name without a width keeps the factor at 1.
  double factor = 1;
  for (const ReturnMaterial& c : m_choices)
    if (c.id == m_material) factor = slit_width_factor(c.name);
  // The same key goes with every attempt. If the rolls were created but the answer was lost, the
  // retry gets those rolls back instead of a second set.
  m_ctx.server.post("/api/wms/rolls/bulk", remnant_rolls_body(m_material, factor, m_remnants),
                    m_life.bind([this](const frame::Result& r) {
                      if (r.network_failed()) return failed(r.message());
                      if (!r.ok()) return failed("Помилка реєстрації WMS рулонів: " + r.body());
                      // Set before finish(), so that if the finish fails, the next confirmation
                      // goes straight to it and the remnants stay locked.
                      m_registered = true;
                      // Kept in a member because the labels are built only after the finish
                      // succeeds, possibly in a later confirmation. An answer that is not an array
                      // counts as no created rolls.
                      m_created = r.json().is_array() ? r.json() : Json::array();
                      finish();
                    }),
                    {{"Idempotency-Key", m_idempotency_key}});
}

// Reached directly from confirm() or from the registration callback, with m_sending already set.
// It stays set until this request is answered, whichever way it ends.
void SlitCompletion::finish() {
  std::string path = "/api/CalculatedOrders/" + std::to_string(orders::id(m_job)) + "/finish-slit";
  m_ctx.server.put(path,
                   Json{{"FactNetMeters", ui::round_half_away(m_net, 1)},
                        {"FactMeters", ui::round_half_away(m_total, 1)}},
                   m_life.bind([this](const frame::Result& r) {
                     if (r.network_failed()) return failed(r.message());
                     if (!r.ok()) return failed("Помилка завершення порізки: " + r.body());
                     m_sending = false;
                     // The shop floor closes this dialog from inside the call.
                     Done done = m_done;
                     done(returned_labels(m_created));
                   }));
}

// Builds the whole dialog from the current state. The handlers run later and change that state
// through m_self, as the method itself is const.
ui::Node SlitCompletion::view() const {
  // Once the remnants are in stock they are what the labels show: the list
  // and the material stay as registered.
  bool locked = m_registered || m_sending;
  // The value "0" matches an m_material of 0, so the empty option shows as selected until a
  // material is found or picked, and confirm() reads it as no material.
  std::vector<std::pair<std::string, std::string>> options{{"0", "--- Оберіть матеріал ---"}};
  for (const ReturnMaterial& c : m_choices) options.emplace_back(std::to_string(c.id), c.name);
  ui::Node rows = ui::el("tbody");
  if (m_remnants.empty())
    rows.child(ui::el("tr").child(ui::el("td")
                                      .attr("colspan", "3")
                                      .cls("py-4 text-center text-slate-500")
                                      .text("Залишків немає")));
  // The key and the shown number both follow the position, so removing a roll renumbers the ones
  // after it: without the first of three, the others become 1 and 2.
  for (std::size_t i = 0; i < m_remnants.size(); ++i) {
    rows.child(
        ui::el("tr")
            .key(std::to_string(i))
            .cls("border-t border-slate-200 dark:border-slate-700")
            .child(ui::el("td").cls("py-2").text("Рулон " + std::to_string(i + 1)))
            .child(ui::el("td").cls("py-2").text(ui::js_number_text(m_remnants[i]) + " м"))
            .child(ui::el("td")
                       .cls("py-2 text-right")
                       .child(locked ? ui::none()
                                     : parts::remove_button(m_self.bind([i](SlitCompletion& d) {
                                         // The index dates from the last render. With two rolls, a
                                         // second click on the last row before the redraw still
                                         // carries 1 while the list has shrunk to one, and erasing
                                         // there would be undefined behaviour.
                                         if (i >= d.m_remnants.size()) return;
                                         d.m_remnants.erase(d.m_remnants.begin() +
                                                            static_cast<std::ptrdiff_t>(i));
                                         d.invalidate();
                                       })))));
  }
  // One handler serves both metre fields; the member pointers say which text and number it writes.
  auto typed = [this](std::string SlitCompletion::*text, double SlitCompletion::*value) {
    return m_self.bind([text, value](SlitCompletion& d, const ui::Event& e) {
      // The raw text is stored beside the number so the field keeps showing exactly what was
      // typed, even half-finished input. Such input counts as 0 until it parses.
      d.*text = e.value;
      d.*value = ui::parse_number(e.value).value_or(0);
      d.invalidate();
    });
  };
  ui::Node facts =
      ui::el("div")
          .cls("grid grid-cols-2 gap-3")
          .child(
              parts::metres_field("Загальний метраж (м.п.)", m_total_text,
                                  typed(&SlitCompletion::m_total_text, &SlitCompletion::m_total)))
          .child(parts::metres_field("Чистий метраж (м.п.)", m_net_text,
                                     typed(&SlitCompletion::m_net_text, &SlitCompletion::m_net)));
  ui::Node returns =
      ui::el("div")
          .cls("flex flex-col gap-3")
          .child(ui::el("div")
                     .cls("flex flex-wrap items-end gap-3")
                     .child(ui::el("button")
                                .attr("type", "button")
                                .cls("px-4 py-2 rounded-lg bg-blue-600 text-white text-sm "
                                     "font-semibold disabled:opacity-40")
                                .disabled(locked)
                                .on_click(m_self.bind([](SlitCompletion& d) { d.add_remnant(); }))
                                .text("➕ Додати рулон"))
                     .child(widgets::field(
                         "Матеріал (з розрахунку)", "slit-return-material",
                         widgets::select_control(
                             "slit-return-material", options, std::to_string(m_material),
                             m_self.bind([](SlitCompletion& d, const std::string& v) {
                               // The created rolls already carry their material, so a later choice
                               // would no longer match them.
                               if (d.m_registered) return;
                               // Option values are ids in decimal text; anything that does not
                               // parse becomes 0, meaning no material.
                               d.m_material =
                                   static_cast<std::int64_t>(ui::parse_number(v).value_or(0));
                               d.invalidate();
                             })),
                         nullptr, "flex-1 min-w-[14rem]")))
          .child(ui::el("table")
                     .cls("w-full text-sm text-left dark:text-slate-100")
                     .child(ui::el("thead").child(
                         ui::el("tr")
                             .cls("text-xs text-slate-500")
                             .child(ui::el("th").text("№"))
                             .child(ui::el("th").text("Метраж повернення (м.п.)"))
                             .child(ui::el("th"))))
                     .child(std::move(rows)));
  ui::Node body =
      ui::el("div")
          .cls("flex flex-col gap-5 px-6 py-4")
          .child(ui::el("section")
                     .child(ui::el("h4").cls("font-bold mb-2").text("1. Фактичні показники"))
                     .child(std::move(facts)))
          .child(ui::el("section")
                     .child(ui::el("h4").cls("font-bold mb-2").text("2. Повернення залишків (WMS)"))
                     .child(std::move(returns)));
  // Shared by the cancel button and the dialog's own close. The callback is copied first for the
  // same reason as in finish(): the owner may destroy this dialog while it runs.
  auto close = [](SlitCompletion& d) {
    Closed closed = d.m_closed;
    closed();
  };
  widgets::Dialog d;
  d.id = "slit-completion";
  d.title = "Завершення порізки: Наряд " + orders::order_number(m_job);
  d.body = ui::el("div")
               .child(std::move(body))
               .child(parts::buttons("Підтвердити та надрукувати", m_sending, m_sending,
                                     m_self.bind([](SlitCompletion& s) { s.confirm(); }),
                                     m_self.bind(close)));
  d.error = m_error;
  d.close = m_self.bind(close);
  return widgets::dialog(std::move(d));
}

// Ties the two stages to their dialogs. Only factories are stored, so a dialog is built when its
// stage's completion is opened, and this has to run before that.
void register_dialogs() {
  production::set_completion(
      common::Stage::print, {[](frame::Context& ctx, const Json& job, Done done, Closed closed) {
        return std::unique_ptr<ui::Component>(
            std::make_unique<PrintCompletion>(ctx, job, std::move(done), std::move(closed)));
      }});
  production::set_completion(
      common::Stage::slit, {[](frame::Context& ctx, const Json& job, Done done, Closed closed) {
        // The job arrives by reference and is copied into the constructor's by-value parameter, so
        // the dialog keeps its own job even if the caller's list is reloaded.
        return std::unique_ptr<ui::Component>(
            std::make_unique<SlitCompletion>(ctx, job, std::move(done), std::move(closed)));
      }});
}

}  // namespace completion
