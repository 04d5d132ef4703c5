// Speed of the cost model: what one press of "РОЗРАХУВАТИ" and one price
// matrix cost on a plant's reference lists.
#include <benchmark/benchmark.h>

#include "ui/costing/manager/calculator.hpp"
#include "ui/costing/model/calculation.hpp"
#include "ui/costing/model/pricing.hpp"

namespace {

using costing::Json;

// What the cost functions take, built once before timing starts, so the benchmarks measure the
// calculation and not the parsing of the lists.
struct Setup {
  costing::CalcInputs inputs;
  costing::CostingReference ref;
  costing::MachineChoice machines;
};

// Four printed colours with chosen inks and aniloxes, a laminated paper, all
// three finishing operations and slitting, over a materials list of a few
// hundred records (the lookups scan it).
Setup plant_order() {
  Json materials = Json::array();
  // The 300 fillers come first and use ids from 1000 up, so a lookup that scans from the front
  // passes all of them before it reaches the materials the order names.
  for (int i = 0; i < 300; ++i)
    materials.push_back({{"id", 1000 + i},
                         {"name", "Матеріал " + std::to_string(i)},
                         {"category", "Самоклейка"},
                         {"pricePerUnit", 20 + i % 7}});
  materials.push_back({{"id", 12},
                       {"name", "Папір Напівглянець"},
                       {"category", "Самоклейка"},
                       {"pricePerUnit", 25}});
  materials.push_back({{"id", 20},
                       {"name", "BOPP Прозорий"},
                       {"category", "BOPP"},
                       {"pricePerUnit", 150},
                       {"thickness", 0.02}});
  for (int i = 0; i < 4; ++i)
    materials.push_back({{"id", 30 + i},
                         {"name", "Фарба " + std::to_string(i)},
                         {"category", "Фарба"},
                         {"pricePerUnit", 800 + 50 * i}});
  materials.push_back({{"id", 40},
                       {"name", "Фольга золото"},
                       {"category", "Фольга для тиснення"},
                       {"pricePerUnit", 12}});
  Json aniloxes =
      Json::parse(R"([{"id":1,"lineature":360,"volume":4},{"id":2,"lineature":400,"volume":3.5}])");
  Json profiles = Json::parse(R"([
      {"id":1,"machineName":"Друкарська","category":"Друкарське обладнання","euroRate":45,"useManualEuroRate":true,
       "electricityPriceKwh":9,"clichePriceCm2":0.025},
      {"id":2,"machineName":"Orthotec","category":"Пост-обробка","orthotecPowerKw":12},
      {"id":3,"machineName":"Порізка","category":"Порізка","slitterPowerKw":4}])");
  Json raports =
      Json::parse(R"([{"id":3,"z":88,"repeatLength":279.4},{"id":5,"z":96,"repeatLength":304.8}])");
  Setup s;
  // All four lists are JSON arrays, so the compiler cannot catch swapped arguments: profiles,
  // materials, aniloxes, raports.
  s.ref = costing::CostingReference::from_json(profiles, materials, aniloxes, raports);
  s.ref.nbu_euro_rate = 43;
  // The machine choice is derived from the profiles, so the reference has to be filled first.
  s.machines = costing::default_machines(s.ref.profiles);
  auto& in = s.inputs;
  // The ids in the inputs are text, while the lists hold them as numbers. "5" picks the raport
  // with z 96 and a repeat length of 304.8.
  in.repeat_id = "5";
  in.label_length = 100;
  in.label_height = 60;
  in.gap_along = 1.6;
  in.streams = 3;
  in.colors = 4;
  in.new_cliches = 4;
  // Gives inks 30, 31, 32 and 33 the aniloxes 1, 2, 1 and 2. These ids must match the ink records
  // and anilox list above.
  for (int i = 0; i < 4; ++i)
    in.ink_rows.push_back({std::to_string(30 + i), std::to_string(1 + i % 2), 40});
  in.material1_id = "12";
  in.bopp_id = "20";
  in.congreve = in.screen = in.hot_foil = true;
  in.screen_ink_id = "30";
  in.hot_foil_material_id = "40";
  return s;
}

// Reading the card text through the result needs an order that calculates, so plant_order must
// stay a valid one. DoNotOptimize keeps the compiler from dropping work whose result is otherwise
// unused.
void FullCalculationWithCard(benchmark::State& state) {
  Setup s = plant_order();
  for (auto _ : state) {
    auto out = costing::calculate(s.inputs, s.ref, s.machines);
    benchmark::DoNotOptimize(out.result->calculations_text.data());
  }
}
BENCHMARK(FullCalculationWithCard);

// Uses the same order as the full calculation, so the two timings can be compared.
void PriceMatrix(benchmark::State& state) {
  Setup s = plant_order();
  for (auto _ : state) {
    auto rows = costing::price_matrix(s.inputs, s.ref, s.machines);
    benchmark::DoNotOptimize(rows.data());
  }
}
BENCHMARK(PriceMatrix);

// What one typed quantity costs the calculator once a net cost exists: the
// entry rule, the range, the automatic recalculation with its card (margin
// mode), and the price-mode path that first prices the new quantity.
void TypedQuantityRecalculates(benchmark::State& state) {
  Setup s = plant_order();
  costing::Calculator calc;
  calc.set_nbu_euro_rate(43);
  // The calculator takes its materials as JSON, so the parsed records are turned back into it. A
  // missing price or thickness becomes 0 here.
  Json materials = Json::array();
  for (const auto& m : s.ref.materials)
    materials.push_back({{"id", m.id},
                         {"name", m.name},
                         {"category", m.category},
                         {"pricePerUnit", m.price_per_unit.value_or(0)},
                         {"thickness", m.thickness.value_or(0)}});
  calc.set_materials(materials);
  calc.set_raports(Json::parse(
      R"([{"id":3,"z":88,"repeatLength":279.4},{"id":5,"z":96,"repeatLength":304.8}])"));
  calc.set_repeat("5");
  // Entries go in as typed text, with a decimal comma as in "1,6". No ink rows or finishing
  // operations are set, so this order is lighter than the one in plant_order.
  calc.type(costing::Entry::LabelLength, "100");
  calc.type(costing::Entry::LabelHeight, "60");
  calc.type(costing::Entry::GapAlong, "1,6");
  calc.type(costing::Entry::Streams, "3");
  calc.type(costing::Entry::Colours, "4");
  calc.set_material(costing::Slot::Material1, "12");
  calc.set_material(costing::Slot::Bopp, "20");
  // Sets up the net cost that the timed entries build on, so it must run before the loop.
  calc.calculate();
  // Argument 1 selects the price mode by typing a price per label; argument 0 leaves the margin
  // mode.
  if (state.range(0) == 1) calc.type(costing::Entry::PricePerLabel, "1,5");
  int i = 0;
  for (auto _ : state) {
    // Alternates 10000 and 12000, so no pass retypes the quantity that is already there.
    calc.type(costing::Entry::Quantity, (i++ % 2) ? "12000" : "10000");
    benchmark::DoNotOptimize(calc.card_text().data());
  }
}
// Registers two runs, one for the margin mode and one for the price mode.
BENCHMARK(TypedQuantityRecalculates)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
