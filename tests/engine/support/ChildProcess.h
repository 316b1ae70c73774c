#pragma once
// A program a test runs, the standard streams it names piped to the test; killed when the object
// goes if it still runs.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace tarnwick::testing {

class ChildProcess {
 public:
  // The program's streams whose other end the test holds.
  enum Pipe : unsigned { kInput = 1, kOutput = 2, kErrors = 4 };

  ChildProcess(std::vector<std::string> args, unsigned pipes) {
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (((pipes & kInput) && pipe(in) != 0) || ((pipes & kOutput) && pipe(out) != 0) ||
        ((pipes & kErrors) && pipe(err) != 0)) {
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
        if (fd >= 0) close(fd);
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's end becomes its stream; the test's end is closed in the child.
    const auto give = [&](const int(&ends)[2], int stream, int childEnd) {
      if (ends[0] < 0) return;
      posix_spawn_file_actions_adddup2(&actions, ends[childEnd], stream);
      posix_spawn_file_actions_addclose(&actions, ends[1 - childEnd]);
    };
    give(in, STDIN_FILENO, 0);
    give(out, STDOUT_FILENO, 1);
    give(err, STDERR_FILENO, 1);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    for (int fd : {in[0], out[1], err[1]})
      if (fd >= 0) close(fd);
    input_ = in[1];
    output_ = out[0];
    errors_ = err[0];
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    CloseInput();
    if (pid_ > 0) Signal(SIGKILL);
    for (int fd : {output_, errors_})
      if (fd >= 0) close(fd);
  }

  pid_t pid() const { return pid_; }
  // The test's ends of the pipes; -1 for a stream not piped.
  int input() const { return input_; }
  int output() const { return output_; }
  int errors() const { return errors_; }
  // Hands the end over to a caller who closes it (fdopen's FILE, say).
  int TakeErrors() { return std::exchange(errors_, -1); }
  void CloseInput() {
    if (input_ >= 0) close(std::exchange(input_, -1));
  }

  // Whether the program ends within the time; it is then reaped, its status in `status` when given.
  bool EndsWithin(std::chrono::milliseconds time, int* status = nullptr) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (pid_ > 0) {
      if (waitpid(pid_, status, WNOHANG) != 0) {
        pid_ = 0;
        break;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      usleep(20000);
    }
    return true;
  }
  // Sends the signal and gives back the program's status once it has ended.
  int Signal(int signal) {
    if (pid_ <= 0) return 0;  // kill(0) would reach the whole process group
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    return status;
  }

 private:
  pid_t pid_ = 0;
  int input_ = -1, output_ = -1, errors_ = -1;
};

}  // namespace tarnwick::testing
