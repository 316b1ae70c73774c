#pragma once
// The engine's log: messages go to every registered hook; errors also go to stderr.
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace tarnwick::engine {

enum class LogLevel { Info, Warning, Error, Assert, Exception };

std::string_view ToString(LogLevel level);

// The message of a caught exception, for the log.
std::string DescribeException(std::exception_ptr error);

class Log {
 public:
  using Hook = std::function<void(LogLevel, std::string_view message, std::string_view stackTrace)>;

  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Assert(std::string_view message);
  // An exception caught by the engine (a component update or a task): the game continues.
  static void Exception(std::string_view message, std::string_view stackTrace = {});
  static void Write(LogLevel level, std::string_view message, std::string_view stackTrace = {});

  // The main hook: replaces the one set before, keeps those added with AddHook.
  static int SetHook(Hook hook);
  static int AddHook(Hook hook);
  static void RemoveHook(int id);
  static void ClearHooks();
};

}  // namespace tarnwick::engine
