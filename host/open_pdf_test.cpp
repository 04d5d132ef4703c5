/*
 * Runs the document command against real files and a real child process inside a temporary folder.
 * The fixture installs a small shell script as the opener, and each call waits for it, so a test
 * can read the written document and the script's log straight after the call. The tests cover file
 * naming, complete writing, folder and file modes, refusals that must leave nothing behind, and
 * argument checks. The final test stands apart from the fixture: it changes environment variables
 * and puts them back.
 */
#include "host/open_pdf.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tevaro::host {
namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so comparing with "" does not prove that a file exists.
// Tests that care about this call fs::exists as well.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A private documents folder (not created yet: the command makes it) and an
// opener that records its arguments (count first, then one per line)
// instead of opening anything.
class OpenPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tevaro-host-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    m_record = m_root / "opener.log";
    fs::path opener = m_root / "record-opener";
    // The temporary stream is closed at the end of this statement. That matters because the system
    // can refuse to execute a file that is still open for writing. The script appends with >>, so
    // several openings in one test add up in the log.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> '" << m_record.string()
                          << "'\n";
    // A newly written file has no execute permission, and without it the opener could not be
    // started.
    fs::permissions(opener, fs::perms::owner_all);
    // Neither "run" nor the folder below it exists yet, so a first successful call also tests the
    // creation of missing parents.
    m_settings.documents_dir = (m_root / "run" / "tevaro-documents").string();
    m_settings.opener = opener.string();
    // Wait for the opener so its record is complete when the test reads it.
    m_settings.adopt_child = [](pid_t pid) {
      int status = 0;
      waitpid(pid, &status, 0);
    };
  }
  void TearDown() override { fs::remove_all(m_root); }

  fs::path docs() const { return m_settings.documents_dir; }
  fs::path temp(const std::string& name) const { return docs() / name; }
  std::string record() const { return read_file(m_record); }

  fs::path m_root;
  fs::path m_record;
  OpenerSettings m_settings;
};

TEST_F(OpenPdf, NamesTheFileByTheCaseInsensitivePdfRule) {
  struct Case {
    const char* name;
    const char* file_name;
    const char* expected;
  };
  const Case cases[] = {
      {"capital extension keeps its name", "Креслення.PDF", "Креслення.PDF"},
      {"mixed case extension", "drawing.Pdf", "drawing.Pdf"},
      {"png gets a second extension", "scan.png", "scan.png.pdf"},
      {"no extension", "Штамп 42", "Штамп 42.pdf"},
      {"pdf without dot", "notpdf", "notpdf.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(pdf_file_name(c.file_name), c.expected) << c.name;
}

TEST_F(OpenPdf, WritesTheBytesAndStartsTheOpenerWithExactlyThePath) {
  // The zero, 0xff and newline bytes would expose any handling of the data as text or as a
  // zero-terminated string.
  std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G', 0, 0xff, '\n'};
  ASSERT_EQ(open_pdf_from_bytes(png, "scan.png", m_settings), std::nullopt);
  fs::path path = temp("scan.png.pdf");
  EXPECT_EQ(read_file(path), std::string(png.begin(), png.end()));
  // The leading "1" is the script's argument count, which shows that the path arrived as a single
  // argument.
  EXPECT_EQ(record(), "1\n" + path.string() + "\n");
}

TEST_F(OpenPdf, KeepsTheCapitalPdfName) {
  ASSERT_EQ(open_pdf_from_bytes({'%', 'P', 'D', 'F'}, "Drawing.PDF", m_settings), std::nullopt);
  EXPECT_EQ(read_file(temp("Drawing.PDF")), "%PDF");
  EXPECT_FALSE(fs::exists(temp("Drawing.PDF.pdf")));
}

TEST_F(OpenPdf, EmptyBytesStillMakeAFileAndOpenIt) {
  ASSERT_EQ(open_pdf_from_bytes({}, "empty", m_settings), std::nullopt);
  EXPECT_TRUE(fs::exists(temp("empty.pdf")));
  EXPECT_EQ(fs::file_size(temp("empty.pdf")), 0u);
  EXPECT_EQ(record(), "1\n" + temp("empty.pdf").string() + "\n");
}

TEST_F(OpenPdf, TwoDocumentsOfOneNameBothOpen) {
  std::vector<std::uint8_t> first(1000, 'a');
  ASSERT_EQ(open_pdf_from_bytes(first, "same.pdf", m_settings), std::nullopt);
  ASSERT_EQ(open_pdf_from_bytes({'b', 'c'}, "same.pdf", m_settings), std::nullopt);
  // "same" first becomes "same.pdf", then finds that name and "same (2).pdf" taken and ends as
  // "same (3).pdf".
  ASSERT_EQ(open_pdf_from_bytes({'d'}, "same", m_settings), std::nullopt);
  // The first document is much longer than the later ones, so overwriting it or truncating it
  // would show here.
  EXPECT_EQ(read_file(temp("same.pdf")), std::string(first.begin(), first.end()));
  EXPECT_EQ(read_file(temp("same (2).pdf")), "bc");
  EXPECT_EQ(read_file(temp("same (3).pdf")), "d");
  EXPECT_EQ(record(), "1\n" + temp("same.pdf").string() + "\n1\n" + temp("same (2).pdf").string() +
                          "\n1\n" + temp("same (3).pdf").string() + "\n");
}

TEST_F(OpenPdf, NumberedNamesKeepTheGivenNameAndItsExtension) {
  EXPECT_EQ(numbered_file_name("Креслення.PDF", 1), "Креслення.PDF");
  EXPECT_EQ(numbered_file_name("Креслення.PDF", 2), "Креслення (2).PDF");
  EXPECT_EQ(numbered_file_name("scan.png.pdf", 12), "scan.png (12).pdf");
}

TEST_F(OpenPdf, LargeDocumentIsWrittenCompletely) {
  std::vector<std::uint8_t> big(3 * 1024 * 1024);
  // 31 is odd, so the low byte runs through all 256 values before repeating: 0, 31, 62 and so on,
  // with 279 stored as 23 at index 9. A lost or shifted piece would therefore usually change the
  // content as well as the length.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31);
  ASSERT_EQ(open_pdf_from_bytes(big, "big", m_settings), std::nullopt);
  EXPECT_EQ(read_file(temp("big.pdf")), std::string(big.begin(), big.end()));
}

mode_t mode_of(const fs::path& path) {
  struct stat st {};
  // lstat reports on a link itself and not on its target. EXPECT is used because gtest's ASSERT
  // macros need a function returning void; on failure the zeroed struct gives mode 0.
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

TEST_F(OpenPdf, TheDocumentLandsInAPrivateFolderWithMode0600) {
  mode_t old = umask(0);  // the most permissive mask still gives 0600 and 0700
  auto error = open_pdf_from_bytes({1}, "mode", m_settings);
  // The mask belongs to the whole process, so it is restored before the first ASSERT, which could
  // leave the test early.
  umask(old);
  ASSERT_EQ(error, std::nullopt);
  EXPECT_EQ(mode_of(temp("mode.pdf")), 0600u);
  EXPECT_EQ(mode_of(docs()), 0700u);
  EXPECT_EQ(mode_of(docs().parent_path()), 0700u) << "a missing parent is made private too";
}

TEST_F(OpenPdf, AnExistingFolderIsNarrowedAndALinkInItsPlaceRefused) {
  fs::create_directories(docs());
  // Opens the folder to everyone (0777), so the 0700 found afterwards must come from the command.
  fs::permissions(docs(), fs::perms::all);
  ASSERT_EQ(open_pdf_from_bytes({1}, "narrow", m_settings), std::nullopt);
  EXPECT_EQ(mode_of(docs()), 0700u);

  // A link where the folder should be could point into a shared place.
  fs::remove_all(docs());
  fs::create_directory(m_root / "shared");
  fs::create_directory_symlink(m_root / "shared", docs());
  // mkdir accepts the link as an existing entry, so the refusal has to come from opening the
  // folder without following links.
  auto error = open_pdf_from_bytes({1}, "linked", m_settings);
  // Must be an ASSERT, because the next line dereferences the error.
  ASSERT_TRUE(error);
  EXPECT_NE(error->find("не є текою"), std::string::npos) << *error;
  EXPECT_TRUE(fs::is_empty(m_root / "shared"));
}

TEST_F(OpenPdf, RefusesNamesThatCouldLeaveTheTemporaryDirectory) {
  // The names cover both separators, an absolute path, ".." alone and inside a name, and the empty
  // name.
  for (const char* name : {"../escape", "a/b", "/etc/x", "..", "a..b", "a\\b", ""}) {
    auto error = open_pdf_from_bytes({1}, name, m_settings);
    ASSERT_TRUE(error) << name;
    EXPECT_FALSE(error->empty()) << name;
  }
  // The explicit length 3 keeps the zero byte and the "b"; without it the string would end after
  // "a" and be an acceptable name.
  EXPECT_TRUE(open_pdf_from_bytes({1}, std::string("a\0b", 3), m_settings));
  // This is where "../escape" would land if it were joined to the documents folder.
  EXPECT_FALSE(fs::exists(m_root / "run" / "escape.pdf"));
  // Holds because the name is checked before the folder is prepared.
  EXPECT_FALSE(fs::exists(docs())) << "nothing is made for a refused name";
  EXPECT_FALSE(fs::exists(m_record)) << "the opener must not start for a refused name";
}

TEST_F(OpenPdf, APlantedFileOrLinkIsNeitherWrittenNorABlock) {
  fs::create_directories(docs());
  fs::path target = m_root / "victim.txt";
  std::ofstream(target) << "keep me";
  // The link occupies the wanted name and points at a file outside the folder. Exclusive creation
  // treats it as taken, so the document becomes "planted (2).pdf" and the target keeps its text.
  fs::create_symlink(target, temp("planted.pdf"));
  ASSERT_EQ(open_pdf_from_bytes({'x'}, "planted.pdf", m_settings), std::nullopt);
  EXPECT_EQ(read_file(target), "keep me");
  EXPECT_EQ(read_file(temp("planted (2).pdf")), "x");
}

TEST_F(OpenPdf, FailuresAnswerTheOperatingSystemText) {
  std::ofstream(m_root / "file") << "not a folder";
  // The parent is a regular file: mkdir accepts it as existing, then fails with ENOTDIR one step
  // further down, and that text is the answer.
  m_settings.documents_dir = (m_root / "file" / "docs").string();
  EXPECT_EQ(open_pdf_from_bytes({1}, "x", m_settings), std::string(std::strerror(ENOTDIR)));

  m_settings.documents_dir = (m_root / "run" / "tevaro-documents").string();
  m_settings.opener = (m_root / "no-such-opener").string();
  // Writing succeeds here and only the start of the opener fails, so an error answer does not mean
  // that no file was made.
  EXPECT_EQ(open_pdf_from_bytes({1}, "kept", m_settings), std::string(std::strerror(ENOENT)));
  EXPECT_TRUE(fs::exists(temp("kept.pdf"))) << "a created file stays";
}

TEST_F(OpenPdf, CommandValidatesItsArguments) {
  struct Case {
    const char* name;
    const char* args;
  };
  const Case refused[] = {
      {"not an object", R"([1,2])"},
      {"no fileName", R"({"bytes":[1]})"},
      {"fileName not text", R"({"bytes":[1],"fileName":5})"},
      {"no bytes", R"({"fileName":"a"})"},
      {"bytes not an array", R"({"bytes":"JVBERi","fileName":"a"})"},
      {"byte above 255", R"({"bytes":[1,256],"fileName":"a"})"},
      {"negative byte", R"({"bytes":[-1],"fileName":"a"})"},
      {"fractional byte", R"({"bytes":[1.5],"fileName":"a"})"},
      {"text byte", R"({"bytes":["1"],"fileName":"a"})"},
      {"null byte value", R"({"bytes":[null],"fileName":"a"})"},
  };
  for (const auto& c : refused) {
    auto error = open_pdf_command(nlohmann::json::parse(c.args), m_settings);
    EXPECT_TRUE(error) << c.name;
  }
  // The arguments are checked in full before any disk access, so even the row whose first byte is
  // valid creates nothing.
  EXPECT_FALSE(fs::exists(docs()));

  ASSERT_EQ(
      open_pdf_command(nlohmann::json::parse(R"({"bytes":[37,80,68,70,0,255],"fileName":"ok"})"),
                       m_settings),
      std::nullopt);
  // The length 6 is needed because the expected bytes contain a zero, where a plain literal would
  // be cut.
  EXPECT_EQ(read_file(temp("ok.pdf")), std::string("%PDF\0\xff", 6));
}

TEST(OpenerSettings, DocumentsGoToTheRuntimeFolderElseTheUserCache) {
  struct Case {
    const char* name;
    const char* runtime;
    const char* cache;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"runtime folder", "/run/user/1000", "/c", "/h", "/run/user/1000/tevaro-documents"},
      {"no runtime folder", nullptr, "/c", "/h", "/c/tevaro/documents"},
      {"relative runtime folder is ignored", "run", "/c", "/h", "/c/tevaro/documents"},
      {"home cache", nullptr, nullptr, "/h", "/h/.cache/tevaro/documents"},
  };
  // A null value removes the variable, which differs from setting it to an empty string.
  auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  std::string saved[3];
  const char* names[3] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
  // Kept apart from the saved text so that a variable that was unset is removed again and not
  // restored as empty.
  bool had[3];
  for (int i = 0; i < 3; ++i) {
    const char* v = std::getenv(names[i]);
    had[i] = v != nullptr;
    if (v) saved[i] = v;
  }
  for (const auto& c : cases) {
    set("XDG_RUNTIME_DIR", c.runtime);
    set("XDG_CACHE_HOME", c.cache);
    set("HOME", c.home);
    // EXPECT lets the loop go on after a mismatch, so the restoring loop below is still reached.
    EXPECT_EQ(OpenerSettings::from_environment().documents_dir, c.expected) << c.name;
  }
  for (int i = 0; i < 3; ++i) set(names[i], had[i] ? saved[i].c_str() : nullptr);
}

}  // namespace
}  // namespace tevaro::host
