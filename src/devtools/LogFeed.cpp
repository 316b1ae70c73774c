/*
 * Collects engine log messages through a hook into a locked, bounded list that Take empties. The
 * hook shares ownership of the inbox, so the list and its lock live as long as the hook's callable
 * does.
 */
#include "devtools/LogFeed.h"

#include <utility>

#include "engine/Log.h"

namespace tarnwick::vardo::devtools {

LogFeed::LogFeed(size_t keep) : inbox_(std::make_shared<Inbox>()) {
  inbox_->keep = keep;
  hook_ =
      engine::Log::AddHook([inbox = inbox_](engine::LogLevel, std::string_view message, std::string_view) {
        std::lock_guard guard(inbox->lock);
        inbox->lines.emplace_back(message);
        if (inbox->lines.size() > inbox->keep) inbox->lines.erase(inbox->lines.begin());
      });
}

LogFeed::~LogFeed() { engine::Log::RemoveHook(hook_); }

std::vector<std::string> LogFeed::Take() {
  std::lock_guard guard(inbox_->lock);
  return std::exchange(inbox_->lines, {});
}

}  // namespace tarnwick::vardo::devtools
