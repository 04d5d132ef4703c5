#pragma once
// The two worked examples of the plant's price book, as calculator inputs and
// reference lists. Shared by the model's tests.
#include "ui/costing/model/calculation.hpp"

namespace costing::testing {

inline Json example_raports() {
  return Json::parse(
      R"([{"id":3,"z":88,"repeatLength":279.4},{"id":5,"z":96,"repeatLength":304.8}])");
}

struct Example {
  CalcInputs inputs;
  CostingReference ref;
  MachineChoice machines;
};

// Paper label 100 x 60 on Z 96, four nominal inks, a new die, slitting on the
// built-in print profile.
inline Example example1() {
  Example e;
  e.ref = CostingReference::from_json(Json::array(), Json::parse(R"([
      {"id":12,"name":"Папір Напівглянець","category":"Самоклейка","width":1.0,"pricePerUnit":25}])"),
                                      Json::array(), example_raports());
  e.ref.nbu_euro_rate = 43;
  e.machines = default_machines(e.ref.profiles);
  CalcInputs& in = e.inputs;
  in.order_name = "Етикетка соку 0.5л";
  in.repeat_id = "5";
  in.label_length = 100;
  in.label_height = 60;
  in.gap_along = 1.6;
  in.gap_across = 4;
  in.streams = 3;
  in.quantity = 10000;
  in.colors = 4;
  in.ink_rows.assign(4, InkRow{});
  in.new_cliches = 4;
  in.material1_id = "12";
  in.new_die = true;
  in.slitting_on = true;
  in.labels_per_roll = 1000;
  in.tube_price = 70;
  in.margin = 30;
  return e;
}

// Paper with a BOPP film on an existing die, all three finishing operations,
// no slitting, manual euro rate 45.
inline Example example2() {
  Example e;
  e.ref = CostingReference::from_json(Json::parse(R"([
      {"id":1,"machineName":"Друкарська","category":"Друкарське обладнання","euroRate":45,"useManualEuroRate":true,
       "electricityPriceKwh":9,"clichePriceCm2":0.025},
      {"id":2,"machineName":"Orthotec","category":"Пост-обробка","orthotecPowerKw":12}])"),
                                      Json::parse(R"([
      {"id":12,"name":"Папір Напівглянець","category":"Самоклейка","pricePerUnit":25},
      {"id":20,"name":"BOPP Прозорий 20","category":"BOPP","pricePerUnit":150,"thickness":0.02},
      {"id":30,"name":"Фарба трафаретна біла","category":"Фарба","pricePerUnit":900},
      {"id":40,"name":"Фольга золото","category":"Фольга для тиснення","pricePerUnit":12}])"),
                                      Json::array(), example_raports());
  e.ref.nbu_euro_rate = 43;
  e.machines = default_machines(e.ref.profiles);
  e.machines.slitting.reset();
  CalcInputs& in = e.inputs;
  in.order_name = "Етикетка з тисненням";
  in.repeat_id = "5";
  in.label_length = 50;
  in.label_height = 80;
  in.gap_along = 3;
  in.gap_across = 3;
  in.streams = 2;
  in.quantity = 20000;
  in.colors = 0;
  in.new_cliches = 2;
  in.material1_id = "12";
  in.bopp_id = "20";
  in.new_die = false;
  in.congreve = true;
  in.screen = true;
  in.screen_ink_id = "30";
  in.screen_coverage = 20;
  in.hot_foil = true;
  in.hot_foil_material_id = "40";
  in.slitting_on = false;
  in.margin = 25;
  return e;
}

}  // namespace costing::testing
