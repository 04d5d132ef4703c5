// The web UI's entry: mounts the application root into #root.
#include <emscripten/bind.h>

#include <memory>
#include <string>

#include "ui/analytics/workspace.hpp"
#include "ui/core/component.hpp"
#include "ui/core/document_opener.hpp"
#include "ui/completion/dialogs.hpp"
#include "ui/costing/manager/workspace.hpp"
#include "ui/directories/workspace.hpp"
#include "ui/frame/pages/pages.hpp"
#include "ui/frame/root.hpp"
#include "ui/frame/workspace.hpp"
#include "ui/inks/recipe_dialog.hpp"
#include "ui/orders/register.hpp"
#include "ui/prepress/approvals.hpp"
#include "ui/prepress/desk.hpp"
#include "ui/procurement/workspace.hpp"
#include "ui/production/line.hpp"
#include "ui/production/planning.hpp"
#include "ui/warehouse/workspace.hpp"
#include "ui/web/barcode_camera.hpp"
#include "ui/web/browser_ports.hpp"
#include "ui/web/order_sheet_pdf.hpp"
#include "ui/web/web_dom.hpp"

namespace {

// Built on the first call and shared from then on, so main and the exported openDocument use the
// same objects whichever comes first.
web::BrowserPorts& page_ports() {
  static web::BrowserPorts ports;
  return ports;
}

// The document opener for pages and scripts beside the UI (Module.openDocument).
void open_document(const std::string& data, const std::string& display_name) {
  auto& ports = page_ports();
  ui::open_document(ports.platform, ports.dialogs, ports.log, data, display_name);
}

}  // namespace

EMSCRIPTEN_BINDINGS(tevaro_document_opener) {
  emscripten::function("openDocument", &open_document);
}

// The order counts: the root element is found first, the workspaces and helpers are registered
// next, and the mount comes last, so the first drawing already finds them.
int main() {
  // Everything lives as long as the page; main returns and the runtime stays.
  auto& ports = page_ports();
  static web::WebDom dom;
  static web::BrowserFrames frames;
  ui::DomRef root = dom.adopt_by_id("root");
  // Without a root element nothing is registered or mounted; the console message and the return
  // code are the only trace.
  if (!root) {
    ports.log.error("Tevaro: the page has no #root element");
    return 1;
  }
  static ui::App app(dom, root, frames);
  // Each workspace that exists is routed here; the rest show an empty panel.
  frame::register_workspace("directories", &directories::make_workspace);
  frame::register_workspace("manager",
                            [](frame::Context& ctx) { return costing::make_workspace(ctx); });
  // Passed as a function, not called here: registering a workspace does not build it.
  frame::register_workspace("orders", &orders::make_register_workspace);
  frame::register_workspace("technologist", &prepress::make_technologist_workspace);
  frame::register_workspace("finance", &prepress::make_finance_workspace);
  frame::register_workspace("prepress", &prepress::make_prepress_workspace);
  frame::register_workspace("wms", &warehouse::make_workspace);
  static web::BrowserOrderSheetPdf order_sheet;
  // Handed over as a plain pointer, so the object has to be static to last past main.
  directories::set_order_sheet_pdf(&order_sheet);
  frame::register_workspace("head_prod", &production::make_planning_workspace);
  frame::register_workspace("production", &production::make_line_workspace);
  completion::register_dialogs();
  static web::BrowserBarcodeCamera camera;
  // The pointer must stay valid for as long as a scan can be started, hence a static here as well.
  production::set_barcode_camera(&camera);
  frame::register_workspace("procurement", &procurement::make_workspace);
  inks::register_recipe_dialog();
  frame::register_workspace("analytics", &analytics::make_workspace);
  frame::register_workspace("dashboard", &pages::make_dashboard);
  frame::register_workspace("profile", &pages::make_profile);
  frame::register_workspace("settings", &pages::make_settings);
  // Made after the registrations and owned by this static pointer: mount is given the component
  // itself, not its ownership, and the app goes on using it after main returns.
  static std::unique_ptr<ui::Component> top = frame::make_root(ports.ports);
  app.mount(*top);
  return 0;
}
