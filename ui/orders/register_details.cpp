// The register's details dialog: figures, the approval chain, the order
// card, the stage actions, the side panel and the mockup.
#include "ui/core/format.hpp"
#include "ui/orders/record.hpp"
#include "ui/orders/register.hpp"
#include "ui/orders/register_parts.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/states.hpp"

namespace orders {

namespace {

// Both texts are taken by value and moved into the node, so callers can pass freshly formatted
// strings.
ui::Node figure(std::string label, std::string value) {
  return ui::el("div")
      .cls("rounded-xl bg-slate-50 dark:bg-slate-800 p-4")
      .child(ui::el("div")
                 .cls("text-xs uppercase tracking-wide text-slate-500")
                 .text(std::move(label)))
      .child(ui::el("div")
                 .cls("mt-1 text-xl font-bold text-slate-900 dark:text-slate-100")
                 .text(std::move(value)));
}

ui::Node section_title(std::string text) {
  return ui::el("h4")
      .cls("text-sm font-semibold uppercase tracking-wide text-slate-500 dark:text-slate-400 mb-2")
      .text(std::move(text));
}

ui::Node side_item(std::string label, std::string value) {
  return ui::el("div")
      .child(ui::el("div").cls("text-xs text-slate-500").text(std::move(label)))
      .child(ui::el("div")
                 .cls("font-medium text-slate-900 dark:text-slate-100")
                 .text(std::move(value)));
}

}  // namespace

// Builds the dialog from m_open, the dialog's own copy of the order, so it must be called only
// while m_open is set: the optional is dereferenced unchecked. Approvals, stage actions, side
// panel and mockup come from the methods below; on large screens the main column takes two of
// three grid columns.
ui::Node Register::details_view() const {
  const Json& o = *m_open;
  // An order without a status is treated as "Новий", in the badge here and in the choice of
  // buttons in stage_panel_view.
  std::string status = status_or_new(o);
  std::string kind = orders::run_type(o);
  double metres = metres_of(o);
  // The dialog's title is the number; the badges and the client line lead its body.
  ui::Node header =
      ui::el("div")
          .cls("flex flex-col gap-2")
          .child(ui::el("div")
                     .cls("flex flex-wrap items-center gap-2")
                     .child(status_badge_view(status))
                     .child(kind.empty() ? ui::none() : run_type_badge_view("Тип: " + kind, kind)))
          .child(ui::el("p")
                     .cls("text-slate-600 dark:text-slate-300")
                     .text(client_name(o) + " — " + order_name(o)));

  // Metres of 0, which also stand for a missing value, are shown as a dash; a missing price is
  // shown as "0 грн".
  ui::Node figures =
      ui::el("div")
          .cls("grid grid-cols-3 gap-3")
          .child(figure("Наклад (Тираж)", quantity_text(o)))
          .child(figure("Оціночний метраж",
                        metres != 0 ? ui::fmt_uk(metres, 0, 3) + " пог.м" : std::string(kDash)))
          .child(figure("Фінальна вартість", price_text(o)));

  // The list rows leave this key out. It is present here because whole_order reads the order again
  // from the answer's text; if that fell back to the row's keys, the note about a missing
  // description appears.
  std::string card = ui::jtext(o, "orderDetailsText");
  // The card is preformatted text: whitespace-pre keeps its line breaks and spacing, and long
  // lines scroll inside the box instead of wrapping.
  ui::Node card_view =
      ui::el("div")
          .child(section_title("Технологічний опис розрахунку"))
          .child(card.empty()
                     ? ui::el("p")
                           .cls("text-sm text-slate-500 italic")
                           .text("Опис розрахунку відсутній.")
                     : ui::el("pre")
                           .cls("font-mono text-xs whitespace-pre overflow-auto max-h-96 p-4 "
                                "rounded-xl bg-slate-900 text-slate-100")
                           .text(std::move(card)));

  // A grid column will not shrink below its content by default, so without min-w-0 one long line
  // of the card would widen the whole column instead of scrolling.
  ui::Node main = ui::el("div")
                      .cls("flex flex-col gap-6 lg:col-span-2 min-w-0")
                      .child(std::move(figures))
                      .child(approval_chain_view(o))
                      .child(std::move(card_view))
                      .child(stage_panel_view(o));
  ui::Node side =
      ui::el("div").cls("flex flex-col gap-6").child(side_panel_view(o)).child(mockup_view());

  // The error text stays empty because run_action reports failures through alerts. Closing goes
  // through close_details, which also drops the mockup and its pending answer.
  return widgets::dialog({.id = "order-details",
                          .title = order_number(o),
                          .body = ui::el("div")
                                      .cls("flex flex-col gap-6 p-6")
                                      .child(std::move(header))
                                      .child(ui::el("div")
                                                 .cls("grid grid-cols-1 lg:grid-cols-3 gap-6")
                                                 .child(std::move(main))
                                                 .child(std::move(side))),
                          .error = "",
                          .close = m_self.bind([](Register& r) { r.close_details(); }),
                          .width = "max-w-6xl"});
}

// Shows the three approvals side by side, each judged by its own flag alone. They are not forced
// into sequence: the second and third can be approved while the first still waits.
ui::Node Register::approval_chain_view(const Json& o) const {
  std::int64_t id = orders::id(o);
  struct Step {
    const char* title;
    bool done;
    const char* done_text;
    const char* waiting_text;
    const char* role;  // nullptr: no action here
  };
  // The role texts are passed on to approve, which sends them to the server and picks the flag to
  // set from them, so they have to stay in step with it. The designer's step has no role and is
  // display only.
  const Step steps[] = {
      {"1. Дизайнер (Макет)", is_prepress_approved(o), "Затверджено макет", "Очікує макет",
       nullptr},
      {"2. Технолог", is_tech_approved(o), "Затверджено тех.", "Очікує тех.", "tech"},
      {"3. Фінансовий дир.", is_fin_approved(o), "Схвалено оплату", "Очікує оплату", "fin"},
  };
  ui::Node row = ui::el("div").cls("grid grid-cols-1 sm:grid-cols-3 gap-3");
  for (const Step& s : steps) {
    // Exactly one of the two class sets applies, so the green and the neutral colours never mix.
    ui::Node box =
        ui::el("div")
            .cls("rounded-xl border p-4 flex flex-col gap-2")
            .cls_if(s.done,
                    "border-green-300 bg-green-50 text-green-800 dark:border-green-700 "
                    "dark:bg-green-900/30 dark:text-green-300")
            .cls_if(!s.done,
                    "border-slate-200 bg-white text-slate-600 dark:border-slate-700 "
                    "dark:bg-slate-800 dark:text-slate-300")
            .child(ui::el("div").cls("text-sm font-semibold").text(s.title))
            .child(ui::el("div").cls("text-sm").text(s.done ? s.done_text : s.waiting_text));
    // With the technologist's approval given and the finance one open, only the third box gets a
    // button. The callback holds its own copies of the id and the role, because m_open may be
    // replaced or cleared between drawing and clicking. After a successful approval run_action
    // sets the flag in m_open, and the button disappears with the next drawing.
    if (s.role && !s.done)
      box.child(ui::el("button")
                    .attr("type", "button")
                    .cls("self-start px-3 py-1 rounded-lg bg-green-700 text-white text-sm "
                         "hover:bg-green-800 disabled:opacity-50")
                    .disabled(m_busy)
                    .on_click(m_self.bind(
                        [id, role = std::string(s.role)](Register& x) { x.approve(id, role); }))
                    .text("Схвалити"));
    row.child(std::move(box));
  }
  return ui::el("div")
      .child(section_title("Статус погоджень технологічного ланцюжка"))
      .child(std::move(row));
}

// Offers the actions that stage_actions allows for the status. A "Новий" order, for example, gets
// two buttons: approve and reject.
ui::Node Register::stage_panel_view(const Json& o) const {
  std::int64_t id = orders::id(o);
  ui::Node buttons = ui::el("div").cls("flex flex-wrap gap-2");
  for (const StageAction& a : stage_actions(status_or_new(o))) {
    // Rejection is recognised by the status it sets, not by its label, so the label can be
    // reworded without losing the red style, but the status text has to match the one in
    // stage_actions.
    bool reject = std::string_view(a.status) == "Відхилено";
    // Greyed out while an action is out, since run_action would ignore the click anyway.
    ui::Node b = ui::el("button")
                     .attr("type", "button")
                     .cls("px-4 py-2 rounded-lg text-sm font-semibold disabled:opacity-50")
                     .cls_if(reject,
                             "bg-red-50 text-red-700 border border-red-200 hover:bg-red-100 "
                             "dark:bg-red-900/30 dark:text-red-300 dark:border-red-800")
                     .cls_if(!reject, "bg-blue-600 text-white hover:bg-blue-700")
                     .disabled(m_busy)
                     .text(a.label);
    // Sending to production has its own request and carries an empty status, so the kind decides
    // which method is called; passing it to set_status would send an empty status.
    if (a.kind == StageAction::Kind::send_to_production)
      b.on_click(m_self.bind([id](Register& x) { x.send_to_production(id); }));
    else
      b.on_click(
          m_self.bind([id, st = std::string(a.status)](Register& x) { x.set_status(id, st); }));
    buttons.child(std::move(b));
  }
  return ui::el("div")
      .child(section_title("Керування етапами виробництва"))
      .child(std::move(buttons));
}

// The creation date is shown with its time, the shipping date without, and each has its own text
// for a missing date. The machine line is left out altogether when the order names no machine.
ui::Node Register::side_panel_view(const Json& o) const {
  std::optional<std::string> machine = print_machine(o);
  return ui::el("div")
      .cls("flex flex-col gap-3 rounded-xl bg-slate-50 dark:bg-slate-800 p-4")
      .child(side_item("Дата створення", date_text(o, "orderDate", true, kDash)))
      .child(side_item("Бажана дата відвантаження",
                       date_text(o, "desiredShipDate", false, "Не вказано")))
      .child(side_item("Менеджер замовлення", manager_or_default(o)))
      .child(machine ? side_item("Верстат для друку", *machine) : ui::none());
}

// Shows one of three states. Loading is tested first, so the spinner wins while a request is out.
// The last state covers an order without a mockup as well as a refused or failed request, which
// look the same here.
ui::Node Register::mockup_view() const {
  ui::Node body;
  // The stored text is already a complete data address made by mockup_source, so the image can use
  // it as its source unchanged.
  if (m_mockup_loading)
    body = ui::el("div")
               .cls("flex items-center justify-center py-10 text-slate-500")
               .attr("aria-label", "Завантаження макету")
               .child(widgets::icon("spinner", "w-8 h-8 animate-spin"));
  else if (m_mockup)
    body = ui::el("img")
               .attr("src", *m_mockup)
               .attr("alt", "Макет")
               .cls("w-full rounded-lg object-contain");
  else
    body = ui::el("p")
               .cls("text-sm text-slate-500 italic py-6 text-center")
               .text("Макет не завантажено");
  return ui::el("div")
      .child(section_title("Візуальний макет етикетки"))
      .child(ui::el("div")
                 .cls("rounded-xl border border-slate-200 dark:border-slate-700 p-3")
                 .child(std::move(body)));
}

}  // namespace orders
