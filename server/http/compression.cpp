/*
 * Packs text and JSON answers with gzip or brotli, each in a single call over the whole body held
 * in memory. compress_answer is the path for a response: it filters by status, headers, type and
 * size, picks a coding from Accept-Encoding, compresses, and then swaps the body. A failure in
 * either library comes back as nullopt, which leaves the response body as it was.
 */
#include "server/http/compression.hpp"

#include <brotli/encode.h>
#include <zlib.h>

#include <algorithm>

#include "server/http/static_files.hpp"

namespace tevaro::http {

namespace {

std::optional<std::string> gzip(std::string_view body, int level) {
  z_stream z{};
  // 15 window bits + 16: a gzip header and trailer instead of zlib's.
  if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  // The bound is asked for after deflateInit2, so it counts the gzip wrapper, and the single
  // Z_FINISH call below has room for the whole output.
  std::string out(deflateBound(&z, static_cast<uLong>(body.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
  z.avail_in = static_cast<uInt>(body.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  std::size_t written = z.total_out;
  deflateEnd(&z);
  // Checked only after deflateEnd, so the zlib state is freed on failure as well.
  if (rc != Z_STREAM_END) return std::nullopt;
  out.resize(written);
  return out;
}

std::optional<std::string> brotli(std::string_view body, int quality) {
  std::size_t size = BrotliEncoderMaxCompressedSize(body.size());
  if (size == 0) return std::nullopt;
  std::string out(size, '\0');
  // size goes in as the capacity of out and comes back as the number of bytes written, which the
  // resize below relies on.
  if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, body.size(),
                             reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    return std::nullopt;
  }
  out.resize(size);
  return out;
}

bool has_header(const Response& response, std::string_view name) {
  return std::any_of(response.headers.begin(), response.headers.end(),
                     [&](const auto& h) { return iequals(h.first, name); });
}

}  // namespace

std::string_view coding_name(Coding coding) {
  switch (coding) {
    case Coding::gzip:
      return "gzip";
    case Coding::br:
      return "br";
    case Coding::identity:
      break;
  }
  return "";
}

Coding preferred_coding(std::string_view accept_encoding) {
  if (accepts_encoding(accept_encoding, "br")) return Coding::br;
  if (accepts_encoding(accept_encoding, "gzip")) return Coding::gzip;
  return Coding::identity;
}

std::optional<std::string> compress(std::string_view body, Coding coding, Effort effort) {
  // Measured on 10 000 orders (27 MB): brotli 1 takes 68 ms (1.1 MB), 3 takes
  // 112 ms (0.85 MB), 5 takes 308 ms; gzip 1 to 3 take about 135 ms (1.8 MB),
  // 6 takes 240 ms (1.1 MB). A kept list is compressed once per change, but
  // its first reader waits for it.
  switch (coding) {
    case Coding::gzip:
      return gzip(body, effort == Effort::cached ? 3 : 1);
    case Coding::br:
      return brotli(body, effort == Effort::cached ? 3 : 1);
    case Coding::identity:
      break;
  }
  return std::string(body);
}

bool compressible(std::string_view content_type) {
  // Prefix tests, so "application/json; charset=utf-8" passes as well as the bare type.
  return content_type.rfind("application/json", 0) == 0 || content_type.rfind("text/", 0) == 0;
}

void compress_answer(Response& response, std::string_view accept_encoding) {
  if (response.status < 200 || response.status == 204 || response.status == 304) return;
  if (has_header(response, "Content-Encoding") || !compressible(response.content_type)) return;
  std::string_view body = response.shared_body ? std::string_view(*response.shared_body)
                                               : std::string_view(response.body);
  if (body.size() < kCompressFrom) return;
  // Set before the coding is chosen, so an answer sent as identity also tells caches that it
  // depends on Accept-Encoding.
  if (!has_header(response, "Vary")) response.header("Vary", "Accept-Encoding");
  Coding coding = preferred_coding(accept_encoding);
  if (coding == Coding::identity) return;
  auto packed = compress(body, coding, Effort::fresh);
  // Output no smaller than the input is dropped and the original body goes out.
  if (!packed || packed->size() >= body.size()) return;
  response.body = std::move(*packed);
  // shared_body is preferred over body where both exist, so it has to be cleared for the packed
  // bytes to count.
  response.shared_body.reset();
  response.header("Content-Encoding", std::string(coding_name(coding)));
}

}  // namespace tevaro::http
