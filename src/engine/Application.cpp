/*
 * Keeps the program's version, quit flag, quality level and listeners in file-level variables, and
 * reads device facts from the environment, the data folder and /proc. None of this state is
 * locked. Quitting only raises a flag for others to poll, after which the listeners run and
 * changed settings are saved. Every change of quality level is kept inside the list of names,
 * which levelName relies on when it indexes that list.
 */
#include "engine/Application.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"

namespace tarnwick::engine {
namespace {

// Taken from the system clock during static initialisation, while later readings come from
// WallClock::Now; an injected clock set to an earlier moment therefore gives negative seconds.
const WallClock::time_point g_startup = std::chrono::system_clock::now();
std::string g_version = "0.0.0";
bool g_quit = false;
Event<> g_onQuit;
Event<bool> g_onPause;

std::vector<std::string> g_qualityNames{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
int g_quality = 3;
Event<int> g_onQuality;

}  // namespace

const std::string& Application::version() { return g_version; }
void Application::SetVersion(std::string version) { g_version = std::move(version); }

double Application::realtimeSinceStartup() {
  return std::chrono::duration<double>(WallClock::Now() - g_startup).count();
}

void Application::Quit() {
  if (g_quit) return;
  // Raised before the listeners run, so one that calls Quit again returns at once instead of
  // starting a second round.
  g_quit = true;
  // The program is on its way out: a failure here is logged, never thrown past the quit.
  try {
    // Comes before the save so that settings changed by a listener are still included in it.
    g_onQuit.Invoke();
  } catch (...) {
    Log::Exception("At quit: " + DescribeException(std::current_exception()));
  }
  // Settings changed since their last save would otherwise be lost with the program.
  try {
    PlayerPrefs::SaveIfChanged();
  } catch (...) {
    Log::Exception("Saving the settings at quit: " + DescribeException(std::current_exception()));
  }
}

bool Application::quitRequested() { return g_quit; }
Event<>& Application::onQuit() { return g_onQuit; }
Event<bool>& Application::onPause() { return g_onPause; }

std::string Application::systemLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    const std::string locale = value;
    // An unusable value moves on to the next variable: "C.UTF-8" passes this test but yields "c.",
    // which fails the letter check below, while "de_DE.UTF-8" yields "de".
    if (locale == "C" || locale == "POSIX" || locale.size() < 2) continue;
    std::string code = locale.substr(0, 2);
    std::transform(code.begin(), code.end(), code.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return code;
  }
  return "en";
}

const std::vector<std::string>& QualitySettings::names() { return g_qualityNames; }

void QualitySettings::SetNames(std::vector<std::string> names) {
  // An empty list would leave no valid level to clamp to or to name.
  if (names.empty()) return;
  g_qualityNames = std::move(names);
  // A shorter list pulls the level down with it: level 5 with three names becomes 2.
  g_quality = std::clamp(g_quality, 0, static_cast<int>(g_qualityNames.size()) - 1);
}

int QualitySettings::GetQualityLevel() { return g_quality; }

void QualitySettings::SetQualityLevel(int level) {
  const int clamped = std::clamp(level, 0, static_cast<int>(g_qualityNames.size()) - 1);
  // Comparing after the clamp keeps listeners quiet at the ends: with six levels, a step up from 5
  // asks for 6, becomes 5 and raises no event.
  if (clamped == g_quality) return;
  g_quality = clamped;
  g_onQuality.Invoke(g_quality);
}

void QualitySettings::IncreaseLevel() { SetQualityLevel(g_quality + 1); }
void QualitySettings::DecreaseLevel() { SetQualityLevel(g_quality - 1); }
std::string QualitySettings::levelName() { return g_qualityNames[static_cast<size_t>(g_quality)]; }
Event<int>& QualitySettings::onLevelChanged() { return g_onQuality; }

std::string SystemInfo::deviceUniqueIdentifier() {
  static std::string cached;
  if (!cached.empty()) return cached;
  const auto file = DataFolder() / "device-id";
  if (auto text = ReadTextFile(file)) {
    std::string id = *text;
    // The file is written with a line end, which must not become part of the identifier; a file
    // holding nothing else leads to a new one.
    id.erase(std::remove_if(id.begin(), id.end(), [](char c) { return c == '\n' || c == '\r' || c == ' '; }),
             id.end());
    if (!id.empty()) return cached = id;
  }
  std::random_device device;
  std::ostringstream id;
  for (int i = 0; i < 4; ++i) {
    // A stream forgets its width after each output, so it is set for every number; four numbers
    // padded to 8 hex digits make 32 characters.
    id.width(8);
    id.fill('0');
    id << std::hex << device();
  }
  cached = id.str();
  WriteFileAtomically(file, cached + "\n");
  return cached;
}

int SystemInfo::systemMemorySize() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  long long kilobytes = 0;
  while (meminfo >> key >> kilobytes) {
    // The value is in kilobytes, so 8000000 is reported as 7812.
    if (key == "MemTotal:") return static_cast<int>(kilobytes / 1024);
    meminfo.ignore(64, '\n');
  }
  return 0;
}

}  // namespace tarnwick::engine
