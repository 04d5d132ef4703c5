#pragma once
// Base64 and URI-component encoding over UTF-8 text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.hpp"
#include "ui/core/ports.hpp"

namespace ui {

std::string base64_encode(std::string_view bytes);
std::string base64_encode(const Bytes& bytes);
// Standard alphabet; white space is skipped and padding may be missing.
// nullopt on any other character or an impossible length.
std::optional<Bytes> base64_decode(std::string_view text);

// encodeURIComponent: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ) is
// percent-encoded byte by byte of its UTF-8 form. nullopt on invalid UTF-8
// (where the browser throws URIError).
std::optional<std::string> uri_encode_component(std::string_view text);

// UTF-8 code points; invalid sequences yield U+FFFD per bad byte.
using common::is_valid_utf8;
using common::utf8_decode;
using common::utf8_encode;

}  // namespace ui
