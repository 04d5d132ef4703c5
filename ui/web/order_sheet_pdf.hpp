#pragma once
// The die-order form's PDF port in the browser: ui/web/die_order.mjs, loaded
// on first use from the address the page shell gives.

#include "ui/directories/dies_order_pdf.hpp"

namespace web {

class BrowserOrderSheetPdf final : public directories::OrderSheetPdf {
 public:
  void field_names(
      const std::string& template_pdf,
      std::function<void(std::optional<std::vector<std::string>>, std::string)> done) override;
  void check_drawing(const std::string& pdf,
                     std::function<void(std::optional<std::string>)> done) override;
  void fill(directories::SheetJob job, std::function<void(directories::SheetResult)> done) override;
};

// A plain-text document as a PDF in the sheet's font (the page's own
// /tevaro-web/arial.ttf): done(true, pdf bytes) or done(false, error text).
void text_pdf(const std::string& title, const std::string& text,
              std::function<void(bool ok, std::string pdf_or_error)> done);

}  // namespace web
