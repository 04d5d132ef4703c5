/*
 * Keeps the logged-in name and role in the preference store beside a value derived from them.
 * store_login writes that value; restore_login has it recomputed from the stored name and role,
 * hands the user back only on a match, and clears the session keys on a mismatch.
 */
#include "ui/frame/session.hpp"

#include "ui/core/encoding.hpp"
#include "ui/frame/config.hpp"

namespace frame {

std::string integrity_value(std::string_view user_name, std::string_view role,
                            std::string_view salt) {
  // For "admin", "Admin" and the salt "sol" this gives admin|Admin|sol, which becomes
  // admin%7CAdmin%7Csol before Base64.
  std::string joined;
  joined.append(user_name).append("|").append(role).append("|").append(salt);
  auto encoded = ui::uri_encode_component(joined);
  if (!encoded) return {};
  return ui::base64_encode(*encoded);
}

std::string integrity_value(std::string_view user_name, std::string_view role) {
  return integrity_value(user_name, role, config::kIntegritySalt);
}

bool stored_login_intact(const ui::Prefs& prefs) {
  auto hash = prefs.get(kPrefAuthHash);
  std::string expected =
      integrity_value(prefs.get(kPrefUserName).value_or(""), prefs.get(kPrefUserRole).value_or(""));
  // An empty value (unencodable text) never vouches for a session.
  return hash && !expected.empty() && *hash == expected;
}

std::optional<StoredLogin> restore_login(ui::Prefs& prefs) {
  // Any value but "true", or none, means logged out, and the keys are left as they are.
  if (prefs.get(kPrefAuthenticated).value_or("") != "true") return std::nullopt;
  if (!stored_login_intact(prefs)) {
    clear_login(prefs);
    return std::nullopt;
  }
  return StoredLogin{prefs.get(kPrefUserName).value_or(""), prefs.get(kPrefUserRole).value_or("")};
}

void store_login(ui::Prefs& prefs, const std::string& user_name, const std::string& role) {
  prefs.set(kPrefUserName, user_name);
  prefs.set(kPrefUserRole, role);
  prefs.set(kPrefAuthenticated, "true");
  prefs.set(kPrefAuthHash, integrity_value(user_name, role));
}

void clear_login(ui::Prefs& prefs) {
  prefs.remove(kPrefUserName);
  prefs.remove(kPrefUserRole);
  prefs.remove(kPrefAuthenticated);
  prefs.remove(kPrefAuthHash);
}

bool stored_theme_dark(const ui::Prefs& prefs) {
  // A missing or unknown value counts as dark.
  return prefs.get(kPrefTheme).value_or("dark") != "light";
}

}  // namespace frame
