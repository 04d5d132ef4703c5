/*
 * Builds the server's Settings from three layers: the defaults in the struct, then the
 * environment, then the command line. Most values that need checking or converting are first
 * gathered as text, so that a flag can replace a variable before either is parsed. The checks
 * follow, and the first one that fails ends parsing with a message for the console. The
 * environment arrives as a lookup function, which lets a caller supply one other than
 * process_environment.
 */
#include "server/settings.hpp"

#include <cstdlib>
#include <fstream>
#include <tuple>

#include "server/http/forwarded.hpp"
#include "server/store/store.hpp"

namespace tevaro {

// An unset variable gives nullopt, while one set to nothing gives an empty string. The value is
// copied at once because later changes to the environment may invalidate getenv's pointer.
EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    return std::string(v);
  };
}

// Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:8080" gives host
// "::1" and port 8080. host and port are written only after every check has passed, so a refusal
// leaves them as they were. Port 0 is accepted.
bool parse_listen(const std::string& text, std::string& host, std::uint16_t& port) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string h = text.substr(0, colon);
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  std::string p = text.substr(colon + 1);
  // At most five characters, all digits, keeps stol from throwing or overflowing and shuts out the
  // signs and spaces it would accept. 70000 gets through here and is stopped by the range check.
  if (p.empty() || p.size() > 5) return false;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
  }
  long value = std::stol(p);
  if (value > 65535) return false;
  host = h;
  port = static_cast<std::uint16_t>(value);
  return true;
}

namespace {

// Exact lower-case match; any other text, such as "0" or "TRUE", counts as false.
bool truthy(const std::string& v) {
  return v == "1" || v == "true" || v == "yes" || v == "on";
}

}  // namespace

Result<Settings> parse_settings(const std::vector<std::string>& args, const EnvLookup& env) {
  using R = Result<Settings>;
  Settings s;
  std::string listen = env("TEVARO_LISTEN").value_or("");
  // Leaves the target alone when the variable is unset. The local strings are tested for emptiness
  // further down, so for them an empty variable also means keeping the default.
  auto from_env = [&](const char* name, std::string& out) {
    if (auto v = env(name)) out = *v;
  };
  std::string db, web, data_dir, interval, max_connections, per_address;
  std::string files, upload_mib, secret_file;
  from_env("TEVARO_FILES", files);
  from_env("TEVARO_UPLOAD_LIMIT_MIB", upload_mib);
  from_env("TEVARO_PORTAL_SECRET", s.portal_secret);
  from_env("TEVARO_PORTAL_SECRET_FILE", secret_file);
  from_env("TEVARO_MAX_CONNECTIONS", max_connections);
  from_env("TEVARO_MAX_CONNECTIONS_PER_ADDRESS", per_address);
  from_env("TEVARO_DB", db);
  from_env("TEVARO_WEB", web);
  from_env("TEVARO_DATA_DIR", data_dir);
  from_env("TEVARO_TLS_CERT", s.tls_cert);
  from_env("TEVARO_TLS_KEY", s.tls_key);
  from_env("TEVARO_2FA_COMMAND", s.two_fa_command);
  from_env("TEVARO_2FA_WEBHOOK", s.two_fa_webhook);
  from_env("TEVARO_NBU_URL", s.nbu_url);
  from_env("TEVARO_NBU_INTERVAL", interval);
  from_env("TEVARO_PLANT_TIME_ZONE", s.plant_time_zone);
  if (auto v = env("TEVARO_DEMO")) s.demo = truthy(*v);
  // Comma-separated; --trusted-proxy flags replace the list.
  std::vector<std::string> proxies;
  if (auto v = env("TEVARO_TRUSTED_PROXIES")) {
    // The view points into v, which lives until the end of this block; emplace_back copies each
    // item out. Blank items are skipped, so "a, ,b" gives two entries.
    std::string_view rest = *v;
    while (!rest.empty()) {
      auto comma = rest.find(',');
      auto item = rest.substr(0, comma);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      if (!item.empty()) s.trusted_proxies.emplace_back(item);
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (auto v = env("TEVARO_DEMO_PASSWORD"); v && !v->empty()) s.demo_password = *v;

  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument, whatever it looks like, and moves i past it so the loop does not
    // read it as a flag. A repeated flag overwrites its earlier value.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    bool ok = true;
    if (a == "--listen")
      ok = value(listen);
    else if (a == "--db")
      ok = value(db);
    else if (a == "--web")
      ok = value(web);
    else if (a == "--data-dir")
      ok = value(data_dir);
    else if (a == "--tls-cert")
      ok = value(s.tls_cert);
    else if (a == "--tls-key")
      ok = value(s.tls_key);
    else if (a == "--demo")
      s.demo = true;
    else if (a == "--2fa-command")
      ok = value(s.two_fa_command);
    else if (a == "--2fa-webhook")
      ok = value(s.two_fa_webhook);
    else if (a == "--nbu-url")
      ok = value(s.nbu_url);
    else if (a == "--nbu-interval")
      ok = value(interval);
    else if (a == "--max-connections")
      ok = value(max_connections);
    else if (a == "--max-connections-per-address")
      ok = value(per_address);
    else if (a == "--plant-time-zone")
      ok = value(s.plant_time_zone);
    else if (a == "--files")
      ok = value(files);
    else if (a == "--upload-limit-mib")
      ok = value(upload_mib);
    else if (a == "--portal-secret-file")
      ok = value(secret_file);
    else if (a == "--trusted-proxy") {
      // Gathered in a separate list, so that the flags can replace the environment's list as a
      // whole instead of adding to it.
      std::string proxy;
      ok = value(proxy);
      if (ok) proxies.push_back(proxy);
    } else
      return R::failure("невідомий параметр " + a);
    if (!ok) return R::failure("параметр " + a + " потребує значення");
  }
  if (!listen.empty() && !parse_listen(listen, s.host, s.port)) {
    return R::failure("некоректна адреса --listen: " + listen + " (очікується HOST:PORT)");
  }
  if (!db.empty()) s.db = db;
  if (!data_dir.empty()) s.data_dir = data_dir;
  if (!web.empty()) s.web = web;
  if (!interval.empty()) {
    char* end = nullptr;
    long v = std::strtol(interval.c_str(), &end, 10);
    // end must have reached the end of the text: "60s" stops at "s", and "hourly" stops at its
    // first letter because no digit was read.
    if (!end || *end != '\0' || v < 10) {
      return R::failure("некоректний --nbu-interval: " + interval + " (секунди, не менше 10)");
    }
    s.nbu_interval = std::chrono::seconds(v);
  }
  // Runs both connection limits through one range check. The braced list needs identical tuple
  // types, so the two limit fields must share a type.
  for (auto [text, out, flag] :
       {std::tuple{&max_connections, &s.limits.max_connections, "--max-connections"},
        std::tuple{&per_address, &s.limits.max_connections_per_address,
                   "--max-connections-per-address"}}) {
    if (text->empty()) continue;
    char* end = nullptr;
    long v = std::strtol(text->c_str(), &end, 10);
    // strtol returns the largest or smallest long on overflow, which this range refuses as well.
    if (!end || *end != '\0' || v < 1 || v > 1000000) {
      return R::failure(std::string("некоректний ") + flag + ": " + *text +
                        " (ціле число від 1 до 1000000)");
    }
    *out = static_cast<std::size_t>(v);
  }
  if (!proxies.empty()) s.trusted_proxies = proxies;
  // Checked after the lists are settled, so a bad environment entry does no harm when flags
  // replace it. Entries are kept as written, not in canonical form.
  for (const auto& proxy : s.trusted_proxies) {
    if (http::canonical_address(proxy).empty())
      return R::failure(
          "некоректна адреса довіреного проксі (--trusted-proxy, TEVARO_TRUSTED_PROXIES): " +
          proxy + " (очікується IP-адреса)");
  }
  if (!files.empty()) s.files_dir = files;
  if (!upload_mib.empty()) {
    char* end = nullptr;
    long v = std::strtol(upload_mib.c_str(), &end, 10);
    if (!end || *end != '\0' || v < 1 || v > 65536) {
      return R::failure("некоректний --upload-limit-mib: " + upload_mib +
                        " (ціле число мебібайтів від 1 до 65536)");
    }
    // The cast comes before the multiplication because 65536 MiB is 2^36 bytes, too much for a
    // 32-bit long.
    s.upload_limit = static_cast<std::size_t>(v) * 1024 * 1024;
  }
  // The file's first line replaces a secret taken from the environment. An unreadable or empty
  // file is an error and does not fall back to that secret.
  if (!secret_file.empty()) {
    std::ifstream in(secret_file);
    if (!in || !std::getline(in, s.portal_secret)) {
      return R::failure("не вдалося прочитати секрет порталу з " + secret_file);
    }
  }
  // Drops the carriage return of a CRLF file and trailing spaces, whichever source the secret came
  // from.
  while (!s.portal_secret.empty() &&
         (s.portal_secret.back() == '\r' || s.portal_secret.back() == ' '))
    s.portal_secret.pop_back();
  // True when exactly one of the two is given; both or neither is fine.
  if (s.tls_cert.empty() != s.tls_key.empty()) {
    return R::failure("для TLS потрібні обидва параметри: --tls-cert і --tls-key");
  }
  if (!s.two_fa_command.empty() && !s.two_fa_webhook.empty()) {
    return R::failure("вкажіть лише один спосіб доставки коду: --2fa-command або --2fa-webhook");
  }
  return s;
}

std::filesystem::path Settings::data_folder() const {
  if (!data_dir.empty()) return data_dir;
  // Has to come before parent_path, which would treat the slashes of a database URL as folders.
  // For a file, "var/tevaro.db" gives "var" and a bare "tevaro.db" gives ".".
  if (store::is_postgresql_location(db.string())) return "var";
  return db.has_parent_path() ? db.parent_path() : std::filesystem::path(".");
}

}  // namespace tevaro
