#pragma once
// The calculator's choice lists drawn from the materials, and the die picker's
// matches among the plant's working and calculated dies.
#include <string>
#include <vector>

#include "ui/costing/model/reference.hpp"

namespace costing {

struct Option {
  std::string value;  // the id as the selector holds it
  std::string text;
};

enum class MaterialList { SelfAdhesive, Foil, Bopp, Bopet, Ink };

// Whether a material belongs to a list. Self-adhesive: the category holds
// "самоклейка" in any case and the name no slash or backslash (width variants
// stay out). The others match the category case-sensitively, Cyrillic
// look-alikes of the Latin family names included.
bool in_list(const Material& material, MaterialList list);

// The options of a list in the server's order; self-adhesives read
// "<name> (<width> мм)", the others the name.
std::vector<Option> material_options(const std::vector<Material>& materials, MaterialList list);

// A cutting die as the registries list it (working and calculated alike).
struct Die {
  std::string id;
  std::string name;
  double length = 0;  // `lengthRepeat`, mm
  double height = 0;  // `heightFormat`, mm
  double gap_along = 0;
  double gap_across = 0;
  int streams = 0;  // `labelsAcross`
  int z = 0;
  double web_width = 0;
};
Die die_from_json(const Json& record);
std::vector<Die> dies_from_json(const Json& list);

struct DieMatch {
  Die die;
  bool exact = false;   // both sizes equal, straight or turned
  bool turned = false;  // matched with length and height swapped
};

inline constexpr double kDieTolerance = 15;  // mm either way

// Dies within the tolerance of the label, straight or turned by 90°; exact
// matches first, otherwise the server's order.
std::vector<DieMatch> match_dies(const std::vector<Die>& dies, double length, double height);

}  // namespace costing
