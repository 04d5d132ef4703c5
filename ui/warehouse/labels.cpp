/*
 * Builds the node trees for labels and location contents, and the style rules for printing them.
 * The roll label and the content list both take their figures from common::measure_roll, applied
 * to the current quantity and a basis made of the roll and its material; material_of finds that
 * material for the list, while the label's caller passes it in. The "wms-" class names link the
 * two halves: the builders set them and print_css selects by them, so a renamed class must change
 * in both places. Nothing here keeps state between calls.
 */
#include "ui/warehouse/labels.hpp"

#include <cmath>

#include "common/stock_units.hpp"
#include "ui/core/encoding.hpp"
#include "ui/core/format.hpp"
#include "ui/core/text.hpp"
#include "ui/warehouse/locations.hpp"
#include "ui/warehouse/parts.hpp"
#include "ui/warehouse/qr.hpp"
#include "ui/warehouse/stock.hpp"

namespace warehouse {

namespace {

// A barcode or name may arrive as a string or a number, and both become text. A missing key, null
// or any other kind of value gives an empty string, so a label is still built from an incomplete
// roll.
std::string text_of(const Json& r, const char* key) {
  const Json* v = ui::jget(r, key);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  // The number passes through a double, so integers above 2^53 may lose their last digits.
  if (v->is_number()) return ui::js_number_text(v->get<double>());
  return {};
}

// An empty unit leaves the value without a trailing space, as the date needs; otherwise "50.0" and
// "м²" become "50.0 м²". The unit must not be null, because its first character is read.
ui::Node captioned(const char* caption, std::string value, const char* unit) {
  return ui::el("div")
      .cls("flex flex-col")
      .child(ui::el("div")
                 .cls("text-[10px] font-semibold uppercase tracking-wide text-slate-500")
                 .text(caption))
      .child(ui::el("div")
                 .cls("wms-value font-mono text-xl font-bold text-slate-900 leading-tight")
                 .text(unit[0] ? std::move(value) + " " + unit : std::move(value)));
}

}  // namespace

const char* print_title(PrintMode mode) {
  switch (mode) {
    case PrintMode::location:
      return "Друк етикетки локації";
    case PrintMode::roll:
      return "Друк етикетки рулону";
    case PrintMode::rack_content:
      return "Вміст локації";
    // Leaves the switch for the shared return at the end, which also gives a value outside the
    // enumeration a title. Without a default case, compilers can warn when a new mode is not
    // handled.
    case PrintMode::bulk_rolls:
      break;
  }
  return "Друк етикеток рулонів";
}

// The result points into the given vector, so it must not be used after that vector is changed or
// destroyed. If an id occurs twice, the first entry wins.
const Json* material_of(const Json& roll, const std::vector<Json>& materials) {
  std::int64_t id = ui::jint(roll, "materialId");
  for (const Json& m : materials)
    if (ui::jint(m, "id") == id) return &m;
  return nullptr;
}

// The size is an inline style, which outranks ordinary stylesheet rules. The print rules therefore
// need !important to turn it into 110 mm.
ui::Node location_label(const Json& location) {
  return ui::el("div")
      .cls(
          "wms-label wms-location-label mx-auto flex flex-col items-center justify-between "
          "rounded-xl border border-slate-300 bg-white p-6 text-center shadow-sm")
      .style("width:374px;height:374px")
      .child(ui::el("div")
                 .cls("flex flex-col items-center gap-2")
                 .child(ui::el("div")
                            .cls("text-xs font-semibold uppercase tracking-[0.3em] text-slate-500")
                            .text("MERIDOR WMS"))
                 .child(ui::el("div")
                            .cls("wms-name font-mono text-5xl font-black text-slate-900 break-all")
                            .text(location_name(location))))
      .child(qr_element(location_barcode(location), 130))
      .child(ui::el("div")
                 .cls("wms-name text-sm font-bold uppercase text-slate-900")
                 .text("Стелаж локації складського обліку"));
}

ui::Node roll_label(const Json& roll, const Json* material, const std::string& date) {
  // The label shows what is left on the roll, not its initial amount. For 50 m² with width 0.5 and
  // thickness 0.08 it reads 100 м.п., 4.00 кг and 50.0 м².
  auto now =
      common::measure_roll(common::roll_basis(roll, material), ui::jnum(roll, "currentQuantity"));
  // The "НА СКЛАДІ" badge below is constant; the roll's Status is not consulted, so choosing
  // suitable rolls is up to the caller.
  return ui::el("div")
      .cls(
          "wms-label wms-roll-label mx-auto flex flex-col justify-between rounded-xl border "
          "border-slate-300 bg-white p-4 shadow-sm")
      .style("width:394px;height:394px")
      .child(
          ui::el("div")
              .cls("flex items-center justify-between border-b-2 border-slate-900 pb-2")
              .child(ui::el("div")
                         .cls("text-xs font-bold tracking-widest text-slate-700")
                         .text("MERIDOR WMS (РУЛОН)"))
              .child(ui::el("span")
                         .cls("wms-badge rounded px-2 py-0.5 text-[10px] font-bold bg-emerald-700 "
                              "text-white")
                         .text("НА СКЛАДІ")))
      .child(ui::el("div")
                 .cls("wms-name py-2 text-center text-lg font-bold uppercase text-slate-900 "
                      "border-b-2 border-slate-900 break-words")
                 .text(capitals(text_of(roll, "materialName"))))
      .child(
          ui::el("div")
              .cls("flex items-center gap-4 pt-2")
              .child(qr_element(text_of(roll, "barcode"), 170))
              .child(ui::el("div")
                         .cls("flex flex-col gap-2")
                         .child(captioned("КІЛЬКІСТЬ (М.П.):", rounded(now.linear_metres), "м.п."))
                         .child(captioned("ВАГА:", with_decimals(now.kilograms, 2), "кг"))
                         .child(captioned("ПЛОЩА:", with_decimals(now.square_metres, 1), "м²"))
                         .child(captioned("ДАТА НАДХОДЖЕННЯ:", date, ""))));
}

// The rolls are borrowed for the duration of the call and must not be null. Their order is kept
// and numbered from 1.
ui::Node location_content(const std::string& name, const std::vector<const Json*>& rolls,
                          const std::vector<Json>& materials, const std::string& printed_at) {
  ui::Node list = ui::el("div").cls("wms-entries flex flex-col");
  int n = 0;
  for (const Json* r : rolls) {
    // The material is looked up for each roll, since a location can hold rolls of different
    // materials.
    auto now = common::measure_roll(common::roll_basis(*r, material_of(*r, materials)),
                                    ui::jnum(*r, "currentQuantity"));
    list.child(
        ui::el("div")
            .cls("wms-entry py-3 border-b-2 border-slate-200 last:border-b-0")
            .child(ui::el("div")
                       .cls("wms-bold text-lg font-bold text-slate-900")
                       .text(std::to_string(++n) + ". " + text_of(*r, "materialName")))
            .child(ui::el("div")
                       .cls("wms-mono mt-2 flex justify-between gap-4 font-mono text-sm")
                       .child(ui::el("span").text(text_of(*r, "barcode")))
                       .child(ui::el("span").text(with_decimals(now.kilograms, 2) + " кг / " +
                                                  rounded(now.linear_metres) + " м.п."))));
  }
  // An empty location still gives a complete page, with its heading and this line in place of
  // entries.
  if (rolls.empty())
    list.child(ui::el("div").cls("wms-text py-4 text-slate-500").text("Локація порожня"));
  return ui::el("div")
      .cls("wms-content rounded-xl border border-slate-200 bg-white p-6 text-slate-900")
      .child(ui::el("div")
                 .cls("wms-heading mb-2 flex items-baseline justify-between gap-4 "
                      "border-b-2 border-slate-900 pb-2")
                 .child(ui::el("h2").cls("text-2xl font-bold").text("Вміст локації " + name))
                 .child(ui::el("span").cls("wms-text text-sm text-slate-500").text(printed_at)))
      .child(std::move(list));
}

// Each part is padded to two digits, so 10, 5 and 9 give "10:05:09". Those eight characters and
// the terminator fit the buffer, and snprintf would cut a longer result instead of writing past
// it.
std::string printed_at(const ui::LocalDateTime& t) {
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return ui::fmt_date_dmy(t.year, t.month, t.day) + ", " + time;
}

std::string print_css(PrintMode mode) {
  // Colours and backgrounds print as laid out.
  std::string css =
      "*{-webkit-print-color-adjust:exact!important;print-color-adjust:exact!important}"
      "html,body{margin:0;padding:0;background:#fff}";
  // The content is one flowing document that may run over several sheets; break-inside keeps an
  // entry from being split between two of them.
  if (mode == PrintMode::rack_content)
    return css +
           "@page{size:A4 portrait;margin:20mm}"
           ".wms-content{width:100%;border:none!important;border-radius:0!important;"
           "box-shadow:none!important;padding:0!important;font-size:16px;color:#000}"
           ".wms-heading{margin-bottom:8px!important;border-bottom-width:2px!important}"
           ".wms-heading h2{font-size:28px!important}"
           ".wms-text{font-size:16px!important}"
           ".wms-bold{font-size:20px!important}"
           ".wms-mono{font-size:16px!important;margin-top:8px!important}"
           ".wms-entry{padding:16px 0!important;border-bottom:2px solid #e2e8f0!important;"
           "break-inside:avoid}"
           ".wms-entry:last-child{border-bottom:none!important}";
  // The remaining modes print one label per page, and overflow:hidden clips a long name at the
  // label's edge. Order and specificity matter: the location label's 8mm padding beats the general
  // 4mm because it comes later with equal weight, and the badge and QR rules beat ".wms-label *"
  // because they name two classes. That gives both a white background again after everything
  // inside was made transparent.
  return css +
         "@page{size:110mm 110mm;margin:0}"
         ".wms-label{width:110mm!important;height:110mm!important;box-sizing:border-box;"
         "margin:0!important;padding:4mm!important;border:none!important;"
         "border-radius:0!important;box-shadow:none!important;background:transparent!important;"
         "display:flex;flex-direction:column;justify-content:space-between;align-items:stretch;"
         "overflow:hidden;break-inside:avoid;page-break-inside:avoid;break-after:page;"
         "page-break-after:always}"
         ".wms-location-label{padding:8mm!important;align-items:center}"
         ".wms-label *{color:#000!important;border-color:#000!important;"
         "background:transparent!important}"
         ".wms-label .wms-name,.wms-label .wms-value{font-weight:900!important}"
         ".wms-label .wms-badge{background:#fff!important;color:#000!important;"
         "border:1px solid #000!important}"
         ".wms-label .wms-qr{background:#fff!important}";
}

}  // namespace warehouse
