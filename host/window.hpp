#pragma once
// The GTK side of the host: the window `main`, its web view, the command
// bridge's message handler, navigation policy and the carried web UI scheme.

#include <string>

#include "host/origin.hpp"

namespace tevaro::host {

struct WindowOptions {
  Url server_origin;         // already validated
  std::string content_url;   // what the window opens
  std::string extra_origin;  // test only: an origin the window may show (never call commands)
  bool print_title = false;  // test only: print each page title to stdout
};

// Registers the application scheme for the carried web UI on the default
// web context.
void register_carried_web_ui();

// Lists the carried files ("path size" lines) on stdout.
void list_carried_web_ui();

// Builds and shows the window; the GTK main loop ends when it closes.
void open_main_window(const WindowOptions& options);

}  // namespace tevaro::host
