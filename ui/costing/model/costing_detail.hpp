#pragma once
// The figures of one calculation in full, shared by the arithmetic and the card
// writer. Not part of the model's interface.
#include <string>
#include <vector>

#include "ui/costing/model/calculation.hpp"
#include "ui/costing/model/layout.hpp"

namespace costing::detail {

struct MaterialLine {
  std::string slot_label;
  std::string name;  // the width-specific name
  double width = 0;  // mm
  bool film = false;
  double quantity = 0;  // m² rounded to 2 decimals, or kg
  double price = 0;
  double cost = 0;
};

struct InkLine {
  std::string name;
  double kg = 0;
  double cost = 0;
};

struct PostPressOperation {
  std::string name;
  double strokes_per_shift = 0;
  double setup_min = 0;
};

struct Costing {
  const CalcInputs* in = nullptr;
  int quantity = 0;
  double margin = 0;
  double euro_rate = 0;
  Repeat repeat;
  Layout layout;
  int web_width = 0;

  double clean_meters = 0, setup_meters = 0, splice_meters = 0, waste_meters = 0, total_meters = 0;
  int finishing_operations = 0;

  std::vector<MaterialLine> materials;
  double materials_sum = 0;

  bool inks_section = false;
  std::vector<InkLine> inks;
  double inks_sum = 0;

  double plate_price = 0;  // per cm²; euros when <= 0.1
  double plate_area_cm2 = 0;
  double plates_cost = 0;

  int die_price_eur = 0;
  double die_cost = 0;

  int labels_per_plate = 0;
  double strokes = 0;
  std::vector<PostPressOperation> operations;
  double post_setup_min = 0, slowest_speed = 0, post_run_min = 0, post_energy = 0;
  bool has_screen_ink = false;
  std::string screen_ink_name;
  double screen_ink_kg = 0, screen_ink_cost = 0;
  bool has_foil = false;
  std::string foil_name;
  double foil_area = 0, foil_cost = 0;
  double post_group = 0;

  double rolls = 0, core_cost = 0, slit_speed = 0, roll_length = 0, cycle_min = 0, cycles = 0;
  double slit_minutes = 0, slit_setup_min = 0, roll_change_min = 0, slit_energy = 0, slit_group = 0;

  int printer_winding = 1;
  double print_setup_min = 0, print_minutes = 0, print_energy = 0;

  // After the include flags.
  double g_materials = 0, g_inks = 0, g_plates = 0, g_die = 0, g_post = 0, g_slit = 0, g_energy = 0;
  double net_cost = 0, markup = 0, gross = 0, client_price = 0, price_per_label = 0;

  std::vector<MaterialUse> used;
};

// Card sections (each line ends with a line break) and the whole card.
std::string inks_section(const Costing& c);
std::string plates_section(const Costing& c);
std::string die_section(const Costing& c);
std::string post_press_section(const Costing& c);
std::string slitting_section(const Costing& c);
std::string time_section(const Costing& c);
// `sections`: the six sections above, in card order, as they were written.
std::string order_card(const Costing& c, const std::vector<std::string>& sections);

}  // namespace costing::detail
