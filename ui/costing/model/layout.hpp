#pragma once
// How a label size sits on the repeat and the web.
#include <string>
#include <vector>

#include "ui/costing/model/reference.hpp"

namespace costing {

inline constexpr double kEdgeTrimMm = 15;

// Nearest whole number, halves up (as the calculator has always rounded counts).
double round_half_up(double value);

struct Layout {
  double pitch = 0;           // label length + gap along, mm
  int labels_around = 0;      // 0: the label does not fit the repeat
  int labels_per_repeat = 0;  // labels around x streams
  int web_width = 0;          // mm
};

Layout label_layout(double repeat_length, double label_length, double gap_along,
                    double label_height, double gap_across, int streams);

// Labels around the repeat: repeat length / pitch, rounded (not truncated).
int labels_around(double repeat_length, double pitch);

// Web width: the streams with their gaps plus the edge trim, to the nearest 5 mm.
int web_width_mm(double label_height, double gap_across, int streams);

// A new gap along that fits a whole number of labels on a repeat.
struct GapVariant {
  int z = 0;
  double repeat_length = 0;
  int count_around = 0;
  double gap = 0;  // mm, 2 decimals
  std::string repeat_id;
};

// For every repeat (list order), counts 1 to 30 ascending; gaps from 2 to 15 mm.
std::vector<GapVariant> gap_variants(const std::vector<Repeat>& repeats, double label_length);

}  // namespace costing
