#pragma once
// The server program (VARDO_SERVER_BINARY) started on a free port of 127.0.0.1, its log read
// away; killed when the object goes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../../engine/support/ChildProcess.h"

namespace tarnwick::shared::net::testing {

class ServerProcess {
 public:
  // With `fileLimit`, the program runs under a shell's "ulimit -n".
  explicit ServerProcess(const std::vector<std::string>& extra = {}, int fileLimit = 0)
      : process_(Arguments(extra, fileLimit), tarnwick::testing::ChildProcess::kErrors) {
    if (process_.errors() >= 0) log_ = fdopen(process_.TakeErrors(), "r");
  }
  ~ServerProcess() {
    if (process_.pid() > 0) process_.Signal(SIGKILL);
    if (drain_.joinable()) drain_.join();
    if (log_) fclose(log_);
  }

  // The port from the "listening on 127.0.0.1:PORT" line, read once; 0 when the program ended
  // first. The rest of the log is read away, so that the program never blocks on it.
  int port() {
    constexpr const char* kMarker = "listening on 127.0.0.1:";
    char line[512];
    while (port_ == 0 && !drain_.joinable() && log_ && std::fgets(line, sizeof line, log_)) {
      const char* at = std::strstr(line, kMarker);
      if (!at) continue;
      port_ = std::atoi(at + std::strlen(kMarker));
      drain_ = std::thread([log = log_] {
        char rest[512];
        while (std::fgets(rest, sizeof rest, log)) {
        }
      });
    }
    return port_;
  }
  pid_t pid() const { return process_.pid(); }
  // Sends SIGTERM and returns the exit status.
  int Stop() { return process_.Signal(SIGTERM); }

 private:
  static std::vector<std::string> Arguments(const std::vector<std::string>& extra, int fileLimit) {
    std::vector<std::string> args;
    if (fileLimit > 0)
      args = {"/bin/sh", "-c", "ulimit -n " + std::to_string(fileLimit) + " && exec \"$0\" \"$@\""};
    for (const char* arg : {VARDO_SERVER_BINARY, "--port", "0", "--bind", "127.0.0.1"})
      args.emplace_back(arg);
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  tarnwick::testing::ChildProcess process_;
  FILE* log_ = nullptr;
  std::thread drain_;
  int port_ = 0;
};

}  // namespace tarnwick::shared::net::testing
