// The server program itself: started on a free port, driven by two clients, stopped by SIGTERM.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <thread>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LoopbackClient.h"
#include "ServerHarness.h"
#include "SocketPlayer.h"
#include "../support/ServerProcess.h"

namespace tarnwick::shared::net::testing {
namespace {

TEST_F(net, ProgramServesAScriptedSession) {
  ServerProcess program;
  const int port = program.port();
  ASSERT_GT(port, 0);

  // Declared after the program, so on an early return the clients are destroyed before it.
  LoopbackClient host, guest;
  ASSERT_TRUE(host.Connect(port));
  ASSERT_TRUE(guest.Connect(port));
  host.Send("<C06><Id>100</Id><Name><![CDATA[Host]]></Name><Version>1.20</Version></C06>");
  guest.Send("<C06><Id>200</Id><Name><![CDATA[Guest]]></Name><Version>1.20</Version></C06>");
  EXPECT_EQ(host.NextOrFail(), "<C06 Status=\"OK\"/>");
  EXPECT_EQ(guest.NextOrFail(), "<C06 Status=\"OK\"/>");
  host.Send(
      "<C04><Id>G</Id><Players><Player><Id>100</Id><Control>Human</Control></Player>"
      "<Player><Control>Human</Control></Player></Players><PlayerTurn>100</PlayerTurn></C04>");
  EXPECT_EQ(host.NextOrFail().rfind("<C04 Status=\"OK\"><Id>G</Id>", 0), 0u);
  guest.Send("<C02 Id=\"G\" />");
  EXPECT_EQ(guest.NextOrFail().rfind("<C02 Status=\"OK\">", 0), 0u);
  EXPECT_EQ(host.NextOrFail().rfind("<S04>", 0), 0u);
  host.Send("<C03/>");
  EXPECT_EQ(host.NextOrFail(), "<C03 Status=\"OK\"/>");
  EXPECT_EQ(guest.NextOrFail(), "<S05/>");
  host.Send("<C19><Status>Ready</Status></C19>");
  guest.Send("<C19><Status>Ready</Status></C19>");
  // Both clients take their Playing message before the first move, so that the guest's next read
  // is the relayed S10.
  guest.NextStartingWith("<S09><Status>Playing");
  host.NextStartingWith("<S09><Status>Playing");

  host.Send("<C10><Id>1</Id><Owner>100</Owner><List><Point>2;3</Point><Point>3;3</Point></List></C10>");
  EXPECT_EQ(guest.NextOrFail(),
            "<S10><Id>1</Id><Owner>100</Owner><List><Point>2;3</Point><Point>3;3</Point></List></S10>");
  // Both seats are human here, so the turn goes from 100 to 200 and straight back.
  host.Send("<C25 Player=\"100\" />");
  EXPECT_EQ(host.NextOrFail(), "<S25><Player>200</Player></S25>");
  EXPECT_EQ(guest.NextOrFail(), "<S25><Player>200</Player></S25>");
  guest.Send("<C25 Player=\"200\" />");
  EXPECT_EQ(host.NextOrFail(), "<S25><Player>100</Player></S25>");
  EXPECT_EQ(guest.NextOrFail(), "<S25><Player>100</Player></S25>");

  host.Disconnect();
  guest.Disconnect();
  const int status = program.Stop();
  // The status is in the form wait calls give: WIFEXITED holds only if the program ended by
  // itself, so dying from the signal would fail here. The exit code on the next line has meaning
  // only in that case.
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Out of descriptors, the program goes on serving once some come free: with its
// own connection limit it refuses newcomers cleanly, past it accepting fails and is retried.
TEST_F(net, ProgramServesAgainAfterRunningOutOfDescriptors) {
  // Every accepted connection needs a descriptor, and the program's own files and listening socket
  // take some of the 64, so a crowd of 80 cannot be held at once.
  constexpr int kFileLimit = 64;
  constexpr int kCrowd = 80;
  // The first run keeps the default connection limit; the second allows 1000, far above 64, so
  // there the descriptors run out first.
  const std::vector<std::string> cases[] = {{}, {"--max-connections", "1000"}};
  for (const auto& extra : cases) {
    SCOPED_TRACE(::testing::PrintToString(extra));
    ServerProcess program(extra, kFileLimit);
    const int port = program.port();
    ASSERT_GT(port, 0);
    std::vector<std::unique_ptr<SocketPlayer>> crowd;
    for (int i = 0; i < kCrowd; ++i) {
      crowd.push_back(std::make_unique<SocketPlayer>(port));
      crowd.back()->Send("<C06><Id>" + std::to_string(500 + i) + "</Id><Name>P</Name></C06>");
    }
    int served = 0;
    // One deadline is shared by the whole crowd. With a second for each client, the ones that get
    // no reply could hold the test up for over a minute.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    for (auto& player : crowd) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      // Once the deadline has passed the time left is negative, so it is raised to 0 and the
      // remaining clients are still asked, without waiting.
      if (player->NextWithin(std::max(left, std::chrono::milliseconds(0)))) ++served;
    }
    EXPECT_GT(served, 0);
    // If all 80 were served, the shortage never happened and the recovery below would prove
    // nothing.
    EXPECT_LT(served, kCrowd) << "the limit was never reached";
    // Destroys the crowd's clients, so that their ends of the connections go and the program can
    // get descriptors back.
    crowd.clear();

    LoopbackClient late;
    ASSERT_TRUE(late.Connect(port));
    late.Send("<C06><Id>900</Id><Name>Late</Name></C06>");
    // The reply is the real proof: the system can complete a connection before the program accepts
    // it, so connecting alone does not show that it serves again.
    EXPECT_EQ(late.NextOrFail(), "<C06 Status=\"OK\"/>");
    late.Disconnect();
    EXPECT_EQ(WEXITSTATUS(program.Stop()), 0);
  }
}

}  // namespace
}  // namespace tarnwick::shared::net::testing
