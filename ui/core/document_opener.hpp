#pragma once
// Shows a stored document (a die drawing, a mockup): a PDF or image held as
// a data URL or as bare Base64. In the desktop host the host's viewer opens
// it; in a browser a new tab shows it. When the host's viewer fails, the
// user is told why in an alert: the host lets no page open a window from an
// answer's callback, so a new tab would silently not appear.

#include <string>
#include <string_view>

#include "ui/core/ports.hpp"

namespace ui {

struct DocumentParts {
  std::string media_type;  // "application/pdf", "image/png", ...
  std::string extension;   // "pdf", "jpg", "png"
  std::string payload;     // the Base64 text
};

// Splits a data URL, or recognises bare Base64 of a PDF ("JVBERi"), else PNG.
DocumentParts split_document(std::string_view data);

// Every character (code point) outside ASCII letters, digits, "_", "-" and
// white space becomes "_".
std::string sanitize_file_name(std::string_view name);

// The command the host offers for it.
inline constexpr const char* kOpenPdfCommand = "open_pdf_from_bytes";
// Object URLs of the browser fallback live this long.
inline constexpr int kDocumentUrlLifetimeMs = 15000;

// Opens the document. A failure of the host's viewer is logged and alerted;
// data that cannot be decoded goes to the log only.
void open_document(Platform& platform, Dialogs& dialogs, Log& log, std::string_view data,
                   std::string_view display_name);

// The same for a document already held as bytes (one the UI made itself).
void open_document_bytes(Platform& platform, Dialogs& dialogs, Log& log, Bytes bytes,
                         const DocumentParts& kind, std::string_view display_name);

// "Не вдалося відкрити документ «name»: reason"
std::string viewer_failure_text(std::string_view display_name, std::string_view reason);

}  // namespace ui
