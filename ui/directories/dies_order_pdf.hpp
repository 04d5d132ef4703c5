#pragma once
// The PDF work of the die-order form, behind a port: reading the sheet's
// field names, checking an attached drawing, and filling the sheet. The
// browser's adapter (ui/web) does it with a PDF library in JavaScript;
// tests use a fake. Bytes travel as std::string, as HTTP bodies do.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace directories {

struct SheetJob {
  std::string template_pdf;
  std::string font;  // a TrueType font, embedded whole
  // Text per field name, in the template's field order.
  std::vector<std::pair<std::string, std::string>> values;
  std::optional<std::string> drawing;  // a PDF whose pages follow the sheet
};

struct SheetResult {
  bool ok = false;
  // The drawing could not be appended (the rest worked).
  bool merge_failed = false;
  std::string message;  // why it failed
  std::string pdf;      // the filled, flattened sheet
};

class OrderSheetPdf {
 public:
  virtual ~OrderSheetPdf() = default;
  // The text fields of a PDF form, in its order; nullopt and the reason when
  // it cannot be read.
  virtual void field_names(
      const std::string& template_pdf,
      std::function<void(std::optional<std::vector<std::string>>, std::string error)> done) = 0;
  // nullopt when the bytes are a readable PDF with pages, else the reason.
  virtual void check_drawing(const std::string& pdf,
                             std::function<void(std::optional<std::string> error)> done) = 0;
  virtual void fill(SheetJob job, std::function<void(SheetResult)> done) = 0;
};

// The program's adapter, set once at start-up (ui/web/main.cpp); without one
// the order form reports that it cannot make PDFs here.
void set_order_sheet_pdf(OrderSheetPdf* pdf);
OrderSheetPdf* order_sheet_pdf();

}  // namespace directories
