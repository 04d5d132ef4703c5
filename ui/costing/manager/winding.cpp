/*
 * Builds a small SVG from a circle, a line, an arrow and three label marks. The scheme number
 * decides which side of the roll the web leaves, how far the letters are turned, and whether
 * letters or drops are drawn. Numbers outside 1 to 10 give an empty node before anything is built.
 */
#include "ui/costing/manager/winding.hpp"

#include <string>

namespace costing {

namespace {

// The rotation is about the letter's own (x, y), so turning it does not move it along the web.
ui::Node letter(double x, double y, int degrees, const char* text = "A") {
  return ui::svg("text")
      .attr("x", std::to_string(x))
      .attr("y", std::to_string(y))
      .attr("font-size", "12")
      .attr("font-weight", "700")
      .attr("text-anchor", "middle")
      .attr("dominant-baseline", "central")
      .attr("fill", "currentColor")
      .attr("transform", "rotate(" + std::to_string(degrees) + " " + std::to_string(x) + " " +
                             std::to_string(y) + ")")
      .text(text);
}

// The path starts 4 above y and runs 7 down, so the drop covers y - 4 to y + 3.
ui::Node drop(double x, double y) {
  return ui::svg("path")
      .attr("d", "M" + std::to_string(x) + " " + std::to_string(y - 4) + " q3 4 0 7 q-3 -3 0 -7z")
      .attr("fill", "currentColor");
}

}  // namespace

ui::Node winding_picture(int scheme) {
  if (scheme < 1 || scheme > 10) return ui::none();
  // Outside schemes leave the roll at its top with the labels above the web,
  // inside schemes at its bottom with the labels below.
  const bool inside = scheme >= 5 && scheme <= 8;
  // The circle has its centre at y 22 and radius 14, so it reaches from 8 to 36: the web touches
  // its top or its bottom.
  const double web_y = inside ? 36 : 8;
  const double label_y = inside ? 43 : 0;
  ui::Node pic = ui::svg("svg")
                     .attr("viewBox", "0 -8 100 58")
                     .attr("aria-hidden", "true")
                     .cls("w-full h-16 text-slate-700 dark:text-slate-200");
  pic.child(ui::svg("circle")
                .attr("cx", "20")
                .attr("cy", "22")
                .attr("r", "14")
                .attr("fill", "none")
                .attr("stroke", "currentColor")
                .attr("stroke-width", "2"));
  pic.child(ui::svg("line")
                .attr("x1", "20")
                .attr("y1", std::to_string(web_y))
                .attr("x2", "94")
                .attr("y2", std::to_string(web_y))
                .attr("stroke", "currentColor")
                .attr("stroke-width", "2"));
  // The unwinding direction.
  pic.child(
      ui::svg("path")
          .attr("d", inside ? "M38 29 l14 0 m-5 -5 l5 5 l-5 5" : "M38 15 l14 0 m-5 -5 l5 5 l-5 5")
          .attr("fill", "none")
          .attr("stroke", "#dc2626")
          .attr("stroke-width", "2"));
  // Schemes 5 to 8 repeat the turns of 1 to 4; 3 and 7 take the default and stay upright.
  int turn = 0;
  switch (scheme) {
    case 1:
    case 5:
      turn = 90;
      break;
    case 2:
    case 6:
      turn = -90;
      break;
    case 4:
    case 8:
      turn = 180;
      break;
    default:
      turn = 0;
      break;
  }
  const double xs[] = {58, 73, 88};
  // Scheme 9 turns its letters by 0, 90 and 180 degrees; the fourth, at 270, goes onto the roll
  // below.
  for (int i = 0; i < 3; ++i) {
    if (scheme == 10)
      pic.child(drop(xs[i], label_y + (inside ? 0 : 3)));
    else if (scheme == 9)
      pic.child(letter(xs[i], label_y + (inside ? 0 : 3), i * 90));
    else
      pic.child(letter(xs[i], label_y + (inside ? 0 : 3), turn));
  }
  if (scheme == 9) pic.child(letter(20, 22, 270));
  return pic;
}

}  // namespace costing
