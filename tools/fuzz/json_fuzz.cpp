// The one body reader every family uses, then what a family does with the
// record: normalise its keys, read fields, write it back out.
#include <cstdint>

#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tevaro::http::Request request;
  request.body.assign(reinterpret_cast<const char*>(data), size);
  auto body = tevaro::http::JsonBody::parse(request);
  if (body) {
    (void)body->text("Username");
    (void)body->number("z");
    (void)body->integer("id");
    (void)body->flag("manual");
  }
  auto record = tevaro::http::read_json_body(request);
  if (record) (void)record->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
