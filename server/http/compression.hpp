#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "server/http/message.hpp"

namespace tevaro::http {

enum class Coding { identity, gzip, br };

// "gzip", "br"; "" for identity.
std::string_view coding_name(Coding coding);

// The coding an answer goes out in for this Accept-Encoding: brotli before
// gzip when both are taken, identity when neither is.
Coding preferred_coding(std::string_view accept_encoding);

// How hard to try: `cached` for bytes made once and sent many times (a list
// answer), `fresh` for an answer made for one request.
enum class Effort { fresh, cached };

// The body in that coding; nullopt when the library refused (the answer then
// goes out uncompressed).
std::optional<std::string> compress(std::string_view body, Coding coding, Effort effort);

// Smaller bodies are sent as they are: compressing them saves less than it costs.
inline constexpr std::size_t kCompressFrom = 1024;

// Whether an answer of this content type gains from compression (JSON, text).
bool compressible(std::string_view content_type);

// Compresses an API answer in place when the request accepts a coding and the
// body is large enough, and names the coding; sets `Vary: Accept-Encoding` on
// every answer that could have been compressed.
void compress_answer(Response& response, std::string_view accept_encoding);

}  // namespace tevaro::http
