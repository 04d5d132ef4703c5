/*
 * Builds the node tree of a modal dialog: a full-screen layer holding a backdrop and, after it,
 * the panel with header, error area and body. Whether a close callback is given is decided once
 * and governs the button, Escape and the backdrop alike. Nothing is kept between calls; a caller
 * closes the dialog by leaving it out of its next view.
 */
#include "ui/widgets/dialog.hpp"

#include "ui/widgets/states.hpp"

namespace widgets {

ui::Node dialog_error(const std::string& text) {
  if (text.empty()) return ui::none();
  return ui::el("div")
      .attr("role", "alert")
      .attr("data-part", "dialog-error")
      .cls(
          "px-4 py-3 rounded-xl border text-sm font-medium bg-red-50 dark:bg-red-900/30 "
          "border-red-200 dark:border-red-800 text-red-700 dark:text-red-300")
      .text(text);
}

ui::Node dialog(Dialog d) {
  // With id "client" the heading gets "client-title", which aria-labelledby on the panel names.
  std::string title_id = d.id + "-title";
  bool closable = static_cast<bool>(d.close);
  ui::Node header = ui::el("div")
                        .cls(
                            "flex items-center justify-between px-6 py-4 border-b "
                            "border-slate-200 dark:border-slate-700")
                        .child(ui::el("h3").id(title_id).cls("text-lg font-bold").text(d.title));
  if (closable)
    header.child(ui::el("button")
                     .attr("type", "button")
                     .title("Закрити")
                     .attr("aria-label", "Закрити")
                     .cls("p-1 rounded-lg text-slate-500 hover:bg-slate-100 "
                          "dark:hover:bg-slate-800")
                     .on_click([close = d.close] { close(); })
                     .child(icon("close")));

  ui::Node panel =
      ui::el("div")
          .attr("role", "dialog")
          .attr("aria-modal", "true")
          .attr("aria-labelledby", title_id)
          .id(d.id)
          .modal()
          .cls(
              "relative w-full max-h-[90vh] overflow-y-auto rounded-2xl bg-white "
              "dark:bg-slate-900 border border-slate-200 dark:border-slate-700 "
              "shadow-2xl")
          .cls(d.width)
          .child(std::move(header))
          // The error's place is always there, so its coming and going never
          // rebuilds the body (and the focused control with it).
          .child(ui::el("div").cls_if(!d.error.empty(), "px-6 pt-4").child(dialog_error(d.error)))
          .child(std::move(d.body));
  if (closable)
    panel.on_keydown([close = d.close](const ui::Event& e) {
      // Keys pressed on a control inside bubble up to the panel. Escape is stopped here so that
      // handlers further out, such as those of an enclosing dialog, do not act on it too.
      if (e.key != "Escape") return;
      e.prevent_default();
      e.stop_propagation();
      close();
    });

  ui::Node backdrop =
      ui::el("div").attr("data-part", "backdrop").cls("absolute inset-0 bg-black/50");
  // The backdrop is a sibling of the panel, not its parent, so a click inside the panel does not
  // bubble to it and close the dialog.
  if (closable) backdrop.on_click([close = d.close] { close(); });
  return ui::el("div")
      .cls("fixed inset-0 z-50 flex items-center justify-center p-4")
      .child(std::move(backdrop))
      .child(std::move(panel));
}

}  // namespace widgets
