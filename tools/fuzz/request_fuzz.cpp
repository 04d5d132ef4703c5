// The request parser with the server's limits: header and trailers within
// 16 KiB, a read buffer of 64 KiB, the anonymous body limit; then the pieces
// the server takes from a parsed request (path split, query, cookies).
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <cstring>

#include "server/http/message.hpp"
#include "server/http/router.hpp"

namespace beast = boost::beast;
namespace bhttp = beast::http;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  bhttp::request_parser<bhttp::string_body> parser;
  parser.header_limit(16 * 1024);
  parser.body_limit(64 * 1024);
  parser.eager(true);
  beast::flat_buffer buffer(64 * 1024);
  beast::error_code ec;
  // Fed in pieces, as reads from a socket arrive.
  std::size_t at = 0;
  while (at < size && !parser.is_done()) {
    std::size_t piece = std::min<std::size_t>(size - at, 1 + (data[at] % 97));
    auto space = buffer.max_size() - buffer.size();
    if (space == 0) break;
    piece = std::min(piece, space);
    auto out = buffer.prepare(piece);
    std::memcpy(out.data(), data + at, piece);
    buffer.commit(piece);
    at += piece;
    auto used = parser.put(buffer.data(), ec);
    buffer.consume(used);
    if (ec == bhttp::error::need_more) {
      ec = {};
      continue;
    }
    if (ec) return 0;
  }
  if (!parser.is_header_done()) return 0;
  const auto& message = parser.get();
  tevaro::http::Request request;
  request.target = std::string(message.target());
  auto q = request.target.find('?');
  request.path = request.target.substr(0, q);
  if (q != std::string::npos) request.query = request.target.substr(q + 1);
  for (const auto& field : message) {
    request.headers.emplace_back(tevaro::http::ascii_lower(field.name_string()),
                                 std::string(field.value()));
  }
  (void)tevaro::http::split_path(request.path);
  (void)request.query_value("start");
  (void)request.cookie("tevaro_session");
  (void)request.header("Origin");
  return 0;
}
