#pragma once
// The phone at the press: an operator logged in on a phone sends roll codes
// into their own remote-scan queue, which the print completion dialog on
// the press's screen collects. Codes come from a keyboard-wedge scanner
// (typed, then Enter) or from the phone's camera where the browser can read
// barcodes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/core/component.hpp"
#include "ui/core/lifetime.hpp"
#include "ui/frame/workspace.hpp"

namespace production {

// The browser's camera with its barcode reader.
class BarcodeCamera {
 public:
  virtual ~BarcodeCamera() = default;
  virtual bool available() const = 0;
  // Shows the camera in the <video> with this id and reports every code it
  // reads (repeatedly, while the code stays in view); `failed` gets the
  // reason when the camera cannot start.
  virtual void start(const std::string& video_id, std::function<void(std::string)> code,
                     std::function<void(std::string)> failed) = 0;
  virtual void stop() = 0;
};
// Set once by the web UI's entry; null (no camera) in tests and the host.
void set_barcode_camera(BarcodeCamera* camera);
BarcodeCamera* barcode_camera();

// The same code read again by the camera within this time is one scan.
inline constexpr std::int64_t kCameraRepeatMs = 3000;

class RemoteScanner final : public ui::Component {
 public:
  RemoteScanner(frame::Context& ctx, std::function<void()> back);
  ~RemoteScanner() override;
  ui::Node view() const override;

  struct Sent {
    std::string barcode;
    std::string state;  // "" while sending, "✅ Надіслано" or the refusal
    bool ok = false;
  };

 private:
  void send(std::string code);
  void camera(bool on);
  void camera_code(std::string code);

  frame::Context& m_ctx;
  std::function<void()> m_back;
  std::string m_code;
  std::vector<Sent> m_sent;  // newest first
  bool m_camera_on = false;
  std::string m_camera_error;
  std::string m_last_camera_code;
  std::int64_t m_last_camera_ms = 0;

  ui::Handle<RemoteScanner> m_self = handle(this);
  ui::Lifetime m_life;
};

}  // namespace production
