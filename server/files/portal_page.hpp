#pragma once
// The prepress portal's own page: a read-only list of the orders in work
// with their stored files, for a designer outside the plant. Plain HTML, a
// stylesheet in the main UI's look and a script that builds the list with
// text nodes only.

#include <string_view>

namespace tevaro::files {

std::string_view portal_html();
std::string_view portal_css();
std::string_view portal_js();

// The policy the page runs under: its own script and styles only.
inline constexpr const char* kPortalPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
    "img-src 'self'; font-src 'self'; base-uri 'none'; form-action 'none'; "
    "frame-ancestors 'none'";

}  // namespace tevaro::files
