// The label print dialog: its preview, and the print window that holds only
// the labels (or the content list of a location).
#include "ui/warehouse/labels.hpp"
#include "ui/warehouse/locations.hpp"
#include "ui/warehouse/parts.hpp"
#include "ui/warehouse/workspace.hpp"
#include "ui/widgets/dialog.hpp"
#include "ui/widgets/form.hpp"

namespace warehouse {

// Copies what is to be printed into m_print, so a later change of selection does not alter the
// open dialog. With nothing selected it returns before touching m_print. Batches go through
// open_bulk_print, because this method would leave their roll list empty.
void Warehouse::open_print(PrintMode mode) {
  Printing p;
  p.mode = mode;
  if (mode == PrintMode::location || mode == PrintMode::rack_content) {
    const Json* l = selected_location();
    if (!l) return;
    p.location = *l;
  } else if (mode == PrintMode::roll) {
    // m_roll holds a barcode, not a position, so the roll is looked up again in m_rolls; if it has
    // left the list, the dialog does not open.
    if (!m_roll) return;
    for (const Json& r : m_rolls)
      if (ui::jtext(r, "barcode") == *m_roll) p.rolls.push_back(r);
    if (p.rolls.empty()) return;
  }
  m_print = std::move(p);
  invalidate();
}

void Warehouse::open_bulk_print(std::vector<Json> rolls) {
  Printing p;
  p.mode = PrintMode::bulk_rolls;
  p.rolls = std::move(rolls);
  m_print = std::move(p);
  invalidate();
}

// Needs m_print to be set, as it is dereferenced unchecked. Both the preview and send_print build
// their sheet here, so paper and screen share one layout.
ui::Node Warehouse::print_content() const {
  const Printing& p = *m_print;
  ui::Node sheet = ui::el("div").cls("wms-sheet flex flex-col items-center gap-4");
  switch (p.mode) {
    case PrintMode::location:
      sheet.child(location_label(p.location));
      break;
    case PrintMode::rack_content: {
      // Only the location comes from the copy in m_print. The rolls on it and the time are read
      // anew at each build, so the printed list can be newer than the preview.
      sheet.child(location_content(location_name(p.location),
                                   rolls_on(m_rolls, location_id(p.location)), m_materials,
                                   printed_at(m_ports.clock.local_now())));
      break;
    }
    case PrintMode::roll:
    case PrintMode::bulk_rolls: {
      // A batch is labelled on the day it is printed.
      std::string today = ui::fmt_date_dmy(ui::date_of(m_ports.clock.local_now()));
      // A single roll carries its own dateAdded instead, so printing it again on another day gives
      // the same date.
      for (const Json& r : p.rolls)
        sheet.child(roll_label(
            r, material_of(r, m_materials),
            p.mode == PrintMode::bulk_rolls ? today : date_or_dash(ui::jtext(r, "dateAdded"))));
      break;
    }
  }
  return sheet;
}

// Leaves m_print in place, so the dialog stays open and the same labels can be printed again.
void Warehouse::send_print() {
  if (!m_print) return;
  m_ports.platform.print_page("Друк WMS", print_content(), print_css(m_print->mode));
}

// Call it only while m_print is set, since both the content and the title read it.
ui::Node Warehouse::print_view() const {
  // One handler serves the "Закрити" button and the dialog's own close; clearing m_print is what
  // ends the dialog.
  auto close = m_self.bind([](Warehouse& w) {
    w.m_print.reset();
    w.invalidate();
  });
  ui::Node body =
      ui::el("div")
          .cls("flex flex-col gap-4 p-6")
          .child(
              ui::el("div")
                  .cls("max-h-[65vh] overflow-auto rounded-xl bg-slate-100 dark:bg-slate-800 p-4")
                  .child(print_content()))
          .child(ui::el("div")
                     .cls("flex justify-end gap-2")
                     .child(ui::el("button")
                                .attr("type", "button")
                                .cls(widgets::kButtonClasses)
                                .cls(widgets::kPlainButtonClasses)
                                .on_click(close)
                                .text("Закрити"))
                     .child(ui::el("button")
                                .attr("type", "button")
                                .cls(widgets::kButtonClasses)
                                .cls(widgets::kBlueTone)
                                .on_click(m_self.bind([](Warehouse& w) { w.send_print(); }))
                                .text("Друк")));
  return widgets::dialog({.id = "wms-print",
                          .title = print_title(m_print->mode),
                          .body = std::move(body),
                          .error = "",
                          .close = close,
                          .width = "max-w-2xl"});
}

}  // namespace warehouse
