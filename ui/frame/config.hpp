#pragma once
// Client settings, fixed at build time. None of them is a secret to the
// server: the integrity salt only makes a hand-edited stored login visible.

namespace frame::config {

// The plant server used inside the desktop host and from a development
// server; a browser that loaded the UI from the plant server uses that origin.
inline constexpr const char* kServerOrigin = "https://erp.tevaro.local";
// Pages served by the UI's development server.
inline constexpr const char* kDevPorts[] = {"5173", "5174"};
// Joined into the stored session's integrity value.
inline constexpr const char* kIntegritySalt = "tevaro-plant-session-v1";
// Sent with the login.
inline constexpr const char* kClientVersionWeb = "Web-1.0.0";
// Shown under the login card.
inline constexpr const char* kClientVersion = "v1.0.154";

}  // namespace frame::config
