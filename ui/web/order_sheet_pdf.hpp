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

}  // namespace web
