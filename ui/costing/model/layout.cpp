/*
 * Computes label counts and web width from a label's size, and in `gap_variants` goes the other
 * way, from a whole count to the gap it leaves.
 */
#include "ui/costing/model/layout.hpp"

#include <cmath>

#include "ui/costing/model/forms.hpp"

namespace costing {

double round_half_up(double value) {
  if (!std::isfinite(value)) return value;
  double down = std::floor(value);
  return value - down >= 0.5 ? down + 1 : down;
}

int labels_around(double repeat_length, double pitch) {
  // Written as negated comparisons so that NaN is turned away as well as zero and negatives.
  if (!(pitch > 0) || !(repeat_length > 0)) return 0;
  double around = round_half_up(repeat_length / pitch);
  return std::isfinite(around) ? static_cast<int>(around) : 0;
}

int web_width_mm(double label_height, double gap_across, int streams) {
  // The last stream has no gap after it, so one is taken off.
  double raw = (label_height + gap_across) * streams - gap_across + kEdgeTrimMm;
  // For a 50 mm label, 4 mm gap and 3 streams: 173 / 5 = 34.6, rounded to 35, gives 175.
  return static_cast<int>(round_half_up(raw / 5) * 5);
}

Layout label_layout(double repeat_length, double label_length, double gap_along,
                    double label_height, double gap_across, int streams) {
  Layout l;
  l.pitch = label_length + gap_along;
  l.labels_around = labels_around(repeat_length, l.pitch);
  l.labels_per_repeat = l.labels_around * streams;
  l.web_width = web_width_mm(label_height, gap_across, streams);
  return l;
}

std::vector<GapVariant> gap_variants(const std::vector<Repeat>& repeats, double label_length) {
  std::vector<GapVariant> out;
  for (const auto& r : repeats) {
    for (int n = 1; n <= 30; ++n) {
      double gap = r.repeat_length / n - label_length;
      // The exact gap is tested and only then rounded, so 1.996 is left out although it would show
      // as 2.
      if (gap >= 2 && gap <= 15) out.push_back({r.z, r.repeat_length, n, round_to(gap, 2), r.id});
    }
  }
  return out;
}

}  // namespace costing
