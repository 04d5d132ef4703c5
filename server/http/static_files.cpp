#include "server/http/static_files.hpp"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace tevaro::http {

namespace fs = std::filesystem;

StaticFiles::StaticFiles(fs::path root) : m_root(std::move(root)) {}

std::string_view content_type_for(const fs::path& file) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json; charset=utf-8"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".ttf", "font/ttf"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".pdf", "application/pdf"},
      {".wasm", "application/wasm"},
      {".txt", "text/plain; charset=utf-8"},
  };
  std::string ext = ascii_lower(file.extension().string());
  for (const auto& [e, type] : kTypes) {
    if (e == ext) return type;
  }
  return "application/octet-stream";
}

Response StaticFiles::serve(std::string_view raw_rest, bool head_only) const {
  const Response not_found = text(404, "Не знайдено");
  // Resolved per request: the web UI may be built (or rebuilt) while the server runs.
  std::error_code ec;
  const fs::path root = fs::canonical(m_root, ec);
  if (ec || root.empty()) return not_found;

  // Encoded separators and NUL are refused before decoding, so decoding once
  // can never produce a segment boundary the client did not write.
  std::string lowered = ascii_lower(raw_rest);
  for (std::string_view bad : {"%2f", "%5c", "%00"}) {
    if (lowered.find(bad) != std::string::npos) return not_found;
  }
  auto decoded = percent_decode(raw_rest, false);
  if (!decoded) return not_found;

  fs::path relative;
  std::string_view rest = *decoded;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.find('\0') != std::string_view::npos ||
        part.find('\\') != std::string_view::npos || part.find(':') != std::string_view::npos) {
      return not_found;
    }
    relative /= fs::path(std::string(part));
  }

  fs::path file = root / relative;
  if (fs::is_directory(file, ec)) file /= "index.html";
  auto resolved = fs::canonical(file, ec);
  if (ec || !fs::is_regular_file(resolved, ec)) return not_found;
  // Symlinks inside the folder must not lead out of it.
  auto root_text = root.native() + "/";
  if (resolved.native().compare(0, root_text.size(), root_text) != 0) return not_found;

  std::ifstream in(resolved, std::ios::binary);
  if (!in) return not_found;
  Response r;
  r.status = 200;
  r.content_type = std::string(content_type_for(resolved));
  if (!head_only) {
    std::ostringstream buffer;
    buffer << in.rdbuf();
    r.body = std::move(buffer).str();
  }
  auto name = resolved.filename().string();
  // The shell and the self-removing worker must always be fetched fresh.
  if (name == "index.html" || name == "sw.js") r.header("Cache-Control", "no-cache");
  return r;
}

}  // namespace tevaro::http
