/*
 * Registers the routes for stored uploads and for a portal opened by token; the handlers that need
 * state share one Files object. An upload flows through a sink made by open_upload, then upload()
 * commits the file and inserts its row afterwards, so a row is written only for a file already in
 * place. Both download routes end in attachment(), which starts from that row. Portal tokens come
 * from generate_token or portal_login, and token_ok checks them on later requests. portal_orders
 * turns the addresses kept in orders into file ids or plain links.
 */
#include "server/files/family.hpp"

#include <memory>

#include "common/text.hpp"
#include "server/auth/throttle.hpp"
#include "server/auth/users.hpp"
#include "server/files/portal_page.hpp"
#include "server/files/tokens.hpp"
#include "server/files/upload.hpp"
#include "server/http/request_helpers.hpp"
#include "server/orders/order_rows.hpp"
#include "server/portal/portal.hpp"

namespace tevaro::files {

namespace {

using nlohmann::json;

// The id also leads to the bytes through FileFolder::path_of, so a row and its file are found by
// the same 32 characters. uploaded_at is in Unix seconds.
constexpr const char* kSchema = R"sql(
CREATE TABLE stored_files (
  id TEXT PRIMARY KEY,
  file_name TEXT NOT NULL,
  size INTEGER NOT NULL,
  client_name TEXT NOT NULL,
  order_number TEXT NOT NULL,
  field_name TEXT NOT NULL,
  uploaded_by TEXT NOT NULL,
  uploaded_at INTEGER NOT NULL);
)sql";

constexpr const char* kFileNotFound = "Файл не знайдено";
constexpr const char* kPortalLinkInvalid = "Посилання порталу недійсне або застаріло";
// Shared by upload(), which hands out addresses with this prefix, and stored_id, which recognises
// them; the two must change together.
constexpr std::string_view kFilesPath = "/api/Files/";

// The five address keys of an order with the labels the portal shows.
constexpr std::pair<const char*, const char*> kAddresses[] = {
    {"fileAddressDie", "Штанц"},         {"fileAddressLabel", "Етикетка"},
    {"fileAddressScreen", "Трафарет"},   {"fileAddressEmboss", "Конгрев"},
    {"fileAddressProtocol", "Протокол"},
};

// Built once per install and kept alive by the shared_ptr in the route handlers. The constructor
// calls shared_portal_key, which works on a database table, so the migrations must have run first.
// store and clock are references and must outlive the routes.
struct Files {
  Files(store::Store& s, Clock& c, const Settings& settings)
      : store(s),
        clock(c),
        folder(settings.files_folder()),
        tokens(shared_portal_key(s)),
        secret(settings.portal_secret),
        limit(settings.upload_limit),
        too_large("Файл завеликий: не більше " + std::to_string(settings.upload_limit >> 20) +
                  " МБ"),
        throttle(s, settings.login_failures_per_name, settings.login_failures_per_address,
                 settings.throttle_window, c) {}
  store::Store& store;
  Clock& clock;
  FileFolder folder;
  PortalTokens tokens;
  // Empty when no secret is configured; generate_token then issues nothing.
  std::string secret;
  std::size_t limit;
  // Made once, with the limit in whole mebibytes: 268435456 >> 20 gives 256. The route's body
  // limit and the sink answer with the same text.
  std::string too_large;
  auth::LoginThrottle throttle;
};

// Works byte by byte, so a UTF-8 letter gives one %XX group for each of its bytes: "з" is D0 B7
// and becomes %D0%B7.
std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: as negative chars, bytes from 0x80 up would be undefined input for
  // isalnum and would index before kHex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Served as a download only: never shown inline, never sniffed, and a page
// among the files runs sandboxed (no scripts, no origin) even if opened.
http::Response attachment(const Files& files, store::Connection& db, const std::string& id) {
  // Comes before the query and path_of, so text such as ../x never becomes part of a path.
  if (!FileFolder::is_id(id)) return http::text(404, kFileNotFound);
  auto s = db.query("SELECT file_name FROM stored_files WHERE id = ?", id);
  if (!s.step()) return http::text(404, kFileNotFound);
  std::string name = s.text(0);
  // Plain name for clients that ignore filename*. Quotes, backslashes and control bytes such as CR
  // and LF would break the quoted header value. Each unsuitable byte gives one underscore, so
  // "звіт", eight bytes long, becomes eight of them.
  std::string ascii;
  for (unsigned char c : name) {
    ascii.push_back(c >= 0x20 && c < 0x7f && c != '"' && c != '\\' ? static_cast<char>(c) : '_');
  }
  http::Response r;
  r.status = 200;
  r.content_type = "application/octet-stream";
  r.file = files.folder.path_of(id);
  r.header("Content-Disposition",
           "attachment; filename=\"" + ascii + "\"; filename*=UTF-8''" + percent_encode(name));
  r.header("Content-Security-Policy", "sandbox; default-src 'none'");
  r.header("X-Content-Type-Options", "nosniff");
  r.header("Cache-Control", "private, no-store");
  return r;
}

// Runs as the route's stream hook, ahead of upload(), which picks the sink up again from
// request.streamed.
std::unique_ptr<http::BodySink> open_upload(const Files& files, const http::Request& request) {
  // Without a readable boundary the sink gets 70 bytes of 0x01, a character no valid boundary may
  // contain, so ordinary text is not taken for a delimiter.
  auto boundary = boundary_of(request.header("Content-Type"));
  // A body that is not multipart still needs a sink; it refuses at the end.
  return std::make_unique<UploadSink>(files.folder, boundary.value_or(std::string(70, '\x01')),
                                      files.limit, files.too_large);
}

http::Response upload(Files& files, http::Request& request) {
  if (!boundary_of(request.header("Content-Type"))) {
    return http::text(415, "Очікується тіло multipart/form-data з полем file");
  }
  // The cast gives null both when no sink is attached and when it has another type.
  auto* sink = dynamic_cast<UploadSink*>(request.streamed.get());
  if (!sink) return http::text(400, "Оберіть файл для завантаження (поле file)");
  http::Response refusal;
  // refusal is filled only when finished() returns nothing.
  auto done = sink->finished(refusal);
  if (!done) return refusal;
  // A field that was not sent reads as an empty string, which the NOT NULL columns accept.
  auto field = [&](const char* name) {
    auto it = done->fields.find(name);
    return it == done->fields.end() ? std::string() : it->second;
  };
  if (!sink->commit()) return http::text(500, "Не вдалося зберегти файл на сервері");
  try {
    files.store.write([&](store::Tx& tx) {
      tx.run(
          "INSERT INTO stored_files (id, file_name, size, client_name, order_number, field_name, "
          "uploaded_by, uploaded_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          done->id, done->file_name, static_cast<std::int64_t>(done->size), field("clientName"),
          field("orderNumber"), field("fieldName"), request.user ? request.user->name : "",
          files.clock.unix_seconds());
    });
  } catch (...) {
    // The file is already committed, but without a row nothing leads to it, so it is removed
    // before the exception goes on. The error_code overload keeps a failed removal from throwing
    // and hiding the first error.
    std::error_code ec;
    std::filesystem::remove(files.folder.path_of(done->id), ec);
    throw;
  }
  return http::json({{"url", std::string(kFilesPath) + done->id},
                     {"fileName", done->file_name},
                     {"size", done->size}});
}

http::Response generate_token(Files& files, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  const json* secret =
      body->is_object() && body->contains("secret") ? &body->at("secret") : nullptr;
  if (!secret || !secret->is_string())
    return http::text(400, "Передайте секрет порталу в полі Secret");
  // Must precede the comparison: with no secret configured, a request that sends an empty string
  // would otherwise match.
  if (files.secret.empty()) {
    return http::text(409, "Секрет веб-порталу не налаштовано на сервері");
  }
  if (!secrets_equal(secret->get<std::string>(), files.secret)) {
    return http::text(409, "Невірний секрет веб-порталу");
  }
  return http::json({{"token", files.tokens.issue(files.clock.unix_seconds())}});
}

// A missing token counts as invalid, so callers may dereference the query value once this returns
// true.
bool token_ok(const Files& files, const http::Request& request) {
  auto token = request.query_value("token");
  return token && files.tokens.valid(*token, files.clock.unix_seconds());
}

// The id of one of our stored files behind an address, or "".
std::string stored_id(std::string_view address) {
  // Drops scheme and host, so a full address and a bare path are treated alike. The path is
  // searched for after the "://"; in an http address that is from index 7.
  if (auto scheme = address.find("://"); scheme != std::string_view::npos) {
    auto path = address.find('/', scheme + 3);
    if (path == std::string_view::npos) return {};
    address.remove_prefix(path);
  }
  // The length must be exact: 11 characters of prefix and 32 of id make 43, so an address with a
  // query string after the id is not ours. The prefix ignores case.
  if (address.size() != kFilesPath.size() + 32 ||
      !common::ascii_iequals(address.substr(0, kFilesPath.size()), kFilesPath))
    return {};
  std::string id(address.substr(kFilesPath.size()));
  return FileFolder::is_id(id) ? id : std::string();
}

// An order with no status reads as an empty one and is kept, unless its number rules it out.
bool on_portal(const json& order) {
  std::string status = order.value("orderStatus", "");
  std::string number = order.value("orderNumber", "");
  // Matches only a final "/1": 1024/1 is left out, 1024/11 is not. The size test keeps size() - 2
  // from wrapping around on shorter numbers.
  bool lamination = number.size() >= 2 && number.compare(number.size() - 2, 2, "/1") == 0;
  return status != "Готово" && status != "Відхилено" && status != "Архів" && status != "Шаблон" &&
         !lamination;
}

http::Response portal_orders(Files& files, http::Request& request) {
  if (!token_ok(files, request)) return http::text(401, kPortalLinkInvalid);
  std::string token = *request.query_value("token");
  // A token starts with its expiry in Unix seconds, up to the dot. std::stoll below throws on text
  // without a number, so it relies on token_ok having passed.
  auto expires = token.substr(0, token.find('.'));
  json list = json::array();
  files.store.read([&](store::Connection& db) {
    for (const json& order : orders::load_orders(db)) {
      if (!on_portal(order)) continue;
      json entry = {{"id", order.value("id", 0)},
                    {"orderNumber", order.value("orderNumber", "")},
                    {"orderName", order.value("orderName", "")},
                    {"clientName", order.value("clientName", "")},
                    {"orderDate", order.value("orderDate", "")},
                    {"desiredShipDate", order.value("desiredShipDate", "")},
                    {"isPrepressApproved", order.value("isPrepressApproved", false)},
                    {"files", json::array()}};
      // Files come out in the order of kAddresses, whatever order the keys have in the order
      // itself.
      for (const auto& [key, label] : kAddresses) {
        const json* v = order.contains(key) ? &order.at(key) : nullptr;
        if (!v || !v->is_string() || v->get<std::string>().empty()) continue;
        std::string address = v->get<std::string>();
        json file = {{"label", label}};
        std::string id = stored_id(address);
        auto s = db.query("SELECT file_name, size FROM stored_files WHERE id = ?", id);
        // An empty id never reaches step(), so an outside address becomes a link; so does an
        // address of our own form that has no row.
        if (!id.empty() && s.step()) {
          file["fileId"] = id;
          file["fileName"] = s.text(0);
          file["size"] = s.integer(1);
        } else {
          file["link"] = address;
        }
        entry["files"].push_back(std::move(file));
      }
      // Orders still waiting for prepress first, as in the plant's own queue.
      list.push_back(std::move(entry));
    }
  });
  // Pairs with equal approval compare false both ways, and the stable sort keeps them in the order
  // load_orders gave. With A and C approved, A B C D becomes B D A C.
  std::stable_sort(list.begin(), list.end(), [](const json& a, const json& b) {
    return !a["isPrepressApproved"].get<bool>() && b["isPrepressApproved"].get<bool>();
  });
  return http::json({{"orders", list}, {"expiresAt", std::stoll(expires)}});
}

http::Response portal_login(Files& files, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  const json* pw =
      body->is_object() && body->contains("password") ? &body->at("password") : nullptr;
  // Answered before the throttle is asked, so an empty form costs no attempt.
  if (!pw || !pw->is_string() || pw->get<std::string>().empty()) {
    return http::text(400, "Введіть пароль веб-порталу");
  }
  // One password for every designer: its guesses are counted per address, so
  // one guesser cannot lock the others out.
  const std::string name = "prepress-portal@" + request.remote_address;
  // Asked before the password is compared, so a blocked address is refused even with the right
  // one.
  if (!files.throttle.try_attempt(name, request.remote_address)) {
    return http::text(429, "Забагато спроб входу. Спробуйте пізніше.");
  }
  bool ok = files.store.read(
      [&](store::Connection& db) { return portal::password_matches(db, pw->get<std::string>()); });
  if (!ok) return http::text(401, "Невірний пароль веб-порталу");
  files.throttle.succeeded(name, request.remote_address);
  return http::json({{"token", files.tokens.issue(files.clock.unix_seconds())}});
}

// no-cache lets a browser keep its copy but makes it check with the server before using it again.
http::Response page(std::string_view body, const char* type) {
  http::Response r;
  r.status = 200;
  r.content_type = type;
  r.body = std::string(body);
  r.header("Content-Security-Policy", kPortalPolicy);
  r.header("Cache-Control", "no-cache");
  return r;
}

}  // namespace

Family family() {
  Family f;
  f.name = "files";
  f.migrations = {{1, kSchema}, {2, kPortalKeySchema}};
  f.install = [](Context& ctx) {
    auto files = std::make_shared<Files>(ctx.store, ctx.clock, ctx.settings);
    http::RouteOptions streamed;
    // The file and a few small text fields around it.
    streamed.body_limit = files->limit + 64 * 1024;
    streamed.too_large_text = files->too_large;
    streamed.stream = [files](const http::Request& r) { return open_upload(*files, r); };
    ctx.router.add(
        "POST", "/api/Files/upload/prepress",
        [files](http::Request& r) { return upload(*files, r); }, streamed);
    // Added without options, so it needs a session, unlike the portal's download route, which
    // needs a token.
    ctx.router.add("GET", "/api/Files/{id}", [files](http::Request& r) {
      return files->store.read(
          [&](store::Connection& db) { return attachment(*files, db, r.params["id"]); });
    });
    ctx.router.add("POST", "/api/Files/generate-auth-token",
                   [files](http::Request& r) { return generate_token(*files, r); });

    // The portal: public routes that check a token (or the portal password).
    http::RouteOptions open{.public_route = true, .log_query = false};
    ctx.router.add(
        "GET", "/prepress",
        [](http::Request&) { return page(portal_html(), "text/html; charset=utf-8"); }, open);
    ctx.router.add(
        "GET", "/prepress/portal.css",
        [](http::Request&) { return page(portal_css(), "text/css; charset=utf-8"); }, open);
    ctx.router.add(
        "GET", "/prepress/portal.js",
        [](http::Request&) { return page(portal_js(), "text/javascript; charset=utf-8"); }, open);
    ctx.router.add(
        "GET", "/prepress/api/orders",
        [files](http::Request& r) { return portal_orders(*files, r); }, open);
    // A copy of open, so the login route stays public with its query unlogged.
    http::RouteOptions slow = open;
    slow.slow = true;
    ctx.router.add(
        "POST", "/prepress/api/login",
        [files](http::Request& r) { return portal_login(*files, r); }, slow);
    ctx.router.add(
        "GET", "/prepress/files/{id}",
        [files](http::Request& r) {
          // Checked before the id, so without a valid token the answer is 401 whether or not the
          // file exists.
          if (!token_ok(*files, r)) return http::text(401, kPortalLinkInvalid);
          return files->store.read(
              [&](store::Connection& db) { return attachment(*files, db, r.params["id"]); });
        },
        open);
  };
  return f;
}

}  // namespace tevaro::files
