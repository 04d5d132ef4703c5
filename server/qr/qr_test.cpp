/*
 * Checks the QR route end to end through a running test server. Valid requests are decoded again
 * with external tools and compared with the text asked for. Refused ones are checked by status and
 * message, and one request is sent without a login. The tests need zbarimg and rsvg-convert on the
 * machine.
 */
#include "server/qr/qr.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "server/testing/test_server.hpp"

namespace tevaro::qr {
namespace {

using testing::TestServer;

// Decodes an image with zbarimg (zbar-tools): the code must read back as
// what was asked for, not merely be a PNG.
std::string decode(const std::filesystem::path& dir, const std::string& bytes,
                   const std::string& ext) {
  auto file = dir / ("code." + ext);
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // zbarimg opens the file.
  std::ofstream(file, std::ios::binary) << bytes;
  // All symbologies are switched off before QR is enabled, so another kind of barcode cannot
  // produce a match. A tool that fails or finds nothing leaves the result empty, and the caller's
  // comparison fails.
  std::string cmd =
      "zbarimg --quiet --raw -Sdisable -Sqrcode.enable '" + file.string() + "' 2>/dev/null";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

TEST(QrImages, RollBarcodeDecodesAtBothLabelSizes) {
  TestServer server;
  auto client = server.logged_in_client();
  for (const char* size : {"120x120", "200x200"}) {
    SCOPED_TRACE(size);
    // Asks for jpeg on purpose: the route answers that format with PNG.
    auto a = client.get(std::string("/v1/create-qr-code/?size=") + size +
                        "&data=ROLL-000123&format=jpeg&bgcolor=ffffff");
    ASSERT_EQ(a.status, 200) << a.body;
    EXPECT_EQ(a.header("Content-Type"), "image/png");
    ASSERT_EQ(a.body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: the requested width and height.
    auto be32 = [&](std::size_t at) {
      // Big-endian, as PNG stores its numbers. The casts keep bytes above 0x7f from being
      // sign-extended.
      return (static_cast<unsigned char>(a.body[at]) << 24) |
             (static_cast<unsigned char>(a.body[at + 1]) << 16) |
             (static_cast<unsigned char>(a.body[at + 2]) << 8) |
             static_cast<unsigned char>(a.body[at + 3]);
    };
    // atoi stops at the 'x', so "120x120" gives 120.
    int side = std::atoi(size);
    // The width starts at byte 16: 8 of signature, 4 of chunk length and 4 of chunk type. The
    // height follows at 20.
    EXPECT_EQ(be32(16), side);
    EXPECT_EQ(be32(20), side);
    EXPECT_EQ(decode(server.dir(), a.body, "png"), "ROLL-000123");
  }
}

TEST(QrImages, SvgDecodesToo) {
  TestServer server;
  auto client = server.logged_in_client();
  auto a = client.get("/v1/create-qr-code/?size=300x300&data=ROLL-9&format=svg");
  ASSERT_EQ(a.status, 200) << a.body;
  EXPECT_EQ(a.header("Content-Type"), "image/svg+xml");
  // zbarimg reads SVG through ImageMagick's delegate; convert first so the
  // check does not depend on that delegate.
  auto svg = server.dir() / "code.svg";
  std::ofstream(svg) << a.body;
  auto png = server.dir() / "svg.png";
  std::string cmd = "rsvg-convert -o '" + png.string() + "' '" + svg.string() + "'";
  // Stops the test here if the conversion fails, as there would be no PNG to decode.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(png, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(decode(server.dir(), bytes, "png"), "ROLL-9");
}

TEST(QrImages, RefusalsNameTheFault) {
  TestServer server;
  auto client = server.logged_in_client();
  std::string too_long(6000, '7');  // a version-40 code holds at most 5 596 digits at this level
  struct Case {
    const char* name;
    std::string query;
    const char* text_part;
  };
  // Each query has one fault, and text_part is a fragment found in that fault's message, so a
  // refusal for another reason does not pass.
  const Case cases[] = {
      {"empty data", "size=120x120&data=", "Не вказано дані"},
      {"no data", "size=120x120", "Не вказано дані"},
      {"size not a number", "size=abc&data=R", "Некоректний розмір"},
      {"size too small", "size=5x5&data=R", "Некоректний розмір"},
      {"size too large", "size=5000x5000&data=R", "Некоректний розмір"},
      {"bad colour", "size=120x120&data=R&bgcolor=zzzzzz", "колір"},
      {"unknown format", "size=120x120&data=R&format=gif", "формат"},
      {"more than a code holds", "size=1000x1000&data=" + too_long, "задовгі"},
      {"code does not fit the size", "size=20x20&data=ROLL-000123", "замалий"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = client.get("/v1/create-qr-code/?" + c.query);
    // EXPECT rather than ASSERT lets the remaining cases run after a failure.
    EXPECT_EQ(a.status, 400);
    EXPECT_NE(a.body.find(c.text_part), std::string::npos) << a.body;
  }
}

TEST(QrImages, NeedsASession) {
  TestServer server;
  // The query itself is valid, so the 401 can come only from the absent session.
  EXPECT_EQ(server.client().get("/v1/create-qr-code/?size=120x120&data=R").status, 401);
}

}  // namespace
}  // namespace tevaro::qr
