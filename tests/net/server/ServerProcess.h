#pragma once
// The server program (VARDO_SERVER_BINARY) started on a free port of 127.0.0.1, its log read
// away; killed when the object goes.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tarnwick::shared::net::testing {

class ServerProcess {
 public:
  // With `fileLimit`, the program runs under a shell's "ulimit -n".
  explicit ServerProcess(const std::vector<std::string>& extra = {}, int fileLimit = 0) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> args;
    if (fileLimit > 0)
      args = {"/bin/sh", "-c", "ulimit -n " + std::to_string(fileLimit) + " && exec \"$0\" \"$@\""};
    for (const char* arg : {VARDO_SERVER_BINARY, "--port", "0", "--bind", "127.0.0.1"})
      args.emplace_back(arg);
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    log_ = fdopen(pipeFds[0], "r");
  }
  ~ServerProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (drain_.joinable()) drain_.join();
    if (log_) fclose(log_);
  }
  // The port from the "listening on 127.0.0.1:PORT" line; 0 when the program ended first.
  // The rest of the log is read away, so that the program never blocks on it.
  int ReadPort() {
    char line[512];
    while (log_ && std::fgets(line, sizeof line, log_)) {
      const char* at = std::strstr(line, "listening on 127.0.0.1:");
      if (!at) continue;
      drain_ = std::thread([log = log_] {
        char rest[512];
        while (std::fgets(rest, sizeof rest, log)) {
        }
      });
      return std::atoi(at + std::strlen("listening on 127.0.0.1:"));
    }
    return 0;
  }
  pid_t pid() const { return pid_; }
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
  std::thread drain_;
};

}  // namespace tarnwick::shared::net::testing
