// The engine's process-wide state as a fresh process has it: input, clocks, screen, the
// interface tint, the platform's stand-ins and the settings store.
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
  PlayerPrefs::Reset();
});

}  // namespace
}  // namespace tarnwick::testing
