/*
 * Checks the path of a document from its text form to the platform, using fakes that record what
 * they were given. The first tests call the pure helpers directly, and the later ones run
 * open_document with the host marker unset or set. Together they pin which outlet receives the
 * bytes and where each kind of failure is reported.
 */
#include "ui/core/document_opener.hpp"

#include <gtest/gtest.h>

#include "ui/core/encoding.hpp"
#include "ui/core/testing/fake_ports.hpp"

namespace {

using ui::testing::FakePlatform;
using ui::testing::MemoryLog;
using ui::testing::ScriptedDialogs;

TEST(DocumentOpener, RecognisesTheForms) {
  struct Case {
    const char* data;
    const char* media;
    const char* ext;
    const char* payload;
  } cases[] = {
      {"data:application/pdf;base64,JVBERi0=", "application/pdf", "pdf", "JVBERi0="},
      {"data:image/jpeg;base64,AAAA", "image/jpeg", "jpg", "AAAA"},
      {"data:image/jpg;base64,AAAA", "image/jpg", "jpg", "AAAA"},
      {"data:image/webp;base64,AAAA", "image/webp", "png", "AAAA"},
      {"JVBERi0xLjQK", "application/pdf", "pdf", "JVBERi0xLjQK"},
      {"iVBORw0KGgo=", "image/png", "png", "iVBORw0KGgo="},
  };
  // The webp row pins the fallback: a type that is neither PDF nor JPEG keeps its own media type
  // but gets the extension "png". The last two rows have no "data:" prefix, so the whole text must
  // come back as the payload.
  for (const auto& c : cases) {
    auto parts = ui::split_document(c.data);
    EXPECT_EQ(parts.media_type, c.media) << c.data;
    EXPECT_EQ(parts.extension, c.ext) << c.data;
    EXPECT_EQ(parts.payload, c.payload) << c.data;
  }
}

TEST(DocumentOpener, FileNameKeepsOnlyAsciiLettersDigitsDashUnderscoreAndSpace) {
  // Each Cyrillic letter takes two bytes in UTF-8 yet gives one underscore, so replacement goes by
  // code point. Both parentheses and the dot are replaced as well, while the spaces stay.
  EXPECT_EQ(ui::sanitize_file_name("Ніж 120x80 (v2).a"), "___ 120x80 _v2__a");
  EXPECT_EQ(ui::sanitize_file_name("Die_7-b"), "Die_7-b");
}

TEST(DocumentOpener, BrowserOpensANewTabRevokedAfter15Seconds) {
  FakePlatform platform;
  MemoryLog log;
  ScriptedDialogs dialogs;
  ui::open_document(platform, dialogs, log, "data:application/pdf;base64,JVBERi0=", "Ніж");
  ASSERT_EQ(platform.opened_bytes.size(), 1u);
  EXPECT_EQ(
      std::string(platform.opened_bytes[0].bytes.begin(), platform.opened_bytes[0].bytes.end()),
      "%PDF-");
  EXPECT_EQ(platform.opened_bytes[0].media_type, "application/pdf");
  EXPECT_EQ(platform.opened_bytes[0].revoke_after_ms, 15000);
  EXPECT_TRUE(platform.invokes.empty()) << "no host, no command";
}

TEST(DocumentOpener, HostGetsBytesAsNumbersAndASanitisedName) {
  FakePlatform platform;
  platform.host_marker = true;
  MemoryLog log;
  ScriptedDialogs dialogs;
  ui::open_document(platform, dialogs, log, "JVBERi0=", "Ніж 7");
  ASSERT_EQ(platform.invokes.size(), 1u);
  EXPECT_EQ(platform.invokes[0].command, "open_pdf_from_bytes");
  EXPECT_EQ(platform.invokes[0].args["fileName"], "___ 7.pdf");
  // The numbers are the ASCII codes of "%PDF-", the five bytes that "JVBERi0=" decodes to.
  EXPECT_EQ(platform.invokes[0].args["bytes"], ui::Json::parse("[37,80,68,70,45]"));
  EXPECT_TRUE(platform.opened_bytes.empty());
}

TEST(DocumentOpener, FailedHostCallIsLoggedAndToldToTheUser) {
  FakePlatform platform;
  platform.host_marker = true;
  // The failing reply is set up before the call, since the log and the alert are checked right
  // after it.
  platform.reply_host(ui::HostReply{false, "No such file or directory", {}});
  MemoryLog log;
  ScriptedDialogs dialogs;
  ui::open_document(platform, dialogs, log, "iVBORw0KGgo=", "logo");
  EXPECT_EQ(platform.invokes[0].args["fileName"], "logo.png");
  EXPECT_TRUE(log.has_error_containing("No such file or directory"));
  ASSERT_EQ(dialogs.alerts.size(), 1u);
  EXPECT_EQ(dialogs.alerts[0], "Не вдалося відкрити документ «logo»: No such file or directory");
  EXPECT_TRUE(platform.opened_bytes.empty()) << "the host would block a new tab from here";
}

TEST(DocumentOpener, UndecodableDataIsLoggedOnly) {
  // The first text has no comma and stops before it is split. The other two are taken as bare
  // Base64 and fail in base64_decode at "*" and "@".
  for (const char* bad : {"data:application/pdf;base64", "JVBERi0*@@", "@@@"}) {
    FakePlatform platform;
    MemoryLog log;
    ScriptedDialogs dialogs;
    ui::open_document(platform, dialogs, log, bad, "x");
    EXPECT_TRUE(log.has_error_containing("Failed to open drawing in new tab:")) << bad;
    EXPECT_TRUE(platform.opened_bytes.empty()) << bad;
    EXPECT_TRUE(dialogs.alerts.empty()) << bad;
  }
}

}  // namespace
