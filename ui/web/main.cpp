// The web UI's entry: mounts the application root into #root.
#include <memory>

#include "ui/core/component.hpp"
#include "ui/directories/workspace.hpp"
#include "ui/frame/root.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/web/browser_ports.hpp"
#include "ui/web/order_sheet_pdf.hpp"
#include "ui/web/web_dom.hpp"

int main() {
  // Everything lives as long as the page; main returns and the runtime stays.
  static web::BrowserPorts ports;
  static web::WebDom dom;
  static web::BrowserFrames frames;
  ui::DomRef root = dom.adopt_by_id("root");
  if (!root) {
    ports.log.error("Tevaro: the page has no #root element");
    return 1;
  }
  static ui::App app(dom, root, frames);
  // Each workspace that exists is routed here; the rest show an empty panel.
  frame::register_workspace("directories", &directories::make_workspace);
  static web::BrowserOrderSheetPdf order_sheet;
  directories::set_order_sheet_pdf(&order_sheet);
  static std::unique_ptr<ui::Component> top = frame::make_root(ports.ports);
  app.mount(*top);
  return 0;
}
