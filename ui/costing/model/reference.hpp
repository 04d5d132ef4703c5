#pragma once
// The reference records the calculator reads, as the server lists them: machine
// profiles (with the plant's financial constants in profile 1), materials,
// anilox rollers and print-cylinder repeats.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/costing/model/json_read.hpp"

namespace costing {

enum class MachineKind { Print, PostPress, Slitting };

inline constexpr std::string_view kPrintCategory = "Друкарське обладнання";
inline constexpr std::string_view kPostPressCategory = "Пост-обробка";
inline constexpr std::string_view kSlittingCategory = "Порізка";

// Every costing value stays optional: the model's rules differ between "a
// missing value falls back" and "a zero or negative value falls back".
struct MachineProfile {
  int id = 0;
  std::string machine_name;
  std::string category;  // empty = a printing press
  std::optional<double> max_colors;
  std::optional<double> print_speed_m_min;
  std::optional<double> base_setup_time_min;
  std::optional<double> setup_time_per_color_min;
  std::optional<double> setup_meters_per_color;
  std::optional<double> roll_change_meters;
  std::optional<double> idle_power_kw;
  std::optional<double> lamp_power_kw;
  std::optional<double> orthotec_power_kw;
  std::optional<double> slitter_power_kw;
  std::optional<double> congreve_strokes;
  std::optional<double> congreve_setup_min;
  std::optional<double> screen_strokes;
  std::optional<double> screen_setup_min;
  std::optional<double> hot_stamping_strokes;
  std::optional<double> hot_stamping_setup_min;
  std::optional<double> slitter_limit1;
  std::optional<double> slitter_speed1;
  std::optional<double> slitter_limit2;
  std::optional<double> slitter_speed2;
  std::optional<double> slitter_speed3;
  std::optional<double> slitter_roll_change_min;
  std::optional<double> euro_rate;
  std::optional<bool> use_manual_euro_rate;
  std::optional<double> cliche_price_cm2;
  std::optional<double> electricity_price_kwh;

  MachineKind kind() const;
};

MachineProfile machine_profile_from_json(const Json& record);

// The print profile the calculator works with when the server lists none.
MachineProfile builtin_print_profile();

struct Material {
  std::string id;  // ids are compared as the selectors hold them: text
  std::string name;
  std::string category;
  std::optional<double> width;
  std::optional<double> price_per_unit;
  std::optional<double> thickness;  // µm; below 1 already kg per m²
  std::string sub_category;
  std::optional<double> density;  // g/cm³, films only; none: the family's

  // kg per m² by the plant's one rule (common/material_mass.hpp); 0 without a thickness.
  double mass_per_square_metre() const;
};
Material material_from_json(const Json& record);

struct Anilox {
  std::string id;
  std::optional<double> lineature;
  std::optional<double> volume;
  std::string comment;
};
Anilox anilox_from_json(const Json& record);

struct Repeat {
  std::string id;
  int z = 0;
  double repeat_length = 0;  // mm
};
Repeat repeat_from_json(const Json& record);

// Everything the calculation looks up. Lists keep the server's order.
struct CostingReference {
  std::vector<MachineProfile> profiles;
  std::vector<Material> materials;
  std::vector<Anilox> aniloxes;
  std::vector<Repeat> repeats;
  std::optional<double> nbu_euro_rate;  // unknown until the rate request answers

  // Arrays as the server answers them; anything that is not an array is an empty list.
  static CostingReference from_json(const Json& profiles, const Json& materials,
                                    const Json& aniloxes, const Json& raports);

  const Material* material(std::string_view id) const;          // nullptr: not chosen or not found
  const Material* material_named(std::string_view name) const;  // case and blanks ignored
  // The width-specific record "<base> / <width in m>": by that exact name (3
  // decimals), else by any record of the same base whose width after the slash
  // reads as the same number ("/ 0.33", "/0,330"); nullptr when there is none.
  const Material* width_variant(std::string_view base_name, double width_m) const;
  const Anilox* anilox(std::string_view id) const;
  const Repeat* repeat(std::string_view id) const;
  const MachineProfile* profile(int id) const;
};

// The machines one calculation runs on, and where its financial constants come from.
struct MachineChoice {
  MachineProfile print;
  std::optional<MachineProfile> post_press;  // none: the post-press values take their defaults
  std::optional<MachineProfile> slitting;    // none: the print profile's values or defaults
  MachineProfile finance;
};

// The calculator's start-up choice: the first profile of each kind (the first of
// all for print, the built-in one when the list is empty); the financial
// constants from profile 1, else the first print profile.
MachineChoice default_machines(const std::vector<MachineProfile>& profiles);

std::vector<MachineProfile> profiles_of_kind(const std::vector<MachineProfile>& profiles,
                                             MachineKind kind);

// Profile 1, else the first print profile, else the built-in profile.
MachineProfile financial_source(const std::vector<MachineProfile>& profiles);

// Effective euro rate: the manual rate when its flag is set (42.5 unless > 0),
// else the NBU rate (43 unless > 0).
double effective_euro_rate(const MachineProfile& finance, std::optional<double> nbu_euro_rate);

}  // namespace costing
