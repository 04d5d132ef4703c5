#pragma once
// The arithmetic of finishing print and slitting: which rolls a job may
// consume, a roll's running metres, the bodies sent and the remnants that
// get new labels. Pure: no requests, no state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/core/json.hpp"
#include "ui/production/line.hpp"

namespace completion {

using ui::Json;

// ---------------------------------------------------------------- print

// One scanned roll of the print completion dialog.
struct ScannedRoll {
  std::string barcode;
  std::string material_name;
  double base_quantity = 0;  // running metres on the roll when scanned, one decimal
  double consumed = 0;       // running metres used by the job
  double width_factor = 1;   // metres of width for square-metre rolls, else 1
  double roll_quantity = 0;  // what the roll held, in its own unit
};

// Lower-cased names a job may consume: every material of its list and its
// substitute, and the order card's "Матеріал 1:" up to its first "/".
std::vector<std::string> allowed_materials(const Json& job);
// A roll passes when nothing is listed, or when a listed name (inks,
// varnishes and primers skipped) and the roll's name contain one another,
// or the roll's name contains the listed name's first word.
bool material_allowed(const std::vector<std::string>& allowed, std::string_view roll_material);

// The number right after the first occurrence of `marker` ("/", "Формат:"),
// blanks skipped, the first comma read as a decimal point; 0 when there is
// none. The marker is found in any letter case.
double number_after(std::string_view text, std::string_view marker);

// The row a roll answer gives: a square-metre roll ("м2", "m2", "м.кв") is
// turned into running metres by its width (from its name, else the card's
// "Формат:", else 1); any other unit is taken as running metres.
ScannedRoll scanned_roll(std::string barcode, const Json& roll, std::string_view card_text);

// The sum of the rows' consumed metres.
double total_metres(const std::vector<ScannedRoll>& rows);
// The finish-print body. A roll's consumption in its own unit never exceeds
// what it held, and a roll used to its base quantity gives up all of it: the
// base is rounded to a decimetre, so metres × width may land a little off.
Json finish_print_body(double net_metres, const std::vector<ScannedRoll>& rows);
// Rolls left with more than 0.05 m, as leftover labels.
std::vector<production::LeftoverLabel> print_remnants(const std::vector<ScannedRoll>& rows);

// ---------------------------------------------------------------- slitting

struct ReturnMaterial {
  std::int64_t id = 0;
  std::string name;
  std::string category;
};
// Materials a remnant can go back to stock as: self-adhesive, BOPP, paper.
std::vector<ReturnMaterial> return_materials(const Json& materials);
// The material named exactly as the job's first material; 0 when none.
std::int64_t preselected_material(const std::vector<ReturnMaterial>& choices, const Json& job);
// The width after the first "/" of a name ("Папір / 0,33 м" is 0.33); 1
// when there is none.
double slit_width_factor(std::string_view material_name);
// The bulk roll request for remnants given in running metres.
Json remnant_rolls_body(std::int64_t material_id, double width_factor,
                        const std::vector<double>& metres);
// Labels of the rolls the warehouse created.
std::vector<production::LeftoverLabel> returned_labels(const Json& created);

}  // namespace completion
