/*
 * Tests parse_settings with made-up environments, so the results do not depend on the variables of
 * the machine that runs them. The cases cover the precedence of flags, environment and defaults,
 * the list of trusted proxies, and the refusal of bad input with a message.
 */
#include "server/settings.hpp"

#include <gtest/gtest.h>

#include <map>

namespace tevaro {
namespace {

// The lambda keeps its own copy of the map, so the lookup stays valid after the argument is gone.
// A missing name gives nullopt, as an unset variable does.
EnvLookup env_of(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

TEST(Settings, FlagsWinOverTheEnvironment) {
  auto s = parse_settings({"--listen", "0.0.0.0:9090", "--demo"},
                          env_of({{"TEVARO_LISTEN", "127.0.0.1:7000"},
                                  {"TEVARO_DB", "/srv/plant.db"},
                                  {"TEVARO_NBU_INTERVAL", "600"},
                                  {"TEVARO_DEMO_PASSWORD", "demo-pass"}}));
  // ASSERT stops the test here on failure; going on would dereference a Result that holds no
  // value.
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->host, "0.0.0.0");
  EXPECT_EQ(s->port, 9090);
  EXPECT_EQ(s->db, "/srv/plant.db");
  // Set by neither source, so this is the struct's default.
  EXPECT_EQ(s->web, "dist");
  EXPECT_TRUE(s->demo);
  EXPECT_EQ(s->demo_password, "demo-pass");
  EXPECT_EQ(s->nbu_interval, std::chrono::seconds(600));
  EXPECT_FALSE(s->tls());
}

TEST(Settings, TrustedProxiesFromTheEnvironmentOrFlags) {
  auto from_env = parse_settings({}, env_of({{"TEVARO_TRUSTED_PROXIES", "127.0.0.1, ::1"}}));
  ASSERT_TRUE(from_env) << from_env.error();
  // The space after the comma must be trimmed for "::1" to match.
  EXPECT_EQ(from_env->trusted_proxies, (std::vector<std::string>{"127.0.0.1", "::1"}));
  auto flags = parse_settings({"--trusted-proxy", "10.0.0.2", "--trusted-proxy", "10.0.0.3"},
                              env_of({{"TEVARO_TRUSTED_PROXIES", "127.0.0.1"}}));
  ASSERT_TRUE(flags) << flags.error();
  EXPECT_EQ(flags->trusted_proxies, (std::vector<std::string>{"10.0.0.2", "10.0.0.3"}));
  // One bad entry refuses the whole list, even beside a valid one.
  EXPECT_FALSE(parse_settings({}, env_of({{"TEVARO_TRUSTED_PROXIES", "127.0.0.1,nowhere"}})));
}

TEST(Settings, BadValuesAreRefusedWithAReason) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"listen without port", {"--listen", "127.0.0.1"}},
      {"port out of range", {"--listen", "127.0.0.1:70000"}},
      {"missing value", {"--db"}},
      {"unknown flag", {"--verbose"}},
      {"certificate without key", {"--tls-cert", "c.pem"}},
      {"two deliveries", {"--2fa-command", "/bin/true", "--2fa-webhook", "http://x"}},
      {"interval not a number", {"--nbu-interval", "hourly"}},
      {"trusted proxy not an address", {"--trusted-proxy", "proxy.plant"}},
  };
  for (const auto& c : cases) {
    auto s = parse_settings(c.args, env_of({}));
    // EXPECT lets the remaining cases run, and c.name shows which one failed.
    EXPECT_FALSE(s) << c.name;
    if (!s) {
      EXPECT_FALSE(s.error().empty()) << c.name;
    }
  }
}

}  // namespace
}  // namespace tevaro
