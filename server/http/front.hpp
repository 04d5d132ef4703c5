#pragma once

#include <filesystem>

#include "server/http/message.hpp"
#include "server/http/router.hpp"
#include "server/http/static_files.hpp"

namespace tevaro::http {

// What the server does with one complete request: the web UI under
// /tevaro-web/, redirects to it, everything else through the router. Any
// escaped exception becomes a plain 500 text, never a trace.
class Front {
 public:
  Front(const Router& router, std::filesystem::path web_root);
  Response handle(Request& request) const;

 private:
  const Router& m_router;
  StaticFiles m_static;
};

}  // namespace tevaro::http
