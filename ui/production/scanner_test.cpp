// The phone scanner as an operator at the press uses it.
#include "ui/production/scanner.hpp"

#include <gtest/gtest.h>

#include "ui/core/testing/harness.hpp"
#include "ui/production/line.hpp"

namespace {

using ui::Json;

// Stands in for the browser camera: it keeps the callbacks from start() so a test can fire reads
// and failures by hand, and records the video id and whether stop() was called.
struct FakeCamera final : production::BarcodeCamera {
  bool available() const override { return true; }
  void start(const std::string& id, std::function<void(std::string)> c,
             std::function<void(std::string)> f) override {
    video = id;
    code = std::move(c);
    failed = std::move(f);
  }
  void stop() override { stopped = true; }
  std::string video;
  std::function<void(std::string)> code, failed;
  bool stopped = false;
};

struct ScannerTest : ::testing::Test {
  ui::testing::Harness h;
  frame::Server server{h.http, std::string("http://plant")};
  frame::Context ctx{h.ports, server, {}, "Петро Оператор", "Оператор", {}, {}};
  FakeCamera camera;
  // The percent-encoded form of the user name in ctx, with %20 for the space, so the tests also
  // pin how the name is encoded into the path.
  const std::string path =
      "/api/wms/remotescan/"
      "%D0%9F%D0%B5%D1%82%D1%80%D0%BE%20%D0%9E%D0%BF%D0%B5%D1%80%D0%B0%D1%82%D0%BE%D1%80";
  // The slot must be emptied here: members are destroyed in reverse order, so the camera goes
  // before the harness and whatever it still has mounted.
  ~ScannerTest() override { production::set_barcode_camera(nullptr); }
  void scan(const std::string& code) {
    auto field = h.find_placeholder("Зчитайте або введіть штрихкод...");
    h.type(field, code);
    h.key(field, "Enter");
  }
};

TEST_F(ScannerTest, OpensFromTheChooserAndSendsCodesToTheOwnQueue) {
  h.mount<production::Line>(ctx);
  h.click_text("📱 Сканер");
  h.http.answer("POST", path, 201, R"({"status":"ok"})");
  scan(" ROLL-00000000AA ");
  ASSERT_EQ(h.http.count("POST", path), 1u);
  EXPECT_EQ(h.http.sent("POST", path)[0].json(), (Json{{"barcode", "ROLL-00000000AA"}}));
  EXPECT_TRUE(h.has_text("✅ Надіслано"));
  EXPECT_EQ(h.find_placeholder("Зчитайте або введіть штрихкод...").value(), "");
  h.http.answer("POST", path, 409, "Черга сканувань переповнена");
  scan("ROLL-00000000BB");
  EXPECT_TRUE(h.has_text("❌ Черга сканувань переповнена"));
  // Blank input is trimmed to nothing and dropped, so the count stays at the two earlier posts.
  scan("   ");
  EXPECT_EQ(h.http.count("POST", path), 2u);
  h.click_text("← Назад");
  EXPECT_TRUE(h.has_text("Оберіть виробничу ділянку"));
}

TEST_F(ScannerTest, CameraReadsEachCodeOnceWhileItStaysInView) {
  h.http.answer("POST", path, 201, "{}");
  EXPECT_EQ(production::barcode_camera(), nullptr);
  {
    h.mount<production::RemoteScanner>(ctx, [] {});
    EXPECT_TRUE(h.has_text("Цей браузер не читає штрихкоди камерою: скористайтеся сканером."));
    h.unmount();
  }
  production::set_barcode_camera(&camera);
  h.mount<production::RemoteScanner>(ctx, [] {});
  h.click_text("📷 Сканувати камерою");
  ASSERT_TRUE(camera.code);
  EXPECT_EQ(h.dom.by_attr("id", camera.video).size(), 1u) << "the video the camera draws into";
  camera.code("ROLL-1");
  h.settle();
  h.clock.advance(1000);
  camera.code("ROLL-1");
  h.clock.advance(2500);
  camera.code("ROLL-1");  // still in view: the window moves with it
  // The reads fall at 0, 1000, 3500 and 6500 ms. The gaps of 1000 and 2500 are under the limit,
  // while the last gap of exactly 3000 is not, so ROLL-1 is posted twice and ROLL-2 makes three.
  h.clock.advance(3000);
  camera.code("ROLL-1");
  camera.code("ROLL-2");
  h.settle();
  auto sent = h.http.sent("POST", path);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[2].json()["barcode"], "ROLL-2");
  camera.failed("Permission denied");
  h.settle();
  EXPECT_TRUE(h.has_text("Камера недоступна: Permission denied"));
  // The start caption is back only because the failure switched the camera off. The failure path
  // does not call stop(), so the flag checked below comes from the second click.
  h.click_text("📷 Сканувати камерою");
  h.click_text("⏹ Зупинити камеру");
  EXPECT_TRUE(camera.stopped);
}

}  // namespace
