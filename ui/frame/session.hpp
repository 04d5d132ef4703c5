#pragma once
// The stored login state and its integrity value.

#include <optional>
#include <string>
#include <string_view>

#include "ui/core/ports.hpp"

namespace frame {

inline constexpr const char* kPrefUserName = "tevaro_user_name";
inline constexpr const char* kPrefUserRole = "tevaro_user_role";
inline constexpr const char* kPrefAuthenticated = "tevaro_authenticated";
inline constexpr const char* kPrefAuthHash = "tevaro_auth_hash";
inline constexpr const char* kPrefTheme = "tevaro_theme";
inline constexpr const char* kPrefClientName = "tevaro_client_name";

// Base64 of the URI-encoded "user|role|salt" (the salt of config.hpp);
// "" when the text cannot be encoded (invalid UTF-8).
std::string integrity_value(std::string_view user_name, std::string_view role);
std::string integrity_value(std::string_view user_name, std::string_view role,
                            std::string_view salt);

struct StoredLogin {
  std::string user_name;
  std::string role;
};

// The stored user when the store says "logged in" and its integrity value
// matches; otherwise nullopt. A mismatch removes the session keys.
std::optional<StoredLogin> restore_login(ui::Prefs& prefs);
// Whether the stored name and role still match the stored integrity value.
bool stored_login_intact(const ui::Prefs& prefs);
void store_login(ui::Prefs& prefs, const std::string& user_name, const std::string& role);
// Removes the four session keys (the theme and the rest stay).
void clear_login(ui::Prefs& prefs);

// "dark" unless the store says "light".
bool stored_theme_dark(const ui::Prefs& prefs);

}  // namespace frame
