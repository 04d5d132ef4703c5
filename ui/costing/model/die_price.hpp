#pragma once
// The die makers' price list: euros by the number of labels on the die and the
// total cutting perimeter. Constant data of the client.
#include <array>

namespace costing {

inline constexpr std::array<double, 21> kDiePerimeterBoundsCm = {
    25,  50,  100, 150, 200,  250,  300,  350,  400,  450, 500,
    600, 700, 800, 900, 1000, 1200, 1400, 1600, 1800, 2000};

// Price in euros. Fewer than 1 label is priced as 1, more than 50 as 50; a
// perimeter above 1800 cm takes the last column however large it is.
int die_price_eur(int labels_on_die, double perimeter_cm);

// Total cutting perimeter in cm of `labels` outlines of a label in mm.
double die_perimeter_cm(double label_length, double label_height, int labels);

}  // namespace costing
