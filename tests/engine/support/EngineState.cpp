// The engine's process-wide state as a fresh process has it: input, clocks, screen, the
// interface tint, the platform's stand-ins and the settings store.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "ProcessState.h"
#include "engine/Audio.h"
#include "engine/GUI.h"
#include "engine/Input.h"
#include "engine/PlatformRandom.h"
#include "engine/PlayerPrefs.h"
#include "engine/Screen.h"
#include "engine/Time.h"

namespace tarnwick::testing {
namespace {

// Every test keeps its stored settings in an empty file of its own, never in the user's data
// folder, where one test's settings would reach the next test and the next run.
void FreshSettingsStore() {
  static int count = 0;
  // The last test's file goes when the program ends: no run leaves one behind.
  static struct LastFile {
    std::filesystem::path path;
    ~LastFile() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove(path, ignored);
    }
  } lastFile;
  std::filesystem::path& last = lastFile.path;
  std::error_code ignored;
  if (!last.empty()) std::filesystem::remove(last, ignored);
  last = std::filesystem::temp_directory_path() /
         ("vardo-test-settings-" + std::to_string(::getpid()) + "-" + std::to_string(++count) + ".json");
  std::filesystem::remove(last, ignored);
  engine::PlayerPrefs::UseFile(last);
}

const BeforeEveryTest engineState([] {
  using namespace engine;
  Input::Reset();
  Time::Reset();
  WallClock::Reset();
  Screen::SetSize(1280, 720);
  Screen::SetDpi(96);
  GUI::color = Color::white();
  Audio::SetBackend(nullptr);
  PlatformRandom::SetSource(nullptr);
  FreshSettingsStore();
});

}  // namespace
}  // namespace tarnwick::testing
