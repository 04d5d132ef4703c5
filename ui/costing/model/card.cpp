// The order card: the technical text of an order that every later stage reads,
// some of it line by line by pattern, so its wording and number forms are fixed.
#include "ui/costing/model/card.hpp"

#include <cmath>

#include "ui/costing/model/costing_detail.hpp"
#include "ui/costing/model/forms.hpp"

namespace costing::detail {

namespace {

const std::string kRule(40, '=');

// Two decimals, a point and no thousands grouping, so 2762.25 stays "2762.25". The grouped form
// for the closing block is uk_money.
std::string money(double v) {
  return fixed(v, 2);
}

// Two to three decimals, a decimal comma and non-breaking spaces between thousands: 11075.35 gives
// "11 075,35", while 3322.605 keeps its third decimal as "3 322,605".
std::string uk_money(double v) {
  return ui::fmt_uk(v, 2, 3);
}

// "▶ <included line>" or the excluded form with the figure it would have added.
std::string closing(bool included, const std::string& included_line,
                    const std::string& excluded_line) {
  // Callers pass both lines without a line break. The one added here is what lets order_card
  // separate sections with a single "\n".
  return (included ? included_line : excluded_line) + "\n";
}

}  // namespace

// Two flags act here: c.inks_section decides whether the section exists, include.inks how its last
// line reads. A cost left out of the price thus stays visible, marked as switched off.
std::string inks_section(const Costing& c) {
  if (!c.inks_section) return {};
  std::string s = "🎨 ФАРБИ ТА ЛАКИ (ФЛЕКСО)\n";
  for (size_t i = 0; i < c.inks.size(); ++i) {
    const auto& ink = c.inks[i];
    s += "➤ Секція " + std::to_string(i + 1) + " (" + ink.name + "): " + fixed(ink.kg, 3) +
         " кг = " + money(ink.cost) + " грн\n";
  }
  // A zero sum drops the closing line in both forms, so the section then ends on its last ink
  // line.
  if (c.inks_sum > 0)
    s += closing(c.in->include.inks, "▶ Підсумок за фарби: " + money(c.inks_sum) + " грн",
                 "▶ Вартість (" + money(c.inks_sum) + " грн) — ВИМКНЕНО З РОЗРАХУНКУ");
  return s;
}

// Zero and negative counts both give an empty string, which order_card skips without leaving a
// blank line.
std::string plates_section(const Costing& c) {
  if (c.in->new_cliches <= 0) return {};
  std::string s = "🖨️ КЛІШЕ (ДРУКАРСЬКІ ФОРМИ)\n";
  s += "➤ Всього нових форм: " + std::to_string(c.in->new_cliches) +
       " шт (Площа: " + fixed(c.plate_area_cm2, 1) +
       " см² = " + fixed(c.plate_area_cm2 / 10000, 4) + " м²)\n";
  std::string cost = money(c.plates_cost);
  // The price is per cm² in both branches. Up to and including 0.1 it is in euros and shown per
  // m²: 0.025 x 10000 prints as 250 €/м² beside the exchange rate. Above 0.1 it is in hryvnias,
  // such as 0.74 грн/см².
  std::string priced =
      c.plate_price <= 0.1
          ? "▶ Вартість кліше (" + fixed(c.plate_price * 10000, 0) + " €/м² x " +
                fixed(c.euro_rate, 2) + " грн/€): " + cost + " грн"
          : "▶ Вартість кліше (" + fixed(c.plate_price, 2) + " грн/см²): " + cost + " грн";
  s += closing(c.in->include.cliche, priced, "▶ Вартість (" + cost + " грн) — ВИМКНЕНО");
  return s;
}

// Needs a new die and a positive price. The product is not worked out here: die_cost must already
// hold it, as in 134 € x 43.00 = 5762.00.
std::string die_section(const Costing& c) {
  if (!c.in->new_die || c.die_price_eur <= 0) return {};
  std::string s = "🔪 ВАРТІСТЬ ВИСІЧНОГО НОЖА (ШТАНЦА)\n";
  s += "➤ Ціна: " + as_is(c.die_price_eur) + " € x " + fixed(c.euro_rate, 2) + " грн\n";
  std::string cost = money(c.die_cost);
  s += closing(c.in->include.die, "▶ Вартість ножа: " + cost + " грн",
               "▶ Вартість (" + cost + " грн) — ВИМКНЕНО");
  return s;
}

std::string post_press_section(const Costing& c) {
  if (c.finishing_operations == 0) return {};
  std::string s = "🛠 ПОСТ-ОБРОБКА (ORTHOTEC)\n";
  s += "➤ Крок етикетки: " + fixed(c.layout.pitch, 1) +
       " мм. На плиту (230мм) влазить: " + std::to_string(c.labels_per_plate) + " шт\n";
  std::string ops;
  for (const auto& op : c.operations) {
    // The separator goes before every operation except the first, so the list never ends on a
    // loose plus sign.
    if (!ops.empty()) ops += " + ";
    ops += op.name + " (" + grouped(op.strokes_per_shift) + " тактів/зміну, приладка " +
           as_is(op.setup_min) + " хв)";
  }
  s += "➤ Операції: " + ops + "\n";
  s += "➤ Тактів всього: " + grouped(c.strokes) + " | Швидкість: " + fixed(c.slowest_speed, 1) +
       " такт/хв (мінімальна)\n";
  // The total is rounded after adding, so it can differ from the printed parts: a setup of 30.4
  // and a run of 10.4 show 10 minutes of work but 41 in all.
  s += "➤ Час приладки: " + as_is(c.post_setup_min) +
       " хв | Час роботи: " + as_is(round_half_up(c.post_run_min)) +
       " хв (всього: " + as_is(round_half_up(c.post_setup_min + c.post_run_min)) + " хв)\n";
  s += "➤ Електроенергія (Orthotec): " + money(c.post_energy) + " грн\n";
  if (c.has_screen_ink)
    s += "➤ Трафарет (" + c.screen_ink_name + "): " + fixed(c.screen_ink_kg, 3) +
         " кг = " + money(c.screen_ink_cost) + " грн\n";
  if (c.has_foil)
    s += "➤ Гаряча Фольга (" + c.foil_name + "): Площа " + fixed(c.foil_area, 2) +
         " м² = " + money(c.foil_cost) + " грн\n";
  std::string group = money(c.post_group);
  s += closing(c.in->include.post_press, "▶ Загалом за Post-press: " + group + " грн",
               "▶ Вартість (" + group + " грн) — ВИМКНЕНО");
  return s;
}

// slitting_on removes the whole section, while include.slitting just switches the last line to its
// excluded form.
std::string slitting_section(const Costing& c) {
  const CalcInputs& in = *c.in;
  if (!in.slitting_on) return {};
  std::string per_roll = std::to_string(in.labels_per_roll);
  std::string s = "✂️ ПОРІЗКА ТА ПАКУВАННЯ\n";
  // core_diameter is text that brings its own unit ("76 мм"), so none is added here.
  s += "➤ Кількість рулонів: " + as_is(c.rolls) + " шт (Втулка: " + in.core_diameter + ")\n";
  s += "➤ Довжина 1 рулону: " + fixed(c.roll_length, 1) + " м (для " + per_roll + " ет. та кроку " +
       fixed(c.layout.pitch, 1) + " мм)\n";
  s +=
      "➤ Швидкість порізки: " + as_is(c.slit_speed) + " м/хв (діапазон для " + per_roll + " ет.)\n";
  // A cycle is winding plus the roll change: 101.6 m at 90 m/min is 1.13 min, and 3 min more gives
  // 4.13. Cycles may be fractional, so 3.33 of them make the 14 minutes printed below, with setup
  // shown apart.
  s += "➤ Час 1 циклу: " + fixed(c.cycle_min, 2) +
       " хв (зміна рулону: " + as_is(c.roll_change_min) + " хв)\n";
  s += "➤ Кількість циклів: " + fixed(c.cycles, 2) + "\n";
  s += "➤ Вартість втулок: " + money(c.core_cost) + " грн\n";
  s += "➤ Час порізки: " + as_is(round_half_up(c.slit_minutes)) +
       " хв (Приладка: " + as_is(c.slit_setup_min) + " хв) | Енергія: " + money(c.slit_energy) +
       " грн\n";
  std::string group = money(c.slit_group);
  s += closing(in.include.slitting, "▶ Загалом за Порізку: " + group + " грн",
               "▶ Вартість (" + group + " грн) — ВИМКНЕНО");
  return s;
}

// Unlike the other sections this one has no early return, so every order card that is given it
// shows the print time.
std::string time_section(const Costing& c) {
  std::string s = "⏱️ ЧАС ТА ЕЛЕКТРОЕНЕРГІЯ\n";
  s += "➤ Приладка: " + as_is(c.print_setup_min) + " хв | Друк: " + fixed(c.print_minutes, 0) +
       " хв\n";
  std::string cost = money(c.print_energy);
  s += closing(c.in->include.energy, "▶ Електроенергія друку: " + cost + " грн",
               "▶ Вартість енергії (" + cost + " грн) — ВИМКНЕНО");
  return s;
}

// Takes the sections as finished text and does no costing of its own. c.in must point to live
// inputs, as it is read without a check.
std::string order_card(const Costing& c, const std::vector<std::string>& sections) {
  const CalcInputs& in = *c.in;
  auto text_or = [](std::string_view text, std::string_view fallback) {
    return std::string(text.empty() ? fallback : text);
  };
  std::string s = "🏷️ ПАРАМЕТРИ ЕТИКЕТКИ\n";
  s += "➤ Назва: " + text_or(in.order_name, "—") + "\n";
  s += "➤ Розмір: " + as_is(in.label_length) + "x" + as_is(in.label_height) + " мм\n";
  s += "➤ Тираж: " + grouped(c.quantity) + " шт.\n";
  s += "\n";
  s += "Друкарський рапорт: Z " + std::to_string(c.repeat.z) + " (" +
       fixed(c.repeat.repeat_length, 1) + " мм)\n";
  // A new die wins over die_name, even when a name is filled in. The name, or its fallback, is
  // used for an existing die.
  s += "➤ Висічний ніж: " +
       (in.new_die ? std::string("Новий штамп") : text_or(in.die_name, "Існуючий")) + "\n";
  s += "➤ Кількість етикеток на рапорті: " + std::to_string(c.layout.labels_per_repeat) + " шт. (" +
       std::to_string(in.streams) + " струмків)\n";
  // The printer's winding scheme can differ from the customer's, so both are printed: customer
  // scheme 3 may need scheme 7 on the press.
  s += "🔄 НАМОТКА ДЛЯ ДРУКАРЯ: №" + std::to_string(c.printer_winding) + " (" +
       text_or(winding_text(c.printer_winding), "Невідомо") + ")\n";
  s += "     (Клієнт отримає: №" + std::to_string(in.winding) + " - " +
       text_or(winding_text(in.winding), "Невідомо") + ")\n";
  s += "\n";
  s += "📦 РОЗРАХУНОК МЕТРАЖУ\n";
  s += "➤ Чистий метраж: " + as_is(c.clean_meters) + " м\n";
  s += "➤ Приладка флексодруку: " + as_is(c.setup_meters) + " м\n";
  s += "➤ Склейки рулонів: " + as_is(c.splice_meters) + " м\n";
  if (c.finishing_operations > 0) s += "➤ Відхід Orthotec: " + as_is(c.waste_meters) + " м\n";
  s += "🔥 ВСЬОГО МЕТРІВ: " + as_is(c.total_meters) + " пог. м\n";
  s += "\n";
  s += "💰 ВАРТІСТЬ МАТЕРІАЛІВ\n";
  if (c.materials.empty()) s += "➤ Основні матеріали не обрано\n";
  for (const auto& m : c.materials) {
    s += "➤ " + m.slot_label + ": " + m.name + "\n";
    // Film is sold by weight and the rest by area, so the same quantity field is labelled kg or m²
    // depending on m.film.
    std::string details =
        m.film ? "Вага: " + fixed(m.quantity, 2) + " кг | " + money(m.price) + " грн/кг"
               : "Площа: " + fixed(m.quantity, 2) + " м² | " + money(m.price) + " грн/м²";
    s += "     (" + as_is(m.width) + " мм) | " + details + " = " + money(m.cost) + " грн\n";
  }
  if (c.materials_sum > 0) s += "▶ Підсумок за матеріали: " + money(c.materials_sum) + " грн\n";
  // Sections end with a line break, so one more "\n" in front makes exactly one blank line. Empty
  // ones add nothing.
  for (const std::string& section : sections) {
    if (!section.empty()) s += "\n" + section;
  }
  return s + card_closing(c.net_cost, c.margin, c.markup, c.client_price, c.price_per_label);
}

}  // namespace costing::detail

namespace costing {

// Prints the figures as given and checks no sums. The leading "\n" makes a blank line, provided
// the text before it ends with a line break; the result itself ends without one.
std::string card_closing(double net_cost, double margin, double markup, double client_price,
                         double price_per_label) {
  using detail::kRule;
  std::string s = "\n" + kRule + "\n";
  s += "💵 ЧИСТА СОБІВАРТІСТЬ: " + detail::uk_money(net_cost) + " грн\n";
  s += "📈 Націнка " + fixed(margin, 1) + "%: " + detail::uk_money(markup) + " грн\n";
  s += kRule + "\n";
  // The client price is shown in whole hryvnias but the label price keeps four decimals, since it
  // is small: 14398 for 10000 labels is 1.4398.
  s += "🏆 ЦІНА ДЛЯ КЛІЄНТА: " + ui::fmt_uk(client_price, 0, 0) + " грн (" +
       fixed(price_per_label, 4) + " грн/шт)";
  return s;
}

std::string lamination_card(const LaminationCard& c) {
  using detail::kRule;
  using detail::money;
  std::string s = "Склеювання матеріалів для замовлення: " + c.order_name + "\n";
  s += "➤ Загальний метраж: " + as_is(c.meters) + " пог. м\n\n";
  s += "💰 ВАРТІСТЬ МАТЕРІАЛІВ\n";
  s += "➤ Матеріал 1: " + c.material1_name + " / " + c.wide + ": " + fixed(c.material1_area, 2) +
       " м² = " + money(c.material1_cost) + " грн\n";
  s += "➤ BOPET: " + c.bopet_name + " / " + c.narrow + ": " + fixed(c.bopet_kg, 2) +
       " кг = " + money(c.bopet_cost) + " грн\n";
  // The sum is rounded after adding, so it may differ by a kopiyka from the two printed costs:
  // 10.004 and 10.004 print as 10.00 each but total 20.01.
  s += "▶ Підсумок за матеріали: " + money(c.material1_cost + c.bopet_cost) + " грн\n\n";
  s += "🎨 ФАРБИ ТА ЛАКИ (ФЛЕКСО)\n";
  s += "➤ Секція 1 (" + c.glue_name + "): " + fixed(c.glue_kg, 3) + " кг = " + money(c.glue_cost) +
       " грн\n";
  s += "▶ Підсумок за фарби (клей): " + money(c.glue_cost) + " грн\n\n";
  s += "⚡ ЕЛЕКТРОЕНЕРГІЯ (ДРУКАРСЬКА МАШИНА)\n";
  // The 30 minutes of setup are fixed text; the run time comes from the struct.
  s += "➤ Час приладки: 30 хв | Час роботи: " + fixed(c.run_minutes, 0) + " хв\n";
  s += "▶ Підсумок за електроенергію: " + money(c.energy) + " грн\n\n";
  s += kRule + "\n";
  s += "💵 ЗАГАЛЬНА ВАРТІСТЬ КОМПОЗИТУ: " + money(c.total) + " грн\n";
  s += "🏆 ЦІНА КОМПОЗИТУ ЗА м²: " + money(c.per_square_metre) + " грн/м²\n";
  s += "🏷️ СТВОРЕНИЙ МАТЕРІАЛ: " + c.composite_name + "\n";
  s += kRule + "\n\n";
  s += "[ДРУК/СКЛЕЮВАННЯ]\n";
  // material_id has to be set before the call, because the marker takes whatever it holds. The
  // card ends on the bracket, without a line break.
  s += "[PRODUCED_MATERIAL_ID:" + c.material_id + "]";
  return s;
}

// Keeps the head of the calculated card, writes new material lines, then appends the stored
// breakdowns and a fresh closing block.
std::string split_print_card(const CalcResult& r, const std::vector<RecostedLine>& lines,
                             const SplitPrices& p) {
  using detail::money;
  constexpr std::string_view kMaterials = "💰 ВАРТІСТЬ МАТЕРІАЛІВ\n";
  const std::string& card = r.calculations_text;
  // This heading must match the one in order_card byte for byte, as it marks where the old
  // material lines are cut off. If it is not found, the card starts at the heading and has no
  // order parameters.
  size_t at = card.find(kMaterials);
  std::string s =
      at == std::string::npos ? std::string(kMaterials) : card.substr(0, at + kMaterials.size());
  double sum = 0;
  if (lines.empty()) s += "➤ Основні матеріали не обрано\n";
  for (const auto& l : lines) {
    s += std::string(l.composite ? "➤ Композит: " : "➤ Матеріал: ") + l.name + "\n";
    s += "     " + l.details + " = " + money(l.cost) + " грн\n";
    sum += l.cost;
  }
  if (sum > 0) s += "▶ Підсумок за матеріали: " + money(sum) + " грн\n";
  // The order matches the order card's. Pointers avoid copying the texts, and r outlives the loop.
  for (const std::string* section :
       {&r.inks_breakdown, &r.cliche_breakdown, &r.die_breakdown, &r.orthotec_breakdown,
        &r.slitter_breakdown, &r.time_breakdown})
    if (!section->empty()) s += "\n" + *section;
  // The margin percentage stays that of the calculation; the four prices are the re-costed ones.
  s += card_closing(p.net_cost, r.margin, p.markup, p.client_price, p.price_per_label);
  return s + "\n\n[АВТОМАТИЧНИЙ РОЗПОДІЛ СУБ-МАТЕРІАЛІВ]";
}

}  // namespace costing
