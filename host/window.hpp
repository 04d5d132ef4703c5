#pragma once
// The GTK side of the host: the window `main`, its web view, the command
// bridge's message handler, navigation policy and the carried web UI scheme.

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

#include "host/origin.hpp"

namespace tevaro::host {

struct WindowOptions {
  Url server_origin;         // already validated
  std::string content_url;   // what the window opens
  std::string extra_origin;  // test only: an origin the window may show (never call commands)
  bool print_title = false;  // test only: print each page title (and alerts) to stdout
  bool development = false;  // --dev: the local development server is trusted too
  std::string test_script;   // test only: run in every page of a permitted origin once loaded
};

// The web context of the window: cookies (SQLite) and local storage kept in
// the user's data folder (<XDG data>/com.tevaro.erp), so a login survives a
// restart, and the application scheme of the carried web UI registered.
WebKitWebContext* make_web_context();

// Lists the carried files ("path size" lines) on stdout.
void list_carried_web_ui();

// Builds and shows the window; the GTK main loop ends when it closes.
void open_main_window(WebKitWebContext* context, const WindowOptions& options);

}  // namespace tevaro::host
