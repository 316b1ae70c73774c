/*
 * Sends each message to the registered hooks, and to stderr as well for anything above a warning.
 * The level functions all pass through Write, which copies the hook list under the registry's
 * mutex and calls the copies after releasing it. Hooks run on the logging thread, in the order
 * they were added.
 */
#include "engine/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace tarnwick::engine {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<std::pair<int, Log::Hook>> hooks;
  int nextId = 1;
  // Ids start at 1, so 0 matches no hook and means that no main hook was set.
  int mainHook = 0;
};

Registry& Hooks() {
  static Registry registry;
  return registry;
}

}  // namespace

std::string_view ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "Info";
    case LogLevel::Warning:
      return "Warning";
    case LogLevel::Error:
      return "Error";
    case LogLevel::Assert:
      return "Assert";
    case LogLevel::Exception:
      return "Exception";
  }
  return "Unknown";
}

std::string DescribeException(std::exception_ptr error) {
  // Rethrowing is how the type behind an exception_ptr is reached. The pointer must not be null.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

void Log::Write(LogLevel level, std::string_view message, std::string_view stackTrace) {
  // Lengths are passed explicitly because a string_view need not end in a zero byte.
  if (level != LogLevel::Info && level != LogLevel::Warning)
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(ToString(level).size()), ToString(level).data(),
                 static_cast<int>(message.size()), message.data());
  // Copied so a hook may add or remove hooks, or log, without deadlocking.
  std::vector<std::pair<int, Hook>> hooks;
  {
    std::lock_guard lock(Hooks().mutex);
    hooks = Hooks().hooks;
  }
  // A hook removed during this loop still receives the current message.
  for (auto& [id, hook] : hooks) hook(level, message, stackTrace);
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }
void Log::Assert(std::string_view message) { Write(LogLevel::Assert, message); }
void Log::Exception(std::string_view message, std::string_view stackTrace) {
  Write(LogLevel::Exception, message, stackTrace);
}

int Log::SetHook(Hook hook) {
  std::lock_guard lock(Hooks().mutex);
  const int previous = Hooks().mainHook;
  // Erases nothing if the previous main hook is already gone.
  std::erase_if(Hooks().hooks, [previous](const auto& entry) { return entry.first == previous; });
  int id = Hooks().nextId++;
  Hooks().hooks.emplace_back(id, std::move(hook));
  Hooks().mainHook = id;
  return id;
}

int Log::AddHook(Hook hook) {
  std::lock_guard lock(Hooks().mutex);
  int id = Hooks().nextId++;
  Hooks().hooks.emplace_back(id, std::move(hook));
  return id;
}

void Log::RemoveHook(int id) {
  std::lock_guard lock(Hooks().mutex);
  std::erase_if(Hooks().hooks, [id](const auto& entry) { return entry.first == id; });
}

// Ids keep counting up afterwards, so an old id cannot remove a newer hook.
void Log::ClearHooks() {
  std::lock_guard lock(Hooks().mutex);
  Hooks().hooks.clear();
}

}  // namespace tarnwick::engine
