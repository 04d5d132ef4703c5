#pragma once
// The phone's camera with the browser's BarcodeDetector, for the shop
// floor's remote scanner.

#include "ui/production/scanner.hpp"

namespace web {

class BrowserBarcodeCamera final : public production::BarcodeCamera {
 public:
  bool available() const override;
  void start(const std::string& video_id, std::function<void(std::string)> code,
             std::function<void(std::string)> failed) override;
  void stop() override;
};

}  // namespace web
