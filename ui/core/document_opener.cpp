/*
 * Turns a stored document, given as text or as raw bytes, into something the platform can show.
 * open_document rejects a data URL without a comma, splits the text, decodes its Base64 and hands
 * the bytes to open_document_bytes, which is also the entry for callers that already hold bytes.
 * There the host marker decides between opening the bytes directly and sending the host a command
 * whose reply comes back through a callback.
 */
#include "ui/core/document_opener.hpp"

#include "ui/core/encoding.hpp"
#include "ui/core/json.hpp"

namespace ui {

namespace {
bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}
bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}
}  // namespace

DocumentParts split_document(std::string_view data) {
  DocumentParts parts;
  if (starts_with(data, "data:")) {
    // Without a comma the header is the whole text and the payload stays empty. An empty payload
    // decodes successfully to zero bytes, so open_document tests for the comma itself before it
    // calls this.
    auto comma = data.find(',');
    std::string_view header = data.substr(0, comma);
    if (comma != std::string_view::npos) parts.payload = std::string(data.substr(comma + 1));
    std::string_view after_colon = header.substr(header.find(':') + 1);
    // From "data:image/jpeg;base64,AAAA" the text after the colon is "image/jpeg;base64", cut at
    // the semicolon to "image/jpeg". With no semicolon, substr runs to the end of the header.
    parts.media_type = std::string(after_colon.substr(0, after_colon.find(';')));
    if (contains(parts.media_type, "pdf"))
      parts.extension = "pdf";
    else if (contains(parts.media_type, "jpeg") || contains(parts.media_type, "jpg"))
      parts.extension = "jpg";
    else
      parts.extension = "png";
  } else if (starts_with(data, "JVBERi")) {
    parts.media_type = "application/pdf";
    parts.extension = "pdf";
    parts.payload = std::string(data);
  } else {
    parts.media_type = "image/png";
    parts.extension = "png";
    parts.payload = std::string(data);
  }
  return parts;
}

std::string sanitize_file_name(std::string_view name) {
  std::string out;
  for (char32_t cp : utf8_decode(name)) {
    bool keep = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
                cp == '_' || cp == '-' ||
                // \s of a JavaScript regular expression
                cp == ' ' || cp == '\t' || cp == '\n' || cp == '\v' || cp == '\f' || cp == '\r' ||
                cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 ||
                cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 || cp == 0xFEFF;
    out += keep ? utf8_encode(cp) : std::string("_");
  }
  return out;
}

std::string viewer_failure_text(std::string_view display_name, std::string_view reason) {
  std::string text = "Не вдалося відкрити документ «" + std::string(display_name) + "»";
  if (!reason.empty()) text += ": " + std::string(reason);
  return text;
}

void open_document(Platform& platform, Dialogs& dialogs, Log& log, std::string_view data,
                   std::string_view display_name) {
  if (starts_with(data, "data:") && data.find(',') == std::string_view::npos) {
    log.error("Failed to open drawing in new tab: data URL without payload");
    return;
  }
  DocumentParts parts = split_document(data);
  auto bytes = base64_decode(parts.payload);
  if (!bytes) {
    log.error("Failed to open drawing in new tab: invalid Base64 data");
    return;
  }
  open_document_bytes(platform, dialogs, log, std::move(*bytes), parts, display_name);
}

void open_document_bytes(Platform& platform, Dialogs& dialogs, Log& log, Bytes bytes,
                         const DocumentParts& kind, std::string_view display_name) {
  if (!platform.has_host_marker()) {
    platform.open_bytes(bytes, kind.media_type, kDocumentUrlLifetimeMs);
    return;
  }
  Json args = {{"bytes", std::move(bytes)},
               {"fileName", sanitize_file_name(display_name) + "." + kind.extension}};
  // The callback owns a copy of the name because display_name is only a view that may be gone when
  // the reply arrives. dialogs and log are captured by reference, so both must outlive the pending
  // call.
  platform.host_invoke(kOpenPdfCommand, args,
                       [&dialogs, &log, name = std::string(display_name)](HostReply reply) {
                         if (reply.ok) return;
                         log.error("Failed to open document in the desktop viewer: " + reply.error);
                         dialogs.alert(viewer_failure_text(name, reply.error));
                       });
}

}  // namespace ui
