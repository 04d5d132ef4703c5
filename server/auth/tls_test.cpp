/*
 * Checks the session cookie as a client sees it: starts a test server with a throwaway self-signed
 * certificate, logs in over HTTPS through libcurl and inspects the raw Set-Cookie header. It needs
 * the openssl command line tool on the machine.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "server/testing/test_server.hpp"

namespace tevaro {
namespace {

// libcurl may call this several times per response, so it appends. Returning anything but the full
// byte count would make libcurl abort the transfer.
std::size_t keep(char* data, std::size_t size, std::size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Under TLS the session cookie takes the __Host- prefix and Secure, which
// pins it to this origin over HTTPS only.
TEST(Tls, LoginOverHttpsSetsAHostOnlySecureCookie) {
  // The process id keeps test processes running at the same time out of each other's certificate
  // files.
  auto dir = std::filesystem::temp_directory_path() / ("tevaro-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
      " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";

  testing::TestServer server([&](Settings& s) {
    s.tls_cert = cert;
    s.tls_key = key;
  });
  server.add_user("olena", "correct horse", "Менеджер");

  std::string url = "https://127.0.0.1:" + std::to_string(server.port()) + "/api/Login";
  std::string body = R"({"Username":"olena","Password":"correct horse"})";
  std::string headers, answer;
  CURL* curl = curl_easy_init();
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Setting the body also makes the request a POST. libcurl keeps only the pointer, so `body` has
  // to live until the transfer is done.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  // No authority vouches for a self-signed certificate; with these checks on, the handshake would
  // fail before the login was sent.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, keep);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
  CURLcode rc = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  curl_easy_cleanup(curl);
  // Clean-up comes before the assertions on the answer, because a failing ASSERT leaves the test
  // at once.
  std::filesystem::remove_all(dir);

  ASSERT_EQ(rc, CURLE_OK) << curl_easy_strerror(rc);
  EXPECT_EQ(status, 200) << answer;
  auto at = headers.find("Set-Cookie: ");
  ASSERT_NE(at, std::string::npos) << headers;
  // Cut down to the one header line, so that the attribute checks below cannot match text from
  // another header.
  std::string cookie = headers.substr(at, headers.find("\r\n", at) - at);
  EXPECT_NE(cookie.find("Set-Cookie: __Host-tevaro_session="), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("; Secure"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("; Path=/"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("Domain"), std::string::npos) << cookie;
}

}  // namespace
}  // namespace tevaro
