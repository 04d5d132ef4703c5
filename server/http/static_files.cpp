/*
 * Answers requests for the web UI's files from memory, after turning the encoded request path into
 * a file that must lie under the root. serve() checks and decodes the path, resolves symlinks,
 * picks a precompressed copy if the browser takes one, and sets the caching headers. The bytes
 * come from load(), which keeps them in a map guarded by a mutex and reloads a file when its time
 * or size differs. Answers share the cached string through a shared_ptr, so replacing an entry
 * does not disturb one still being sent.
 */
#include "server/http/static_files.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace tevaro::http {

namespace fs = std::filesystem;

namespace {

std::string_view trim_view(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// The root is only stored here and need not exist yet.
StaticFiles::StaticFiles(fs::path root) : m_root(std::move(root)) {}

// The extension is compared in lower case, so "LOGO.PNG" is image/png, and an unknown one gets the
// generic binary type. The returned view points at a literal and stays valid.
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

// `coding` must be in lower case, since the names in the header are lowered before comparing. For
// "gzip;q=0, *" gzip is refused by its own entry while br is accepted through the star. An empty
// header accepts nothing.
bool accepts_encoding(std::string_view header, std::string_view coding) {
  bool star = false, listed = false, refused = false;
  while (!header.empty()) {
    auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view{} : header.substr(comma + 1);
    auto semi = item.find(';');
    std::string name = ascii_lower(trim_view(item.substr(0, semi)));
    bool zero = false;
    if (semi != std::string_view::npos) {
      std::string params = ascii_lower(item.substr(semi + 1));
      // Spaces go first so that "; q=0" is found as "q=0". A weight that is not a number reads as
      // 0 and counts as a refusal.
      params.erase(std::remove(params.begin(), params.end(), ' '), params.end());
      if (auto q = params.find("q="); q != std::string::npos) {
        zero = std::strtod(params.c_str() + q + 2, nullptr) <= 0.0;
      }
    }
    if (name == coding) {
      listed = true;
      refused = zero;
    } else if (name == "*") {
      star = !zero;
    }
  }
  // An entry naming the coding outranks "*", whichever comes first in the header.
  if (listed) return !refused;
  return star;
}

bool content_hashed(std::string_view path) {
  // assets/<base>-<8 characters of base64url>.<ext>, as the assembler names them.
  if (path.rfind("assets/", 0) != 0) return false;
  auto name = path.substr(path.rfind('/') + 1);
  auto dot = name.rfind('.');
  // The name needs a dash and eight characters before the dot. This check also keeps dot - 8 and
  // dot - 9 from wrapping around. In "index-pT364f_F.js" the dot is at 14, the hash starts at 6
  // and the dash is at 5.
  if (dot == std::string_view::npos || dot < 9) return false;
  auto hash = name.substr(dot - 8, 8);
  if (name[dot - 9] != '-') return false;
  for (char c : hash) {
    // The dash belongs to this alphabet too, which is why the separator is checked by position and
    // not searched for.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::shared_ptr<const std::string> StaticFiles::load(const fs::path& file) const {
  std::error_code ec;
  // Time and size are taken before the content. If the file is replaced in between, the new bytes
  // are stored under the old stamp, and the next call sees a mismatch and reads again.
  auto time = fs::last_write_time(file, ec);
  if (ec) return nullptr;
  auto size = fs::file_size(file, ec);
  if (ec) return nullptr;
  {
    // The lock covers only the lookup, so a slow disk read does not hold up other requests. Two
    // requests missing together may both read the file; the later one's copy stays in the map.
    std::lock_guard lock(m_mutex);
    auto it = m_cache.find(file.native());
    if (it != m_cache.end() && it->second.time == time && it->second.size == size) {
      return it->second.bytes;
    }
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // An empty file gives an empty string, not nullptr, so it is still served.
  auto bytes = std::make_shared<const std::string>(std::move(buffer).str());
  std::lock_guard lock(m_mutex);
  m_cache[file.native()] = Cached{time, size, bytes};
  return bytes;
}

Response StaticFiles::serve(std::string_view raw_rest, std::string_view accept_encoding) const {
  const Response not_found = text(404, "Не знайдено");
  // Resolved per request: the web UI may be built (or rebuilt) while the server runs.
  std::error_code ec;
  const fs::path root = fs::canonical(m_root, ec);
  if (ec || root.empty()) return not_found;

  // Encoded separators and NUL are refused before decoding, so decoding once
  // can never produce a segment boundary the client did not write.
  std::string lowered = ascii_lower(raw_rest);
  // Searching the lowered copy also catches "%2F" and "%5C".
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
    // Doubled and trailing slashes vanish here. As no segment contains a slash, appending one
    // cannot turn the path into an absolute one.
    if (part.empty()) continue;
    // Dotfiles (.env, .git) never belong to the UI; "." and ".." go with them.
    if (part.front() == '.' || part.find('\0') != std::string_view::npos ||
        part.find('\\') != std::string_view::npos || part.find(':') != std::string_view::npos) {
      return not_found;
    }
    relative /= fs::path(std::string(part));
  }

  fs::path file = root / relative;
  if (fs::is_directory(file, ec)) file /= "index.html";
  // A missing file makes canonical() fail, which ends in the same 404 as a forbidden path.
  auto resolved = fs::canonical(file, ec);
  if (ec || !fs::is_regular_file(resolved, ec)) return not_found;
  // Symlinks inside the folder must not lead out of it.
  auto root_text = root.native() + "/";
  // The trailing slash in root_text matters: without it a root "/srv/web" would also match
  // "/srv/web-old/x".
  if (resolved.native().compare(0, root_text.size(), root_text) != 0) return not_found;

  Response r;
  r.status = 200;
  r.content_type = std::string(content_type_for(resolved));
  // A precompressed copy counts only when it is at least as new as the file.
  // Pages are sent as they are: their policy hashes their inline scripts.
  auto original_time = fs::last_write_time(resolved, ec);
  bool page = r.content_type.rfind("text/html", 0) == 0;
  // br is tried first and so wins over gzip when both are accepted, whatever their weights.
  for (auto [coding, suffix] : {std::pair{"br", ".br"}, std::pair{"gzip", ".gz"}}) {
    if (page || !accepts_encoding(accept_encoding, coding)) continue;
    fs::path variant = resolved;
    variant += suffix;
    std::error_code vec;
    // If the variant's time cannot be read, the call returns the earliest possible time, which
    // normally counts as older and skips the variant.
    if (!fs::is_regular_file(variant, vec) || fs::last_write_time(variant, vec) < original_time) {
      continue;
    }
    if (auto bytes = load(variant)) {
      r.shared_body = std::move(bytes);
      r.header("Content-Encoding", coding);
      break;
    }
  }
  if (!r.shared_body) {
    r.shared_body = load(resolved);
    if (!r.shared_body) return not_found;
  }
  // Sent with the uncompressed form as well, so that a cache keeps answers for different browsers
  // apart.
  r.header("Vary", "Accept-Encoding");
  auto name = resolved.filename().string();
  auto relative_text = resolved.native().substr(root_text.size());
  // The shell and the self-removing worker must always be fetched fresh; a
  // hashed asset never changes under its name.
  if (name == "index.html" || name == "sw.js") {
    r.header("Cache-Control", "no-cache");
  } else if (content_hashed(relative_text)) {
    // 31536000 seconds are 365 days. Files in neither group get no Cache-Control from here.
    r.header("Cache-Control", "public, max-age=31536000, immutable");
  }
  return r;
}

}  // namespace tevaro::http
