/*
 * Checks which texts are accepted as drawings, the size limit on both of its sides, and that the
 * generated demo drawing is a well-formed PDF. Samples are encoded by a local helper, so a mistake
 * in the encoder under test can't hide itself. The refusal texts are repeated here word for word,
 * so rewording one means changing it in both places.
 */
#include "server/reference/drawings.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace tevaro::reference {
namespace {

// Takes a view and not a C string, so samples with zero bytes inside, like the WebP one, are
// encoded whole.
std::string b64(std::string_view bytes) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                 (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += a[(v >> s) & 63];
  }
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += a[(v >> 18) & 63];
    out += a[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? a[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

constexpr const char* kNotBase64 = "Креслення пошкоджене: дані не є коректним Base64";
constexpr const char* kWrongKind =
    "Креслення має бути файлом PDF або зображенням (PNG, JPEG, GIF, WebP)";
constexpr const char* kTooLarge = "Креслення завелике: дозволено не більше 20 МіБ";

TEST(DieDrawings, AcceptsDocumentsByTheirFirstBytes) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> refusal;
  } cases[] = {
      {"no drawing", "", std::nullopt},
      {"the list's stand-in", "HAS_IMAGE", std::nullopt},
      {"bare PDF", b64("%PDF-1.7\n..."), std::nullopt},
      {"PDF data URL", "data:application/pdf;base64," + b64("%PDF-1.4 x"), std::nullopt},
      {"PNG", "data:image/png;base64," + b64("\x89PNG\r\n\x1a\n rest"), std::nullopt},
      {"JPEG", b64("\xff\xd8\xff\xe0 jfif"), std::nullopt},
      {"GIF", b64("GIF89a...."), std::nullopt},
      {"WebP", b64(std::string("RIFF\0\0\0\0WEBPVP8 ", 16)), std::nullopt},
      {"wrapped Base64", "JVBE\r\nRi0x\nLjQ=", std::nullopt},
      {"a text file", b64("hello, die maker"), kWrongKind},
      {"an HTML page posing as PDF", "data:application/pdf;base64," + b64("<html>"), kWrongKind},
      {"too short for a PDF header", "JVBERi", kWrongKind},
      {"not Base64 at all", "%PDF-1.4 raw bytes", kNotBase64},
      {"data after padding", b64("%PDF-1") + "QQ==QQ", kNotBase64},
      {"data URL without Base64", "data:application/pdf,%PDF-1.4", kNotBase64},
      {"one stray character", b64("%PDF-1.4") + "A", kNotBase64},
  };
  // EXPECT lets the remaining rows run after a failure, and the row's name tells which one it was.
  for (const auto& c : cases) EXPECT_EQ(check_drawing(c.text), c.refusal) << c.name;
}

TEST(DieDrawings, RefusesMoreThanTwentyMebibytesDecoded) {
  // The 9 is the length of the header line, so the sample decodes to exactly the limit.
  std::string at_limit = "%PDF-1.4\n" + std::string(kMaxDrawingBytes - 9, ' ');
  EXPECT_EQ(check_drawing(b64(at_limit)), std::nullopt);
  // One byte more still fits the text limit, so this refusal comes from the decoded size.
  EXPECT_EQ(check_drawing(b64(at_limit + "x")), kTooLarge);
  // Too long as text, so it is refused before decoding; its zero bytes would otherwise be reported
  // as the wrong kind.
  EXPECT_EQ(check_drawing(std::string(kDrawingBodyLimit + 4, 'A')), kTooLarge);
}

TEST(DieDrawings, DemoDrawingIsAValidPdf) {
  // The sizes agree with each other: 3 labels of 90 + 3.13 mm make 279.39, against 88 teeth *
  // 3.175 = 279.4.
  DieLayout die{"00241 z88 90x60 (A)", 88, 90, 60, 3, 3, 3.13, 3, 200};
  std::string text = demo_drawing_base64(die);
  // "JVBERi" encodes "%PDF" and the first half of the next byte.
  EXPECT_EQ(text.rfind("JVBERi", 0), 0u);
  EXPECT_EQ(check_drawing(text), std::nullopt);
  // Only the outside check is skipped without the tool; the two expectations above have already
  // run.
  if (std::system("command -v qpdf >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf is not installed";
  // Decode through the system's base64 to keep this test independent of ours.
  std::string dir = ::testing::TempDir();
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before the command reads it.
  std::ofstream(dir + "/drawing.b64") << text;
  std::string cmd = "base64 -d '" + dir + "/drawing.b64' > '" + dir +
                    "/drawing.pdf' && qpdf --check '" + dir + "/drawing.pdf' >/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << "qpdf --check of the demo drawing";
}

}  // namespace
}  // namespace tevaro::reference
