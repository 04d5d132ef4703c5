#include "server/portal/portal.hpp"

#include "server/auth/users.hpp"
#include "server/http/request_helpers.hpp"

namespace tevaro::portal {

namespace {

constexpr std::size_t kMinLength = 6;

http::Response set_password(store::Store& store, http::Request& request) {
  auto body = http::read_json_body(request);
  if (!body) return body.error();
  const nlohmann::json& j = *body;
  const nlohmann::json* v = nullptr;
  if (j.is_object())
    for (const char* key : {"Value", "value"})
      if (j.contains(key)) v = &j.at(key);
  if (!v || !v->is_string()) return http::text(400, "Очікується об'єкт з полем Value (текст).");
  std::string password = v->get<std::string>();
  while (!password.empty() && std::isspace(static_cast<unsigned char>(password.back())))
    password.pop_back();
  std::size_t lead = 0;
  while (lead < password.size() && std::isspace(static_cast<unsigned char>(password[lead]))) ++lead;
  password.erase(0, lead);
  if (password.size() < kMinLength)
    return http::text(
        400, "Пароль порталу має містити щонайменше " + std::to_string(kMinLength) + " символів.");
  auto hash = auth::hash_password(password);
  if (!hash) return http::text(500, hash.error());
  store.write([&](store::Tx& tx) {
    tx.run(
        "INSERT INTO portal_settings(key, value) VALUES ('password', ?) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
        *hash);
  });
  return http::no_content();
}

}  // namespace

bool password_matches(store::Connection& db, std::string_view password) {
  auto s = db.query("SELECT value FROM portal_settings WHERE key = 'password'");
  if (!s.step()) {
    auth::spend_verification_time(password);
    return false;
  }
  return auth::verify_password(s.text(0), password);
}

Family family() {
  Family f;
  f.name = "portal";
  f.migrations = {{1, "CREATE TABLE portal_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)"}};
  f.install = [](Context& ctx) {
    ctx.router.add("PUT", "/api/Settings/PrepressPortalPassword",
                   [&store = ctx.store](http::Request& r) { return set_password(store, r); },
                   {.log_query = false});
  };
  return f;
}

}  // namespace tevaro::portal
