#pragma once
// The analytics service: named events with a table of named values, sent without waiting and
// without an answer. This platform has no service: each event becomes a line of a local log
// file that the program names (none: events are dropped); a failure to write is not seen.
#include <filesystem>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarnwick::engine {

class Analytics {
 public:
  using Value = std::variant<bool, int, std::string>;
  using Parameters = std::vector<std::pair<std::string, Value>>;

  static void CustomEvent(const std::string& name, const Parameters& parameters);
  // The line an event is written as: the name, then name=value for each parameter in order,
  // separated by tabs; booleans as True/False.
  static std::string Line(const std::string& name, const Parameters& parameters);
  // Where the lines go; empty (the default, and tests): nowhere.
  static void SetLogFile(std::filesystem::path file);
  static std::filesystem::path logFile();
  // The file the game writes: "analytics.log" in the data folder.
  static std::filesystem::path DefaultLogFile();
};

}  // namespace tarnwick::engine
