#pragma once
// The engine's log lines, gathered from whichever thread writes them and handed over on the main
// thread, for the developers' windows that show the last few.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tarnwick::vardo::devtools {

class LogFeed {
 public:
  // Keeps at most `keep` lines between two takes.
  explicit LogFeed(size_t keep);
  ~LogFeed();
  LogFeed(const LogFeed&) = delete;
  LogFeed& operator=(const LogFeed&) = delete;

  // The lines written since the last take, oldest first.
  std::vector<std::string> Take();

 private:
  struct Inbox {
    std::mutex lock;
    std::vector<std::string> lines;
    size_t keep = 0;
  };
  std::shared_ptr<Inbox> inbox_;
  int hook_ = -1;
};

}  // namespace tarnwick::vardo::devtools
