#include "server/http/front.hpp"

#include <algorithm>
#include <exception>
#include <iostream>

namespace tevaro::http {

Front::Front(const Router& router, std::filesystem::path web_root)
    : m_router(router), m_static(std::move(web_root)) {}

Response Front::handle(Request& request) const {
  Response response;
  try {
    std::string lowered = ascii_lower(request.path);
    constexpr std::string_view kMount = "/tevaro-web/";
    if (lowered == "/" || lowered == "/tevaro-web") {
      response = redirect("/tevaro-web/");
    } else if (lowered.rfind(kMount, 0) == 0) {
      if (request.method == "GET" || request.method == "HEAD") {
        response = m_static.serve(std::string_view(request.path).substr(kMount.size()), false);
      } else {
        response = text(405, "Метод не підтримується").header("Allow", "GET, HEAD");
      }
    } else {
      response = m_router.dispatch(request);
      if (response.headers.end() ==
          std::find_if(response.headers.begin(), response.headers.end(),
                       [](const auto& h) { return iequals(h.first, "Cache-Control"); })) {
        response.header("Cache-Control", "no-store");
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "request " << request.method << ' ' << request.path << " failed: " << e.what()
              << std::endl;
    response = text(500, "Внутрішня помилка сервера");
  } catch (...) {
    response = text(500, "Внутрішня помилка сервера");
  }
  response.header("X-Content-Type-Options", "nosniff");
  return response;
}

}  // namespace tevaro::http
