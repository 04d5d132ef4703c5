/*
 * Builds the dialog that shows one order: general data, approvals, reserved materials, printing
 * stations and the technical text. The entry point reads the order's JSON, hands each part to a
 * small function that returns a piece of the interface, and wraps the pieces in titled panels.
 * Stations come from the order itself or, when it has none, are derived from its ink-like
 * materials. Each station's colour is chosen from the words in its ink name, with a hash of the
 * name as the hue for Pantone inks. Nothing is stored between calls, and actions leave through the
 * two callbacks passed in.
 */
#include "ui/warehouse/order_details.hpp"

#include <cmath>
#include <cstdio>

#include "ui/core/encoding.hpp"
#include "ui/core/format.hpp"
#include "ui/core/text.hpp"
#include "ui/warehouse/stock.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/states.hpp"

namespace warehouse {

namespace {

using ui::Json;

// A plain substring search, so short words match inside longer ones. The words are compared as
// they stand, so both they and the name must already be in lower case.
bool has_any(const std::string& lower_name, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (lower_name.find(w) != std::string::npos) return true;
  return false;
}

// ECMAScript ToInt32.
std::int32_t to_int32(double v) {
  // NaN and the infinities have no integer value and become 0; casting them directly would be
  // undefined behaviour.
  if (!std::isfinite(v)) return 0;
  // Reduces the whole part modulo 2^32, so 4294967301 becomes 5. fmod keeps the sign of its first
  // argument, so the result can still be negative here.
  double m = std::fmod(std::trunc(v), 4294967296.0);
  // Brings a negative remainder into the unsigned range, which the cast below needs: -1 becomes
  // 4294967295 and then, as a signed value, -1 again.
  if (m < 0) m += 4294967296.0;
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(m));
}

// Gives the code units that a JavaScript string would have, which the hue hash counts one by one.
std::u16string utf16(std::string_view text) {
  std::u16string out;
  for (char32_t cp : ui::utf8_decode(text)) {
    // Characters above U+FFFF need two units. For U+1F600 the rest is 0xF600, whose upper bits
    // give 0xD83D and whose lower ten bits give 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// An empty text counts as absent, so the fallback shows for a field that is there but blank.
std::string text_or(const Json& o, std::string_view key, const char* fallback) {
  std::string t = ui::jtext(o, key);
  return t.empty() ? fallback : t;
}

// The common frame of the dialog's sections; it takes ownership of the content, so callers move
// their node in.
ui::Node panel(const char* title, ui::Node content) {
  return ui::el("section")
      .cls(
          "rounded-xl border border-slate-200 dark:border-slate-700 p-4 bg-white "
          "dark:bg-slate-900")
      .child(ui::el("h4")
                 .cls("text-sm font-bold uppercase tracking-wide text-slate-500 "
                      "dark:text-slate-400 mb-3")
                 .text(title))
      .child(std::move(content));
}

ui::Node info_field(const char* label, ui::Node value) {
  return ui::el("div")
      .child(ui::el("div").cls("text-xs text-slate-500 dark:text-slate-400").text(label))
      .child(ui::el("div")
                 .cls("text-sm font-semibold text-slate-900 dark:text-slate-100")
                 .child(std::move(value)));
}

ui::Node status_badge(const std::string& status) {
  // Without a status there is nothing to colour, so a plain dash is shown in place of an empty
  // badge.
  if (status.empty()) return ui::text("—");
  return widgets::badge(status, orders::badge_classes(orders::status_badge(status).colour));
}

ui::Node approval_tile(const char* label, bool on) {
  return ui::el("div")
      .cls("flex flex-col items-center gap-1 rounded-lg border p-3 text-sm font-semibold")
      .cls_if(on,
              "bg-emerald-50 border-emerald-200 text-emerald-700 dark:bg-emerald-900/30 "
              "dark:border-emerald-800 dark:text-emerald-300")
      .cls_if(!on,
              "bg-slate-50 border-slate-200 text-slate-500 dark:bg-slate-800 "
              "dark:border-slate-700 dark:text-slate-400")
      .child(ui::el("span").text(label))
      .child(ui::el("span").text(on ? "✓ Так" : "Ні"));
}

// Shows the name and quantity in every case, and adds the length and the replacement block when
// the entry has them.
ui::Node material_card(const orders::MaterialEntry& m) {
  ui::Node card = ui::el("div").cls(
      "rounded-lg border border-slate-200 dark:border-slate-700 p-3 flex flex-col gap-1");
  card.child(ui::el("div")
                 .cls("flex items-start justify-between gap-2")
                 .child(ui::el("span")
                            .cls("font-semibold text-slate-900 dark:text-slate-100")
                            .text(m.material_name.empty() ? "Матеріал" : m.material_name))
                 .child(widgets::badge(uk(m.calculated_quantity) + " " + m.unit,
                                       "bg-blue-100 text-blue-700 dark:bg-blue-900/40 "
                                       "dark:text-blue-300")));
  // Tests first that the length is present and then that it is positive, so a stored zero does not
  // produce an empty-looking line.
  if (m.linear_meters && *m.linear_meters > 0)
    card.child(ui::el("div")
                   .cls("text-xs text-slate-500 dark:text-slate-400")
                   .text("Довжина: " + rounded(*m.linear_meters) + " м.п."));
  // The name of the replacement decides whether the block appears. Its quantity may be missing and
  // then reads 0, and the unit is that of the original material.
  if (!m.substituted_material_name.empty())
    card.child(ui::el("div")
                   .cls("mt-1 rounded-md bg-amber-50 border border-amber-200 p-2 text-xs "
                        "text-amber-800 dark:bg-amber-900/30 dark:border-amber-800 "
                        "dark:text-amber-200")
                   .child(ui::el("div").cls("font-bold").text("Заміна матеріалу"))
                   .child(ui::el("div").text(m.substituted_material_name))
                   .child(ui::el("div").text(
                       "Кількість заміни: " + uk(m.substituted_calculated_quantity.value_or(0)) +
                       " " + m.unit)));
  return card;
}

ui::Node station_tile(const orders::PrintStation& s, std::size_t position) {
  Swatch sw = ink_swatch(s.ink_name);
  std::string lower = ui::lower(s.ink_name);
  // Names with these words get a grey drop, because a white one would vanish on the white disc.
  bool grey_icon = has_any(lower, {"white", "біл"});
  std::string style = "background:" + sw.css;
  // The number shown is the station's own when it is positive, otherwise its place in the list
  // counted from 1, so position 0 reads "№1". A missing coverage reads 0%.
  ui::Node tile =
      ui::el("div")
          .cls(
              "rounded-lg border border-slate-200 dark:border-slate-700 p-3 flex flex-col "
              "items-center gap-1 text-center")
          .child(ui::el("div")
                     .cls("text-xs font-bold text-slate-500")
                     .text("№" + std::to_string(s.station_number > 0
                                                    ? s.station_number
                                                    : static_cast<std::int64_t>(position + 1))))
          .child(ui::el("div")
                     .attr("data-swatch", sw.css)
                     .cls("w-10 h-10 rounded-full flex items-center justify-center text-xs")
                     .cls_if(sw.rim, "border-2 border-slate-400")
                     .cls_if(grey_icon, "text-slate-400")
                     .cls_if(!grey_icon, "text-white")
                     .style(style)
                     .text("💧"))
          .child(ui::el("div")
                     .cls("text-sm font-semibold text-slate-900 dark:text-slate-100")
                     .text(s.ink_name.empty() ? "—" : s.ink_name))
          .child(ui::el("div")
                     .cls("text-xs text-slate-500")
                     .text(ui::js_number_text(s.coverage_percent.value_or(0)) + "%"));
  // The dash is what derived stations carry in place of a protocol number, so it is treated like
  // an empty one and the line is left out.
  if (!s.protocol_number.empty() && s.protocol_number != "—")
    tile.child(ui::el("div").cls("text-xs text-slate-500").text("Пр: " + s.protocol_number));
  return tile;
}

}  // namespace

// Stations entered in the order win as a whole: if there is even one, the materials are not looked
// at. Otherwise each material whose name contains an ink, varnish, primer or glue word becomes a
// station, in the order of the materials.
std::vector<orders::PrintStation> stations_to_show(const Json& order) {
  std::vector<orders::PrintStation> own = orders::stations(order);
  if (!own.empty()) return own;
  std::vector<orders::PrintStation> derived;
  for (const auto& m : orders::materials(order)) {
    std::string n = ui::lower(m.material_name);
    if (!has_any(
            n, {"pantone", "white",  "біл",  "primer", "праймер", "лак",     "varnish", "lak",
                "black",   "чорн",   "cyan", "синій",  "синя",    "magenta", "пурпур",  "маджента",
                "червон",  "yellow", "жовт", "фарба",  "клей",    "liofol"}))
      continue;
    orders::PrintStation s;
    // Counts the stations found so far and not the materials passed, so skipped ones leave no gap:
    // "Папір", "Cyan", "Клей" give Cyan as 1 and Клей as 2.
    s.station_number = static_cast<std::int64_t>(derived.size() + 1);
    s.ink_name = m.material_name;
    // The materials say nothing of coverage or protocol, so neutral values go in, and the tile
    // shows 0% and no protocol line.
    s.coverage_percent = 0;
    s.protocol_number = "—";
    derived.push_back(std::move(s));
  }
  return derived;
}

// Hashes the lower-cased name into a hue from 0 to 359, so one ink gets the same colour each time,
// whatever its letter case. The arithmetic follows JavaScript numbers: the sum is kept as a
// double, and just the shift works on 32 bits.
int pantone_hue(std::string_view ink_name) {
  double h = 0;
  for (char16_t c : utf16(ui::lower(ink_name))) {
    // The shift is done on the unsigned value, so high bits simply fall off, and the result is
    // then read as signed, as JavaScript's << does.
    double s = static_cast<double>(
        static_cast<std::int32_t>(static_cast<std::uint32_t>(to_int32(h)) << 5));
    // While the shift does not overflow, this is h * 31 + c. For "ab", h is 97 after the first
    // letter, then 98 + 3104 - 97 = 3105, and the hue is 3105 mod 360 = 225.
    h = static_cast<double>(c) + s - h;
  }
  // The sum can be negative once a shift has wrapped, and fmod keeps that sign, so the absolute
  // value is taken last.
  return static_cast<int>(std::fabs(std::fmod(h, 360.0)));
}

// The first matching group wins, so the order of the tests is part of the result. The rim flag
// asks the tile for a border around the disc.
Swatch ink_swatch(std::string_view ink_name) {
  std::string n = ui::lower(ink_name);
  if (has_any(n, {"cyan", "синій", "синя"})) return {"#06b6d4", false};
  if (has_any(n, {"magenta", "пурпур", "манджента", "маджента", "червона", "червоний"}))
    return {"#ec4899", false};
  // Has to come before the white group: "yellow" contains the "w" that white is also recognised
  // by.
  if (has_any(n, {"yellow", "жовтий", "жовта"})) return {"#facc15", false};
  if (has_any(n, {"black", "чорний", "чорна", "kontur", "контур", "k"})) return {"#000000", true};
  if (has_any(n, {"white", "білий", "біла", "w"})) return {"#ffffff", true};
  if (has_any(n, {"lak", "лак", "varnish"})) return {"rgba(186, 230, 253, 0.7)", false};
  if (has_any(n, {"primer", "праймер"})) return {"rgba(165, 180, 252, 0.7)", false};
  // Reached when no colour word matched before: "Pantone 485" gets a hashed hue, while "Pantone
  // Yellow" has already been given the fixed yellow.
  if (has_any(n, {"pantone", "пантон", "pms"}))
    return {"hsl(" + std::to_string(pantone_hue(ink_name)) + ", 70%, 45%)", false};
  return {"linear-gradient(135deg, #3b82f6, #6366f1)", false};
}

// The order is read during this call and not kept: the handlers capture copies of the callbacks
// and the id, so they still work after the order is gone. An empty cancel callback gives a dialog
// without the cancel button.
ui::Node order_details_dialog(const Json& order, ui::Callback<> close,
                              ui::Callback<std::int64_t> cancel) {
  std::int64_t id = orders::id(order);
  std::string name = orders::order_name(order);
  std::string number = orders::order_number(order);
  double quantity = ui::jnum(order, "quantity");

  ui::Node title_block =
      ui::el("div")
          .cls("flex flex-col gap-1 px-6 pt-2")
          .child(ui::el("div")
                     .cls("flex items-center gap-2")
                     .child(widgets::badge("#" + number,
                                           "bg-slate-900 text-white "
                                           "dark:bg-slate-100 dark:text-slate-900"))
                     .child(ui::el("span")
                                .cls("text-lg font-bold text-slate-900 dark:text-white")
                                .text(name.empty() ? "Деталі замовлення" : name)))
          .child(ui::el("div")
                     .cls("text-sm text-slate-500 dark:text-slate-400")
                     .text("Клієнт:\u00A0" + text_or(order, "clientName", "—")));

  ui::Node general =
      ui::el("div")
          .cls("grid grid-cols-2 md:grid-cols-4 gap-4")
          .child(info_field("ID замовлення", ui::text(std::to_string(id))))
          .child(
              info_field("Дата створення", ui::text(date_or_dash(ui::jtext(order, "orderDate")))))
          .child(info_field("Статус", status_badge(orders::status(order))))
          .child(info_field("Дедлайн (Відгрузка)",
                            ui::text(date_or_dash(ui::jtext(order, "desiredShipDate")))))
          .child(info_field("Наклад (шт)", ui::text(quantity == 0 ? "0" : uk(quantity))))
          .child(info_field("Друкарська машина",
                            ui::text(text_or(order, "printMachine", "Не призначено"))))
          .child(info_field("Менеджер", ui::text(text_or(order, "manager", "Не призначено"))))
          .child(info_field("Дата завершення",
                            ui::text(date_or_dash(ui::jtext(order, "completedDate")))));
  ui::Node approvals =
      ui::el("div")
          .cls("mt-4")
          .child(ui::el("div")
                     .cls("text-xs font-bold text-slate-500 mb-2")
                     .text("Контрольні Затвердження"))
          .child(ui::el("div")
                     .cls("grid grid-cols-2 md:grid-cols-4 gap-2")
                     .child(approval_tile("Технолог", orders::is_tech_approved(order)))
                     .child(approval_tile("Препрес", orders::is_prepress_approved(order)))
                     .child(approval_tile("Фінанси", orders::is_fin_approved(order)))
                     .child(approval_tile("Постачання", orders::is_supply_approved(order))));

  std::vector<orders::MaterialEntry> mats = orders::materials(order);
  ui::Node materials = ui::el("div").cls("grid grid-cols-1 md:grid-cols-2 gap-2");
  // Replaces the grid with a sentence, so that no empty grid is left in the panel; the loop after
  // it then has nothing to add.
  if (mats.empty())
    materials = ui::el("p").cls("text-sm text-slate-500").text("Матеріали не зарезервовані");
  for (const auto& m : mats) materials.child(material_card(m));

  std::vector<orders::PrintStation> st = stations_to_show(order);
  ui::Node stations = ui::el("div").cls("grid grid-cols-2 md:grid-cols-4 lg:grid-cols-6 gap-2");
  if (st.empty())
    stations = ui::el("p")
                   .cls("text-sm text-slate-500")
                   .text("Секції друку не заповнені для даного замовлення");
  // The index is passed along because a station without a valid number of its own is numbered by
  // its place.
  for (std::size_t i = 0; i < st.size(); ++i) stations.child(station_tile(st[i], i));

  std::string card = ui::jtext(order, "orderDetailsText");
  // The text goes into a pre element with wrapping, so the line breaks and spacing of the order
  // survive while long lines do not widen the dialog.
  ui::Node tech = card.empty() ? ui::el("p")
                                     .cls("text-sm text-slate-500")
                                     .text("Спеціальний технологічний опис відсутній")
                               : ui::el("pre")
                                     .cls(
                                         "p-3 rounded-lg bg-slate-50 dark:bg-slate-800 font-mono "
                                         "text-xs whitespace-pre-wrap break-words "
                                         "text-slate-800 dark:text-slate-100")
                                     .text(card);

  ui::Node footer = ui::el("div").cls("flex items-center justify-between gap-2 pt-2");
  // The button is offered when the caller passed a callback; a click hands over the order's id and
  // does not close the dialog by itself.
  if (cancel)
    footer.child(ui::el("button")
                     .attr("type", "button")
                     .cls("px-4 py-2 rounded-lg bg-red-600 text-white text-sm font-semibold "
                          "hover:bg-red-700")
                     .on_click([cancel, id] { cancel(id); })
                     .text("Скасувати резерв"));
  else
    footer.child(ui::el("span"));
  footer.child(ui::el("button")
                   .attr("type", "button")
                   .cls("px-4 py-2 rounded-lg bg-slate-200 text-slate-800 hover:bg-slate-300 "
                        "dark:bg-slate-700 dark:text-slate-100")
                   .on_click([close] { close(); })
                   .text("Закрити"));

  // This part scrolls by itself when it is taller than 75% of the window. The footer is inside it
  // and scrolls along, while the title block is added outside and stays in view.
  ui::Node body =
      ui::el("div")
          .cls("flex flex-col gap-4 p-6 max-h-[75vh] overflow-auto")
          .child(panel("Загальна інформація",
                       ui::el("div").child(std::move(general)).child(std::move(approvals))))
          .child(panel("Зарезервовані матеріали", std::move(materials)))
          .child(panel("Друкарські секції (Флексо-машина)", std::move(stations)))
          .child(panel("Технологічна інформація та коментарі", std::move(tech)))
          .child(std::move(footer));
  return widgets::dialog(
      {.id = "wms-order-details",
       .title = name.empty() ? "Деталі замовлення" : name,
       .body = ui::el("div").child(std::move(title_block)).child(std::move(body)),
       .error = "",
       .close = close,
       .width = "max-w-5xl"});
}

}  // namespace warehouse
