/*
 * Manages storage racks and a short-lived queue of scanned barcodes for each user. Racks are
 * listed with their roll counts, created after checks on name and barcode, and deleted with their
 * rolls left unplaced. A scan is pushed under the user's folded name and later popped by that same
 * user, oldest first. Push and pop clear the expired scans of all users before they touch the
 * queue.
 */
#include "server/wms/racks.hpp"

#include <chrono>

#include "server/auth/users.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/stock/ledger.hpp"
#include "server/stock/moment.hpp"

namespace tevaro::wms {

namespace {

using nlohmann::json;

// A remote scan nobody collected within this time is stale: the operator has
// long moved on.
constexpr auto kScanLifetime = std::chrono::minutes(10);
// Nobody collects more than this from a scanner before the dialog is opened.
constexpr std::int64_t kMaxQueuedScans = 100;
// Compared with the role text of the signed-in user, so it must match that text exactly.
constexpr const char* kAdminRole = "Адміністратор";

// "Shelf A" and " shelf a " both give "shelf a"; the unique name_key column is filled and searched
// with this form.
std::string name_key(const std::string& name) {
  return http::ascii_lower(http::trim(name));
}

// Accepts RACK- and 1 to 35 digits or capitals A to F: "RACK-0A" passes, "RACK-" is too short and
// "rack-0A" fails on the prefix.
bool valid_rack_barcode(const std::string& code) {
  if (code.size() < 6 || code.compare(0, 5, "RACK-") != 0) return false;
  for (std::size_t i = 5; i < code.size(); ++i) {
    char c = code[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  }
  return code.size() <= 40;
}

}  // namespace

http::Response list_racks(store::Store& store, http::Request&) {
  return store.read([&](store::Connection& db) {
    // The count leaves out written-off rolls, and its literal must stay equal to kWrittenOff in
    // rolls.hpp. A rack without rolls is still listed, with 0.
    auto s = db.query(
        "SELECT k.id, k.name, k.barcode, k.description, "
        "(SELECT COUNT(*) FROM wms_rolls r WHERE r.rack_id = k.id AND r.status <> 'Списано') "
        "FROM wms_racks k ORDER BY k.name, k.id");
    json out = json::array();
    while (s.step()) {
      out.push_back({{"Id", s.integer(0)},
                     {"Name", s.text(1)},
                     {"Barcode", s.text(2)},
                     {"Description", s.text(3)},
                     {"RollCount", s.integer(4)}});
    }
    return http::json(out);
  });
}

http::Response create_rack(store::Store& store, Clock& clock, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  std::string name = http::trim(stock::text_of(*body, "name"));
  std::string barcode = http::trim(stock::text_of(*body, "barcode"));
  std::string description = http::trim(stock::text_of(*body, "description"));
  if (name.empty()) return http::text(400, "Вкажіть назву локації");
  // The limit counts bytes, and a Cyrillic letter takes two of them in UTF-8.
  if (name.size() > 100) return http::text(400, "Назва локації задовга");
  if (!valid_rack_barcode(barcode)) {
    return http::text(400, "Штрихкод локації має вигляд RACK- і шістнадцяткові цифри");
  }
  return store.write([&](store::Tx& tx) {
    // Both look-ups run in the same write transaction as the insert, so a duplicate gets its own
    // 409 text instead of failing on the UNIQUE columns.
    auto same_name = tx.query("SELECT 1 FROM wms_racks WHERE name_key = ?", name_key(name));
    if (same_name.step()) return http::text(409, "Локація з такою назвою вже існує!");
    auto same_code = tx.query("SELECT 1 FROM wms_racks WHERE barcode = ?", barcode);
    if (same_code.step()) return http::text(409, "Локація з таким штрихкодом уже існує");
    auto s = tx.query(
        "INSERT INTO wms_racks (name, name_key, barcode, description, created_at) "
        "VALUES (?, ?, ?, ?, ?) RETURNING id",
        name, name_key(name), barcode, description, stock::iso_utc(clock.now()));
    // Stepping brings the row of RETURNING, which holds the new id.
    s.step();
    return http::json(
        {{"Id", s.integer(0)}, {"Name", name}, {"Barcode", barcode}, {"Description", description}},
        201);
  });
}

http::Response delete_rack(store::Store& store, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, "Локацію не знайдено");
  return store.write([&](store::Tx& tx) {
    auto s = tx.query("SELECT 1 FROM wms_racks WHERE id = ?", *id);
    if (!s.step()) return http::text(404, "Локацію не знайдено");
    // No screen moves rolls between locations, so refusing would leave the
    // storekeeper only deleting rolls: the rolls stay, without a location.
    tx.run("UPDATE wms_rolls SET rack_id = NULL WHERE rack_id = ?", *id);
    // The rack goes last: rack_id refers to it, so no roll may still point at it.
    tx.run("DELETE FROM wms_racks WHERE id = ?", *id);
    return http::no_content();
  });
}

http::Response push_remote_scan(store::Store& store, Clock& clock, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  std::string user = http::trim(request.params["user"]);
  std::string barcode = http::trim(stock::text_of(*body, "barcode"));
  if (barcode.empty() || barcode.size() > 100) return http::text(400, "Вкажіть штрихкод");
  // A scanner feeds its own user's dialog; only an administrator may scan
  // for someone else (a shared scanner at the press).
  if (!request.user || (auth::name_key(request.user->name) != auth::name_key(user) &&
                        request.user->role != kAdminRole)) {
    return http::text(409, "Сканувати можна лише для власного користувача");
  }
  return store.write([&](store::Tx& tx) {
    if (!auth::find_user(tx, user)) return http::text(404, "Користувача не знайдено");
    // Expired scans go before the count, so they don't use up the limit. Comparing text works here
    // as long as iso_utc strings sort in time order.
    tx.run("DELETE FROM wms_remote_scans WHERE created_at < ?",
           stock::iso_utc(clock.now() - kScanLifetime));
    auto held =
        tx.query("SELECT COUNT(*) FROM wms_remote_scans WHERE user_key = ?", auth::name_key(user));
    held.step();
    // With 99 scans waiting, the new one is stored as the hundredth; with 100 it is refused.
    if (held.integer(0) >= kMaxQueuedScans) {
      return http::text(409, "Черга сканувань переповнена (не більше " +
                                 std::to_string(kMaxQueuedScans) +
                                 "): відкрийте завершення друку на своєму робочому місці");
    }
    tx.run("INSERT INTO wms_remote_scans (user_key, barcode, created_at) VALUES (?, ?, ?)",
           auth::name_key(user), barcode, stock::iso_utc(clock.now()));
    return http::json({{"status", "ok"}}, 201);
  });
}

http::Response pop_remote_scan(store::Store& store, Clock& clock, http::Request& request) {
  std::string user = http::trim(request.params["user"]);
  // Scans are the user's own: another user's scanner queue is not handed out.
  if (!request.user || auth::name_key(request.user->name) != auth::name_key(user)) {
    return http::text(409, "Можна отримувати лише власні сканування");
  }
  return store.write([&](store::Tx& tx) {
    // Purging first keeps a stale code from being handed to the dialog.
    tx.run("DELETE FROM wms_remote_scans WHERE created_at < ?",
           stock::iso_utc(clock.now() - kScanLifetime));
    auto s =
        tx.query("SELECT id, barcode FROM wms_remote_scans WHERE user_key = ? ORDER BY id LIMIT 1",
                 auth::name_key(user));
    if (!s.step()) return http::json(json::object());
    std::int64_t id = s.integer(0);
    std::string barcode = s.text(1);
    // Look-up and removal share one write transaction, and just this id is deleted, so later scans
    // stay queued for the next call.
    tx.run("DELETE FROM wms_remote_scans WHERE id = ?", id);
    return http::json({{"barcode", barcode}});
  });
}

}  // namespace tevaro::wms
