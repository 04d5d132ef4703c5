/*
 * Runs the browser's barcode detection on a live camera stream and hands each decoded text to a
 * C++ callback. start() parks its two callbacks in globals and launches the JavaScript side, which
 * keeps its state in Module.tvCamera and calls back through the two exported functions. One
 * session exists at a time: start() ends the previous one first, and the stopped flag on a
 * session's state keeps its late promises and ticks from reporting.
 */
#include "ui/web/barcode_camera.hpp"

#include <emscripten.h>
#include <emscripten/bind.h>

namespace web {

namespace {

std::function<void(std::string)> g_code;
std::function<void(std::string)> g_failed;

void camera_code(std::string code) {
  if (g_code) g_code(std::move(code));
}

void camera_failed(std::string reason) {
  // Both globals are emptied before the call, so the handler may start a new session without its
  // callbacks being wiped afterwards.
  auto failed = g_failed;
  g_code = nullptr;
  g_failed = nullptr;
  if (failed) failed(std::move(reason));
}

// clang-format off
EM_JS(int, tv_camera_available, (), {
  var media = navigator.mediaDevices;
  return typeof BarcodeDetector !== "undefined" && !!media && typeof media.getUserMedia === "function" ? 1 : 0;
});

// The <video> is drawn by the next frame after the scanner asks, so the
// stream waits for it a little; detection runs a few times a second.
EM_JS(void, tv_camera_start, (const char* video_id), {
  var id = UTF8ToString(video_id);
  var state = {stopped : false, stream : null, timer : 0};
  Module.tvCamera = state;
  navigator.mediaDevices.getUserMedia({video : {facingMode : "environment"}, audio : false})
      .then(function(stream) {
        state.stream = stream;
        // The user may answer the permission prompt after stop(), which then had no stream to
        // close, so the tracks end here.
        if (state.stopped) {
          stream.getTracks().forEach(function(t) { t.stop(); });
          return;
        }
        var detector = new BarcodeDetector();
        var tries = 0;
        var attach = function() {
          if (state.stopped) return;
          var video = document.getElementById(id);
          if (!video) {
            // The first lookup is immediate and the 50th miss ends the search: 49 waits of 100 ms,
            // about 4.9 s.
            if (++tries < 50) setTimeout(attach, 100);
            return;
          }
          video.muted = true;
          video.srcObject = stream;
          video.play().catch(function(){});
          var busy = false;
          state.timer = setInterval(
              function() {
                // Below 2 the video has no current frame to read; busy keeps a detection slower
                // than 250 ms from overlapping the next.
                if (busy || state.stopped || video.readyState < 2) return;
                busy = true;
                detector.detect(video)
                    .then(function(codes) {
                      busy = false;
                      codes.forEach(function(c) {
                        if (!state.stopped && c.rawValue) Module.tevaroCameraCode(c.rawValue);
                      });
                    })
                    .catch(function() { busy = false; });
              },
              250);
        };
        attach();
      })
      .catch(function(err) {
        if (!state.stopped) Module.tevaroCameraFailed(String((err && err.message) || err));
      });
});

EM_JS(void, tv_camera_stop, (), {
  var state = Module.tvCamera;
  if (!state) return;
  state.stopped = true;
  if (state.timer) clearInterval(state.timer);
  if (state.stream) state.stream.getTracks().forEach(function(t) { t.stop(); });
  Module.tvCamera = null;
});

// clang-format on

}  // namespace

bool BrowserBarcodeCamera::available() const {
  return tv_camera_available() != 0;
}

void BrowserBarcodeCamera::start(const std::string& video_id, std::function<void(std::string)> code,
                                 std::function<void(std::string)> failed) {
  // Marks the old session stopped before the new callbacks go in, so its late results cannot reach
  // them.
  tv_camera_stop();
  g_code = std::move(code);
  g_failed = std::move(failed);
  tv_camera_start(video_id.c_str());
}

void BrowserBarcodeCamera::stop() {
  g_code = nullptr;
  g_failed = nullptr;
  tv_camera_stop();
}

}  // namespace web

EMSCRIPTEN_BINDINGS(tevaro_barcode_camera) {
  emscripten::function("tevaroCameraCode", &web::camera_code);
  emscripten::function("tevaroCameraFailed", &web::camera_failed);
}
