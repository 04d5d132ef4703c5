#include "host/origin.hpp"

#include <gtest/gtest.h>

namespace tevaro::host {
namespace {

TEST(ParseUrl, ReadsSchemeHostAndPortTheWayABrowserConnects) {
  struct Case {
    const char* name;
    const char* url;
    const char* scheme;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"https default port", "https://ERP.Tevaro.Local/tevaro-web/", "https", "erp.tevaro.local",
       443},
      {"http default port", "HTTP://erp.tevaro.local", "http", "erp.tevaro.local", 80},
      {"explicit port", "http://127.0.0.1:8080/tevaro-web/?x=1", "http", "127.0.0.1", 8080},
      {"empty port means default", "http://localhost:/", "http", "localhost", 80},
      {"userinfo is not the host", "http://erp.tevaro.local@evil.example/", "http", "evil.example",
       80},
      {"backslash ends the authority", "http://evil.example\\@erp.tevaro.local/", "http",
       "evil.example", 80},
      {"ipv6 literal", "http://[::1]:5173/", "http", "[::1]", 5173},
  };
  for (const auto& c : cases) {
    auto url = parse_url(c.url);
    ASSERT_TRUE(url) << c.name;
    EXPECT_EQ(url->scheme, c.scheme) << c.name;
    EXPECT_EQ(url->host, c.host) << c.name;
    EXPECT_EQ(url->port, c.port) << c.name;
  }
}

TEST(ParseUrl, RefusesWhatHasNoUsableAuthority) {
  for (const char* url : {"about:blank", "data:text/html,hi", "file:///etc/passwd", "http://",
                          "http://host:0/", "http://host:65536/", "http://host:80x/",
                          "http://[::1/", "http://ho%73t/", "javascript:alert(1)", ""}) {
    EXPECT_FALSE(parse_url(url)) << url;
  }
}

TEST(ParseServerOrigin, AcceptsOnlyABareHttpOrigin) {
  auto origin = parse_server_origin("http://127.0.0.1:8080/");
  ASSERT_TRUE(origin);
  EXPECT_EQ(origin_text(*origin), "http://127.0.0.1:8080");
  EXPECT_EQ(origin_text(*parse_server_origin("https://erp.tevaro.local:443")),
            "https://erp.tevaro.local");
  for (const char* bad :
       {"erp.tevaro.local", "ftp://erp.tevaro.local", "https://erp.tevaro.local/x",
        "https://user@erp.tevaro.local", "https://erp.tevaro.local?x", "file:///tmp"}) {
    EXPECT_FALSE(parse_server_origin(bad)) << bad;
  }
}

struct PermitCase {
  const char* name;
  const char* url;
  bool permitted;
};

void check(const PermittedOrigins& origins, std::initializer_list<PermitCase> cases) {
  for (const auto& c : cases)
    EXPECT_EQ(origins.permits(c.url), c.permitted) << c.name << ": " << c.url;
}

TEST(PermittedOrigins, NamedServerWithAddress) {
  auto origins =
      PermittedOrigins::for_server(*parse_server_origin("https://erp.tevaro.local"), "10.20.0.5");
  check(origins,
        {
            {"localhost refused without development", "http://localhost:5173/", false},
            {"server over https", "https://erp.tevaro.local/tevaro-web/", true},
            {"server over http", "http://erp.tevaro.local/tevaro-web/", true},
            {"server name in capitals", "https://ERP.TEVARO.LOCAL/", true},
            {"server ip over http", "http://10.20.0.5/tevaro-web/", true},
            {"server on another port", "https://erp.tevaro.local:8443/", false},
            {"server ip over https", "https://10.20.0.5/", false},
            {"server ip on another port", "http://10.20.0.5:8080/", false},
            {"another host", "https://evil.example/", false},
            {"look-alike suffix", "https://erp.tevaro.local.evil.example/", false},
            {"look-alike prefix", "https://evilerp.tevaro.local/", false},
            {"subdomain", "https://x.erp.tevaro.local/", false},
            {"trailing dot", "https://erp.tevaro.local./", false},
            {"userinfo trick", "http://erp.tevaro.local@evil.example/", false},
            {"userinfo with port trick", "https://erp.tevaro.local:443@evil.example/", false},
            {"localhost over https", "https://localhost:5173/", false},
            {"loopback address is not localhost", "http://127.0.0.1:5173/", false},
            {"file", "file:///tmp/x.html", false},
            {"about blank", "about:blank", false},
            {"data", "data:text/html,<script></script>", false},
            {"application scheme", "tevaro://app/index.html", false},
            {"empty", "", false},
        });
}

TEST(PermittedOrigins, LocalPlantByAddressAndPort) {
  auto origins = PermittedOrigins::for_server(*parse_server_origin("http://127.0.0.1:8080"), "");
  check(origins, {
                     {"configured origin", "http://127.0.0.1:8080/tevaro-web/", true},
                     {"same address other port", "http://127.0.0.1:8081/", false},
                     {"other loopback address", "http://127.0.0.2:8080/", false},
                     {"https on the address", "https://127.0.0.1:8080/", false},
                     {"localhost refused without development", "http://localhost:8080/", false},
                 });
}

TEST(PermittedOrigins, LocalhostOnlyInDevelopment) {
  auto dev = PermittedOrigins::for_server(*parse_server_origin("https://erp.tevaro.local"), "",
                                          /*development=*/true);
  check(dev, {
                 {"dev server", "http://localhost:5173/", true},
                 {"any port", "http://localhost:1/x/y", true},
                 {"default port", "http://localhost/", true},
                 {"https is not the dev server", "https://localhost:5173/", false},
                 {"loopback address is not localhost", "http://127.0.0.1:5173/", false},
                 {"the server stays", "https://erp.tevaro.local/", true},
             });
  // A plant configured on localhost is its own configured origin, not a dev server.
  auto local = PermittedOrigins::for_server(*parse_server_origin("http://localhost:8080"), "");
  EXPECT_TRUE(local.permits("http://localhost:8080/tevaro-web/"));
  EXPECT_FALSE(local.permits("http://localhost:5173/"));
}

TEST(PermittedOrigins, NamedServerWithoutAddressHasNoAddressPattern) {
  auto origins = PermittedOrigins::for_server(*parse_server_origin("https://erp.tevaro.local"), "");
  EXPECT_FALSE(origins.permits("http://10.20.0.5/"));
  EXPECT_EQ(origins.patterns().size(), 2u);  // http and https of the name
}

}  // namespace
}  // namespace tevaro::host

namespace tevaro::host {
namespace {

TEST(NavigationFor, PermittedStaysForeignGoesToTheBrowserOnlyWhenAsked) {
  auto origins = PermittedOrigins::for_server(*parse_server_origin("https://erp.tevaro.local"), "");
  struct Case {
    const char* name;
    const char* url;
    bool user;
    Navigation expected;
  };
  const Case cases[] = {
      {"own server", "https://erp.tevaro.local/tevaro-web/", false, Navigation::stay},
      {"foreign link clicked", "https://bank.gov.ua/", true, Navigation::open_outside},
      {"foreign silent load", "https://bank.gov.ua/", false, Navigation::block},
      {"look-alike clicked", "https://erp.tevaro.local.evil.example/", true,
       Navigation::open_outside},
      {"blob document", "blob:https://erp.tevaro.local/4f1c", false, Navigation::stay},
      {"blank", "about:blank", false, Navigation::stay},
      {"mail link", "mailto:office@tevaro.local", true, Navigation::open_outside},
      {"local file", "file:///etc/passwd", true, Navigation::block},
      {"application scheme", "tevaro://app/index.html", true, Navigation::block},
      {"javascript", "javascript:alert(1)", true, Navigation::block},
      {"unparsable http", "http://", true, Navigation::block},
  };
  for (const auto& c : cases)
    EXPECT_EQ(navigation_for(origins, c.url, c.user), c.expected) << c.name;
}

}  // namespace
}  // namespace tevaro::host
