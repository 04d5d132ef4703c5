/*
 * Exercises CommandBridge::handle from JSON message to JSON reply, with a temporary folder as the
 * place for documents and a harmless program as the opener. The fixture brings one page load to
 * its committed state and keeps that load's token; the tests then vary origin, token, command or
 * message shape and check both the reply and the folder. Later tests start further loads on the
 * same PageTokens to see which token counts at each stage. The last test looks only at the text of
 * the injected script.
 */
#include "host/bridge.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace tevaro::host {
namespace {

namespace fs = std::filesystem;

class Bridge : public ::testing::Test {
 protected:
  // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a pointer
  // to a literal.
  void SetUp() override {
    char pattern[] = "/tmp/tevaro-bridge-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_dir = pattern;
    OpenerSettings opener;
    opener.documents_dir = m_dir.string();
    // "true" ignores the document path and exits at once, so no viewer appears during a test.
    opener.opener = "true";
    // Waiting here reaps the child before the call returns, so no process outlives its test.
    opener.adopt_child = [](pid_t pid) { waitpid(pid, nullptr, 0); };
    m_bridge.emplace(
        PermittedOrigins::for_server(*parse_server_origin("http://127.0.0.1:8080"), ""), opener);
    // The token comes from begin_load, but the load must also be committed: the failed-load test
    // needs an established token to fall back to.
    m_token = m_tokens.begin_load();
    m_tokens.committed();
  }
  void TearDown() override { fs::remove_all(m_dir); }

  std::string call(const std::string& command, const std::string& token,
                   const std::string& uri = "http://127.0.0.1:8080/tevaro-web/") {
    nlohmann::json message{{"id", 7},
                           {"command", command},
                           {"args", {{"bytes", {37, 80, 68, 70}}, {"fileName", "doc"}}},
                           {"token", token}};
    return m_bridge->handle(message.dump(), uri, m_tokens).to_json();
  }

  fs::path m_dir;
  std::optional<CommandBridge> m_bridge;
  PageTokens m_tokens;
  std::string m_token;
};

TEST_F(Bridge, PermittedPageWithItsTokenOpensTheDocument) {
  // The id 7 set in call() must come back unchanged, since the page matches replies to calls by
  // it.
  EXPECT_EQ(call("open_pdf_from_bytes", m_token), R"({"id":7,"ok":true,"payload":null})");
  EXPECT_TRUE(fs::exists(m_dir / "doc.pdf"));
}

TEST_F(Bridge, RefusedCallsAnswerAnErrorByIdAndWriteNothing) {
  struct Case {
    const char* name;
    std::string command, token, uri;
  };
  // Each row breaks one condition and keeps the others valid. The look-alike address begins with
  // the whole permitted origin as text, so a plain prefix comparison would let it through.
  const Case cases[] = {
      {"page of another origin", "open_pdf_from_bytes", m_token, "http://127.0.0.2:8080/t.html"},
      {"look-alike origin", "open_pdf_from_bytes", m_token, "http://127.0.0.1:8080.evil.example/"},
      {"blank page", "open_pdf_from_bytes", m_token, "about:blank"},
      {"wrong token", "open_pdf_from_bytes", "0000", "http://127.0.0.1:8080/"},
      {"empty token", "open_pdf_from_bytes", "", "http://127.0.0.1:8080/"},
      {"unknown command", "run_shell", m_token, "http://127.0.0.1:8080/"},
  };
  for (const auto& c : cases) {
    auto reply = nlohmann::json::parse(call(c.command, c.token, c.uri));
    EXPECT_EQ(reply["id"], 7) << c.name;
    EXPECT_EQ(reply["ok"], false) << c.name;
    EXPECT_TRUE(reply["payload"].is_string() && !reply["payload"].get<std::string>().empty())
        << c.name;
  }
  // One check after the loop covers every row, because a file written by any of them would still
  // be here.
  EXPECT_TRUE(fs::is_empty(m_dir));
  EXPECT_EQ(nlohmann::json::parse(call("run_shell", m_token))["payload"],
            "Невідома команда: run_shell");
}

TEST_F(Bridge, MalformedMessagesGetAnErrorAnswer) {
  // The inputs fail at different depths: the first two are not JSON, the third is not an object,
  // and the last two hold a number where text is expected. Each must give a reply, not an
  // exception.
  for (const char* message :
       {"", "not json", "[1,2]", R"({"id":1,"token":5})", R"({"id":1,"command":3})"}) {
    auto reply = m_bridge->handle(message, "http://127.0.0.1:8080/", m_tokens);
    EXPECT_FALSE(reply.ok) << message;
    EXPECT_FALSE(reply.error.empty()) << message;
  }
}

TEST_F(Bridge, ANewLoadRetiresThePreviousPageToken) {
  std::string old_token = m_token;
  std::string fresh = m_tokens.begin_load();
  EXPECT_NE(fresh, old_token);
  EXPECT_EQ(fresh.size(), 32u);
  // The switch happens at begin_load, before the commit: the old token is already refused and the
  // fresh one accepted. Committing must not change either answer.
  EXPECT_FALSE(nlohmann::json::parse(call("open_pdf_from_bytes", old_token))["ok"]);
  EXPECT_TRUE(nlohmann::json::parse(call("open_pdf_from_bytes", fresh))["ok"]);
  m_tokens.committed();
  EXPECT_FALSE(nlohmann::json::parse(call("open_pdf_from_bytes", old_token))["ok"]);
  EXPECT_TRUE(nlohmann::json::parse(call("open_pdf_from_bytes", fresh))["ok"]);
}

TEST_F(Bridge, ALoadThatFailsBeforeCommitGivesThePageItsTokenBack) {
  std::string fresh = m_tokens.begin_load();
  // Failing before the commit undoes begin_load: m_token works again and the token of the
  // abandoned load is refused.
  m_tokens.failed_before_commit();
  EXPECT_TRUE(nlohmann::json::parse(call("open_pdf_from_bytes", m_token))["ok"]);
  EXPECT_FALSE(nlohmann::json::parse(call("open_pdf_from_bytes", fresh))["ok"]);
}

TEST(BridgeScript, CarriesTheOriginAndTokenAsStringLiterals) {
  std::string script = bridge_script("http://127.0.0.1:8080", "abc\"</script>");
  EXPECT_NE(script.find(R"("http://127.0.0.1:8080")"), std::string::npos);
  // The quote inside the token must appear as \" in the script, otherwise it would end the string
  // literal early.
  EXPECT_NE(script.find(R"("abc\"</script>")"), std::string::npos);
  for (const char* name : {"__TEVARO_HOST__", "__TEVARO_IPC__", "__TEVARO_INTERNALS__"})
    EXPECT_NE(script.find(name), std::string::npos) << name;
}

}  // namespace
}  // namespace tevaro::host
