/*
 * Checks how the client address is chosen from a peer and its X-Forwarded-For values, and that a
 * proxy list is accepted only as a whole. The first test runs a table of cases against one set of
 * trusted proxies; the second looks at refusal and canonical comparison.
 */
#include "server/http/forwarded.hpp"

#include <gtest/gtest.h>

namespace tevaro::http {
namespace {

TEST(TrustedProxies, TheClientIsTheFirstUntrustedHopFromTheRight) {
  TrustedProxies proxies;
  ASSERT_TRUE(proxies.set({"127.0.0.1", "10.0.0.2", "::1"}));
  struct Case {
    const char* name;
    std::string peer;
    std::vector<std::string_view> forwarded;
    std::string client;
  } cases[] = {
      {"no proxy in between", "192.168.1.7", {}, "192.168.1.7"},
      {"an untrusted peer cannot name another client", "192.168.1.7", {"10.9.9.9"}, "192.168.1.7"},
      {"a trusted proxy names the client", "127.0.0.1", {"192.168.1.7"}, "192.168.1.7"},
      {"a client's own entry left of the real one is ignored",
       "127.0.0.1",
       {"6.6.6.6, 192.168.1.7"},
       "192.168.1.7"},
      {"two trusted proxies in a row", "127.0.0.1", {"192.168.1.7, 10.0.0.2"}, "192.168.1.7"},
      {"several headers read in order", "127.0.0.1", {"6.6.6.6", "192.168.1.7"}, "192.168.1.7"},
      {"spaces and IPv6 in brackets", "::1", {" [2001:db8::5] "}, "2001:db8::5"},
      {"a trusted proxy without the header", "127.0.0.1", {}, "127.0.0.1"},
      {"a malformed hop stops at the last trusted one",
       "127.0.0.1",
       {"192.168.1.7, bogus, 10.0.0.2"},
       "10.0.0.2"},
      {"only proxies: the leftmost", "127.0.0.1", {"10.0.0.2"}, "10.0.0.2"},
  };
  for (const auto& c : cases) EXPECT_EQ(proxies.client(c.peer, c.forwarded), c.client) << c.name;
}

TEST(TrustedProxies, OnlyAddressesAreAccepted) {
  TrustedProxies proxies;
  // The first entry is valid, so this shows that nothing is stored before the whole list has
  // parsed.
  EXPECT_FALSE(proxies.set({"127.0.0.1", "proxy.plant"}));
  EXPECT_TRUE(proxies.empty()) << "a refused list leaves nothing trusted";
  EXPECT_TRUE(proxies.set({"0:0:0:0:0:0:0:1"}));
  EXPECT_TRUE(proxies.trusts("::1")) << "compared in canonical form";
}

}  // namespace
}  // namespace tevaro::http
