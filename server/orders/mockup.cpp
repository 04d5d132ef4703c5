// An order's mockup: kept apart from the record (it is large and only the
// register, prepress and the shop floor show it), as the mockup text the
// client exchanges: plain Base64 of an image, or "PDF:" + Base64 of a PDF.
#include <sodium.h>

#include "common/letter_case.hpp"
#include "server/http/json_body.hpp"
#include "server/http/request_helpers.hpp"
#include "server/orders/order_rows.hpp"
#include "server/orders/routes.hpp"

namespace tevaro::orders {

namespace {

std::optional<std::string> decode_base64(std::string_view text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  for (int variant : {sodium_base64_VARIANT_ORIGINAL, sodium_base64_VARIANT_ORIGINAL_NO_PADDING}) {
    std::size_t length = 0;
    const char* end = nullptr;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), " \t\r\n", &length, &end, variant) == 0 &&
        end == text.data() + text.size()) {
      out.resize(length);
      return out;
    }
  }
  return std::nullopt;
}

// The media type by the file's first bytes, never by what the sender says.
std::optional<std::string> sniff(const std::string& bytes, bool pdf_marked) {
  auto starts = [&](std::string_view magic, std::size_t at = 0) {
    return bytes.size() >= at + magic.size() && bytes.compare(at, magic.size(), magic) == 0;
  };
  if (starts("%PDF-")) return std::string("application/pdf");
  if (pdf_marked) return std::nullopt;
  if (starts("\x89PNG\r\n\x1a\n")) return std::string("image/png");
  if (starts("\xff\xd8\xff")) return std::string("image/jpeg");
  if (starts("RIFF") && starts("WEBP", 8)) return std::string("image/webp");
  return std::nullopt;
}

http::Response read_mockup(Env& env, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kOrderNotFound);
  return env.store.read([&](store::Connection& db) {
    if (!load_order(db, *id)) return http::text(404, kOrderNotFound);
    auto s = db.query("SELECT image FROM order_mockups WHERE order_id = ?", *id);
    if (!s.step()) return http::text(404, "Макет відсутній");
    return http::json({{"imageBase64", s.text(0)}});
  });
}

http::Response save_mockup(Env& env, http::Request& request) {
  auto id = http::path_id(request);
  if (!id) return http::text(404, kOrderNotFound);
  auto body = http::JsonBody::parse(request);
  if (!body) return body.error();
  const json* value = body->find("imageBase64");
  if (!value) value = body->find("mockupBase64");
  if (!value || !value->is_string() || common::trim(value->get<std::string>()).empty())
    return http::text(400, "Передайте макет у полі ImageBase64");
  std::string text(common::trim(value->get<std::string>()));
  bool pdf = text.rfind("PDF:", 0) == 0;
  std::string_view encoded(text);
  if (pdf) encoded.remove_prefix(4);
  // A data URL is its Base64 part; the type is judged from the bytes anyway.
  if (!pdf && text.rfind("data:", 0) == 0) {
    auto comma = text.find(',');
    if (comma == std::string::npos) return http::text(400, "Макет має бути у форматі Base64");
    encoded.remove_prefix(comma + 1);
  }
  if (encoded.size() / 4 * 3 > kMockupLimit + 3)
    return http::text(413, "Макет завеликий: не більше 10 МБ");
  auto bytes = decode_base64(encoded);
  if (!bytes || bytes->empty()) return http::text(400, "Макет має бути у форматі Base64");
  if (bytes->size() > kMockupLimit) return http::text(413, "Макет завеликий: не більше 10 МБ");
  auto type = sniff(*bytes, pdf);
  if (!type)
    return http::text(415, "Макет має бути зображенням PNG, JPEG або WebP чи документом PDF");
  // The stored text is the exchange form: "PDF:" + Base64 for a PDF.
  std::string stored =
      *type == "application/pdf" ? "PDF:" + std::string(encoded) : std::string(encoded);
  return write_or_refuse(env.store, [&](store::Tx& tx) {
    load_or_refuse(tx, *id);
    tx.run(
        "INSERT INTO order_mockups (order_id, image, media_type, updated_at) VALUES (?, ?, ?, "
        "CURRENT_TIMESTAMP) ON CONFLICT (order_id) DO UPDATE SET image = excluded.image, "
        "media_type = excluded.media_type, updated_at = excluded.updated_at",
        *id, stored, *type);
    return http::json({{"mediaType", *type}, {"size", bytes->size()}});
  });
}

}  // namespace

void install_mockup(http::Router& router, const std::shared_ptr<Env>& env) {
  const std::string path = "/api/CalculatedOrders/{id}/mockup";
  router.add("GET", path, [env](http::Request& r) { return read_mockup(*env, r); });
  http::RouteOptions upload;
  // Base64 is a third larger than the file, plus the JSON around it.
  upload.body_limit = kMockupLimit / 3 * 4 + 64 * 1024;
  router.add(
      "POST", path, [env](http::Request& r) { return save_mockup(*env, r); }, upload);
}

}  // namespace tevaro::orders
