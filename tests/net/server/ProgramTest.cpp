// The server program itself: started on a free port, driven by two clients, stopped by SIGTERM.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LoopbackClient.h"
#include "ServerHarness.h"

extern char** environ;

namespace tarnwick::shared::net::testing {
namespace {

class ServerProcess {
 public:
  ServerProcess() {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const char* argv[] = {VARDO_SERVER_BINARY, "--port", "0", "--bind", "127.0.0.1", nullptr};
    if (posix_spawn(&pid_, VARDO_SERVER_BINARY, &actions, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    log_ = fdopen(pipeFds[0], "r");
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (log_) fclose(log_);
  }
  // The port from the "listening on 127.0.0.1:PORT" line; 0 when the program ended first.
  int ReadPort() {
    char line[512];
    while (log_ && std::fgets(line, sizeof line, log_)) {
      const char* at = std::strstr(line, "listening on 127.0.0.1:");
      if (at) return std::atoi(at + std::strlen("listening on 127.0.0.1:"));
    }
    return 0;
  }
  // Sends SIGTERM and returns the exit status.
  int Stop() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = 0;
  FILE* log_ = nullptr;
};

TEST_F(server, ProgramServesAScriptedSession) {
  ServerProcess program;
  const int port = program.ReadPort();
  ASSERT_GT(port, 0);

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
  guest.NextStartingWith("<S09><Status>Playing");
  host.NextStartingWith("<S09><Status>Playing");

  host.Send("<C10><Id>1</Id><Owner>100</Owner><List><Point>2;3</Point><Point>3;3</Point></List></C10>");
  EXPECT_EQ(guest.NextOrFail(),
            "<S10><Id>1</Id><Owner>100</Owner><List><Point>2;3</Point><Point>3;3</Point></List></S10>");
  host.Send("<C25 Player=\"100\" />");
  EXPECT_EQ(host.NextOrFail(), "<S25><Player>200</Player></S25>");
  EXPECT_EQ(guest.NextOrFail(), "<S25><Player>200</Player></S25>");
  guest.Send("<C25 Player=\"200\" />");
  EXPECT_EQ(host.NextOrFail(), "<S25><Player>100</Player></S25>");
  EXPECT_EQ(guest.NextOrFail(), "<S25><Player>100</Player></S25>");

  host.Disconnect();
  guest.Disconnect();
  const int status = program.Stop();
  EXPECT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace tarnwick::shared::net::testing
