/*
 * Sends each request either to the static web UI or to the router, then adds the security headers
 * to whatever came back. admit and route_of split requests by the same path test as handle, so a
 * path treated as public on admission is also served as UI. The policy of a UI page is built from
 * the hashes of its inline scripts and cached for the page last served.
 */
#include "server/http/front.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <exception>
#include <iostream>

#include "server/http/compression.hpp"

namespace tevaro::http {

namespace {

constexpr std::string_view kMount = "/tevaro-web/";

bool has_header(const Response& response, std::string_view name) {
  return std::any_of(response.headers.begin(), response.headers.end(),
                     [&](const auto& h) { return iequals(h.first, name); });
}

std::string sha256_base64(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  // A 32-byte digest gives 4 * 11 = 44 characters; the extra byte takes the NUL that
  // EVP_EncodeBlock appends, and the resize drops it.
  std::string out(4 * ((length + 2) / 3) + 1, '\0');
  int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), digest,
                                static_cast<int>(length));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace

std::string content_security_policy(std::string_view html) {
  // Every <script> without src is inline; its exact text is what the browser hashes.
  std::string hashes;
  // Tags are found in the lowered copy but the hash is taken from html at the same offsets, so
  // lowering must keep the length. The browser hashes the script in its original case.
  std::string lowered = ascii_lower(html);
  std::size_t at = 0;
  while ((at = lowered.find("<script", at)) != std::string::npos) {
    auto open_end = lowered.find('>', at);
    if (open_end == std::string::npos) break;
    std::string_view tag = std::string_view(lowered).substr(at, open_end - at);
    auto close = lowered.find("</script", open_end);
    if (close == std::string::npos) break;
    if (tag.find(" src") == std::string_view::npos) {
      hashes += " 'sha256-" + sha256_base64(html.substr(open_end + 1, close - open_end - 1)) + "'";
    }
    // The next search starts at the closing tag, which "<script" cannot match because of its
    // slash.
    at = close;
  }
  // The UI's bindings layer builds its call wrappers with new Function, so
  // 'unsafe-eval' stays until the WebAssembly build is linked without it.
  return "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' 'unsafe-eval'" + hashes +
         "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; font-src 'self' data:; "
         "connect-src 'self'; worker-src 'self'; manifest-src 'self'; frame-src 'self' blob:; "
         "object-src 'none'; base-uri 'self'; form-action 'self'; frame-ancestors 'none'";
}

Front::Front(const Router& router, std::filesystem::path web_root, bool tls)
    : m_router(router), m_static(std::move(web_root)), m_tls(tls) {}

bool Front::is_ui_path(const Request& request) const {
  std::string lowered = ascii_lower(request.path);
  // kMount ends in a slash, so "/tevaro-webx" is not a UI path and goes to the router.
  return lowered == "/" || lowered == "/tevaro-web" || lowered.rfind(kMount, 0) == 0;
}

std::optional<Response> Front::admit(Request& request) const {
  if (is_ui_path(request)) {
    request.admitted = true;
    return std::nullopt;
  }
  return m_router.admit(request);
}

const RouteOptions* Front::route_of(const Request& request) const {
  if (is_ui_path(request)) return nullptr;
  return m_router.options_of(request.method, request.path);
}

std::string Front::policy_for(const std::shared_ptr<const std::string>& page) const {
  std::lock_guard lock(m_policy_mutex);
  // Compared by pointer, not by text. Holding m_policy_page keeps the old page alive, so a new
  // page cannot turn up at the same address and get a stale policy.
  if (m_policy_page != page) {
    m_policy = content_security_policy(*page);
    m_policy_page = page;
  }
  return m_policy;
}

Response Front::serve_ui(const Request& request) const {
  std::string lowered = ascii_lower(request.path);
  if (lowered == "/" || lowered == "/tevaro-web") return redirect("/tevaro-web/");
  if (request.method != "GET" && request.method != "HEAD") {
    return text(405, "Метод не підтримується").header("Allow", "GET, HEAD");
  }
  // Past the redirect the path is known to start with kMount in some letter case, so substr cannot
  // start beyond its end.
  auto response = m_static.serve(std::string_view(request.path).substr(kMount.size()),
                                 request.header("Accept-Encoding"));
  if (response.status == 200) {
    bool page = response.content_type.rfind("text/html", 0) == 0 && response.shared_body;
    response.header("Content-Security-Policy",
                    page ? policy_for(response.shared_body) : content_security_policy({}));
  }
  return response;
}

Response Front::handle(Request& request) const {
  Response response;
  try {
    response = is_ui_path(request) ? serve_ui(request) : m_router.dispatch(request);
  } catch (const std::exception& e) {
    std::cerr << "request " << request.method << ' ' << request.path << " failed: " << e.what()
              << std::endl;
    response = text(500, "Внутрішня помилка сервера");
  } catch (...) {
    response = text(500, "Внутрішня помилка сервера");
  }
  // Runs after serve_ui because decorate fills in a Content-Security-Policy only where none is
  // set. UI answers below 400 keep their own caching; a UI error such as the 405 gets no-store.
  decorate(response, !is_ui_path(request) || response.status >= 400, m_tls);
  // The web UI's files carry precompressed copies of their own.
  if (!is_ui_path(request)) compress_answer(response, request.header("Accept-Encoding"));
  return response;
}

void decorate(Response& response, bool no_store, bool tls) {
  if (no_store && !has_header(response, "Cache-Control")) {
    response.header("Cache-Control", "no-store");
  }
  if (!has_header(response, "X-Content-Type-Options")) {
    response.header("X-Content-Type-Options", "nosniff");
  }
  if (!has_header(response, "Content-Security-Policy")) {
    // Answers that are not pages of the UI are never framed nor run as pages.
    response.header("Content-Security-Policy", "default-src 'none'; frame-ancestors 'none'");
  }
  response.header("X-Frame-Options", "DENY");
  response.header("Referrer-Policy", "same-origin");
  if (tls) response.header("Strict-Transport-Security", "max-age=31536000");
}

}  // namespace tevaro::http
