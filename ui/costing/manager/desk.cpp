/*
 * Turns the current costing into server records: an order, a template, a draft, or a print order
 * and a lamination order made from one job. A launch either posts a single order or, if the
 * manager agrees, runs a chain in which each reply starts the next request: base number, composite
 * material, print order, lamination order. One busy flag covers all of these and must be cleared
 * on each way out. A chain that stops after the composite exists is kept as pending, so a retry
 * resumes at the missing order.
 */
#include "ui/costing/manager/desk.hpp"

#include "ui/core/json.hpp"
#include "ui/costing/manager/orders.hpp"
#include "ui/costing/manager/split.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

constexpr const char* kOrders = "/api/CalculatedOrders";
// Used after the plain address answered 409, to overwrite the order of the same day.
constexpr const char* kForced = "/api/CalculatedOrders?forceUpdate=true";

// Accepts both spellings of the key. An answer that is no object, lacks the key or holds a
// non-string gives an empty text, which split() treats as a failure.
std::string number_of(const frame::Result& r) {
  const Json& j = r.json();
  for (const char* key : {"orderNumber", "OrderNumber"})
    if (j.is_object() && j.contains(key) && j[key].is_string()) return j[key].get<std::string>();
  return "";
}

std::string already_sent(std::string_view order_name) {
  return "Замовлення " + std::string(order_name) + " вже було відправлено сьогодні!\nОновити його?";
}

}  // namespace

bool lamination_pattern(const Calculator& calc) {
  const CalcInputs& in = calc.inputs();
  const Material* m1 = calc.reference().material(in.material1_id);
  const Material* bopet = calc.reference().material(in.bopet_id);
  // Id "0" counts as nothing chosen, just like an id that is not in the reference lists.
  if (!m1 || !bopet || m1->id == "0" || bopet->id == "0") return false;
  return contains_ci(m1->name, "самоклейка") || contains_ci(m1->category, "самоклейка") ||
         contains_ci(m1->name, "напівглянець");
}

// The context and the calculator are kept by reference, so both must outlive the desk.
OrderDesk::OrderDesk(frame::Context& ctx, Calculator& calc, Hooks hooks)
    : m_ctx(ctx), m_calc(calc), m_hooks(std::move(hooks)) {}

std::string OrderDesk::manager() const {
  return m_ctx.user_name.empty() ? std::string("Менеджер") : m_ctx.user_name;
}

// Called once the order exists, so a failure is logged and does not disturb the manager. It leaves
// m_busy alone, which means the buttons do not wait for this request.
void OrderDesk::keep_repeat(const Json& record) {
  m_ctx.server.post("/api/RepeatOrders", record, m_life.bind([this](const frame::Result& r) {
    if (!r.ok())
      m_ctx.ports.log.error("Запис повторного замовлення не збережено: " +
                            frame::failure_text(r, ""));
  }));
}

// The busy check comes before the question, so a second click neither asks again nor sends a
// second order. Declining the split launches the job as one ordinary order.
void OrderDesk::launch(const CalcResult& result) {
  if (m_busy) return;
  if (lamination_pattern(m_calc) &&
      m_ctx.ports.dialogs.confirm(
          "Виявлено патерн склеювання основного матеріалу та BOPET.\nЧи бажаєте створити окремі "
          "наряди для склеювання та друку?")) {
    split(result);
    return;
  }
  create(order_body(m_calc, result, kStatusNew, manager()), false, false);
}

void OrderDesk::split(const CalcResult& result) {
  auto plan = plan_split(m_calc, result);
  if (!plan) return;
  // Set only once there is a plan, because the return above does not pass through done() and would
  // leave the buttons blocked.
  m_busy = true;
  const CalcInputs& in = m_calc.inputs();
  std::string path = "/api/CalculatedOrders/generate-number" +
                     frame::query({{"clientName", in.client}, {"orderName", in.order_name}});
  // The plan and the result are captured by value, since the reply arrives after this method has
  // returned.
  m_ctx.server.get(path, m_life.bind([this, plan = *plan, result](const frame::Result& r) {
    std::string base = r.ok() ? number_of(r) : "";
    // Nothing has been created at this point, so no pending split is stored and a new launch
    // starts from the beginning.
    if (base.empty()) {
      m_ctx.ports.dialogs.alert("Помилка при генерації базового номера наряду.");
      done();
      return;
    }
    m_ctx.server.post(
        "/api/Stock/materials", composite_material(plan),
        m_life.bind([this, plan, result, base](const frame::Result& r) {
          const Json& j = r.json();
          // The id may arrive as a string or a number under either spelling and is kept as text.
          // It stays empty on a failed request, and that ends the chain.
          std::string id;
          for (const char* key : {"id", "Id"})
            if (r.ok() && j.is_object() && j.contains(key) && !j[key].is_null())
              id = j[key].is_string() ? j[key].get<std::string>() : ui::json_text(j[key]);
          if (id.empty()) {
            m_ctx.ports.dialogs.alert("Помилка при створенні композитного матеріалу.");
            done();
            return;
          }
          // Holds the finished bodies, so a retry sends the same orders under the same number
          // without reading the form again.
          PendingSplit pending;
          pending.base = base;
          pending.print_body = print_order(plan, m_calc, result, base, id, manager());
          pending.lamination_body = lamination_order(plan, m_calc, result, base, id, manager());
          // The repeat record goes under the base number without /1 or /2 and takes the price of
          // the print order.
          pending.repeat =
              repeat_record(m_calc, base, pending.print_body.value("finalPrice", 0.0), manager());
          send_print(std::move(pending), false);
        }));
  }));
}

// Reached only after the composite was created, so the text can say so in both branches;
// print_created decides which orders are named as missing. The text serves both the alert and the
// pending notice.
void OrderDesk::stop_split(PendingSplit pending, std::string message, const frame::Result& r) {
  std::string why = frame::failure_text(r, "");
  if (!why.empty()) message += "\n" + why;
  std::string composite;
  if (auto card = pending.lamination_body.value("orderDetailsText", "");
      card.find("🏷️ СТВОРЕНИЙ МАТЕРІАЛ: ") != std::string::npos) {
    // The composite's name is read back from the lamination card, from the end of the marker to
    // the end of that line. Without a line break the count is huge and substr stops at the end of
    // the card.
    size_t at = card.find("🏷️ СТВОРЕНИЙ МАТЕРІАЛ: ") +
                std::string("🏷️ СТВОРЕНИЙ МАТЕРІАЛ: ").size();
    composite = card.substr(at, card.find('\n', at) - at);
  }
  m_pending_text = "Композитний матеріал «" + composite + "» створено";
  if (pending.print_created)
    m_pending_text += ", наряд " + pending.base + "/2 (друк) створено; наряд " + pending.base +
                      "/1 (склеювання) ще не створено.";
  else
    m_pending_text += "; наряди " + pending.base + "/2 і " + pending.base + "/1 ще не створено.";
  m_pending_text += " Повторна спроба створить лише те, чого бракує.";
  m_ctx.ports.dialogs.alert(message + "\n" + m_pending_text);
  // The pending split must be stored before done(), whose redraw shows it.
  m_pending = std::move(pending);
  done();
}

void OrderDesk::send_print(PendingSplit pending, bool forced) {
  m_busy = true;
  m_ctx.server.post(forced ? kForced : kOrders, pending.print_body,
                    m_life.bind([this, pending, forced](const frame::Result& r) mutable {
                      // Only the unforced request asks. A 409 to the forced one falls through to
                      // the error branch, so the question cannot repeat endlessly.
                      if (r.status() == 409 && !forced) {
                        if (m_ctx.ports.dialogs.confirm(
                                already_sent(pending.print_body.value("orderName", "")))) {
                          send_print(std::move(pending), true);
                        } else {
                          m_busy = false;
                          stop_split(std::move(pending), "Наряд №2 не перезаписано.",
                                     frame::Result());
                        }
                        return;
                      }
                      if (!r.ok()) {
                        stop_split(std::move(pending), "Помилка при створенні Наряду №2.", r);
                        return;
                      }
                      // Must be set before the lamination order is sent: if that one fails, the
                      // retry skips the print order.
                      pending.print_created = true;
                      send_lamination(std::move(pending), false);
                    }));
}

void OrderDesk::send_lamination(PendingSplit pending, bool forced) {
  m_busy = true;
  m_ctx.server.post(forced ? kForced : kOrders, pending.lamination_body,
                    m_life.bind([this, pending, forced](const frame::Result& r) mutable {
                      // No question here, because the print order already exists and the pair has
                      // to be completed.
                      if (r.status() == 409 && !forced) {
                        send_lamination(std::move(pending), true);
                        return;
                      }
                      if (!r.ok()) {
                        stop_split(std::move(pending), "Помилка при створенні Наряду №1.", r);
                        return;
                      }
                      // Cleared before done(), so the redraw no longer offers a retry.
                      m_pending.reset();
                      m_pending_text.clear();
                      const std::string& base = pending.base;
                      m_last = Created{base + "/1 і " + base + "/2",
                                       pending.print_body.value("orderName", ""),
                                       pending.print_body.value("orderDetailsText", "")};
                      m_ctx.ports.dialogs.alert("Успішно створено 2 наряди!\nНаряд 1: " + base +
                                                "/1\nНаряд 2: " + base + "/2");
                      keep_repeat(pending.repeat);
                      if (m_hooks.reset) m_hooks.reset();
                      done();
                    }));
}

void OrderDesk::retry_split() {
  if (m_busy || !m_pending) return;
  // A copy, so m_pending stays in place until the lamination order succeeds, and a new failure
  // replaces it.
  PendingSplit pending = *m_pending;
  if (pending.print_created)
    send_lamination(std::move(pending), false);
  else
    send_print(std::move(pending), false);
  if (m_hooks.changed) m_hooks.changed();
}

// Drops only the local record. The composite and any order already created stay on the server.
void OrderDesk::forget_split() {
  m_pending.reset();
  m_pending_text.clear();
}

void OrderDesk::save_template(const CalcResult& result) {
  if (m_busy) return;
  create(order_body(m_calc, result, kStatusTemplate, manager()), true, false);
}

// A refusal is told (a silent one leaves the manager believing the order
// exists); a same-day duplicate is offered for overwriting.
void OrderDesk::create(Json body, bool template_save, bool forced) {
  m_busy = true;
  // Kept for the reply: the same body is sent again when forced, and the price, name and card are
  // read from it.
  Json sent = body;
  m_ctx.server.post(
      forced ? kForced : kOrders, body,
      m_life.bind([this, sent, template_save, forced](const frame::Result& r) {
        auto& dialogs = m_ctx.ports.dialogs;
        if (r.status() == 409 && !forced) {
          // Released while the question is open; create() sets it again and done() leaves it
          // clear.
          m_busy = false;
          if (dialogs.confirm(already_sent(sent.value("orderName", ""))))
            create(sent, template_save, true);
          else
            done();
          return;
        }
        if (!r.ok()) {
          dialogs.alert(frame::failure_text(r));
          done();
          return;
        }
        std::string number = number_of(r);
        // Must be built before the reset hook runs, because it reads the calculator's inputs.
        Json record = repeat_record(m_calc, number, sent.value("finalPrice", 0.0), manager());
        // A template is not in production, so it does not replace the last created order.
        if (!template_save)
          m_last = Created{number, sent.value("orderName", ""), sent.value("orderDetailsText", "")};
        keep_repeat(record);
        dialogs.alert(template_save ? "Шаблон успішно збережено!"
                                    : "Замовлення запущено у виробництво!");
        if (m_hooks.reset) m_hooks.reset();
        done();
      }));
}

// Requires only the client and order name, so an unfinished costing can be saved. After success it
// opens the drafts and does not call the reset hook.
void OrderDesk::save_draft() {
  if (m_busy) return;
  const CalcInputs& in = m_calc.inputs();
  if (in.client.empty() || in.order_name.empty()) {
    m_ctx.ports.dialogs.alert(kNeedClientAndName);
    return;
  }
  m_busy = true;
  m_ctx.server.post("/api/ColdCalculations", draft_body(m_calc),
                    m_life.bind([this](const frame::Result& r) {
                      if (!r.ok()) {
                        m_ctx.ports.dialogs.alert(frame::failure_text(r));
                        done();
                        return;
                      }
                      m_ctx.ports.dialogs.alert("Розрахунок збережено в чернетки!");
                      if (m_hooks.show) m_hooks.show("drafts");
                      done();
                    }));
}

}  // namespace costing
