/*
 * Feeds argument lists to ParseServerOptions and checks for either filled options or, when an
 * argument is refused, no options and an error text. A table covers port and bind addresses, with
 * values given as a separate argument or after an equals sign; the version flag, connection limit
 * and timeouts follow it.
 */
#include <gtest/gtest.h>

#include "ServerHarness.h"
#include "net/server/ServerOptions.h"

namespace tarnwick::shared::net::testing {
namespace {

TEST_F(net, CommandLineOptions) {
  struct Case {
    std::vector<std::string> args;
    bool valid;
    int port;
    std::vector<std::string> bind;
  } cases[] = {
      {{}, true, 43495, {}},
      {{"--port", "0"}, true, 0, {}},
      {{"--port=5000", "--bind", "127.0.0.1", "--bind=10.0.0.2"}, true, 5000, {"127.0.0.1", "10.0.0.2"}},
      {{"--port"}, false, 0, {}},
      {{"--port", "70000"}, false, 0, {}},
      {{"--port", "12ab"}, false, 0, {}},
      {{"--bind", "localhost"}, false, 0, {}},
      {{"--bind", "::1"}, false, 0, {}},
      {{"--verbose"}, false, 0, {}},
  };
  for (const Case& c : cases) {
    const ParsedServerOptions parsed = ParseServerOptions(c.args);
    ASSERT_EQ(parsed.options.has_value(), c.valid) << ::testing::PrintToString(c.args);
    // Refused rows stop here: they have no options to read, and their port 0 and empty bind list
    // are mere fillers that are not compared.
    if (!c.valid) {
      EXPECT_FALSE(parsed.error.empty());
      continue;
    }
    EXPECT_EQ(parsed.options->port, c.port);
    EXPECT_EQ(parsed.options->bindAddresses, c.bind);
  }
  EXPECT_TRUE(ParseServerOptions({"--version"}).options->showVersion);
  const auto limits =
      ParseServerOptions({"--max-connections", "900", "--handshake-timeout=5", "--message-timeout", "60"});
  ASSERT_TRUE(limits.options);
  EXPECT_EQ(limits.options->maxConnections, 900);
  EXPECT_EQ(limits.options->handshakeTimeout, 5);
  EXPECT_EQ(limits.options->messageTimeout, 60);
  for (const char* bad : {"0", "-3", "x"})
    EXPECT_FALSE(ParseServerOptions({"--handshake-timeout", bad}).options) << bad;
}

}  // namespace
}  // namespace tarnwick::shared::net::testing
