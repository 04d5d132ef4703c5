/*
 * Builds the JSON bodies for orders, repeats and drafts from the calculator's state. order_body
 * takes its figures from the result passed in, while repeat_record and draft_body ask the
 * calculator for its result and cope with there being none. Both of those store the inputs as a
 * snapshot text, and repeat_record adds readable summaries of materials and processes. The
 * calculator is only read here, and sending is left to the caller.
 */
#include "ui/costing/manager/orders.hpp"

#include "ui/core/json.hpp"
#include "ui/costing/model/forms.hpp"
#include "ui/costing/model/text.hpp"

namespace costing {

namespace {

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  // Blank text ends here; otherwise substr would be given npos as its start and throw
  // std::out_of_range.
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(" \t\r\n");
  // Both positions are inclusive, hence the + 1: for " ab " b is 1 and e is 2, giving two
  // characters.
  return std::string(s.substr(b, e - b + 1));
}

std::string format_name(const CalcInputs& in) {
  return as_is(in.label_length) + "x" + as_is(in.label_height);
}

}  // namespace

// Client, order name and run type come from the inputs and the ship date from the calculator, but
// quantity, prices and times come from r. The caller has to pass the result that belongs to these
// inputs, as nothing here compares them. The outer finalPrice and planFinalPrice are the same
// number.
Json order_body(const Calculator& calc, const CalcResult& r, std::string_view status,
                std::string_view manager) {
  const CalcInputs& in = calc.inputs();
  return Json{{"clientName", in.client},
              {"orderName", in.order_name},
              {"quantity", r.quantity},
              {"finalPrice", r.final_client_price},
              {"orderStatus", status},
              {"orderDetailsText", r.calculations_text},
              {"manager", manager},
              {"desiredShipDate", calc.ship_date()},
              {"materialsJson", ui::json_text(materials_json(r.used_materials))},
              {"colorsJson", r.colors_json},
              {"estimatedPrintMinutes", r.estimated_print_minutes},
              {"estimatedPostMinutes", r.estimated_post_minutes},
              {"estimatedSlitMinutes", r.estimated_slit_minutes},
              {"estimatedPrintMeters", r.estimated_print_meters},
              {"runType", in.run_type},
              // The costing as launched, kept with the order: analytics
              // compares the run's fact against it, never against today's prices.
              {"planCosts",
               {{"planMaterials", r.total_material_cost},
                {"planInks", r.total_ink_cost},
                {"planCliche", r.total_cliche_cost},
                {"planDie", r.total_die_cost},
                {"planPost", r.orthotec_cost},
                {"planSlit", r.slitter_cost},
                {"planElectricity", r.total_print_energy_cost},
                {"planNetCost", r.subtotal_cost},
                {"planMarkup", r.markup},
                {"planFinalPrice", r.final_client_price}}}};
}

// Lists the chosen materials one per line, in the order of the ids below. A material chosen in two
// slots appears twice, and a fixed text is returned when no name is left.
std::string material_summary(const Calculator& calc) {
  const CalcInputs& in = calc.inputs();
  std::string out;
  for (const std::string* id : {&in.material1_id, &in.material2_id, &in.cold_foil_id, &in.foil2_id,
                                &in.bopp_id, &in.bopet_id}) {
    const Material* m = calc.reference().material(*id);
    // An id that finds no material is left out silently.
    if (!m) continue;
    std::string name = trimmed(m->name);
    // Whole names are compared after trimming: placeholder entries are dropped, but a longer name
    // that contains one of these words stays.
    if (name.empty() || name == "-" || name == "--- Немає ---" || name == "Немає") continue;
    if (!out.empty()) out += "\n";
    out += name;
  }
  return out.empty() ? "Не вказано" : out;
}

// Names the steps in a fixed order. Four colours with slitting give "Друк (4ф.), Порізка"; with no
// step set, the fallback text is returned.
std::string process_summary(const CalcInputs& in) {
  std::string out;
  auto add = [&](const std::string& step) {
    if (!out.empty()) out += ", ";
    out += step;
  };
  if (in.colors > 0) add("Друк (" + std::to_string(in.colors) + "ф.)");
  if (in.congreve) add("Конгрев");
  if (in.screen) add("Трафарет");
  if (in.hot_foil) add("Гар. фольга");
  if (in.slitting_on) add("Порізка");
  return out.empty() ? "Лише друк" : out;
}

// The price is the caller's and need not equal the calculated one. The quantity is the calculated
// one when a result exists and the one from the inputs otherwise.
Json repeat_record(const Calculator& calc, std::string_view order_number, double final_price,
                   std::string_view manager) {
  const CalcInputs& in = calc.inputs();
  return Json{{"orderNumber", order_number},
              {"clientName", in.client},
              {"orderName", in.order_name},
              {"formatName", format_name(in)},
              {"quantity", calc.result() ? calc.result()->quantity : in.quantity},
              {"finalPrice", final_price},
              {"jsonData", ui::json_text(snapshot_of(in))},
              {"manager", manager},
              {"usedMaterials", material_summary(calc)},
              {"processes", process_summary(in)},
              {"runType", in.run_type}};
}

// Works before anything is calculated: the price is then 0, and the quantity is taken from the
// inputs in either case.
Json draft_body(const Calculator& calc) {
  const CalcInputs& in = calc.inputs();
  return Json{{"clientName", in.client},
              {"orderName", in.order_name},
              {"formatName", format_name(in) + " (Z-" + std::to_string(in.streams) + ")"},
              {"quantity", in.quantity},
              {"finalPrice", calc.result() ? calc.result()->final_client_price : 0.0},
              {"jsonData", ui::json_text(snapshot_of(in))}};
}

}  // namespace costing
