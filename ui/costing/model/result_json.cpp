/*
 * Turns a finished calculation into the JSON object that carries it, copying values under fixed
 * keys without computing or rounding anything. result_json builds the whole object and calls
 * materials_json for the nested list of used materials.
 */
#include "ui/costing/model/calculation.hpp"

namespace costing {

// Starting from an explicit array makes an empty list come out as [], where a default-constructed
// value would be null. The entries keep the order of the input.
Json materials_json(const std::vector<MaterialUse>& used) {
  Json out = Json::array();
  for (const auto& m : used) {
    Json entry = {{"materialId", m.material_id},
                  {"materialName", m.material_name},
                  {"calculatedQuantity", m.calculated_quantity}};
    // The key is left out when there is no length in metres, so a reader has to test for its
    // presence and must not expect null or 0.
    if (m.linear_meters) entry["linearMeters"] = *m.linear_meters;
    out.push_back(std::move(entry));
  }
  return out;
}

Json result_json(const CalcResult& r) {
  // Keys and members are paired by hand, so renaming a member must leave its key alone, or readers
  // of the JSON lose the value.
  return Json{{"subtotalCost", r.subtotal_cost},
              {"finalClientPrice", r.final_client_price},
              {"calculationsText", r.calculations_text},
              {"usedMaterials", materials_json(r.used_materials)},
              {"totalMeters", r.total_meters},
              {"estimatedPrintMeters", r.estimated_print_meters},
              {"materialWebWidth", r.material_web_width},
              {"estimatedPrintMinutes", r.estimated_print_minutes},
              {"estimatedPostMinutes", r.estimated_post_minutes},
              {"estimatedSlitMinutes", r.estimated_slit_minutes},
              {"colorsJson", r.colors_json},
              {"totalMaterialCost", r.total_material_cost},
              {"totalInkCost", r.total_ink_cost},
              {"totalClicheCost", r.total_cliche_cost},
              {"totalDieCost", r.total_die_cost},
              {"orthotecCost", r.orthotec_cost},
              {"slitterCost", r.slitter_cost},
              {"totalPrintEnergyCost", r.total_print_energy_cost},
              {"inksBreakdown", r.inks_breakdown},
              {"clicheBreakdown", r.cliche_breakdown},
              {"dieBreakdown", r.die_breakdown},
              {"orthotecBreakdown", r.orthotec_breakdown},
              {"slitterBreakdown", r.slitter_breakdown},
              {"timeBreakdown", r.time_breakdown},
              {"z", r.z},
              {"repeat", r.repeat},
              {"totalLabelsPerRev", r.total_labels_per_rev},
              {"cleanMeters", r.clean_meters},
              {"setupMeters", r.setup_meters},
              {"rollChangeMeters", r.roll_change_meters},
              {"orthotecWasteMeters", r.orthotec_waste_meters},
              {"pricePerLabel", r.price_per_label},
              {"diePriceEur", r.die_price_eur}};
}

}  // namespace costing
