#pragma once
// The running program: version, quit and pause, graphics quality levels and device facts.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"

namespace tarnwick::engine {

class Application {
 public:
  static const std::string& version();
  static void SetVersion(std::string version);
  // Seconds since the program started, on the (injectable) wall clock.
  static double realtimeSinceStartup();
  // Asks the main loop to end; the quit listeners run once.
  static void Quit();
  static bool quitRequested();
  static Event<>& onQuit();
  static Event<bool>& onPause();  // true when the program goes to the background
  // Two-letter code of the system language, from the locale ("en" when unknown).
  static std::string systemLanguage();
  static std::string platform() { return "Linux"; }
};

// Graphics quality levels, stepped by the game's frame-rate adaptation. Changing the level never
// changes game content.
class QualitySettings {
 public:
  static const std::vector<std::string>& names();
  static void SetNames(std::vector<std::string> names);
  static int GetQualityLevel();
  static void SetQualityLevel(int level);  // clamped to the levels
  static void IncreaseLevel();
  static void DecreaseLevel();
  static std::string levelName();
  static Event<int>& onLevelChanged();
};

class SystemInfo {
 public:
  // A random identifier made on the first run and kept in the data folder: the same on every
  // later start, and nothing taken from the machine.
  static std::string deviceUniqueIdentifier();
  static int systemMemorySize();  // MB
  static bool supports2DArrayTextures() { return true; }
};

enum class ShowResult { Finished, Skipped, Failed };

// The advertisement service. This platform has none: nothing is supported or ready, and a
// placement asked for anyway reports Failed at once.
class Advertisement {
 public:
  static bool isSupported() { return false; }
  static bool isInitialized() { return false; }
  static void Initialize(std::string_view /*gameId*/, bool /*testMode*/) {}
  static bool IsReady(std::string_view /*placement*/) { return false; }
  static void Show(std::string_view /*placement*/, const std::function<void(ShowResult)>& done) {
    if (done) done(ShowResult::Failed);
  }
};

}  // namespace tarnwick::engine
