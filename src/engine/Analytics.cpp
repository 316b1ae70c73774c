/*
 * Turns a named event into one tab-separated line and appends it to a log file. The path of that
 * file is shared by writers, setter and getter, and one mutex guards every use of it.
 */
#include "engine/Analytics.h"

#include <fstream>
#include <mutex>

#include "engine/Paths.h"

namespace tarnwick::engine {
namespace {

std::mutex g_lock;
std::filesystem::path g_file;

// Tabs and line ends inside a value would split its line.
std::string Plain(std::string text) {
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

}  // namespace

std::string Analytics::Line(const std::string& name, const Parameters& parameters) {
  std::string line = Plain(name);
  for (const auto& [key, value] : parameters) {
    line += '\t' + Plain(key) + '=';
    // The string is what remains once bool and int are ruled out; a fourth type added to Value
    // would make std::get throw here.
    if (const bool* b = std::get_if<bool>(&value))
      line += *b ? "True" : "False";
    else if (const int* i = std::get_if<int>(&value))
      line += std::to_string(*i);
    else
      line += Plain(std::get<std::string>(value));
  }
  return line;
}

void Analytics::CustomEvent(const std::string& name, const Parameters& parameters) {
  const std::string line = Line(name, parameters) + '\n';
  std::lock_guard lock(g_lock);
  if (g_file.empty()) return;
  // Opened for this one event and closed before the lock is released, so lines from two threads
  // cannot mix.
  std::ofstream out(g_file, std::ios::app | std::ios::binary);
  out << line;
}

void Analytics::SetLogFile(std::filesystem::path file) {
  std::lock_guard lock(g_lock);
  g_file = std::move(file);
}

std::filesystem::path Analytics::logFile() {
  std::lock_guard lock(g_lock);
  return g_file;
}

std::filesystem::path Analytics::DefaultLogFile() { return DataFolder() / "analytics.log"; }

}  // namespace tarnwick::engine
