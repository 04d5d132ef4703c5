/*
 * Posts roll codes to the remote-scan queue of the current user and lists how each recent one
 * fared. Typed codes arrive through the Enter handler in view() and camera reads through
 * camera_code(), which drops repeats; both end in send(), which trims, records and posts. A row is
 * added before its post and keeps an empty state until the reply fills it in. The camera sits in
 * one shared slot that may be null, so the code checks it before each use.
 */
#include "ui/production/scanner.hpp"

#include "common/text.hpp"
#include "ui/widgets/form.hpp"

namespace production {

namespace {

// A function-local static is ready at first use, whatever order other statics are initialized in.
// Returning a reference lets the setter and the getter share one slot; the pointer is borrowed,
// and nothing here deletes it.
BarcodeCamera*& camera_slot() {
  static BarcodeCamera* camera = nullptr;
  return camera;
}

constexpr const char* kVideoId = "remote-scanner-video";
// The phone shows the last codes it sent, not a day's history.
constexpr std::size_t kShownCodes = 20;

}  // namespace

void set_barcode_camera(BarcodeCamera* camera) {
  camera_slot() = camera;
}

BarcodeCamera* barcode_camera() {
  return camera_slot();
}

RemoteScanner::RemoteScanner(frame::Context& ctx, std::function<void()> back)
    : m_ctx(ctx), m_back(std::move(back)) {}

RemoteScanner::~RemoteScanner() {
  // The slot is read again here because it may have been cleared since the camera was started.
  if (m_camera_on && barcode_camera()) barcode_camera()->stop();
}

void RemoteScanner::send(std::string code) {
  std::string barcode(common::trim(code));
  if (barcode.empty()) return;
  // The row goes in before the post so that the reply has something to fill. Its empty state is
  // what marks it as still waiting.
  m_sent.insert(m_sent.begin(), Sent{barcode, "", false});
  if (m_sent.size() > kShownCodes) m_sent.pop_back();
  invalidate();
  std::string path = "/api/wms/remotescan/" + frame::encode(m_ctx.user_name);
  m_ctx.server.post(path, ui::Json{{"barcode", barcode}},
                    m_life.bind([this, barcode](const frame::Result& r) {
                      // The oldest entry of this code still waiting is the one answered.
                      for (auto it = m_sent.rbegin(); it != m_sent.rend(); ++it) {
                        Sent& s = *it;
                        // Sending A twice gives two waiting rows. The first reply fills the older
                        // one; the second finds that state set, skips it and fills the newer. If
                        // no waiting row matches, for instance because the limit dropped it,
                        // nothing changes.
                        if (s.barcode != barcode || !s.state.empty()) continue;
                        s.ok = r.ok();
                        s.state = r.ok() ? "✅ Надіслано" : frame::failure_text(r, "❌ ");
                        break;
                      }
                      invalidate();
                    }));
}

void RemoteScanner::camera(bool on) {
  BarcodeCamera* cam = barcode_camera();
  if (!cam) return;
  // Either direction of the switch clears the old error, so a message from a failed start does not
  // linger.
  m_camera_error.clear();
  if (!on) {
    cam->stop();
    m_camera_on = false;
    invalidate();
    return;
  }
  // The flag is set before start() because view() draws the video element only while it is true,
  // and the camera is told to use that element's id.
  m_camera_on = true;
  invalidate();
  cam->start(kVideoId, m_life.bind([this](std::string code) { camera_code(std::move(code)); }),
             m_life.bind([this](std::string reason) {
               // A failed start puts the flag back, so the button offers to start again and the
               // empty video goes away.
               m_camera_on = false;
               m_camera_error = "Камера недоступна: " + reason;
               invalidate();
             }));
}

void RemoteScanner::camera_code(std::string code) {
  std::int64_t now = m_ctx.ports.clock.now_ms();
  // Only the latest code is remembered, so A, B, A in quick succession is sent three times. A gap
  // of exactly 3000 ms already counts as a new scan.
  if (code == m_last_camera_code && now - m_last_camera_ms < kCameraRepeatMs) {
    m_last_camera_ms = now;
    return;
  }
  m_last_camera_code = code;
  m_last_camera_ms = now;
  send(std::move(code));
}

ui::Node RemoteScanner::view() const {
  BarcodeCamera* cam = barcode_camera();
  ui::Node list = ui::el("ul").cls("flex flex-col gap-2");
  for (std::size_t i = 0; i < m_sent.size(); ++i) {
    const Sent& s = m_sent[i];
    list.child(ui::el("li")
                   .attr("data-sent", s.barcode)
                   .cls("flex justify-between gap-2 rounded-lg bg-white px-3 py-2 text-sm "
                        "dark:bg-slate-800 dark:text-slate-100")
                   .child(ui::el("span").cls("font-mono").text(s.barcode))
                   .child(ui::el("span")
                              .cls(s.ok ? "text-green-700 dark:text-green-400"
                                        : "text-red-600 dark:text-red-400")
                              .text(s.state.empty() ? "..." : s.state)));
  }
  ui::Node camera_part = ui::el("div").cls("flex flex-col gap-2");
  if (cam && cam->available()) {
    camera_part.child(
        ui::el("button")
            .attr("type", "button")
            .cls("w-full py-3 rounded-xl bg-slate-800 text-white font-semibold")
            .on_click(m_self.bind([](RemoteScanner& s) { s.camera(!s.m_camera_on); }))
            .text(m_camera_on ? "⏹ Зупинити камеру" : "📷 Сканувати камерою"));
    if (m_camera_on)
      camera_part.child(ui::el("video")
                            .id(kVideoId)
                            .attr("playsinline", "")
                            .attr("muted", "")
                            .cls("w-full rounded-xl bg-black aspect-[4/3] object-cover"));
  } else {
    camera_part.child(ui::el("p")
                          .cls("text-xs text-slate-500")
                          .text("Цей браузер не читає штрихкоди камерою: скористайтеся сканером."));
  }
  if (!m_camera_error.empty())
    camera_part.child(
        ui::el("p").attr("role", "alert").cls("text-sm text-red-600").text(m_camera_error));
  return ui::el("div")
      .attr("data-part", "remote-scanner")
      .cls("mx-auto w-full max-w-sm flex flex-col gap-4 p-4")
      .child(ui::el("div")
                 .cls("flex items-center justify-between")
                 .child(ui::el("h2").cls("text-xl font-bold dark:text-white").text("📱 Сканер"))
                 .child(ui::el("button")
                            .attr("type", "button")
                            .cls("px-3 py-1.5 rounded-lg border border-slate-300 text-sm "
                                 "dark:text-slate-100")
                            .on_click(m_self.bind([](RemoteScanner& s) {
                              // The callback is copied first because going back may destroy this
                              // scanner, and m_back with it, while the call is still running.
                              auto back = s.m_back;
                              back();
                            }))
                            .text("← Назад")))
      .child(ui::el("p")
                 .cls("text-sm text-slate-600 dark:text-slate-300")
                 .text("Коди надходять у завершення друку користувача " + m_ctx.user_name +
                       " на робочому місці."))
      .child(ui::el("label")
                 .cls("flex flex-col gap-1")
                 .child(ui::el("span").cls(widgets::kLabelClasses).text("Штрихкод рулону"))
                 .child(ui::el("input")
                            .attr("type", "text")
                            .attr("autocomplete", "off")
                            .attr("autofocus", "")
                            .attr("enterkeyhint", "send")
                            .attr("placeholder", "Зчитайте або введіть штрихкод...")
                            .cls(widgets::kInputClasses)
                            .cls("text-lg py-3")
                            .value(m_code)
                            .on_input(m_self.bind(
                                [](RemoteScanner& s, const ui::Event& e) { s.m_code = e.value; }))
                            .on_keydown(m_self.bind([](RemoteScanner& s, const ui::Event& e) {
                              if (e.key != "Enter") return;
                              e.prevent_default();
                              // A moved-from string has an unspecified value, so the field is
                              // cleared explicitly before the code is sent.
                              std::string code = std::move(s.m_code);
                              s.m_code.clear();
                              s.send(std::move(code));
                            }))))
      .child(std::move(camera_part))
      .child(std::move(list));
}

}  // namespace production
