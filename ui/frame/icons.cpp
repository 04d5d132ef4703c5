/*
 * Builds inline SVG icons from a constant table of stroke paths. icon() prepares one svg element
 * with the common stroke settings, looks the name up in the table and adds a path element for each
 * stroke. The table holds geometry alone: colour comes from the surrounding text and size from the
 * caller's classes.
 */
#include "ui/frame/icons.hpp"

#include <initializer_list>
#include <string>

namespace frame {

namespace {

// The list does not own its strings' array. That works because the table is a namespace-scope
// aggregate, whose arrays live as long as it does; a constructor here, or Drawings built at run
// time, would leave paths dangling. In the strokes, an arc ending at 0-.01 stops just short of its
// start, since SVG draws nothing for an arc whose ends coincide.
struct Drawing {
  std::string_view name;
  std::initializer_list<const char*> paths;
};

// Our own simple drawings; each path is one stroke.
const Drawing kDrawings[] = {
    {"dashboard", {"M4 4h7v7H4z", "M13 4h7v4h-7z", "M13 10h7v10h-7z", "M4 13h7v7H4z"}},
    {"wms", {"M3 8l9-5 9 5v8l-9 5-9-5z", "M3 8l9 5 9-5", "M12 13v8"}},
    {"procurement",
     {"M2 6h11v10H2z", "M13 10h4l4 4v2h-8", "M6 19a2 2 0 1 0 0-.01", "M17 19a2 2 0 1 0 0-.01"}},
    {"orders", {"M8 4h8v3H8z", "M6 5H5v16h14V5h-1", "M8 11h8", "M8 15h6"}},
    {"manager", {"M6 3h12v18H6z", "M9 6h6v3H9z", "M9 12h1", "M14 12h1", "M9 16h1", "M14 16h1"}},
    {"prepress", {"M6 3h9l4 4v14H6z", "M15 3v4h4", "M9 14l2 2 4-4"}},
    {"finance", {"M3 7h18v12H3z", "M3 7l3-3h12l3 3", "M16 13h2", "M12 10v6"}},
    {"analytics", {"M4 20h16", "M7 16v-4", "M11 16V8", "M15 16v-6", "M19 16V5"}},
    {"technologist", {"M9 3h6", "M10 3v6l-5 9a2 2 0 0 0 2 3h10a2 2 0 0 0 2-3l-5-9V3", "M7 15h10"}},
    {"head_prod", {"M3 21V10l5 3V10l5 3V6h3l1-3h2l1 3v15z", "M7 17h2", "M12 17h2"}},
    {"production",
     {"M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v3", "M12 19v3", "M2 12h3", "M19 12h3",
      "M5 5l2 2", "M17 17l2 2", "M5 19l2-2", "M17 7l2-2"}},
    {"directories",
     {"M4 4h6a2 2 0 0 1 2 2v14a2 2 0 0 0-2-2H4z", "M20 4h-6a2 2 0 0 0-2 2v14a2 2 0 0 1 2-2h6z"}},
    {"profile", {"M12 4a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M4 21a8 8 0 0 1 16 0"}},
    {"settings",
     {"M12 9a3 3 0 1 0 0 6 3 3 0 0 0 0-6z",
      "M19 12l2-1-1-3-2 .3-1.5-1.5L17 5l-3-1-1 2h-2l-1-2-3 1 .5 1.8L6 8.3 4 8l-1 3 2 1v0l-2 1 1 3 "
      "2-.3 1.5 1.5L7 19l3 "
      "1 1-2h2l1 2 3-1-.5-1.8 1.5-1.5 2 .3 1-3z"}},
    {"refresh",
     {"M20 11a8 8 0 0 0-14.5-4.5L4 8", "M4 4v4h4", "M4 13a8 8 0 0 0 14.5 4.5L20 16",
      "M20 20v-4h-4"}},
    {"bell", {"M6 16V11a6 6 0 0 1 12 0v5l2 2H4z", "M10 20a2 2 0 0 0 4 0"}},
    {"sun",
     {"M12 8a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M12 2v2", "M12 20v2", "M2 12h2", "M20 12h2",
      "M5 5l1.5 1.5", "M17.5 17.5L19 19", "M5 19l1.5-1.5", "M17.5 6.5L19 5"}},
    {"moon", {"M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"}},
    {"logout", {"M10 4H5v16h5", "M15 8l4 4-4 4", "M19 12H9"}},
    {"activity", {"M3 12h4l3-7 4 14 3-7h4"}},
    {"shield", {"M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6z", "M9 12l2 2 4-4"}},
    {"collapse", {"M15 6l-6 6 6 6"}},
    {"expand", {"M9 6l6 6-6 6"}},
    {"close", {"M6 6l12 12", "M18 6L6 18"}},
    {"lock", {"M6 11h12v10H6z", "M8 11V7a4 4 0 0 1 8 0v4", "M12 15v2"}},
    {"key", {"M8 14a4 4 0 1 0 0-.01", "M11 12l9-9", "M17 6l2 2", "M15 8l2 2"}},
    {"user", {"M12 4a4 4 0 1 0 0 8 4 4 0 0 0 0-8z", "M4 21a8 8 0 0 1 16 0"}},
    {"spinner", {"M12 3a9 9 0 1 0 9 9"}},
    {"alert", {"M12 3l10 18H2z", "M12 10v4", "M12 17v.5"}},
    {"trend", {"M3 17l6-6 4 4 8-8", "M15 7h6v6"}},
    {"edit", {"M12 20h9", "M16.5 3.5a2.1 2.1 0 0 1 3 3L7 19l-4 1 1-4Z"}},
    {"delete", {"M3 6h18", "M8 6V4h8v2", "M19 6l-1 14H6L5 6", "M10 11v6", "M14 11v6"}},
    {"plus", {"M12 5v14", "M5 12h14"}},
    {"eye", {"M2 12s3.5-7 10-7 10 7 10 7-3.5 7-10 7S2 12 2 12z", "M12 9a3 3 0 1 0 0 6 3 3 0 0 0 0-6z"}},
};

}  // namespace

// Without fill "none" SVG would paint closed shapes solid black. The drawing is hidden from screen
// readers, so a button showing only an icon needs a title or label of its own.
ui::Node icon(std::string_view name, std::string_view classes) {
  ui::Node drawing = ui::svg("svg")
                         .cls(classes)
                         .attr("viewBox", "0 0 24 24")
                         .attr("fill", "none")
                         .attr("stroke", "currentColor")
                         .attr("stroke-width", "2")
                         .attr("stroke-linecap", "round")
                         .attr("stroke-linejoin", "round")
                         .attr("aria-hidden", "true");
  // The first match returns at once, so a second row with the same name would never be drawn.
  for (const auto& d : kDrawings) {
    if (d.name != name) continue;
    for (const char* path : d.paths) drawing.child(ui::svg("path").attr("d", path));
    return drawing;
  }
  // An unknown name still gives something visible that takes up the same space: the circle spans 4
  // to 20 on the grid, or 3 to 21 with its stroke.
  return std::move(drawing).child(
      ui::svg("circle").attr("cx", "12").attr("cy", "12").attr("r", "8"));
}

}  // namespace frame
