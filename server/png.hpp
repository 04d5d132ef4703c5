#pragma once
// The pieces of a PNG file the server draws itself (demo mockups, QR
// images): big-endian numbers, checksummed chunks and an uncompressed zlib
// stream, enough for small pictures without a compression library.
#include <cstdint>
#include <string>
#include <string_view>

namespace tevaro::png {

inline constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";

void put32(std::string& out, std::uint32_t v);
// Appends one chunk: length, type, data and the CRC of type and data.
void chunk(std::string& png, std::string_view type, std::string_view data);
// zlib stream of stored (uncompressed) deflate blocks.
std::string zlib_stored(std::string_view raw);

}  // namespace tevaro::png
